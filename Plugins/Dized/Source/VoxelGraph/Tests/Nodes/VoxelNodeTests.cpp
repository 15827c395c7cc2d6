/*
 * Exercises the voxel node base through small test nodes: how pins are declared, sorted, promoted,
 * removed and grouped into variadic arrays, and how that state survives saving, loading, copying
 * and the step to a runtime node. Pin state lives in the pins, and a saved form is derived from
 * them by PreSerialize, GetSerializedData, identity checks and hashing. Loading goes the other way
 * and rebuilds pins from the saved form. Much of the code guards that link: after any tested
 * change, the next refresh has to give what a newly built node would give. InitializeRuntimeNode
 * comes last in a node's life, because it releases the pins.
 */
#include "VoxelNodeTestTypes.h"
#include "VoxelPinTypeTestTypes.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/GCObject.h"
#include "UObject/UnrealType.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Utilities/VoxelHashUtilities.h"

#include <gtest/gtest.h>

namespace
{
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FVoxelPinType IntType = FVoxelPinType::Make<int32>();

	// Returns the sorted pin order: inputs first, then outputs, and by SortOrder within each
	// group. GetDeclaredPinNames follows another order, which is why the tests check both.
	TArray<FName> PinNames(FVoxelNode& Node)
	{
		TArray<FName> Names;
		for (const auto& It : Node.GetNameToPin())
		{
			Names.Add(It.Key);
		}
		return Names;
	}

	// Builds expected lists. An empty text becomes the None name, which the loading test uses for
	// elements without a name.
	TArray<FName> Names(std::initializer_list<const TCHAR*> Texts)
	{
		TArray<FName> Result;
		for (const TCHAR* Text : Texts)
		{
			Result.Add(FName(Text));
		}
		return Result;
	}

	// Takes the saved form and checks that it is marked valid. Loading it into another node is
	// left to the caller.
	FVoxelNodeSerializedData RoundTrip(FVoxelNode& Node)
	{
		const FVoxelNodeSerializedData Data = Node.GetSerializedData();
		EXPECT_TRUE(Data.bIsValid);
		return Data;
	}
}

TEST(VoxelNode, Registration)
{
	const UScriptStruct* Struct = FVoxelNode::StaticStruct();
	EXPECT_EQ(Struct->GetName(), TEXT("VoxelNode"));
	EXPECT_EQ(Struct->GetSuperStruct(), FVoxelVirtualStruct::StaticStruct());
	TArray<FString> Properties;
	for (const FProperty* Property : Struct->GetOwnProperties())
	{
		Properties.Add(Property->GetName());
	}
	// Comparing arrays fixes the order of the properties as well as their names.
	EXPECT_EQ(Properties, (TArray<FString>{TEXT("NodeGuid"), TEXT("Version"), TEXT("SerializedDataProperty")}));

	const FVoxelTestNode_Plain Node;
	EXPECT_EQ(Node.Internal_GetMacroName(), TEXT("GENERATED_VOXEL_NODE_BODY"));
	EXPECT_EQ(Node.GetStruct(), FVoxelTestNode_Plain::StaticStruct());
	EXPECT_FALSE(Node.NodeGuid.IsValid());
	EXPECT_EQ(Node.GetVersion(), 0);
	// The index stays at -1 until InitializeRuntimeNode assigns one.
	EXPECT_EQ(Node.GetNodeIndex(), -1);
	EXPECT_FALSE(Node.IsQueryable());
}

TEST(VoxelNode, SortOrdersAndDeclaredNames)
{
	FVoxelTestNode_Plain Node;
	EXPECT_EQ(Node.APin.Name, FName(TEXT("A")));
	EXPECT_EQ(Node.ResultPin.ValueSlotIndex, -1);

	// SortOrder is the declaration's position counted from 1, with inputs and outputs sharing one
	// counter, so Result as the fifth declaration gets 5.
	EXPECT_EQ(Node.GetPin(TEXT("A")).SortOrder, 1.f);
	EXPECT_EQ(Node.GetPin(TEXT("B")).SortOrder, 2.f);
	// C is the third declaration, so 3 + 10000 = 10003.
	EXPECT_EQ(Node.GetPin(TEXT("C")).SortOrder, 10003.f) << "DisplayLast adds 10000";
	EXPECT_EQ(Node.GetPin(TEXT("D")).SortOrder, 4.f);
	EXPECT_EQ(Node.GetPin(TEXT("Result")).SortOrder, 5.f);

	// C with 10003 still comes before Result with 5, because the side is compared before the sort
	// order.
	EXPECT_EQ(PinNames(Node), Names({TEXT("A"), TEXT("B"), TEXT("D"), TEXT("C"), TEXT("Result")}));
	// The declared list does not separate inputs from outputs, so here the DisplayLast name C ends
	// up behind the output Result.
	EXPECT_EQ(Node.GetDeclaredPinNames(), Names({TEXT("A"), TEXT("B"), TEXT("D"), TEXT("Result"), TEXT("C")})) << "DisplayLast names stay last";

	// Declared type, flags and metadata travel into the pin.
	const FVoxelPin& D = Node.GetPin(TEXT("D"));
	EXPECT_EQ(D.Type, IntType.GetBufferArrayType()) << "ArrayPin makes a buffer array";
	EXPECT_EQ(D.BaseType, IntType.GetBufferArrayType());
	EXPECT_TRUE(D.bIsInput);
	EXPECT_EQ(Node.GetPin(TEXT("B")).Metadata, EVoxelPinMetadataFlags::PositionPin);
	EXPECT_FALSE(Node.GetPin(TEXT("Result")).bIsInput);

	EXPECT_EQ(Node.FindPin(TEXT("Missing")), nullptr);
	FVoxelTestNode_OutputFirst OutputFirst;
	EXPECT_EQ(PinNames(OutputFirst), Names({TEXT("In"), TEXT("Out")})) << "inputs first, whatever the sort orders";
	// Out keeps order 1 as the first declaration, although it is listed after In.
	EXPECT_EQ(OutputFirst.GetPin(TEXT("Out")).SortOrder, 1.f);
}

TEST(VoxelNode, DeclarationsAfterConstruction)
{
	FVoxelTestNode_Plain Node;
	// A second declaration of a name keeps the first.
	Node.CreatePin(IntType, false, TEXT("A"));
	// The repeated declaration asked for an int32 output; the pin remains the float input it was.
	EXPECT_EQ(Node.GetPin(TEXT("A")).Type, FloatType);
	EXPECT_TRUE(Node.GetPin(TEXT("A")).bIsInput);

	// A new pin goes in front of the DisplayLast names, and after removing the DisplayLast pin
	// later names are appended again.
	Node.CreatePin(FloatType, true, TEXT("E"));
	// The repeated A leaves the pin alone but still enters the declared list, so the name appears
	// twice. Both it and E go in front of C.
	EXPECT_EQ(Node.GetDeclaredPinNames(), Names({TEXT("A"), TEXT("B"), TEXT("D"), TEXT("Result"), TEXT("A"), TEXT("E"), TEXT("C")}));
	Node.RemovePin(TEXT("C"));
	Node.RemovePin(TEXT("A"));
	Node.RemovePin(TEXT("Unknown"));
	Node.CreatePin(FloatType, true, TEXT("F"));
	// Removing A takes out both of its entries, and removing an unknown name does nothing. With C
	// gone, F simply goes to the end.
	EXPECT_EQ(Node.GetDeclaredPinNames(), Names({TEXT("B"), TEXT("D"), TEXT("Result"), TEXT("E"), TEXT("F")}));
	EXPECT_EQ(PinNames(Node), Names({TEXT("B"), TEXT("D"), TEXT("E"), TEXT("F"), TEXT("Result")}));
	// The counter is not wound back by removals and also counts the repeated A: five declarations
	// in the node, A as 6, E as 7, F as 8.
	EXPECT_EQ(Node.GetPin(TEXT("F")).SortOrder, 8.f);

	// Removing every DisplayLast name and declaring one more does not reach before the list.
	FVoxelTestNode_OutputFirst Small;
	Small.CreatePin(FloatType, true, TEXT("Last"), EVoxelPinMetadataFlags::DisplayLast);
	Small.RemovePin(TEXT("Last"));
	Small.RemovePin(TEXT("In"));
	Small.RemovePin(TEXT("Out"));
	Small.CreatePin(FloatType, true, TEXT("New"));
	// All names are gone when New is declared. An insert position taken from a DisplayLast count
	// still at 1 would be 0 - 1 = -1, so removing Last has to lower that count.
	EXPECT_EQ(Small.GetDeclaredPinNames(), Names({TEXT("New")}));
}

TEST(VoxelNode, VariadicPins)
{
	FVoxelTestNode_Variadic Node;
	const FName A(TEXT("A"));
	EXPECT_EQ(Node.FindPin(A), nullptr) << "a variadic pin is no pin";
	// This reference is read again after elements come and go, so the variadic pin object has to
	// stay in place while its PinNames change.
	const FVoxelVariadicPin& Variadic = *Node.GetNameToVariadicPin().FindChecked(A);
	EXPECT_EQ(Variadic.Flags, EVoxelPinFlags::None);
	EXPECT_EQ(Variadic.MinArrayNum, 2);
	const float S = Variadic.SortOrder;
	EXPECT_EQ(S, 1.f);

	// The minimum of two is filled at declaration with generated names, the variadic name plus a
	// number counted from 0.
	EXPECT_EQ(Variadic.PinNames, Names({TEXT("A_0"), TEXT("A_1")}));
	EXPECT_EQ(Node.GetPin(TEXT("A_0")).SortOrder, S);
	// An element sorts at the variadic pin's order plus its list index divided by 100. A_1 gets 1
	// + 1/100 = 1.01, which keeps it between A at 1 and B at 2.
	EXPECT_EQ(Node.GetPin(TEXT("A_1")).SortOrder, S + 1.f / 100.f);
	EXPECT_EQ(Node.GetPin(TEXT("A_1")).ArrayOwner, A);
	EXPECT_EQ(Node.GetPin(TEXT("A_1")).Metadata, EVoxelPinMetadataFlags::HideDefault);
	EXPECT_EQ(PinNames(Node), Names({TEXT("A_0"), TEXT("A_1"), TEXT("B"), TEXT("Result")}));

	// The generated name is the lowest free number, here 2, and the call returns the name it used.
	EXPECT_EQ(Node.AddPinToArray(A), FName(TEXT("A_2")));
	EXPECT_TRUE(Node.AddPinToArray(A, TEXT("B")).IsNone()) << "name of an existing pin";
	EXPECT_TRUE(Node.AddPinToArray(A, A).IsNone()) << "name of the variadic pin";
	EXPECT_TRUE(Node.AddPinToArray(TEXT("B")).IsNone()) << "not a variadic pin";
	// The three refused calls returned None and left the list as it was.
	EXPECT_EQ(Variadic.PinNames, Names({TEXT("A_0"), TEXT("A_1"), TEXT("A_2")}));
	// A pin that belongs to no variadic pin has None as its owner.
	EXPECT_EQ(Node.GetPin(TEXT("B")).ArrayOwner, FName());

	// A removed element's name is the first free one again.
	Node.RemovePin(TEXT("A_0"));
	// Removing an element pin also takes its name out of the variadic pin's list, so the two stay
	// in step.
	EXPECT_EQ(Variadic.PinNames, Names({TEXT("A_1"), TEXT("A_2")}));
	EXPECT_EQ(Node.AddPinToArray(A), FName(TEXT("A_0")));
	// A_0 is now third in the list A_1, A_2, A_0, so its order is 1 + 2/100 = 1.02. The number in
	// the name plays no part.
	EXPECT_EQ(Node.GetPin(TEXT("A_0")).SortOrder, S + 2.f / 100.f) << "element order is list order";
	EXPECT_EQ(Node.AddPinToArray(A, TEXT("Named")), FName(TEXT("Named")));

	// From element 100 on, elements sort with or after the pin declared next (B, order 2).
	for (int32 Index = Variadic.PinNames.Num(); Index < 101; Index++)
	{
		// Four elements exist when the loop starts, so 97 are added to reach 101.
		Node.AddPinToArray(A);
	}
	const FName Last = Variadic.PinNames.Last();
	// The last element has index 100 and so gets 1 + 100/100 = 2, the same order as B.
	EXPECT_FLOAT_EQ(Node.GetPin(Last).SortOrder, S + 100.f / 100.f);
	const TArray<FName> Order = PinNames(Node);
	EXPECT_EQ(Order.Last(), FName(TEXT("Result")));
	// With equal orders, the place of the last element relative to B is left open; what must hold
	// is that it follows an earlier element and precedes the output.
	EXPECT_GT(Order.Find(Last), Order.Find(TEXT("A_0")));
}

TEST(VoxelNode, PromotePin)
{
	FVoxelTestNode_Promotable Node;
	// These references are held across several promotions, so PromotePin has to change pins in
	// place and not replace them.
	FVoxelPin& A = Node.GetPin(TEXT("A"));
	FVoxelPin& B = Node.GetPin(TEXT("B"));
	FVoxelPin& Result = Node.GetPin(TEXT("Result"));
	EXPECT_TRUE(A.BaseType.IsWildcard());
	EXPECT_EQ(B.BaseType, FVoxelPinType::MakeWildcard()) << "promotable pins are based on the plain wildcard";
	EXPECT_EQ(B.Type, FVoxelPinType::MakeWildcard().GetBufferArrayType());
	// The answer is set and false even though B is a buffer array: array pins do not count as
	// buffers here.
	EXPECT_FALSE(Node.ArePromotablePinsBuffers().GetValue());

	// A wildcard pin takes the type; every promotable pin takes its buffer-ness.
	Node.PromotePin(A, FloatType.GetBufferType());
	EXPECT_EQ(A.Type, FloatType.GetBufferType());
	EXPECT_EQ(Result.Type, FVoxelPinType::MakeWildcard().GetBufferType());
	EXPECT_EQ(B.Type, FVoxelPinType::MakeWildcard().GetBufferArrayType()) << "buffer arrays stay arrays of buffers";
	EXPECT_TRUE(Node.ArePromotablePinsBuffers().GetValue());

	// The current type: nothing changes, not even the others.
	Result.Type = IntType;
	Node.PromotePin(A, FloatType.GetBufferType());
	// Result was set to a plain int32 by hand. Had the call gone on to align the other pins, it
	// would now be an int32 buffer.
	EXPECT_EQ(Result.Type, IntType);

	// A concrete promotable pin and a buffer of another type: only buffer-ness changes, everywhere.
	Node.PromotePin(Result, FloatType.GetBufferType());
	// Result already holds int32, so the float in the request is dropped and its buffer flag alone
	// is taken over.
	EXPECT_EQ(Result.Type, IntType.GetBufferType());
	EXPECT_EQ(A.Type, FloatType.GetBufferType());
	Node.PromotePin(A, IntType);
	// The same rule in the other direction: A keeps float, and the request for a non-buffer type
	// removes the buffer flag from all promotable pins.
	EXPECT_EQ(A.Type, FloatType);
	EXPECT_EQ(Result.Type, IntType);
	EXPECT_EQ(B.Type, FVoxelPinType::MakeWildcard()) << "array flag dropped with the buffer flag";

	// A pin with a concrete base type is never promoted.
	FVoxelPin& Count = Node.GetPin(TEXT("Count"));
	Node.PromotePin(Count, FloatType);
	EXPECT_EQ(Count.Type, IntType);

	FVoxelTestNode_Plain Plain;
	// Without promotable pins the answer is unset and not false, so callers have to check IsSet
	// before GetValue.
	EXPECT_FALSE(Plain.ArePromotablePinsBuffers().IsSet());
}

TEST(VoxelNode, SerializedDataSavesAndLoadsPinState)
{
	FVoxelTestNode_Promotable Promotable;
	Promotable.PromotePin(Promotable.GetPin(TEXT("A")), FloatType.GetBufferType());
	const FVoxelNodeSerializedData Data = RoundTrip(Promotable);
	// Every Wildcard-based pin, in pin order; Count is concrete.
	TArray<FName> Keys;
	Data.NameToPinType.GetKeys(Keys);
	// B is listed although it was not promoted by name; having a wildcard base type is what puts a
	// pin into the saved form.
	EXPECT_EQ(Keys, Names({TEXT("A"), TEXT("B"), TEXT("Result")}));
	EXPECT_EQ(Data.NameToPinType.FindRef(TEXT("A")), FloatType.GetBufferType());

	FVoxelTestNode_Promotable Loaded;
	FVoxelNodeSerializedData Edited = Data;
	Edited.NameToPinType.Add(TEXT("Count"), FloatType);
	Edited.NameToPinType.Add(TEXT("Unknown"), FloatType);
	// TMap::Add replaces the value under an existing key, so this turns Result's saved type into
	// an invalid one. The entry for A is left intact to show that bad entries do not stop good
	// ones.
	Edited.NameToPinType.Add(TEXT("Result"), FVoxelPinType());
	Loaded.LoadSerializedData(Edited);
	EXPECT_EQ(Loaded.GetPin(TEXT("A")).Type, FloatType.GetBufferType());
	EXPECT_EQ(Loaded.GetPin(TEXT("Count")).Type, IntType) << "not Wildcard-based";
	EXPECT_EQ(Loaded.GetPin(TEXT("Result")).Type, FVoxelPinType::MakeWildcard()) << "invalid type";
	EXPECT_EQ(Loaded.FindPin(TEXT("Unknown")), nullptr);

	// Elements come back by name, topped up to the minimum; unknown variadic pins are ignored.
	FVoxelTestNode_Variadic Variadic;
	Variadic.AddPinToArray(TEXT("A"), TEXT("Extra"));
	const FVoxelNodeSerializedData VariadicData = RoundTrip(Variadic);
	EXPECT_EQ(VariadicData.VariadicPinNameToSerializedData.FindRef(TEXT("A")).PinNames, Names({TEXT("A_0"), TEXT("A_1"), TEXT("Extra")}));

	FVoxelTestNode_Variadic Restored;
	Restored.LoadSerializedData(VariadicData);
	// Restored started with A_0 and A_1 of its own. Loading replaces the elements, so they do not
	// appear twice.
	EXPECT_EQ(PinNames(Restored), PinNames(Variadic));

	FVoxelNodeSerializedData OneElement;
	OneElement.VariadicPinNameToSerializedData.Add(TEXT("A"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("A_1")})});
	OneElement.VariadicPinNameToSerializedData.Add(TEXT("B"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("B_0")})});
	OneElement.VariadicPinNameToSerializedData.Add(TEXT("Unknown"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("X")})});
	Restored.LoadSerializedData(OneElement);
	// The earlier Extra is gone and A_1 is taken from the data. One element is below the minimum
	// of two, so the first free name, A_0, is added behind it.
	EXPECT_EQ(Restored.GetNameToVariadicPin().FindChecked(TEXT("A"))->PinNames, Names({TEXT("A_1"), TEXT("A_0")}));
	// B is a plain pin, so the variadic entry under its name creates no B_0.
	EXPECT_EQ(PinNames(Restored), Names({TEXT("A_1"), TEXT("A_0"), TEXT("B"), TEXT("Result")}));

	// A name taken by another pin is skipped.
	FVoxelNodeSerializedData Clash;
	Clash.VariadicPinNameToSerializedData.Add(TEXT("A"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("B"), TEXT("Result")})});
	Restored.LoadSerializedData(Clash);
	// Both names belong to other pins, which leaves no element at all, and the minimum is then
	// filled with A_0 and A_1.
	EXPECT_EQ(Restored.GetNameToVariadicPin().FindChecked(TEXT("A"))->PinNames, Names({TEXT("A_0"), TEXT("A_1")}));

	// Unnamed entries each get the first free generated name, around the names given.
	FVoxelNodeSerializedData Unnamed;
	Unnamed.VariadicPinNameToSerializedData.Add(TEXT("A"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("A_2"), TEXT(""), TEXT(""), TEXT("A_4"), TEXT(""), TEXT(""), TEXT("A_1")})});
	Restored.LoadSerializedData(Unnamed);
	// The four unnamed entries become A_0, A_1, A_3 and A_5, since A_2 and A_4 are in use by the
	// time they are reached. The final named A_1 then finds its name taken and is skipped, so
	// seven entries give six elements.
	EXPECT_EQ(Restored.GetNameToVariadicPin().FindChecked(TEXT("A"))->PinNames, Names({TEXT("A_2"), TEXT("A_0"), TEXT("A_1"), TEXT("A_4"), TEXT("A_3"), TEXT("A_5")}));

	// Many of them load in order, each numbered past the last.
	FVoxelNodeSerializedData ManyUnnamed;
	ManyUnnamed.VariadicPinNameToSerializedData.Add(TEXT("A"), FVoxelNodeVariadicPinSerializedData{});
	TArray<FName> Expected;
	for (int32 Index = 0; Index < 300; Index++)
	{
		ManyUnnamed.VariadicPinNameToSerializedData.FindChecked(TEXT("A")).PinNames.Add(FName());
		Expected.Add(FName(FString::Printf(TEXT("A_%d"), Index)));
	}
	Restored.LoadSerializedData(ManyUnnamed);
	// With 300 unnamed entries and no given names, the numbers run from A_0 to A_299 without a
	// gap.
	EXPECT_EQ(Restored.GetNameToVariadicPin().FindChecked(TEXT("A"))->PinNames, Expected);
}

// Follows one node through FVoxelInstancedStruct to bytes and back, with element pins that differ
// from the declared ones so that a load which skipped them would show.
TEST(VoxelNode, SaveAndLoadThroughTaggedSerialization)
{
	FVoxelInstancedStruct Source;
	FVoxelTestNode_Variadic& Node = Source.InitializeAs<FVoxelTestNode_Variadic>();
	Node.NodeGuid = FGuid::NewGuid();
	Node.AddPinToArray(TEXT("A"), TEXT("Third"));
	Node.RemovePin(TEXT("A_0"));

	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		// The proxy writes names and object references as strings, so the plain memory archive can
		// carry them.
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Source.Serialize(Proxy);
		ASSERT_FALSE(Proxy.IsError());
	}
	EXPECT_EQ(Node.GetVersion(), 1) << "saving marks the version";
	// The writing node keeps its saved form; it is cleared on the loading side.
	EXPECT_TRUE(Node.GetSerializedDataProperty().bIsValid);

	FVoxelInstancedStruct Loaded;
	{
		FMemoryReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		Loaded.Serialize(Proxy);
		ASSERT_FALSE(Proxy.IsError());
	}
	// Fatal because the next line takes the contents as this type. Loaded began empty, so the type
	// itself comes from the bytes.
	ASSERT_TRUE(Loaded.IsA<FVoxelTestNode_Variadic>());
	FVoxelTestNode_Variadic& LoadedNode = Loaded.Get<FVoxelTestNode_Variadic>();
	EXPECT_EQ(LoadedNode.NodeGuid, Node.NodeGuid);
	EXPECT_EQ(LoadedNode.GetVersion(), 1);
	EXPECT_FALSE(LoadedNode.GetSerializedDataProperty().bIsValid) << "consumed on load, by the structure hook";
	EXPECT_EQ(LoadedNode.GetSerializedDataProperty().VariadicPinNameToSerializedData.Num(), 0);
	// Construction declares A_0 and A_1, and loading replaces them with A_1 and Third. Two
	// elements meet the minimum, so A_0 does not come back.
	const TArray<FName> Expected = Names({TEXT("A_1"), TEXT("Third"), TEXT("B"), TEXT("Result")});
	EXPECT_EQ(PinNames(LoadedNode), Expected);
	LoadedNode.PostSerialize();
	// The saved form was marked not valid by the first load, so there is nothing left to apply.
	EXPECT_EQ(PinNames(LoadedNode), Expected) << "a second call changes nothing";

	// A record saved without pin state leaves the declared pins.
	FVoxelTestNode_Variadic Old;
	Old.PostSerialize();
	// Its saved form was never filled, and loading must not mistake that for a record with no
	// pins.
	EXPECT_EQ(PinNames(Old), Names({TEXT("A_0"), TEXT("A_1"), TEXT("B"), TEXT("Result")}));
}

// Uses FVoxelNode itself with pins created by hand, so the result depends on the hooks of the base
// structure and not on those of a derived type.
TEST(VoxelNode, BaseStructureHooksRunAfterLoadingOnly)
{
	const auto MakeNode = [] {
		FVoxelNode Node;
		Node.CreatePin(FloatType, true, TEXT("Values"), {}, EVoxelPinFlags::VariadicPin, 1);
		return Node;
	};
	FVoxelNode Node = MakeNode();
	Node.AddPinToArray(TEXT("Values"), TEXT("Extra"));
	// Writes the pins into the saved form first. This test goes straight to SerializeItem, without
	// the FVoxelInstancedStruct used above.
	Node.PreSerialize();

	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		FVoxelNode::StaticStruct()->SerializeItem(Proxy, &Node, nullptr);
	}
	EXPECT_TRUE(Node.GetSerializedDataProperty().bIsValid) << "saving keeps the saved form";

	FVoxelNode Loaded = MakeNode();
	{
		FMemoryReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		FVoxelNode::StaticStruct()->SerializeItem(Proxy, &Loaded, nullptr);
		EXPECT_FALSE(Proxy.IsError());
	}
	EXPECT_FALSE(Loaded.GetSerializedDataProperty().bIsValid) << "loading consumes it";
	// The generated Values_0 and the added Extra are both back. MakeNode alone gives just
	// Values_0.
	EXPECT_EQ(PinNames(Loaded), Names({TEXT("Values_0"), TEXT("Extra")}));
}

TEST(VoxelNode, CopyAssignment)
{
	FVoxelTestNode_Promotable Source;
	Source.NodeGuid = FGuid::NewGuid();
	Source.Setting = 7;
	Source.PromotePin(Source.GetPin(TEXT("A")), FloatType.GetBufferType());

	FVoxelTestNode_Promotable Copy;
	Copy = Source;
	EXPECT_TRUE(Copy.NodeGuid.IsValid());
	// A target without a GUID receives a new one and not the source's, so two nodes do not end up
	// sharing an identity.
	EXPECT_NE(Copy.NodeGuid, Source.NodeGuid);
	EXPECT_EQ(Copy.Setting, 7);
	EXPECT_EQ(Copy.GetPin(TEXT("A")).Type, FloatType.GetBufferType());
	// Each node needs its own pin objects, or promoting a pin on the copy would change the source
	// as well.
	EXPECT_NE(&Copy.GetPin(TEXT("A")), &Source.GetPin(TEXT("A"))) << "pins are not shared";

	// A GUID once given stays.
	const FGuid Kept = Copy.NodeGuid;
	Copy = Source;
	EXPECT_EQ(Copy.NodeGuid, Kept);

	// Element pins by name, declared pins and sort orders, through copies of copies.
	FVoxelTestNode_Plain Plain;
	Plain.CreatePin(FloatType, true, TEXT("Late"));
	FVoxelTestNode_Plain PlainCopy(Plain);
	FVoxelTestNode_Plain CopyOfCopy(PlainCopy);
	EXPECT_EQ(CopyOfCopy.GetDeclaredPinNames(), Plain.GetDeclaredPinNames());
	EXPECT_EQ(PinNames(CopyOfCopy), PinNames(Plain));
	EXPECT_EQ(CopyOfCopy.GetPin(TEXT("C")).SortOrder, 10003.f);
	CopyOfCopy.CreatePin(FloatType, true, TEXT("AfterCopy"));
	// AfterCopy is placed in front of C even in a copy of a copy, so the bookkeeping for
	// DisplayLast names is copied along with the pins.
	EXPECT_EQ(CopyOfCopy.GetDeclaredPinNames().Last(), FName(TEXT("C")));
	// The declaration counter is copied too: five in the node, Late as 6, AfterCopy as 7.
	EXPECT_EQ(CopyOfCopy.GetPin(TEXT("AfterCopy")).SortOrder, 7.f);

	FVoxelTestNode_Variadic Variadic;
	Variadic.AddPinToArray(TEXT("A"), TEXT("Named"));
	Variadic.RemovePin(TEXT("A_1"));
	FVoxelTestNode_Variadic VariadicCopy;
	VariadicCopy = Variadic;
	EXPECT_EQ(PinNames(VariadicCopy), Names({TEXT("A_0"), TEXT("Named"), TEXT("B"), TEXT("Result")}));
	// With A_1 removed, Named sits at list index 1, which gives 1 + 1/100 = 1.01.
	EXPECT_FLOAT_EQ(VariadicCopy.GetPin(TEXT("Named")).SortOrder, 1.01f);

	// The reflected copy goes through the same assignment.
	const TSharedRef<FVoxelTestNode_Variadic> Shared = Variadic.MakeSharedCopy<FVoxelTestNode_Variadic>();
	EXPECT_EQ(PinNames(*Shared), PinNames(VariadicCopy));
	// No GUID was assigned to the source here, yet the copy has one.
	EXPECT_TRUE(Shared->NodeGuid.IsValid());
}

TEST(VoxelNode, Identity)
{
	FVoxelTestNode_Promotable A;
	FVoxelTestNode_Promotable B;
	A.NodeGuid = FGuid::NewGuid();
	B.NodeGuid = FGuid::NewGuid();
	// Identity leaves NodeGuid out while the hash includes it. Identical nodes can therefore have
	// different hashes, and the two may not be combined as key equality and key hash unless the
	// GUIDs match.
	EXPECT_TRUE(A.IsNodeIdentical(B));
	EXPECT_NE(A.GetNodeHash(), B.GetNodeHash()) << "the hash includes NodeGuid";
	// Comparing and hashing refresh the saved form, and that raises the version from 0 to 1 just
	// as saving does.
	EXPECT_EQ(A.GetVersion(), 1);

	B.NodeGuid = A.NodeGuid;
	EXPECT_EQ(A.GetNodeHash(), B.GetNodeHash());

	// Settings are compared but not hashed.
	B.Setting = 1;
	EXPECT_FALSE(A.IsNodeIdentical(B));
	// Hashes may agree while the nodes differ, so equal hashes alone do not prove identity.
	EXPECT_EQ(A.GetNodeHash(), B.GetNodeHash());
	B.Setting = 0;

	// Pin state counts, through the refreshed saved form.
	B.PromotePin(B.GetPin(TEXT("A")), FloatType);
	EXPECT_FALSE(A.IsNodeIdentical(B));
	A.PromotePin(A.GetPin(TEXT("A")), FloatType);
	EXPECT_TRUE(A.IsNodeIdentical(B));

	FVoxelTestNode_Variadic VariadicA;
	FVoxelTestNode_Variadic VariadicB;
	VariadicB.AddPinToArray(TEXT("A"));
	EXPECT_FALSE(VariadicA.IsNodeIdentical(VariadicB));
	EXPECT_FALSE(VariadicA.IsNodeIdentical(A)) << "another class";

	// A structure's own identity operation decides when it has one.
	FVoxelTestNode_NativeIdentity NativeA;
	FVoxelTestNode_NativeIdentity NativeB;
	NativeB.Setting = 5;
	// The settings are 0 and 5, which a comparison of properties would reject. The structure's own
	// operation returns true and that settles it.
	EXPECT_TRUE(NativeA.IsNodeIdentical(NativeB));
}

// Runs one node through a chain of changes and compares both ways of getting the saved types with
// the pins themselves.
TEST(VoxelNode, SavedPinTypesFollowEveryChangeOfThePins)
{
	// What the saved form must list, read from the pins themselves: each Wildcard-based pin
	// in pin order, with its current type.
	const auto PinTypes = [](FVoxelNode& Node)
	{
		// An array of pairs makes the comparison depend on order. Comparing saved forms as
		// structures would accept the same entries in any order.
		TArray<TPair<FName, FVoxelPinType>> Result;
		for (const auto& It : Node.GetNameToPin())
		{
			if (It.Value->BaseType.IsWildcard())
			{
				Result.Add({It.Key, It.Value->Type});
			}
		}
		return Result;
	};
	const auto SavedTypes = [](const FVoxelNodeSerializedData& Data)
	{
		TArray<TPair<FName, FVoxelPinType>> Result;
		for (const auto& It : Data.NameToPinType)
		{
			Result.Add({It.Key, It.Value});
		}
		return Result;
	};

	struct FStep
	{
		const char* Change;
		TFunction<void(FVoxelTestNode_Promotable&)> Apply;
	};
	// The steps build on one another, so their order matters. After the removals A and Result are
	// left; the new input Late must then be listed between them, as A, Late, Result, and not
	// appended.
	const FStep Steps[] = {
		{"promote", [](FVoxelTestNode_Promotable& Node) { Node.PromotePin(Node.GetPin(TEXT("A")), FloatType.GetBufferType()); }},
		{"remove a Wildcard-based pin", [](FVoxelTestNode_Promotable& Node) { Node.RemovePin(TEXT("B")); }},
		{"remove a concrete pin", [](FVoxelTestNode_Promotable& Node) { Node.RemovePin(TEXT("Count")); }},
		{"declare an input, sorted in front of the outputs", [](FVoxelTestNode_Promotable& Node) { Node.CreatePin(FVoxelPinType::MakeWildcard(), true, TEXT("Late"), {}, EVoxelPinFlags::Promotable); }},
		{"load other types", [](FVoxelTestNode_Promotable& Node)
		{
			FVoxelNodeSerializedData Data;
			Data.NameToPinType.Add(TEXT("Late"), IntType);
			Data.NameToPinType.Add(TEXT("Result"), FloatType);
			Node.LoadSerializedData(Data);
		}},
		{"copy of a fresh node", [](FVoxelTestNode_Promotable& Node) { Node = FVoxelTestNode_Promotable(); }},
		{"remove, then declare under another name", [](FVoxelTestNode_Promotable& Node)
		{
			// A goes and Other arrives, so the number of wildcard-based pins stays at three. A
			// refresh that looked at the count alone would keep the old names.
			Node.RemovePin(TEXT("A"));
			Node.CreatePin(IntType, true, TEXT("Concrete"));
			Node.CreatePin(FVoxelPinType::MakeWildcard(), false, TEXT("Other"), {}, EVoxelPinFlags::Promotable);
		}},
		{"runtime node", [](FVoxelTestNode_Promotable& Node)
		{
			FVoxelInputPinRefMap InputRefMap;
			FVoxelOutputPinRefMap OutputRefMap;
			// A was removed: its reference is pointed at a pin that is still there.
			Node.APin.Name = TEXT("B");
			Node.InitializeRuntimeNode(0, {}, InputRefMap, OutputRefMap);
		}},
	};

	// One node through every change, so that each refresh starts from the previous saved form.
	FVoxelTestNode_Promotable Node;
	// Writes a first saved form, so that already the first step has to update an existing one.
	Node.PreSerialize();
	for (const FStep& Step : Steps)
	{
		Step.Apply(Node);
		// Read before the refresh, so the expectation comes from the pins as the step left them.
		const TArray<TPair<FName, FVoxelPinType>> Expected = PinTypes(Node);
		Node.PreSerialize();
		EXPECT_EQ(SavedTypes(Node.GetSerializedDataProperty()), Expected) << Step.Change;
		EXPECT_EQ(SavedTypes(Node.GetSerializedData()), Expected) << Step.Change;

		FVoxelTestNode_Promotable Copy;
		Copy = Node;
		// Copying has to carry over the current pin types as well, whichever step came before.
		EXPECT_EQ(PinTypes(Copy), Expected) << Step.Change;
	}
	// The last step released the pins, and the refresh after it must drop the old entries.
	EXPECT_TRUE(Node.GetSerializedDataProperty().NameToPinType.IsEmpty());
}

// Preparing a node for runtime moves what is needed from its pins into the pin reference members
// and fills the two maps with the addresses of those members.
TEST(VoxelNode, RuntimeNode)
{
	FVoxelTestNode_Variadic Node;
	Node.AddPinToArray(TEXT("A"));
	FVoxelInputPinRefMap InputRefMap;
	FVoxelOutputPinRefMap OutputRefMap;
	FVoxelGraphNodeRef NodeRef;
	NodeRef.NodeId = TEXT("VoxelTestNode_Variadic.Add");
	FVoxelGraphNodeRef Merged;
	Merged.NodeId = TEXT("VoxelTestNode_Variadic.Add_1");
	EXPECT_TRUE(Node.GetNodeRef().IsEmpty()) << "zero before";
	Node.InitializeRuntimeNode(3, {NodeRef, {Merged}}, InputRefMap, OutputRefMap);

	EXPECT_TRUE(Node.IsRuntimeNode());
	EXPECT_EQ(Node.GetNodeIndex(), 3);
	// Messages name the node through its interface.
	EXPECT_EQ(static_cast<const IVoxelNodeInterface&>(Node).GetNodeRef().NodeId, NodeRef.NodeId);
	ASSERT_EQ(Node.GetOtherNodeRefs().Num(), 1);
	EXPECT_EQ(Node.GetOtherNodeRefs()[0], Merged);
	for (const TCHAR* Name : {TEXT("A"), TEXT("A_0"), TEXT("B"), TEXT("Result")})
	{
		EXPECT_EQ(Node.FindPin(Name), nullptr) << "pin model released";
	}
	EXPECT_TRUE(Node.GetNameToVariadicPin().IsEmpty());

	// Two elements from the declared minimum and one that was added: the reference array follows
	// the node's actual elements.
	ASSERT_EQ(Node.APin.Pins.Num(), 3);
	EXPECT_EQ(Node.APin.Pins[2].Name, FName(TEXT("A_2")));
	EXPECT_EQ(Node.APin.Pins[2].Metadata, EVoxelPinMetadataFlags::HideDefault);
	EXPECT_EQ(Node.APin.Pins[2].ProducerNodeIndex, -1);
	// A_0, A_1, A_2 and B make four. The variadic name A has no entry of its own.
	EXPECT_EQ(InputRefMap.Num(), 4);
	EXPECT_EQ(InputRefMap.FindRef(TEXT("B")), &Node.BPin);
	// The map points into the Pins array of the node, so that array must not be resized, nor the
	// node moved, while the map is in use.
	EXPECT_EQ(InputRefMap.FindRef(TEXT("A_1")), &Node.APin.Pins[1]);
	EXPECT_EQ(OutputRefMap.FindRef(TEXT("Result")), &Node.ResultPin);
	ASSERT_EQ(Node.GetOutputPinRefs().Num(), 1);
	EXPECT_EQ(Node.GetOutputPinRefs()[0], &Node.ResultPin);

	// Metadata reaches the references; the promotable answer is kept.
	FVoxelTestNode_Plain Plain;
	FVoxelInputPinRefMap PlainInputs;
	FVoxelOutputPinRefMap PlainOutputs;
	Plain.InitializeRuntimeNode(0, {}, PlainInputs, PlainOutputs);
	EXPECT_EQ(Plain.BPin.Metadata, EVoxelPinMetadataFlags::PositionPin);
	EXPECT_EQ(Plain.ResultPin.Metadata, EVoxelPinMetadataFlags::ExecutePinOnRequest);
	EXPECT_FALSE(Plain.ArePromotablePinsBuffers().IsSet());

	FVoxelTestNode_Promotable Promotable;
	Promotable.PromotePin(Promotable.GetPin(TEXT("A")), FloatType.GetBufferType());
	FVoxelInputPinRefMap PromotableInputs;
	FVoxelOutputPinRefMap PromotableOutputs;
	Promotable.InitializeRuntimeNode(1, {}, PromotableInputs, PromotableOutputs);
	// The pins this answer depends on are released by now, so it has to be worked out before they
	// go.
	EXPECT_TRUE(Promotable.ArePromotablePinsBuffers().GetValue());
	EXPECT_EQ(Promotable.GetOutputPinRefs().Num(), 2);

	// A copy-constructed node binds its own members.
	FVoxelTestNode_Variadic Source;
	FVoxelTestNode_Variadic Copy(Source);
	FVoxelInputPinRefMap CopyInputs;
	FVoxelOutputPinRefMap CopyOutputs;
	Copy.InitializeRuntimeNode(2, {}, CopyInputs, CopyOutputs);
	// The copy must register its own member. An address taken over from Source would tie the map
	// to another node's lifetime.
	EXPECT_EQ(CopyInputs.FindRef(TEXT("B")), &Copy.BPin);
	// Preparing the copy leaves the pins of the source untouched.
	EXPECT_NE(Source.FindPin(TEXT("B")), nullptr);
}

namespace
{
	// Swaps one object reference for another and reports the archive name ReplaceObjectRef, as
	// Unreal's own reference-replacing archives do. NumSeen counts the references visited,
	// including null ones, so a test can tell that the archive was reached at all.
	class FReplaceArchive : public FArchive
	{
	public:
		UObject* From = nullptr;
		UObject* To = nullptr;
		int32 NumSeen = 0;

		using FArchive::operator<<;

		virtual FString GetArchiveName() const override
		{
			return TEXT("ReplaceObjectRef");
		}
		// Declaring this overload would hide the other stream operators of FArchive, which is why
		// the using declaration above is needed.
		virtual FArchive& operator<<(UObject*& Object) override
		{
			NumSeen++;
			if (Object == From)
			{
				Object = To;
			}
			return *this;
		}
	};

	// Records the references it is shown without changing them, and skips null ones.
	class FCollector : public FReferenceCollector
	{
	public:
		TArray<UObject*> Objects;

		virtual void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject) override
		{
			if (Object)
			{
				Objects.Add(Object);
			}
		}
	};
}

TEST(VoxelNode, ObjectReferencesOfPinTypes)
{
	UEnum* EnumA = StaticEnum<EVoxelPinTypeTestEnumA>();
	UEnum* EnumB = StaticEnum<EVoxelPinTypeTestEnumB>();
	FVoxelTestNode_Promotable Node;
	// An enum pin type holds a pointer to its UEnum, which makes the pin's type an object
	// reference that the collector and the archive must reach.
	Node.PromotePin(Node.GetPin(TEXT("A")), FVoxelPinType::MakeEnum(EnumA));

	FCollector Collector;
	Node.AddStructReferencedObjects(Collector);
	EXPECT_TRUE(Collector.Objects.Contains(EnumA));

	FReplaceArchive Archive;
	Archive.From = EnumA;
	Archive.To = EnumB;
	// False tells the caller that the structure has not been fully serialized by this call, even
	// though references were replaced in it.
	EXPECT_FALSE(Node.Serialize(Archive)) << "tagged serialization still runs";
	EXPECT_GT(Archive.NumSeen, 0);
	EXPECT_EQ(Node.GetPin(TEXT("A")).Type, FVoxelPinType::MakeEnum(EnumB));

	// Other archives see nothing.
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	EXPECT_FALSE(Node.Serialize(Writer));
	// Pin types reach ordinary archives by way of the saved form property, so writing them here as
	// well would put extra bytes into the data.
	EXPECT_EQ(Bytes.Num(), 0);
}

// A and B hold the same entries, added in opposite order to the type map, and have to compare
// equal.
TEST(VoxelNodeSerializedData, ComparesEntriesInAnyOrder)
{
	const UScriptStruct* Struct = FVoxelNodeSerializedData::StaticStruct();
	FVoxelNodeSerializedData A;
	A.bIsValid = true;
	A.NameToPinType.Add(TEXT("X"), FloatType);
	A.NameToPinType.Add(TEXT("Y"), IntType);
	A.VariadicPinNameToSerializedData.Add(TEXT("V"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("V_0"), TEXT("V_1")})});

	FVoxelNodeSerializedData B;
	B.bIsValid = true;
	B.NameToPinType.Add(TEXT("Y"), IntType);
	B.NameToPinType.Add(TEXT("X"), FloatType);
	B.VariadicPinNameToSerializedData.Add(TEXT("V"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("V_0"), TEXT("V_1")})});
	EXPECT_TRUE(Struct->CompareScriptStruct(&A, &B, 0));

	// Compares in both directions, because a check that walks the entries of one side alone could
	// overlook an extra entry on the other.
	const auto Differs = [&](TFunctionRef<void(FVoxelNodeSerializedData&)> Change) {
		FVoxelNodeSerializedData Changed = B;
		Change(Changed);
		return !Struct->CompareScriptStruct(&A, &Changed, 0) && !Struct->CompareScriptStruct(&Changed, &A, 0);
	};
	EXPECT_TRUE(Differs([](FVoxelNodeSerializedData& Data) { Data.bIsValid = false; }));
	EXPECT_TRUE(Differs([](FVoxelNodeSerializedData& Data) { Data.NameToPinType.Add(TEXT("X"), FloatType.GetBufferType()); }));
	// Removing X and adding Z keeps the number of entries at two, so equal counts must not be
	// taken for equal keys.
	EXPECT_TRUE(Differs([](FVoxelNodeSerializedData& Data) { Data.NameToPinType.Remove(TEXT("X")); Data.NameToPinType.Add(TEXT("Z"), FloatType); }));
	// Entries may come in any order, but the element names inside one entry may not, since their
	// order is the order of the pins.
	EXPECT_TRUE(Differs([](FVoxelNodeSerializedData& Data) { Data.VariadicPinNameToSerializedData.FindChecked(TEXT("V")).PinNames.Swap(0, 1); }));
	EXPECT_TRUE(Differs([](FVoxelNodeSerializedData& Data) { Data.VariadicPinNameToSerializedData.Add(TEXT("W"), FVoxelNodeVariadicPinSerializedData()); }));

	// Entries that line up are compared side by side and the rest looked up: a difference is
	// seen wherever it lies, and entries that stop lining up part way still compare alike.
	FVoxelNodeSerializedData SameOrder = A;
	EXPECT_TRUE(Struct->CompareScriptStruct(&A, &SameOrder, 0));
	SameOrder.NameToPinType.FindChecked(TEXT("Y")) = FloatType;
	EXPECT_FALSE(Struct->CompareScriptStruct(&A, &SameOrder, 0));
	FVoxelNodeSerializedData ThreeInOrder;
	ThreeInOrder.NameToPinType.Add(TEXT("X"), FloatType);
	ThreeInOrder.NameToPinType.Add(TEXT("Y"), IntType);
	ThreeInOrder.NameToPinType.Add(TEXT("Z"), FloatType);
	FVoxelNodeSerializedData LastTwoSwapped;
	LastTwoSwapped.NameToPinType.Add(TEXT("X"), FloatType);
	LastTwoSwapped.NameToPinType.Add(TEXT("Z"), FloatType);
	LastTwoSwapped.NameToPinType.Add(TEXT("Y"), IntType);
	// X lines up on both sides, then Y meets Z. From there on the entries have to be found by key.
	EXPECT_TRUE(Struct->CompareScriptStruct(&ThreeInOrder, &LastTwoSwapped, 0));
	LastTwoSwapped.NameToPinType.FindChecked(TEXT("Y")) = FloatType;
	EXPECT_FALSE(Struct->CompareScriptStruct(&ThreeInOrder, &LastTwoSwapped, 0));
	EXPECT_FALSE(Struct->CompareScriptStruct(&LastTwoSwapped, &ThreeInOrder, 0));

	// Against no value: the default.
	EXPECT_TRUE(FVoxelNodeSerializedData().Identical(nullptr, 0));
	EXPECT_FALSE(A.Identical(nullptr, 0));
}

TEST(VoxelNodeSerializedData, Hashes)
{
	FVoxelNodeSerializedData A;
	FVoxelNodeSerializedData B;
	A.NameToPinType.Add(TEXT("X"), FloatType);
	B.NameToPinType.Add(TEXT("Y"), IntType);
	B.bIsValid = true;
	// Both have one pin type and no variadic entry. The differing key, type and bIsValid do not
	// enter the hash, which stays consistent with equality because equal forms have equal counts.
	EXPECT_EQ(GetTypeHash(A), GetTypeHash(B)) << "counts only";
	EXPECT_EQ(FVoxelNodeSerializedData::StaticStruct()->GetStructTypeHash(&A), GetTypeHash(B));
	EXPECT_FALSE(FVoxelNodeSerializedData::StaticStruct()->CompareScriptStruct(&A, &B, 0));
	// The counts are now one and zero against one and one.
	B.VariadicPinNameToSerializedData.Add(TEXT("V"), FVoxelNodeVariadicPinSerializedData());
	EXPECT_NE(GetTypeHash(A), GetTypeHash(B));
	EXPECT_EQ(GetTypeHash(FVoxelNodeSerializedData()), FVoxelUtilities::MurmurHashMulti({0, 0}));

	FVoxelNodeExposedPinValue ValueA;
	FVoxelNodeExposedPinValue ValueB;
	ValueA.Name = TEXT("Pin");
	ValueB.Name = TEXT("Pin");
	ValueB.Value = FVoxelPinValue::Make(1.f);
	EXPECT_EQ(GetTypeHash(ValueA), GetTypeHash(ValueB)) << "name only";
	EXPECT_EQ(FVoxelNodeExposedPinValue::StaticStruct()->GetStructTypeHash(&ValueB), GetTypeHash(ValueA));
	// The number is a separate part of an FName: this one prints as Pin_1, while the plain name
	// has number 0.
	ValueB.Name = FName(TEXT("Pin"), 2);
	EXPECT_NE(GetTypeHash(ValueA), GetTypeHash(ValueB));

	const FName Name(TEXT("Pin"));
	// The comparison index fills the low 32 bits and the number the high 32, so for the plain name
	// Pin the high half is 0. The index depends on the running process, so the expected hash is
	// computed here and not written as a literal.
	const uint64 Bits = uint64(Name.GetComparisonIndex().ToUnstableInt()) | (uint64(uint32(Name.GetNumber())) << 32);
	EXPECT_EQ(GetTypeHash(ValueA), uint32(FVoxelUtilities::MurmurHash64(Bits ^ 0xecaa0261ull)));
}

namespace
{
	// Hands the garbage collector's references over to another object, as a collector that
	// redirects or clears references does.
	class FRedirectingCollector : public FReferenceCollector
	{
	public:
		UObject* From = nullptr;
		UObject* To = nullptr;

		virtual void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject) override
		{
			if (Object == From)
			{
				Object = To;
			}
		}
	};

	// Promotable A and E (E an enumeration), a promotable variadic Values with two elements
	// when asked for, a promotable output Result and a concrete output Count.
	void BuildSavedFormNode(FVoxelNode& Node, const bool bWithVariadicPin)
	{
		// Nodes built this way start out equal, which lets the test below compare a changed node
		// with an unchanged one.
		const FVoxelPinType Wildcard = FVoxelPinType::MakeWildcard();
		Node.CreatePin(Wildcard, true, TEXT("A"), {}, EVoxelPinFlags::Promotable);
		Node.CreatePin(Wildcard, true, TEXT("E"), {}, EVoxelPinFlags::Promotable);
		if (bWithVariadicPin)
		{
			// The element pins are wildcard-based as well, so they appear in the saved form twice:
			// by type, and by name under Values.
			Node.CreatePin(Wildcard, true, TEXT("Values"), {}, EVoxelPinFlags::Promotable | EVoxelPinFlags::VariadicPin, 2);
		}
		Node.CreatePin(Wildcard, false, TEXT("Result"), {}, EVoxelPinFlags::Promotable);
		Node.CreatePin(IntType, false, TEXT("Count"));
		// Gives E a concrete type over its wildcard base, and an object reference for the cases
		// that replace or redirect references.
		Node.PromotePin(Node.GetPin(TEXT("E")), FVoxelPinType::MakeEnum(StaticEnum<EVoxelPinTypeTestEnumA>()));
	}

	// The saved form entry by entry, in its order: saving writes it in this order.
	std::string DescribeSavedForm(const FVoxelNodeSerializedData& Data)
	{
		FString Text = Data.bIsValid ? TEXT("valid") : TEXT("not valid");
		for (const auto& It : Data.NameToPinType)
		{
			Text += TEXT("; ") + It.Key.ToString() + TEXT(": ") + It.Value.ToString();
		}
		for (const auto& It : Data.VariadicPinNameToSerializedData)
		{
			Text += TEXT("; ") + It.Key.ToString() + TEXT(":");
			for (const FName Name : It.Value.PinNames)
			{
				Text += TEXT(" ") + Name.ToString();
			}
		}
		return TCHAR_TO_UTF8(*Text);
	}
}

// Applies each change twice over: to Node, whose saved form has already been written, and to
// Fresh, whose form has not. Both must end up with the same saved form, identity and hash, so a
// refresh that relies on stale data is seen as a difference between the two.
TEST(VoxelNode, IdentityAndHashSeeEveryChangeAfterARefresh)
{
	UEnum* EnumA = StaticEnum<EVoxelPinTypeTestEnumA>();
	UEnum* EnumB = StaticEnum<EVoxelPinTypeTestEnumB>();

	// Another node's pin state, as a copy source and as saved bytes.
	FVoxelNode Other;
	BuildSavedFormNode(Other, true);
	Other.PromotePin(Other.GetPin(TEXT("A")), FloatType.GetBufferType());
	Other.AddPinToArray(TEXT("Values"), TEXT("FromOther"));
	// Leaves the elements Values_1 and FromOther, which differ from those of a newly built node in
	// both names and order.
	Other.RemovePin(TEXT("Values_0"));
	Other.PreSerialize();
	TArray<uint8> OtherBytes;
	{
		FMemoryWriter Writer(OtherBytes);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		FVoxelNode::StaticStruct()->SerializeItem(Proxy, &Other, nullptr);
	}

	// Prepare runs before the refresh and may keep references to pins; the change it returns
	// runs after it.
	struct FChange
	{
		const char* Name;
		// True when the node must no longer be identical to an unchanged one. When false, the hash
		// has to stay the same as well.
		bool bChangesSavedForm;
		TFunction<TFunction<void()>(FVoxelNode&)> Prepare;
		// Without one, loading has no element pins to rebuild and changes types alone.
		bool bWithVariadicPin = true;
	};
	const FChange Changes[] = {
		{"promote a Wildcard pin", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			// The reference is taken before the refresh and used after it, so a change made
			// through an older reference has to be noticed too.
			FVoxelPin& A = Node.GetPin(TEXT("A"));
			return [&Node, &A] { Node.PromotePin(A, FloatType); };
		}},
		{"promote a concrete pin to a buffer: every promotable pin follows", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			// E holds an enum and so keeps it; the request for a float buffer turns it into a
			// buffer of that enum and the other promotable pins into buffers.
			FVoxelPin& E = Node.GetPin(TEXT("E"));
			return [&Node, &E] { Node.PromotePin(E, FloatType.GetBufferType()); };
		}},
		{"promote to the current type", false, [](FVoxelNode& Node) -> TFunction<void()>
		{
			FVoxelPin& E = Node.GetPin(TEXT("E"));
			return [&Node, &E] { Node.PromotePin(E, E.Type); };
		}},
		{"add a generated element", true, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.AddPinToArray(TEXT("Values")); }; }},
		{"add a named element", true, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.AddPinToArray(TEXT("Values"), TEXT("Named")); }; }},
		{"remove an element", true, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.RemovePin(TEXT("Values_0")); }; }},
		{"rename an element", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node]
			{
				// One element leaves and one arrives, so the count stays at two and the names
				// alone tell the forms apart.
				Node.RemovePin(TEXT("Values_1"));
				Node.AddPinToArray(TEXT("Values"), TEXT("Renamed"));
			};
		}},
		{"remove a Wildcard pin", true, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.RemovePin(TEXT("A")); }; }},
		{"remove a concrete pin", false, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.RemovePin(TEXT("Count")); }; }},
		{"declare a Wildcard pin", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node] { Node.CreatePin(FVoxelPinType::MakeWildcard(), true, TEXT("Late"), {}, EVoxelPinFlags::Promotable); };
		}},
		{"declare a concrete pin", false, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.CreatePin(IntType, true, TEXT("Plain")); }; }},
		{"declare a variadic pin", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			// The elements of More have a float base, so this change shows in the variadic entries
			// and not among the pin types.
			return [&Node] { Node.CreatePin(FloatType, true, TEXT("More"), {}, EVoxelPinFlags::VariadicPin, 1); };
		}},
		{"load elements in another order and a type", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node]
			{
				FVoxelNodeSerializedData Data;
				Data.NameToPinType.Add(TEXT("Result"), IntType);
				// The same two names in reverse order: the set is unchanged, but the order of the
				// elements counts as a difference.
				Data.VariadicPinNameToSerializedData.Add(TEXT("Values"), FVoxelNodeVariadicPinSerializedData{Names({TEXT("Values_1"), TEXT("Values_0")})});
				Node.LoadSerializedData(Data);
			};
		}},
		{"load a type into a node without variadic pins", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node]
			{
				FVoxelNodeSerializedData Data;
				Data.NameToPinType.Add(TEXT("A"), IntType);
				Node.LoadSerializedData(Data);
			};
		}, false},
		{"load saved bytes", true, [&OtherBytes](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node, &OtherBytes]
			{
				FMemoryReader Reader(OtherBytes);
				FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
				FVoxelNode::StaticStruct()->SerializeItem(Proxy, &Node, nullptr);
			};
		}},
		{"import another node's text: the saved form comes from the pins again", false, [&Other](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node, &Other]
			{
				FString Text;
				// The fatal checks in this lambda return from the lambda alone; the comparisons in
				// the loop below still run.
				ASSERT_TRUE(FVoxelNode::StaticStruct()->ExportText(Text, &Other, nullptr, nullptr, 0, nullptr));
				// Makes sure the text carries the other node's pin state, as otherwise importing
				// it would prove nothing.
				ASSERT_TRUE(Text.Contains(TEXT("FromOther")));
				// Importing overwrites the saved form property but leaves the pins as they are, so
				// the next refresh must restore the form from the pins.
				ASSERT_NE(FVoxelNode::StaticStruct()->ImportText(*Text, &Node, nullptr, 0, nullptr, TEXT("VoxelNode")), nullptr);
			};
		}},
		{"copy another node", true, [&Other](FVoxelNode& Node) -> TFunction<void()> { return [&Node, &Other] { Node = Other; }; }},
		{"save", false, [](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node]
			{
				TArray<uint8> Bytes;
				FMemoryWriter Writer(Bytes);
				FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
				FVoxelNode::StaticStruct()->SerializeItem(Proxy, &Node, nullptr);
			};
		}},
		{"replace object references", true, [EnumA, EnumB](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node, EnumA, EnumB]
			{
				FReplaceArchive Archive;
				Archive.From = EnumA;
				Archive.To = EnumB;
				FVoxelNode::StaticStruct()->SerializeItem(Archive, &Node, nullptr);
			};
		}},
		{"a collector redirects references", true, [EnumA, EnumB](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node, EnumA, EnumB]
			{
				FRedirectingCollector Collector;
				Collector.From = EnumA;
				Collector.To = EnumB;
				Node.AddStructReferencedObjects(Collector);
			};
		}},
		{"write a type through GetPin", true, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.GetPin(TEXT("A")).Type = FloatType; }; }},
		{"write a type through FindPin", true, [](FVoxelNode& Node) -> TFunction<void()> { return [&Node] { Node.FindPin(TEXT("Result"))->Type = IntType; }; }},
		{"write a type through GetNameToPin", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			// This write goes straight to the pin and passes no method of the node that could note
			// a change, so the refresh has to look at the pins themselves.
			return [&Node] { Node.GetNameToPin().FindChecked(TEXT("Values_0"))->Type = FloatType; };
		}},
		{"reorder elements through GetNameToVariadicPin", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			// Swaps the names in the variadic pin's list without touching the element pins, which
			// the refresh must pick up from the list.
			return [&Node] { Node.GetNameToVariadicPin().FindChecked(TEXT("Values"))->PinNames.Swap(0, 1); };
		}},
		{"prepare as a runtime node", true, [](FVoxelNode& Node) -> TFunction<void()>
		{
			return [&Node]
			{
				FVoxelInputPinRefMap InputRefMap;
				FVoxelOutputPinRefMap OutputRefMap;
				// Releases all pins, so the form written afterwards has no entries left and
				// differs from the earlier one.
				Node.InitializeRuntimeNode(0, {}, InputRefMap, OutputRefMap);
			};
		}},
	};

	for (const FChange& Change : Changes)
	{
		// Either operation may be the first to refresh after the change.
		for (const bool bHashFirst : {false, true})
		{
			SCOPED_TRACE(std::string(Change.Name) + (bHashFirst ? ", hash first" : ", identity first"));

			FVoxelNode Before;
			BuildSavedFormNode(Before, Change.bWithVariadicPin);
			FVoxelNode Node;
			BuildSavedFormNode(Node, Change.bWithVariadicPin);
			// Has to come before the first identity check, so that references captured by the
			// change are older than the saved form.
			const TFunction<void()> Apply = Change.Prepare(Node);
			// This check also writes Node's saved form for the first time, the state from which
			// the change must be detected.
			ASSERT_TRUE(Node.IsNodeIdentical(Before));
			const uint32 HashBefore = Node.GetNodeHash();
			Apply();

			// The same change on a node whose saved form is written for the first time.
			FVoxelNode Fresh;
			BuildSavedFormNode(Fresh, Change.bWithVariadicPin);
			Change.Prepare(Fresh)();
			// The hash includes NodeGuid, and copying gives each target a GUID of its own, so the
			// two are aligned before hashes are compared.
			Fresh.NodeGuid = Node.NodeGuid;

			if (bHashFirst)
			{
				EXPECT_EQ(Node.GetNodeHash(), Fresh.GetNodeHash());
			}
			EXPECT_TRUE(Node.IsNodeIdentical(Fresh));
			EXPECT_TRUE(Fresh.IsNodeIdentical(Node));
			EXPECT_EQ(Node.GetNodeHash(), Fresh.GetNodeHash());
			// Identity accepts entries in any order, while saving writes them in theirs. Comparing
			// the descriptions as text checks the order too.
			EXPECT_EQ(DescribeSavedForm(Node.GetSerializedDataProperty()), DescribeSavedForm(Fresh.GetSerializedDataProperty()));

			// The change is one the saved form shows, or none.
			EXPECT_EQ(Node.IsNodeIdentical(Before), !Change.bChangesSavedForm);
			// The hash is compared with the earlier one just for changes that leave the form
			// alone. A change of type keeps the entry counts and may keep the hash, so no
			// difference can be demanded in the other cases.
			if (!Change.bChangesSavedForm)
			{
				EXPECT_EQ(Node.GetNodeHash(), HashBefore);
			}
		}
	}
}
