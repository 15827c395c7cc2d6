/*
 * Checks how graph node references compare, hash and derive children, and how the message tokens
 * and callstacks built on them print, hash, copy and resolve objects. The helpers make references
 * from fixed numbers and rebuild the hash formulas by hand, so expected values do not come from
 * the code under test. Callstack tests link references into frames from outermost to innermost and
 * then work from the innermost one. Name indices can differ between runs, so expected hashes are
 * computed while the test runs.
 */
#include "Graph/VoxelGraphCallstack.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Graph/VoxelGraphNodeRef.h"
#include "Objects/VoxelAsset.h"
#include "Utilities/VoxelHashUtilities.h"

#include <gtest/gtest.h>

namespace
{
	// The graph slot (index 7, serial 3) is made up and belongs to no particular object, so a test
	// that resolves objects has to overwrite TerminalGraph. Title may be null when NodeId is
	// given, which produces an untitled reference.
	FVoxelGraphNodeRef MakeRef(const TCHAR* Title, const TCHAR* NodeId = nullptr)
	{
		FVoxelGraphNodeRef Ref;
		Ref.TerminalGraph.ObjectIndex = 7;
		Ref.TerminalGraph.SerialNumber = 3;
		Ref.NodeId = FName(NodeId ? NodeId : Title);
		Ref.TemplateInstance = 2;
		Ref.EdGraphNodeTitle = Title ? FName(Title) : FName();
		Ref.EdGraphNodeName = FName(TEXT("K2Node_1"));
		return Ref;
	}

	// The multi-value hash written out from its definition, independently of the kit's helper.
	uint32 ReferenceMultiHash(const TArray<uint32>& Values)
	{
		// There is one seed per position, so Values may hold at most three entries; the callers
		// pass two or three.
		const uint64 Seeds[] = {0xecaa0261ull, 0x59d020e0ull, 0xc6f63f5full};
		uint64 Combined = 0;
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			// The seed depends on the position, which makes {a, b} and {b, a} hash differently
			// even though the results are joined by a plain XOR. Widening to 64 bits first keeps
			// the high half of the product.
			const uint64 K = uint64(Values[Index]) ^ Seeds[Index];
			const uint64 Product = K * 0xff51afd7ed558ccdull;
			Combined ^= (Product ^ (Product >> 33)) * 0xc4ceb9fe1a85ec53ull;
		}
		// Folds the high bits into the low half before the cast drops them.
		return uint32(Combined ^ (Combined >> 33));
	}

	// Both the name's text index and its number take part, so Add and Add_1 differ. With Lo = 5
	// and Hi = 0, H is 5 and the sum is 320 + 5 + 1 + 0x9E3779B9 = 0x9E377AFF, which XOR 5 gives
	// 0x9E377AFA. Sums wrap at 32 bits.
	uint32 ReferenceNameHash(const FName Name)
	{
		const uint32 Lo = Name.GetComparisonIndex().ToUnstableInt();
		const uint32 Hi = uint32(Name.GetNumber());
		const uint32 H = Lo + Hi;
		return H ^ ((H << 6) + Lo + (H >> 2) + 0x9E3779B9u);
	}

	// Returns the innermost frame, from which the outer ones are reached through Parent: {A, B}
	// returns B's frame, whose Parent is A's. The list must not be empty, because ToSharedRef
	// needs a non-null pointer.
	TSharedRef<FVoxelGraphCallstack> MakeChain(const TArray<FVoxelGraphNodeRef>& OutermostFirst)
	{
		TSharedPtr<FVoxelGraphCallstack> Frame;
		for (const FVoxelGraphNodeRef& Ref : OutermostFirst)
		{
			const TSharedRef<FVoxelGraphCallstack> Inner = MakeShared<FVoxelGraphCallstack>();
			Inner->NodeRef = Ref;
			// Frame still holds the previous, outer frame here, and is null for the first one, so
			// the outermost frame gets no parent. It may move on only after this assignment.
			Inner->Parent = Frame;
			Frame = Inner;
		}
		return Frame.ToSharedRef();
	}
}

TEST(VoxelGraphNodeRef, IdentityIsGraphSlotNodeIdAndTemplateInstance)
{
	const FVoxelGraphNodeRef Base = MakeRef(TEXT("Add"));
	struct FCase
	{
		const char* What;
		// A plain function pointer, so the lambdas in the table cannot capture anything.
		void (*Change)(FVoxelGraphNodeRef&);
		bool bEqual;
	};
	const FCase Cases[] = {
		{"title", [](FVoxelGraphNodeRef& Ref) { Ref.EdGraphNodeTitle = FName(TEXT("Other")); }, true},
		{"generated flag", [](FVoxelGraphNodeRef& Ref) { Ref.bIsGenerated = true; }, true},
		{"editor node name", [](FVoxelGraphNodeRef& Ref) { Ref.EdGraphNodeName = FName(TEXT("K2Node_9")); }, true},
		{"class pointer", [](FVoxelGraphNodeRef& Ref) { Ref.TerminalGraph.Class = UObject::StaticClass(); }, true},
		{"node id", [](FVoxelGraphNodeRef& Ref) { Ref.NodeId = FName(TEXT("Add_1")); }, false},
		{"template instance", [](FVoxelGraphNodeRef& Ref) { Ref.TemplateInstance = 3; }, false},
		{"object index", [](FVoxelGraphNodeRef& Ref) { Ref.TerminalGraph.ObjectIndex = 8; }, false},
		{"serial number", [](FVoxelGraphNodeRef& Ref) { Ref.TerminalGraph.SerialNumber = 4; }, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// A new copy for each case, so one change never carries over into the next.
		FVoxelGraphNodeRef Changed = Base;
		Case.Change(Changed);
		EXPECT_EQ(Changed == Base, Case.bEqual);
		// Hashes are compared in the equal direction alone. References that differ just in serial
		// number are unequal yet hash alike, because the hash takes in the object index, NodeId
		// and TemplateInstance but not the serial.
		if (Case.bEqual)
		{
			EXPECT_EQ(GetTypeHash(Changed), GetTypeHash(Base));
		}
	}

	// The hash mixes object index, name hash and template instance with their own seeds.
	EXPECT_EQ(GetTypeHash(Base), ReferenceMultiHash({7u, ReferenceNameHash(Base.NodeId), 2u}));
	EXPECT_TRUE(FVoxelGraphNodeRef().IsEmpty());
	EXPECT_FALSE(Base.IsEmpty());
}

TEST(VoxelGraphNodeRef, ArraysCompareAndHashInOrder)
{
	const FVoxelGraphNodeRef A = MakeRef(TEXT("A"));
	const FVoxelGraphNodeRef B = MakeRef(TEXT("B"));
	// Zero is the starting accumulator. The token tests below rely on it when they pass 0u for an
	// empty child list.
	EXPECT_EQ(GetTypeHash(TArray<FVoxelGraphNodeRef>()), 0u);

	// acc = acc ^ (hash + 0x9E3779B9 + (acc << 6) + (acc >> 2)), from acc = 0.
	const uint32 First = GetTypeHash(A) + 0x9E3779B9u;
	// First is the accumulator after A: starting from 0 both shifts vanish, leaving the hash plus
	// the constant. B is then mixed with the shifted First, which is what makes the order count.
	const uint32 Expected = First ^ (GetTypeHash(B) + 0x9E3779B9u + (First << 6) + (First >> 2));
	EXPECT_EQ(GetTypeHash(TArray<FVoxelGraphNodeRef>{A, B}), Expected);
	EXPECT_NE(GetTypeHash(TArray<FVoxelGraphNodeRef>{A, B}), GetTypeHash(TArray<FVoxelGraphNodeRef>{B, A}));

	FVoxelGraphNodeRef Retitled = B;
	Retitled.EdGraphNodeTitle = FName(TEXT("Renamed"));
	EXPECT_TRUE((TArray<FVoxelGraphNodeRef>{A, B}) == (TArray<FVoxelGraphNodeRef>{A, Retitled}));
	EXPECT_FALSE((TArray<FVoxelGraphNodeRef>{A, B}) == (TArray<FVoxelGraphNodeRef>{A}));
}

TEST(VoxelGraphNodeRef, MakeChildSuffixesIdAndTitleAndKeepsTheRest)
{
	FVoxelGraphNodeRef Parent = MakeRef(TEXT("Add"), TEXT("Add_3"));
	Parent.bIsGenerated = true;
	// FName stores a trailing number plus one, so that 0 can mean no number: "Add_3" is the text
	// "Add" with number 4.
	ASSERT_EQ(Parent.NodeId.GetNumber(), 4);

	const FVoxelGraphNodeRef Child = Parent.MakeChild(TEXT("Make_Value"));
	// The parent's number is written out as text before the suffix.
	EXPECT_EQ(Child.NodeId.ToString(), TEXT("Add_3_Make_Value"));
	EXPECT_EQ(Child.EdGraphNodeTitle.ToString(), TEXT("Add (Make_Value)"));
	EXPECT_EQ(Child.TerminalGraph, Parent.TerminalGraph);
	EXPECT_EQ(Child.TemplateInstance, Parent.TemplateInstance);
	EXPECT_EQ(Child.bIsGenerated, Parent.bIsGenerated);
	EXPECT_EQ(Child.EdGraphNodeName, Parent.EdGraphNodeName);
	// Graph slot and template instance are the same, so the suffixed NodeId alone tells a child
	// from its parent.
	EXPECT_FALSE(Child == Parent);

	// A suffix ending in digits becomes the new name's number, as for any name.
	EXPECT_EQ(Parent.MakeChild(TEXT("Input_2")).NodeId, FName(TEXT("Add_3_Input_2")));
	// "Add_3_Input_2" splits into the text "Add_3_Input" and the stored number 3, that is 2 plus
	// one.
	EXPECT_EQ(Parent.MakeChild(TEXT("Input_2")).NodeId.GetNumber(), 3);
}

TEST(VoxelGraphMessageTokens, PrintTitlesPinsAndMergeCounts)
{
	const FVoxelGraphNodeRef Add = MakeRef(TEXT("Add"));

	const TSharedRef<FVoxelMessageToken_NodeRef> Node = FVoxelUtilities::MakeToken<FVoxelMessageToken_NodeRef>();
	Node->NodeRef = Add;
	EXPECT_EQ(Node->ToString(), TEXT("Add"));
	EXPECT_EQ(Node->GetText().ToString(), TEXT("Add"));

	const TSharedRef<FVoxelMessageToken_PinRef> Pin = FVoxelUtilities::MakeToken<FVoxelMessageToken_PinRef>();
	Pin->NodeRef = Add;
	Pin->PinName = FName(TEXT("A"));
	EXPECT_EQ(Pin->ToString(), TEXT("Add.A"));

	struct FCase
	{
		int32 NumChildren;
		const TCHAR* Expected;
	};
	// The count includes the node itself, so 3 children read as 4 nodes. Without children the
	// bracketed part is left out.
	const FCase Cases[] = {
		{0, TEXT("Add")},
		{1, TEXT("Add [Merged 2 nodes]")},
		{3, TEXT("Add [Merged 4 nodes]")},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedRef<FVoxelMessageToken_MergedNodeRef> Merged = FVoxelUtilities::MakeToken<FVoxelMessageToken_MergedNodeRef>();
		Merged->NodeRef = Add;
		for (int32 Index = 0; Index < Case.NumChildren; Index++)
		{
			// The formatted string is a temporary that lives until the end of this statement, long
			// enough for MakeRef to turn it into names.
			Merged->ChildNodeRefs.Add(MakeRef(*FString::Printf(TEXT("Child%d"), Index)));
		}
		EXPECT_EQ(Merged->ToString(), Case.Expected);
	}

	// Tokens stand alone in a message: never absorbed into a neighbour.
	EXPECT_FALSE(Node->TryMerge(*Pin));
	EXPECT_FALSE(Pin->TryMerge(*Node));
}

TEST(VoxelGraphMessageTokens, HashesFollowNodeIdentityNotTitles)
{
	const FVoxelGraphNodeRef Add = MakeRef(TEXT("Add"));
	FVoxelGraphNodeRef Retitled = Add;
	Retitled.EdGraphNodeTitle = FName(TEXT("Add (renamed)"));

	const TSharedRef<FVoxelMessageToken_NodeRef> Node = FVoxelUtilities::MakeToken<FVoxelMessageToken_NodeRef>();
	Node->NodeRef = Add;
	EXPECT_EQ(Node->GetHash(), GetTypeHash(Add));
	// The same token is hashed again after a title change, so a hash that took in the title would
	// differ here.
	Node->NodeRef = Retitled;
	EXPECT_EQ(Node->GetHash(), GetTypeHash(Add));

	const TSharedRef<FVoxelMessageToken_PinRef> Pin = FVoxelUtilities::MakeToken<FVoxelMessageToken_PinRef>();
	Pin->NodeRef = Add;
	Pin->PinName = FName(TEXT("A"));
	EXPECT_EQ(Pin->GetHash(), ReferenceMultiHash({GetTypeHash(Add), ReferenceNameHash(Pin->PinName)}));
	const uint32 PinA = Pin->GetHash();
	Pin->PinName = FName(TEXT("B"));
	EXPECT_NE(Pin->GetHash(), PinA);

	const TSharedRef<FVoxelMessageToken_MergedNodeRef> Merged = FVoxelUtilities::MakeToken<FVoxelMessageToken_MergedNodeRef>();
	Merged->NodeRef = Add;
	// With no children the second value is the hash of an empty array, 0.
	EXPECT_EQ(Merged->GetHash(), ReferenceMultiHash({GetTypeHash(Add), 0u}));
	Merged->ChildNodeRefs.Add(MakeRef(TEXT("Sub")));
	EXPECT_EQ(Merged->GetHash(), ReferenceMultiHash({GetTypeHash(Add), GetTypeHash(Merged->ChildNodeRefs)}));
}

TEST(VoxelGraphMessageTokens, AddObjectsResolvesGraphsThatStillExist)
{
	UVoxelAsset* Graph = NewObject<UVoxelAsset>();
	UVoxelAsset* OtherGraph = NewObject<UVoxelAsset>();

	FVoxelGraphNodeRef Ref = MakeRef(TEXT("Add"));
	// Replaces the made-up slot with one that refers to a live object.
	Ref.TerminalGraph = FVoxelObjectPtr(Graph);
	FVoxelGraphNodeRef Other = MakeRef(TEXT("Sub"));
	Other.TerminalGraph = FVoxelObjectPtr(OtherGraph);

	const TSharedRef<FVoxelMessageToken_NodeRef> Node = FVoxelUtilities::MakeToken<FVoxelMessageToken_NodeRef>();
	Node->NodeRef = Ref;
	const TSharedRef<FVoxelMessageToken_PinRef> Pin = FVoxelUtilities::MakeToken<FVoxelMessageToken_PinRef>();
	Pin->NodeRef = Ref;
	const TSharedRef<FVoxelMessageToken_MergedNodeRef> Merged = FVoxelUtilities::MakeToken<FVoxelMessageToken_MergedNodeRef>();
	Merged->NodeRef = Ref;
	// The second child keeps the made-up slot and is expected to add nothing, so the merged token
	// yields two objects: Graph from its own node and OtherGraph from the first child.
	Merged->ChildNodeRefs = {Other, MakeRef(TEXT("NoGraph"))};

	TSet<const UObject*> Objects;
	Node->AddObjects(Objects);
	EXPECT_EQ(Objects.Num(), 1);
	EXPECT_TRUE(Objects.Contains(Graph));
	Objects.Reset();
	Pin->AddObjects(Objects);
	EXPECT_TRUE(Objects.Contains(Graph));
	Objects.Reset();
	Merged->AddObjects(Objects);
	EXPECT_EQ(Objects.Num(), 2);
	EXPECT_TRUE(Objects.Contains(OtherGraph));

	// The references in the tokens must not keep the graphs alive. Objects still holds their raw
	// addresses after the collection, so it has to be emptied before it is used again.
	Graph->MarkAsGarbage();
	OtherGraph->MarkAsGarbage();
	CollectGarbage();

	// A message that outlives its graph still reads, and links to nothing.
	Objects.Reset();
	Node->AddObjects(Objects);
	Merged->AddObjects(Objects);
	EXPECT_TRUE(Objects.IsEmpty());
	// The text comes from the title stored in the reference, so it does not need the graph.
	EXPECT_EQ(Node->ToString(), TEXT("Add"));
}

TEST(VoxelGraphMessageTokens, CopiesKeepChildrenAndShareTheCallstack)
{
	const TSharedRef<FVoxelMessageToken_MergedNodeRef> Merged = FVoxelUtilities::MakeToken<FVoxelMessageToken_MergedNodeRef>();
	Merged->NodeRef = MakeRef(TEXT("Add"));
	Merged->ChildNodeRefs = {MakeRef(TEXT("Sub"))};
	const TSharedRef<FVoxelMessageToken_MergedNodeRef> MergedCopy = Merged->MakeSharedCopy<FVoxelMessageToken_MergedNodeRef>();
	// Emptying the original shows that the copy has a child list of its own.
	Merged->ChildNodeRefs.Reset();
	EXPECT_EQ(MergedCopy->ToString(), TEXT("Add [Merged 2 nodes]"));

	const TSharedRef<FVoxelMessageToken_GraphCallstack> Callstack = FVoxelUtilities::MakeToken<FVoxelMessageToken_GraphCallstack>();
	Callstack->Callstack = MakeChain({MakeRef(TEXT("A"))});
	const TSharedRef<FVoxelMessageToken_GraphCallstack> CallstackCopy = Callstack->MakeSharedCopy<FVoxelMessageToken_GraphCallstack>();
	// Pointers are compared here, not contents: both tokens refer to the same frame.
	EXPECT_EQ(CallstackCopy->Callstack.Get(), Callstack->Callstack.Get());
}

TEST(VoxelGraphCallstack, PrintsOutermostFirstWithoutRepeatsOrEmptyFrames)
{
	const FVoxelGraphNodeRef A = MakeRef(TEXT("A"));
	const FVoxelGraphNodeRef B = MakeRef(TEXT("B"));
	const FVoxelGraphNodeRef C = MakeRef(TEXT("C"));
	// A null title leaves EdGraphNodeTitle as None, so printing has to fall back to the NodeId.
	const FVoxelGraphNodeRef Untitled = MakeRef(nullptr, TEXT("CallFunction.K2Node_4"));
	const FVoxelGraphNodeRef Empty;

	struct FCase
	{
		const char* What;
		TArray<FVoxelGraphNodeRef> OutermostFirst;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{"repeated frame printed once", {A, B, B, C}, TEXT("A -> B -> C")},
		{"repeat only when adjacent", {A, B, A}, TEXT("A -> B -> A")},
		{"innermost repeats", {A, B, B}, TEXT("A -> B")},
		{"untitled frame prints its id", {A, Untitled}, TEXT("A -> CallFunction.K2Node_4")},
		{"empty frames are skipped", {Empty, A, Empty, B}, TEXT("A -> B")},
		{"only empty frames", {Empty, Empty}, TEXT("")},
		{"one frame", {C}, TEXT("C")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		const TSharedRef<FVoxelMessageToken_GraphCallstack> Token = FVoxelUtilities::MakeToken<FVoxelMessageToken_GraphCallstack>();
		Token->Callstack = MakeChain(Case.OutermostFirst);
		EXPECT_EQ(Token->ToString(), FString(TEXT("\nCallstack: ")) + Case.Expected);
	}

	// Frames for the same node standing for other merged nodes are different calls.
	const TSharedRef<FVoxelGraphCallstack> Outer = MakeChain({A});
	const TSharedRef<FVoxelGraphCallstack> Inner = MakeShared<FVoxelGraphCallstack>();
	Inner->NodeRef = A;
	// Outer has no OtherNodeRefs, so the two frames for A are not taken as a repeat.
	Inner->OtherNodeRefs = {B};
	Inner->Parent = Outer;
	EXPECT_EQ(Inner->ToString(), TEXT("A -> A"));

	// A token whose callstack was never set prints the bare prefix, the same text as a chain of
	// empty frames.
	EXPECT_EQ(FVoxelUtilities::MakeToken<FVoxelMessageToken_GraphCallstack>()->ToString(), TEXT("\nCallstack: "));
}

TEST(VoxelGraphCallstack, HashesEveryFrameInnermostFirst)
{
	const FVoxelGraphNodeRef A = MakeRef(TEXT("A"));
	const FVoxelGraphNodeRef B = MakeRef(TEXT("B"));
	const TSharedRef<FVoxelGraphCallstack> Chain = MakeChain({A, B});

	// B comes first because the walk starts at the innermost frame. These frames have no
	// OtherNodeRefs, and the second value is 0.
	const uint32 FrameHashes[] = {ReferenceMultiHash({GetTypeHash(B), 0u}), ReferenceMultiHash({GetTypeHash(A), 0u})};
	const TSharedRef<FVoxelMessageToken_GraphCallstack> Token = FVoxelUtilities::MakeToken<FVoxelMessageToken_GraphCallstack>();
	Token->Callstack = Chain;
	// Hashes the eight bytes of the two frame hashes in array order, so swapping the frames
	// changes the result.
	EXPECT_EQ(Token->GetHash(), uint32(FVoxelUtilities::MurmurHashBytes(FrameHashes, sizeof(FrameHashes), 0)));
	EXPECT_NE(Token->GetHash(), MakeChain({B, A})->GetHash());
	// Unlike the text, the hash sees repeated frames.
	EXPECT_NE(Token->GetHash(), MakeChain({A, B, B})->GetHash());
}
