#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelSerializedGraphFixtures.h"
#include "Graph/VoxelSerializedGraphOlderForm.h"
#include "VoxelSerializedGraphTestTypes.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Misc/Crc.h"
#include "UObject/UnrealType.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FVoxelPinType VectorType = FVoxelPinType::Make<FVector>();

	FVoxelSerializedNode MakeNode(const FName Name, const float Value)
	{
		FVoxelSerializedNode Node;
		FVoxelSerializedGraphTestNode& VoxelNode = Node.VoxelNode.InitializeAs<FVoxelSerializedGraphTestNode>();
		VoxelNode.Value = Value;
		// Stored nodes carry their identity; a zero one is not what an editor writes.
		VoxelNode.NodeGuid = FGuid(1, 2, 3, GetTypeHash(Name) | 1);
		Node.StructName = FName(TEXT("VoxelSerializedGraphTestNode"));
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = FName(TEXT("Test Node"));
		return Node;
	}

	FVoxelSerializedPin MakePin(const FName Name, const FVoxelPinType& Type, const FName Node, const FName Other, const bool bOtherIsInput)
	{
		FVoxelSerializedPin Pin;
		Pin.Type = Type;
		Pin.PinName = Name;
		Pin.DefaultValue = FVoxelPinValue::Make(2.5f);
		Pin.LinkedTo.Add({Node, Other, bOtherIsInput});
		return Pin;
	}

	// A: output "Out" feeds B's input "In" (stored on both ends), B is the output node and
	// previewed, a vector make node, and every member the system only stores and copies.
	FVoxelSerializedGraph MakeGraph()
	{
		const FName A(TEXT("A"));
		const FName B(TEXT("B_2"));
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		Graph.Version = 7;
		Graph.OutputGuids.Add(FGuid(1, 2, 3, 4));
		FVoxelSerializedNode NodeA = MakeNode(A, 3.f);
		NodeA.OutputPins.Add(FName(TEXT("Out")), MakePin(FName(TEXT("Out")), FloatType, B, FName(TEXT("In")), true));
		NodeA.Errors.Add(TEXT("stale"));
		FVoxelSerializedNode NodeB = MakeNode(B, 4.f);
		NodeB.InputPins.Add(FName(TEXT("In")), MakePin(FName(TEXT("In")), FloatType, A, FName(TEXT("Out")), false));
		FVoxelSerializedPin SubPin = MakePin(FName(TEXT("In_X")), FloatType, A, FName(TEXT("Out")), false);
		SubPin.ParentPinName = FName(TEXT("In"));
		NodeB.InputPins.Add(SubPin.PinName, SubPin);
		Graph.NodeNameToNode.Add(A, NodeA);
		Graph.NodeNameToNode.Add(B, NodeB);
		Graph.TypeToMakeNode.Add(VectorType).InitializeAs<FVoxelSerializedGraphTestMakeNode>().NumParts = 3;
		Graph.TypeToBreakNode.Add(VectorType.GetBufferType()).InitializeAs<FVoxelSerializedGraphTestMakeNode>().NumParts = 4;
		Graph.OutputNodeName = B;
		Graph.PreviewedPin = {B, FName(TEXT("In")), true};
		Graph.PreviewHandler.InitializeAs<FVoxelSerializedGraphTestNotANode>().Value = 9;
		return Graph;
	}

	// What a terminal graph's runtime object writes: the record's tagged properties.
	template <typename T = FVoxelSerializedGraph>
	TArray<uint8> Save(T& Value)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		Writer.SetIsPersistent(true);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		T::StaticStruct()->SerializeItem(Archive, &Value, nullptr);
		EXPECT_FALSE(Archive.IsError() || Writer.IsError());
		return Bytes;
	}

	bool Load(TConstArrayView<uint8> Bytes, FVoxelSerializedGraph& Graph, TArray<FString>* OutMessages = nullptr)
	{
		TArray<FString> Messages;
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		FMemoryReaderView Reader(Bytes, true);
		Reader.SetIsPersistent(true);
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		FVoxelSerializedGraph::StaticStruct()->SerializeItem(Archive, &Graph, nullptr);
		if (OutMessages)
		{
			*OutMessages = Messages;
		}
		return !Archive.IsError() && !Reader.IsError();
	}

	bool Identical(const FVoxelSerializedGraph& A, const FVoxelSerializedGraph& B)
	{
		return FVoxelSerializedGraph::StaticStruct()->CompareScriptStruct(&A, &B, 0);
	}
}

TEST(VoxelSerializedGraphTest, DefaultsAreEmpty)
{
	const FVoxelSerializedGraph Graph;
	EXPECT_FALSE(Graph.bIsValid);
	EXPECT_EQ(Graph.Version, 0);
	EXPECT_TRUE(Graph.OutputGuids.IsEmpty());
	EXPECT_TRUE(Graph.NodeNameToNode.IsEmpty());
	EXPECT_TRUE(Graph.OutputNodeName.IsNone());
	EXPECT_TRUE(Graph.PreviewedPin.NodeName.IsNone());
	EXPECT_TRUE(Graph.PreviewedPin.PinName.IsNone());
	EXPECT_FALSE(Graph.PreviewedPin.bIsInput);
	EXPECT_FALSE(Graph.PreviewHandler.IsValid());
	EXPECT_EQ(Graph.FindMakeNode(FloatType), nullptr);

	const FVoxelSerializedPin Pin;
	EXPECT_EQ(Pin.Type, FVoxelPinType());
	EXPECT_FALSE(Pin.Type.IsValid());
	EXPECT_FALSE(Pin.DefaultValue.GetType().IsValid());
}

TEST(VoxelSerializedGraphTest, NodeIdIsStructureDotNodeName)
{
	struct FCase
	{
		const TCHAR* EdGraphNodeName;
		const TCHAR* Expected;
	};
	// The name's number survives the join: "Add_3" stays numbered, "Add_03" is plain text.
	const FCase Cases[] = {
		{TEXT("Add"), TEXT("VoxelSerializedGraphTestNode.Add")},
		{TEXT("Add_3"), TEXT("VoxelSerializedGraphTestNode.Add_3")},
		{TEXT("Add_03"), TEXT("VoxelSerializedGraphTestNode.Add_03")},
		{TEXT("None"), TEXT("VoxelSerializedGraphTestNode.None")},
	};
	for (const FCase& Case : Cases)
	{
		const FVoxelSerializedNode Node = MakeNode(FName(Case.EdGraphNodeName), 0.f);
		const FName Id = Node.GetNodeId();
		EXPECT_EQ(Id.ToString(), FString(Case.Expected)) << TCHAR_TO_UTF8(Case.EdGraphNodeName);
		EXPECT_EQ(Id.GetNumber(), FName(Case.EdGraphNodeName).GetNumber()) << TCHAR_TO_UTF8(Case.EdGraphNodeName);
	}

	// Named after the instance's own structure, not the stored StructName.
	FVoxelSerializedNode Renamed = MakeNode(FName(TEXT("N")), 0.f);
	Renamed.StructName = FName(TEXT("SomethingElse"));
	EXPECT_EQ(Renamed.GetNodeId(), FName(TEXT("VoxelSerializedGraphTestNode.N")));

	// Without a node there is no identifier, and nothing is cast.
	FVoxelSerializedNode Empty = MakeNode(FName(TEXT("N")), 0.f);
	Empty.VoxelNode.Reset();
	EXPECT_TRUE(Empty.GetNodeId().IsNone());
	EXPECT_EQ(Empty.GetNode(), nullptr);
	FVoxelSerializedNode NotANode = MakeNode(FName(TEXT("N")), 0.f);
	NotANode.VoxelNode.InitializeAs<FVoxelSerializedGraphTestNotANode>();
	EXPECT_TRUE(NotANode.GetNodeId().IsNone());
	EXPECT_EQ(NotANode.GetNode(), nullptr);
}

TEST(VoxelSerializedGraphTest, NodeIdFollowsTheNodeAfterItWasAsked)
{
	// The identifier is asked for again and again: each change of what it is made of shows.
	FVoxelSerializedNode Node = MakeNode(FName(TEXT("A")), 0.f);
	EXPECT_EQ(Node.GetNodeId(), FName(TEXT("VoxelSerializedGraphTestNode.A")));
	Node.EdGraphNodeName = FName(TEXT("B_2"));
	EXPECT_EQ(Node.GetNodeId(), FName(TEXT("VoxelSerializedGraphTestNode.B_2")));
	EXPECT_EQ(Node.GetNodeId().GetNumber(), FName(TEXT("B_2")).GetNumber());

	const FVoxelSerializedNode Copy = Node;
	Node.VoxelNode.InitializeAs<FVoxelSerializedGraphTestMakeNode>();
	EXPECT_EQ(Node.GetNodeId(), FName(TEXT("VoxelSerializedGraphTestMakeNode.B_2")));
	EXPECT_EQ(Copy.GetNodeId(), FName(TEXT("VoxelSerializedGraphTestNode.B_2")));

	Node.VoxelNode.Reset();
	EXPECT_TRUE(Node.GetNodeId().IsNone());
	Node.VoxelNode.InitializeAs<FVoxelSerializedGraphTestNode>();
	EXPECT_EQ(Node.GetNodeId(), FName(TEXT("VoxelSerializedGraphTestNode.B_2")));
}

TEST(VoxelSerializedGraphTest, MakeAndBreakNodesAreFoundByFullType)
{
	FVoxelSerializedGraph Graph;
	Graph.TypeToMakeNode.Add(VectorType).InitializeAs<FVoxelSerializedGraphTestMakeNode>();
	Graph.TypeToMakeNode.Add(FloatType);
	Graph.TypeToMakeNode.Add(FVoxelPinType::Make<FVector2D>()).InitializeAs<FVoxelSerializedGraphTestNotANode>();
	Graph.TypeToBreakNode.Add(VectorType.GetBufferType()).InitializeAs<FVoxelSerializedGraphTestMakeNode>().NumParts = 5;

	const FVoxelNode* Make = Graph.FindMakeNode(VectorType);
	ASSERT_NE(Make, nullptr);
	EXPECT_EQ(Make, Graph.TypeToMakeNode[VectorType].GetStructMemory());
	EXPECT_EQ(Make->GetStruct(), FVoxelSerializedGraphTestMakeNode::StaticStruct());

	struct FCase
	{
		FVoxelPinType Type;
		const char* What;
	};
	const FCase Missing[] = {
		{FloatType, "stored with an empty instanced structure"},
		{FVoxelPinType::Make<FVector2D>(), "stored with a structure that is not a node"},
		{VectorType.GetBufferType(), "the buffer type has a break node only"},
		{FVoxelPinType::Make<FRotator>(), "absent"},
		{FVoxelPinType(), "the invalid type"},
	};
	for (const FCase& Case : Missing)
	{
		EXPECT_EQ(Graph.FindMakeNode(Case.Type), nullptr) << Case.What;
	}

	const FVoxelNode* Break = Graph.FindBreakNode(VectorType.GetBufferType());
	ASSERT_NE(Break, nullptr);
	EXPECT_EQ(static_cast<const FVoxelSerializedGraphTestMakeNode*>(Break)->NumParts, 5);
	EXPECT_EQ(Graph.FindBreakNode(VectorType), nullptr);
	EXPECT_EQ(FVoxelSerializedGraph().FindBreakNode(VectorType), nullptr);
}

TEST(VoxelSerializedGraphTest, CopiesShareNoNodeInstance)
{
	const FVoxelSerializedGraph Source = MakeGraph();
	FVoxelSerializedGraph Constructed(Source);
	FVoxelSerializedGraph Assigned;
	Assigned = Source;

	for (FVoxelSerializedGraph* Copy : {&Constructed, &Assigned})
	{
		ASSERT_EQ(Copy->NodeNameToNode.Num(), 2);
		for (const auto& [Name, Node] : Source.NodeNameToNode)
		{
			const FVoxelSerializedNode& Copied = Copy->NodeNameToNode[Name];
			ASSERT_NE(Copied.GetNode(), nullptr);
			EXPECT_NE(Copied.GetNode(), Node.GetNode());
			EXPECT_EQ(Copied.GetNodeId(), Node.GetNodeId());
			EXPECT_EQ(Copied.InputPins.Num(), Node.InputPins.Num());
			EXPECT_EQ(Copied.OutputPins.Num(), Node.OutputPins.Num());
		}
		EXPECT_NE(Copy->FindMakeNode(VectorType), Source.FindMakeNode(VectorType));
		EXPECT_NE(Copy->FindBreakNode(VectorType.GetBufferType()), Source.FindBreakNode(VectorType.GetBufferType()));
		EXPECT_NE(Copy->PreviewHandler.GetStructMemory(), Source.PreviewHandler.GetStructMemory());
		EXPECT_EQ(Copy->OutputGuids.Num(), 1);
		EXPECT_EQ(Copy->PreviewedPin.PinName, Source.PreviewedPin.PinName);

		// Editing the copy leaves the source as it was.
		static_cast<FVoxelSerializedGraphTestNode*>(Copy->NodeNameToNode[FName(TEXT("A"))].GetNode())->Value = 100.f;
		Copy->TypeToMakeNode[VectorType].Get<FVoxelSerializedGraphTestMakeNode>().NumParts = 100;
		Copy->PreviewHandler.Get<FVoxelSerializedGraphTestNotANode>().Value = 100;
	}
	EXPECT_EQ(Source.NodeNameToNode[FName(TEXT("A"))].VoxelNode.Get<FVoxelSerializedGraphTestNode>().Value, 3.f);
	EXPECT_EQ(Source.TypeToMakeNode[VectorType].Get<FVoxelSerializedGraphTestMakeNode>().NumParts, 3);
	EXPECT_EQ(Source.PreviewHandler.Get<FVoxelSerializedGraphTestNotANode>().Value, 9);
}

TEST(VoxelSerializedGraphTest, SaveAndLoadKeepEveryMember)
{
	FVoxelSerializedGraph Source = MakeGraph();
	const TArray<uint8> Bytes = Save(Source);

	FVoxelSerializedGraph Loaded;
	TArray<FString> Messages;
	ASSERT_TRUE(Load(Bytes, Loaded, &Messages));
	EXPECT_TRUE(Messages.IsEmpty()) << (Messages.IsEmpty() ? "" : TCHAR_TO_UTF8(*Messages[0]));

	// The members this system only stores and copies are kept too.
	EXPECT_TRUE(Loaded.bIsValid);
	EXPECT_EQ(Loaded.Version, 7);
	EXPECT_TRUE(Loaded.OutputGuids.Contains(FGuid(1, 2, 3, 4)));
	EXPECT_EQ(Loaded.PreviewHandler.Get<FVoxelSerializedGraphTestNotANode>().Value, 9);
	const FVoxelSerializedNode& A = Loaded.NodeNameToNode[FName(TEXT("A"))];
	EXPECT_EQ(A.StructName, FName(TEXT("VoxelSerializedGraphTestNode")));
	EXPECT_EQ(A.Errors, TArray<FString>({TEXT("stale")}));
	EXPECT_EQ(A.GetNodeId(), FName(TEXT("VoxelSerializedGraphTestNode.A")));
	const FVoxelSerializedNode& B = Loaded.NodeNameToNode[FName(TEXT("B_2"))];
	EXPECT_EQ(B.EdGraphNodeName.GetNumber(), FName(TEXT("B_2")).GetNumber());
	const FVoxelSerializedPin& SubPin = B.InputPins[FName(TEXT("In_X"))];
	EXPECT_EQ(SubPin.ParentPinName, FName(TEXT("In")));
	EXPECT_EQ(SubPin.DefaultValue, FVoxelPinValue::Make(2.5f));
	ASSERT_EQ(SubPin.LinkedTo.Num(), 1);
	EXPECT_EQ(SubPin.LinkedTo[0].NodeName, FName(TEXT("A")));
	EXPECT_FALSE(SubPin.LinkedTo[0].bIsInput);
	EXPECT_TRUE(A.OutputPins[FName(TEXT("Out"))].LinkedTo[0].bIsInput);
	ASSERT_NE(Loaded.FindMakeNode(VectorType), nullptr);
	EXPECT_EQ(static_cast<const FVoxelSerializedGraphTestMakeNode*>(Loaded.FindBreakNode(VectorType.GetBufferType()))->NumParts, 4);

	// Stored element order is kept: the translation visits nodes in that order.
	TArray<FName> Order;
	for (const auto& [Name, Node] : Loaded.NodeNameToNode)
	{
		Order.Add(Name);
	}
	EXPECT_EQ(Order, TArray<FName>({FName(TEXT("A")), FName(TEXT("B_2"))}));

	// Saving what was loaded gives the same bytes.
	EXPECT_EQ(Save(Loaded), Bytes);
	// A loaded node applies its saved pin state and drops it; saving writes it again. Both
	// graphs have been saved now, so they compare member by member.
	EXPECT_TRUE(Identical(Loaded, Source));
}

// Saved assets and older builds read these bytes: any change to the stored form shows here
// first. A three-node chain of plain nodes: linked and unlinked pins, defaults at and off their
// defaults, numbered names, make and break nodes. The figures are those of the form as fixed:
// pins, links, pin types and values stored as their differences from their defaults.
TEST(VoxelSerializedGraphTest, SavedBytesStayTheSame)
{
	FVoxelSerializedGraph Graph = MakeSerializedChainGraph(3);
	const TArray<uint8> Bytes = Save(Graph);
	EXPECT_EQ(Bytes.Num(), 12581);
	EXPECT_EQ(FCrc::MemCrc32(Bytes.GetData(), Bytes.Num()), 3500934700u);
}

// Assets saved before elements were stored as differences hold every member in full; they load
// to the same graph, which then saves in the current form.
TEST(VoxelSerializedGraphTest, ReadsTheOlderFormWithEveryMemberStored)
{
	const TArray<uint8> Older = LoadSerializedChainGraphOlderForm();
	ASSERT_EQ(Older.Num(), 24720);
	ASSERT_EQ(FCrc::MemCrc32(Older.GetData(), Older.Num()), 3748963593u);
	FVoxelSerializedGraph Loaded;
	ASSERT_TRUE(Load(Older, Loaded));

	FVoxelSerializedGraph Expected = MakeSerializedChainGraph(3);
	ASSERT_EQ(Loaded.NodeNameToNode.Num(), 3);
	EXPECT_TRUE(Loaded.bIsValid);
	EXPECT_EQ(Loaded.OutputNodeName, FName(TEXT("Node"), 3));
	const FVoxelSerializedNode& Second = Loaded.NodeNameToNode[FName(TEXT("Node"), 2)];
	EXPECT_EQ(Second.GetNode()->NodeGuid, FGuid(1, 2, 3, 1));
	EXPECT_EQ(Second.EdGraphNodeTitle, FName(TEXT("Add")));
	const FVoxelSerializedPin& A = Second.InputPins[FName(TEXT("A"))];
	EXPECT_EQ(A.Type, FVoxelPinType::Make<float>().GetBufferType());
	EXPECT_EQ(A.DefaultValue, FVoxelPinValue::Make(0.f));
	ASSERT_EQ(A.LinkedTo.Num(), 1);
	EXPECT_EQ(A.LinkedTo[0].NodeName, FName(TEXT("Node"), 1));
	EXPECT_EQ(A.LinkedTo[0].PinName, FName(TEXT("Value")));
	EXPECT_FALSE(A.LinkedTo[0].bIsInput);
	EXPECT_EQ(Second.InputPins[FName(TEXT("B"))].DefaultValue, FVoxelPinValue::Make(1.f));
	EXPECT_TRUE(Second.OutputPins[FName(TEXT("Value"))].LinkedTo[0].bIsInput);
	EXPECT_NE(Loaded.FindMakeNode(FVoxelPinType::Make<FVector>()), nullptr);
	EXPECT_NE(Loaded.FindBreakNode(FVoxelPinType::Make<FVector>()), nullptr);

	// Both saved (a node drops its saved pin state once applied, and writes it again when
	// saved): the same graph, and the same bytes as the current form of the same graph.
	const TArray<uint8> Current = Save(Expected);
	EXPECT_EQ(Save(Loaded), Current);
	EXPECT_LT(Current.Num(), Older.Num());
	EXPECT_TRUE(Identical(Loaded, Expected));
}

// Map values are stored as their differences from a default value; a key stored twice (a
// damaged or hand-made asset) must not let the first value's members show through the second.
TEST(VoxelSerializedGraphTest, AKeyStoredTwiceLoadsTheLaterValueAlone)
{
	FVoxelSerializedGraph Graph;
	FVoxelSerializedNode First = MakeNode(FName(TEXT("NodeKeyA")), 1.f);
	First.Errors.Add(TEXT("only on the first"));
	First.EdGraphNodeTitle = FName(TEXT("First"));
	Graph.NodeNameToNode.Add(FName(TEXT("NodeKeyA")), First);
	FVoxelSerializedNode Second = MakeNode(FName(TEXT("NodeKeyB")), 2.f);
	Second.EdGraphNodeTitle = NAME_None;
	Graph.NodeNameToNode.Add(FName(TEXT("NodeKeyB")), Second);
	TArray<uint8> Bytes = Save(Graph);
	// Same length: every "NodeKeyB" (the second key and its node name) becomes "NodeKeyA".
	const char* From = "NodeKeyB";
	for (int32 Index = 0; Index + 8 <= Bytes.Num(); ++Index)
	{
		if (std::memcmp(Bytes.GetData() + Index, From, 8) == 0)
		{
			Bytes[Index + 7] = 'A';
		}
	}

	FVoxelSerializedGraph Loaded;
	ASSERT_TRUE(Load(Bytes, Loaded));
	ASSERT_EQ(Loaded.NodeNameToNode.Num(), 1);
	const FVoxelSerializedNode& Node = Loaded.NodeNameToNode[FName(TEXT("NodeKeyA"))];
	EXPECT_TRUE(Node.Errors.IsEmpty());
	EXPECT_TRUE(Node.EdGraphNodeTitle.IsNone());
	EXPECT_EQ(Node.VoxelNode.Get<FVoxelSerializedGraphTestNode>().Value, 2.f);
}

TEST(VoxelSerializedGraphTest, OlderRecordLoadsMissingMembersAtTheirDefaults)
{
	FVoxelSerializedGraphTestOldGraph Old;
	Old.bIsValid = true;
	Old.OutputNodeName = TEXT("A");
	Old.RemovedMember = 5;
	Old.NodeNameToNode.Add(FName(TEXT("A")), MakeNode(FName(TEXT("A")), 6.f));
	const TArray<uint8> Bytes = Save(Old);

	FVoxelSerializedGraph Loaded;
	ASSERT_TRUE(Load(Bytes, Loaded));
	EXPECT_TRUE(Loaded.bIsValid);
	ASSERT_EQ(Loaded.NodeNameToNode.Num(), 1);
	EXPECT_EQ(Loaded.NodeNameToNode[FName(TEXT("A"))].VoxelNode.Get<FVoxelSerializedGraphTestNode>().Value, 6.f);
	// Missing: defaults. Retyped (a string then, a name now): default. Removed: skipped.
	EXPECT_EQ(Loaded.Version, 0);
	EXPECT_TRUE(Loaded.OutputGuids.IsEmpty());
	EXPECT_TRUE(Loaded.TypeToMakeNode.IsEmpty());
	EXPECT_TRUE(Loaded.OutputNodeName.IsNone());
	EXPECT_TRUE(Loaded.PreviewedPin.NodeName.IsNone());
	EXPECT_FALSE(Loaded.PreviewHandler.IsValid());
}

TEST(VoxelSerializedGraphTest, LoadDropsUnkeyableEntriesAndNeverTrustsNodeInstances)
{
	FVoxelSerializedGraph Stored = MakeGraph();
	Stored.NodeNameToNode.Add(NAME_None, MakeNode(NAME_None, 1.f));
	Stored.NodeNameToNode[FName(TEXT("A"))].InputPins.Add(NAME_None, FVoxelSerializedPin());
	Stored.NodeNameToNode[FName(TEXT("B_2"))].OutputPins.Add(NAME_None, FVoxelSerializedPin());
	FVoxelSerializedNode Empty = MakeNode(FName(TEXT("Empty")), 0.f);
	Empty.VoxelNode.Reset();
	Stored.NodeNameToNode.Add(Empty.EdGraphNodeName, Empty);
	FVoxelSerializedNode Stranger = MakeNode(FName(TEXT("Stranger")), 0.f);
	Stranger.VoxelNode.InitializeAs<FVoxelSerializedGraphTestNotANode>().Value = 4;
	Stored.NodeNameToNode.Add(Stranger.EdGraphNodeName, Stranger);
	Stored.TypeToMakeNode.Add(FVoxelPinType()).InitializeAs<FVoxelSerializedGraphTestMakeNode>();
	Stored.TypeToBreakNode.Add(FVoxelPinType()).InitializeAs<FVoxelSerializedGraphTestMakeNode>();
	Stored.TypeToMakeNode.Add(FloatType).InitializeAs<FVoxelSerializedGraphTestNotANode>();

	FVoxelSerializedGraph Loaded;
	TArray<FString> Messages;
	ASSERT_TRUE(Load(Save(Stored), Loaded, &Messages));

	// Entries without a usable key are dropped, with a message each.
	EXPECT_FALSE(Loaded.NodeNameToNode.Contains(NAME_None));
	EXPECT_FALSE(Loaded.NodeNameToNode[FName(TEXT("A"))].InputPins.Contains(NAME_None));
	EXPECT_FALSE(Loaded.NodeNameToNode[FName(TEXT("B_2"))].OutputPins.Contains(NAME_None));
	EXPECT_FALSE(Loaded.TypeToMakeNode.Contains(FVoxelPinType()));
	EXPECT_FALSE(Loaded.TypeToBreakNode.Contains(FVoxelPinType()));
	// Node holders without a node stay, reported and unreachable as nodes.
	ASSERT_TRUE(Loaded.NodeNameToNode.Contains(FName(TEXT("Empty"))));
	ASSERT_TRUE(Loaded.NodeNameToNode.Contains(FName(TEXT("Stranger"))));
	EXPECT_EQ(Loaded.NodeNameToNode[FName(TEXT("Empty"))].GetNode(), nullptr);
	EXPECT_EQ(Loaded.NodeNameToNode[FName(TEXT("Stranger"))].GetNode(), nullptr);
	EXPECT_TRUE(Loaded.NodeNameToNode[FName(TEXT("Stranger"))].GetNodeId().IsNone());
	EXPECT_EQ(Loaded.FindMakeNode(FloatType), nullptr);
	// The rest is untouched.
	EXPECT_NE(Loaded.FindMakeNode(VectorType), nullptr);
	EXPECT_EQ(Loaded.NodeNameToNode.Num(), 4);
	EXPECT_EQ(Loaded.NodeNameToNode[FName(TEXT("B_2"))].InputPins.Num(), 2);

	auto Count = [&](const TCHAR* Text)
	{
		return Messages.FilterByPredicate([&](const FString& Message) { return Message.Contains(Text); }).Num();
	};
	EXPECT_EQ(Count(TEXT("a node stored without a name")), 1);
	EXPECT_EQ(Count(TEXT("pin of node")), 2);
	EXPECT_EQ(Count(TEXT("invalid pin type")), 2);
	EXPECT_EQ(Count(TEXT("node Empty")), 1);
	EXPECT_EQ(Count(TEXT("node Stranger")), 1);
	EXPECT_EQ(Count(TEXT("make node stored under Float")), 1);
}

TEST(VoxelSerializedGraphTest, EveryTruncationFailsCleanly)
{
	// One of everything, so that each kind of member is cut somewhere, yet few bytes to walk.
	FVoxelSerializedGraph Source = MakeGraph();
	Source.NodeNameToNode.Remove(FName(TEXT("B_2")));
	Source.TypeToBreakNode.Reset();
	const TArray<uint8> Bytes = Save(Source);
	ASSERT_GT(Bytes.Num(), 16);
	for (int32 Size = 0; Size < Bytes.Num(); ++Size)
	{
		FVoxelSerializedGraph Loaded;
		TArray<FString> Messages;
		EXPECT_FALSE(Load(TConstArrayView<uint8>(Bytes.GetData(), Size), Loaded, &Messages)) << Size;
		// Whatever was read is still well formed: no node holder holds anything but a node.
		for (const auto& [Name, Node] : Loaded.NodeNameToNode)
		{
			EXPECT_FALSE(Name.IsNone()) << Size;
			if (Node.VoxelNode.IsValid())
			{
				EXPECT_NE(Node.GetNode(), nullptr) << Size;
			}
		}
	}
}

TEST(VoxelSerializedGraphTest, AStoredNodeCountAllocatesInStepWithTheBytesRead)
{
	// A node takes far more memory than the fewest bytes one can be stored in: a count that the
	// bytes left could hold at that rate must not make the whole map before a node is read.
	const FProperty* Property = FVoxelSerializedGraph::StaticStruct()->FindPropertyByName(FName(TEXT("NodeNameToNode")));
	ASSERT_NE(Property, nullptr);
	constexpr int32 Count = 100000;
	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		int32 StoredCount = Count;
		Writer << StoredCount;
	}
	Bytes.AddZeroed(Count * 13);

	FVoxelSerializedGraph Graph;
	FMemoryReaderView Reader(Bytes, true);
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);
	Property->SerializeItem(Archive, Property->ContainerPtrToValuePtr<void>(&Graph), nullptr);
	EXPECT_LE(Graph.NodeNameToNode.GetAllocatedSize(), SIZE_T(4 * Bytes.Num()));
}

TEST(VoxelSerializedGraphTest, AFunctionNodeOfAnOldNodeNameLoadsAsThatNode)
{
	GVoxelFunctionRedirects->AddRedirect({FName(TEXT("VoxelSerializedGraphTestOldNode")), nullptr, FVoxelSerializedGraphTestMakeNode::StaticStruct()});
	const auto AddCall = [](FVoxelSerializedGraph& Graph, const TCHAR* NodeName, const TCHAR* FunctionName)
	{
		FVoxelSerializedNode Node;
		Node.EdGraphNodeName = FName(NodeName);
		FVoxelNode_UFunction& Call = Node.VoxelNode.InitializeAs<FVoxelNode_UFunction>();
		*FVoxelNode_UFunction::StaticStruct()->FindPropertyByName(TEXT("CachedName"))->ContainerPtrToValuePtr<FName>(&Call) = FName(FunctionName);
		Node.InputPins.Add(FName(TEXT("Value")), FVoxelSerializedPin());
		Node.InputPins[FName(TEXT("Value"))].PinName = FName(TEXT("Value"));
		Graph.NodeNameToNode.Add(Node.EdGraphNodeName, Node);
	};
	FVoxelSerializedGraph Stored;
	AddCall(Stored, TEXT("Old"), TEXT("VoxelSerializedGraphTestOldNode"));
	AddCall(Stored, TEXT("Lost"), TEXT("VoxelSerializedGraphTestNeverRedirected"));

	FVoxelSerializedGraph Loaded;
	ASSERT_TRUE(Load(Save(Stored), Loaded));
	const FVoxelSerializedNode& Old = Loaded.NodeNameToNode[FName(TEXT("Old"))];
	EXPECT_EQ(Old.VoxelNode.GetScriptStruct(), FVoxelSerializedGraphTestMakeNode::StaticStruct());
	EXPECT_NE(Old.GetNode(), nullptr);
	EXPECT_TRUE(Old.InputPins.Contains(FName(TEXT("Value")))) << "stored pins and their links stay";
	// A name with no node record keeps its function-call node, lost function and all.
	EXPECT_EQ(Loaded.NodeNameToNode[FName(TEXT("Lost"))].VoxelNode.GetScriptStruct(), FVoxelNode_UFunction::StaticStruct());
}
