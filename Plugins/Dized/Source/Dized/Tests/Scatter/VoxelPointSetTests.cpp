// Point sets: sizing, gathering, splitting, merging and binding to graph queries.

#include "Scatter/VoxelPointSet.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Sizes the buffer before writing, because Edit addresses elements that Allocate has made. The
	// list's length becomes the buffer's count, so a one-value list gives what the tests use as a
	// constant and an empty list gives a buffer of no elements.
	TSharedRef<FVoxelFloatBuffer> MakeFloats(const std::vector<float>& Values)
	{
		const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
		Buffer->Allocate(int32(Values.size()));
		for (int32 Index = 0; Index < int32(Values.size()); Index++)
		{
			Buffer->Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Same steps as MakeFloats for a second element type, which lets a test put two differently
	// typed buffers under one attribute name.
	TSharedRef<FVoxelInt32Buffer> MakeInts(const std::vector<int32>& Values)
	{
		const TSharedRef<FVoxelInt32Buffer> Buffer = MakeShared<FVoxelInt32Buffer>();
		Buffer->Allocate(int32(Values.size()));
		for (int32 Index = 0; Index < int32(Values.size()); Index++)
		{
			Buffer->Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Fills the buffer through generic pin values, so one helper serves vectors, colours and
	// quaternions without naming their buffer classes. The values must be of the given Type, as
	// the buffer is created from Type alone.
	TSharedRef<FVoxelBuffer> MakeValues(const FVoxelPinType& Type, const TArray<FVoxelRuntimePinValue>& Values)
	{
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(Type);
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->SetGeneric(Index, Values[Index]);
		}
		(void)Buffer->Num();
		return Buffer;
	}

	// The count is set before any attribute is added, because Add compares a buffer's element
	// count with it.
	TSharedRef<FVoxelPointSet> MakeSet(const int32 Num)
	{
		const TSharedRef<FVoxelPointSet> PointSet = FVoxelPointSet::Create();
		PointSet->SetNum(Num);
		return PointSet;
	}

	// Returns the names in the map's own iteration order. The tests compare the result with an
	// ordered array, so a changed attribute order fails them as surely as a missing name.
	TArray<FName> GetNames(const FVoxelPointSet& PointSet)
	{
		TArray<FName> Names;
		for (const auto& It : PointSet.Attributes)
		{
			Names.Add(It.Key);
		}
		return Names;
	}

	// The cast is unchecked, so the caller must know that the attribute is a float buffer. The
	// loop runs over the buffer's count and not the set's: a constant in a set of three points
	// comes back as one value.
	TArray<float> GetFloats(const FVoxelPointSet& PointSet, const FName Name)
	{
		TArray<float> Values;
		const FVoxelFloatBuffer& Buffer = static_cast<const FVoxelFloatBuffer&>(*PointSet.Attributes.FindChecked(Name));
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Values.Add(Buffer[Index]);
		}
		return Values;
	}

	// Reads one element through its generic pin value, for types that GetFloats does not cover. T
	// must be the attribute's element type.
	template <typename T>
	T GetValue(const FVoxelPointSet& PointSet, const FName Name, const int32 Index)
	{
		return PointSet.Attributes.FindChecked(Name)->GetGeneric(Index).Get<T>();
	}

	// Collects the text of the messages raised during a test, so that a test can demand either an
	// exact message or silence.
	struct VoxelPointSetTest : testing::Test
	{
		TArray<FString> Messages;
		// Declared after Messages because its callback writes there: members are destroyed in
		// reverse order, so the consumer goes first.
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// Stops collecting before any fixture member is destroyed, including those of the
			// derived query fixture, since TearDown runs ahead of the destructors.
			Consumer.Reset();
		}
	};
}

// Runs Add over pairs of set count and buffer count. With 5 points, 3 elements are turned away
// while 1 or 5 are taken; with 0 points, both 0 and 1 are taken.
TEST_F(VoxelPointSetTest, AddTakesBuffersOfOneElementOrOfTheSetsCount)
{
	struct FCase
	{
		int32 SetNum;
		int32 BufferNum;
		bool bAdded;
	};
	const FCase Cases[] = {
		{5, 3, false},
		{5, 1, true}, // a constant fits any count
		{5, 5, true},
		{5, 0, false},
		{0, 0, true},
		{0, 1, true},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedRef<FVoxelPointSet> PointSet = MakeSet(Case.SetNum);
		PointSet->Add("Density", MakeFloats(std::vector<float>(Case.BufferNum, 1.f)));
		EXPECT_EQ(PointSet->Attributes.Num(), Case.bAdded ? 1 : 0) << Case.SetNum << " points, " << Case.BufferNum << " elements";
		// The count comes from SetNum alone. Neither an accepted nor a refused buffer may change
		// it, even when a single element is added to a set of zero points.
		EXPECT_EQ(PointSet->Num, Case.SetNum);
	}
	// Add refuses a buffer silently; the attribute is simply absent afterwards. CheckNum is the
	// method that reports a mismatch.
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelPointSetTest, AddUnderAnExistingNameReplacesInPlace)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(2);
	PointSet->Add("A", MakeFloats({1, 2}));
	PointSet->Add("B", MakeFloats({3, 4}));
	const TSharedRef<FVoxelFloatBuffer> Replacement = MakeFloats({5, 6});
	// The name already holds the first slot, so the order must stay A, B. Removing and adding
	// again would give B, A.
	PointSet->Add("A", Replacement);

	EXPECT_EQ(GetNames(*PointSet), (TArray<FName>{"A", "B"}));
	// Compares addresses: the set holds the very buffer it was given, not a copy with equal
	// values.
	EXPECT_EQ(&PointSet->Attributes.FindChecked("A").Get(), &Replacement.Get());
}

TEST_F(VoxelPointSetTest, CheckNumReportsOtherCounts)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(5);
	EXPECT_TRUE(PointSet->CheckNum(nullptr, 1));
	EXPECT_TRUE(PointSet->CheckNum(nullptr, 5));
	EXPECT_TRUE(Messages.IsEmpty());

	EXPECT_FALSE(PointSet->CheckNum(nullptr, 7));
	// Fatal, because the next line reads the first message.
	ASSERT_EQ(Messages.Num(), 1);
	// Only the end of the message is compared, as the text before the colon is not what this test
	// is about.
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Buffer has Num=7, but attributes have Num=5"))) << TCHAR_TO_UTF8(*Messages[0]);
}

TEST_F(VoxelPointSetTest, GatherPicksPointsAndMinusOneGivesZero)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(3);
	PointSet->Add("Density", MakeFloats({10, 20, 30}));
	PointSet->Add("Index", MakeInts({1, 2, 3}));
	PointSet->Add("Constant", MakeFloats({7}));

	// Element i of the result is the point that index i names. Over {10, 20, 30}, the indices {2,
	// -1, 0} give {30, 0, 10}: -1 still takes up a place and is filled with zero, so the result
	// has as many points as there are indices.
	const TSharedRef<FVoxelPointSet> Picked = PointSet->Gather({2, -1, 0});
	EXPECT_EQ(Picked->Num, 3);
	EXPECT_EQ(GetNames(*Picked), (TArray<FName>{"Density", "Index", "Constant"}));
	EXPECT_EQ(GetFloats(*Picked, "Density"), (TArray<float>{30, 0, 10}));
	EXPECT_EQ(GetValue<int32>(*Picked, "Index", 0), 3);
	EXPECT_EQ(GetValue<int32>(*Picked, "Index", 1), 0);
	EXPECT_EQ(GetValue<int32>(*Picked, "Index", 2), 1);
	// A constant stays one value for every point.
	EXPECT_EQ(GetFloats(*Picked, "Constant"), (TArray<float>{7}));

	// No indices give a set without attributes, rather than one whose attributes have zero
	// elements.
	const TSharedRef<FVoxelPointSet> None = PointSet->Gather({});
	EXPECT_EQ(None->Num, 0);
	EXPECT_EQ(None->Attributes.Num(), 0);
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelPointSetTest, GatherRefusesIndicesOutsideThePoints)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(3);
	PointSet->Add("Density", MakeFloats({10, 20, 30}));

	// The values sit at the edges of the valid range for three points: 3 is the first index past
	// the end, -2 is one below the permitted -1, and MAX_int32 is the largest index there is.
	for (const int32 Bad : {3, -2, MAX_int32})
	{
		// Cleared in each round so that the count of one below belongs to this index alone.
		Messages.Reset();
		// Index 0 is valid, yet one bad index voids the whole gather: the result is empty instead
		// of holding the points that could be picked.
		const TSharedRef<FVoxelPointSet> Picked = PointSet->Gather({0, Bad});
		EXPECT_EQ(Picked->Num, 0) << Bad;
		EXPECT_EQ(Picked->Attributes.Num(), 0) << Bad;
		ASSERT_EQ(Messages.Num(), 1) << Bad;
		EXPECT_TRUE(Messages[0].Contains(TEXT("out of range"))) << TCHAR_TO_UTF8(*Messages[0]);
	}
}

TEST_F(VoxelPointSetTest, SplitDistributesPointsInOrder)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(4);
	PointSet->Add("Density", MakeFloats({1, 2, 3, 4}));
	PointSet->Add("Constant", MakeFloats({9}));

	FVoxelBoolBuffer Condition;
	Condition.Allocate(4);
	for (int32 Index = 0; Index < 4; Index++)
	{
		// True for points 1 and 3. False selects output 0 and true output 1, so densities {1, 2,
		// 3, 4} part into {1, 3} and {2, 4}, each keeping the source order.
		Condition.Edit(Index) = Index % 2 == 1;
	}
	const TArray<TSharedPtr<FVoxelPointSet>> Outputs = PointSet->Split(FVoxelBufferSplitter(Condition));
	ASSERT_EQ(Outputs.Num(), 2);
	// Both outputs are dereferenced below, and an output that receives no points is null.
	ASSERT_TRUE(Outputs[0] && Outputs[1]);
	EXPECT_EQ(Outputs[0]->Num, 2);
	EXPECT_EQ(GetFloats(*Outputs[0], "Density"), (TArray<float>{1, 3}));
	EXPECT_EQ(GetFloats(*Outputs[1], "Density"), (TArray<float>{2, 4}));
	EXPECT_EQ(GetFloats(*Outputs[1], "Constant"), (TArray<float>{9}));
	// The output buffer keeps the concrete type of its source, on which the cast in GetFloats
	// relies.
	EXPECT_EQ(Outputs[1]->Attributes.FindChecked("Density")->GetStruct(), FVoxelFloatBuffer::StaticStruct());
}

TEST_F(VoxelPointSetTest, SplitToOneOutputCopiesAndAnEmptySetGivesNothing)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(3);
	const TSharedRef<FVoxelFloatBuffer> Density = MakeFloats({1, 2, 3});
	PointSet->Add("Density", Density);

	FVoxelBoolBuffer AllTrue;
	AllTrue.Allocate(3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		AllTrue.Edit(Index) = true;
	}
	const TArray<TSharedPtr<FVoxelPointSet>> Outputs = PointSet->Split(FVoxelBufferSplitter(AllTrue));
	// The number of outputs follows from the splitter and not from where the points go: two
	// entries, of which the unused one is null and not an empty set.
	ASSERT_EQ(Outputs.Num(), 2);
	EXPECT_FALSE(Outputs[0]);
	ASSERT_TRUE(Outputs[1]);
	EXPECT_EQ(GetFloats(*Outputs[1], "Density"), (TArray<float>{1, 2, 3}));
	// A deep copy: the output owns its storage.
	EXPECT_NE(static_cast<const FVoxelTerminalBuffer&>(*Outputs[1]->Attributes.FindChecked("Density")).GetRawData(), Density->GetRawData());

	// With no points, neither output receives any, so both are null, but the array still has its
	// two entries and callers can index it as usual.
	const TSharedRef<FVoxelPointSet> Empty = MakeSet(0);
	FVoxelBoolBuffer NoCondition;
	const TArray<TSharedPtr<FVoxelPointSet>> NoOutputs = Empty->Split(FVoxelBufferSplitter(NoCondition));
	ASSERT_EQ(NoOutputs.Num(), 2);
	EXPECT_FALSE(NoOutputs[0]);
	EXPECT_FALSE(NoOutputs[1]);
}

TEST_F(VoxelPointSetTest, MergeOfOneNonEmptySetReturnsItself)
{
	const TSharedRef<FVoxelPointSet> A = MakeSet(2);
	A->Add("Density", MakeFloats({1, 2}));
	const TSharedRef<const FVoxelPointSet> Merged = FVoxelPointSet::Merge({MakeSet(0), A, MakeSet(0)});
	// Address equality shows that nothing is copied when a single input has points. A caller may
	// therefore be holding one of its own inputs, which is why the result is const.
	EXPECT_EQ(&Merged.Get(), &A.Get());

	// With no points in any input there is still a set to return, so callers need no null check.
	const TSharedRef<const FVoxelPointSet> Nothing = FVoxelPointSet::Merge({MakeSet(0), MakeSet(0)});
	EXPECT_EQ(Nothing->Num, 0);
	EXPECT_EQ(Nothing->Attributes.Num(), 0);
}

// The first set brings Position and Id, the second adds Color, Rotation and Scale. Position is
// already known when the second set brings it, so it keeps its slot. The points follow in input
// order: indices 0 and 1 come from the first set, index 2 from the second.
TEST_F(VoxelPointSetTest, MergeKeepsFirstAppearanceOrderAndFillsMissingAttributes)
{
	const FVoxelPinType VectorType = FVoxelPinType::Make<FVector>();
	const TSharedRef<FVoxelPointSet> A = MakeSet(2);
	A->Add("Position", MakeValues(VectorType, {FVoxelRuntimePinValue::Make(FVector(1, 2, 3)), FVoxelRuntimePinValue::Make(FVector(4, 5, 6))}));
	A->Add("Id", MakeInts({7, 8}));

	const TSharedRef<FVoxelPointSet> B = MakeSet(1);
	B->Add("Color", MakeValues(FVoxelPinType::Make<FLinearColor>(), {FVoxelRuntimePinValue::Make(FLinearColor(1, 1, 1, 1))}));
	B->Add("Position", MakeValues(VectorType, {FVoxelRuntimePinValue::Make(FVector(7, 8, 9))}));
	// Neither the identity nor zero, so a default written over the second set's own point would
	// show. The scale of 2 below serves the same end against the default of 1.
	B->Add("Rotation", MakeValues(FVoxelPinType::Make<FQuat>(), {FVoxelRuntimePinValue::Make(FQuat(0, 0, 1, 0))}));
	B->Add("Scale", MakeValues(VectorType, {FVoxelRuntimePinValue::Make(FVector(2, 2, 2))}));

	const TSharedRef<const FVoxelPointSet> Merged = FVoxelPointSet::Merge({A, B});
	ASSERT_EQ(Merged->Num, 3);
	EXPECT_EQ(GetNames(*Merged), (TArray<FName>{"Position", "Id", "Color", "Rotation", "Scale"}));
	EXPECT_TRUE(Messages.IsEmpty());

	EXPECT_EQ(GetValue<FVector>(*Merged, "Position", 0), FVector(1, 2, 3));
	EXPECT_EQ(GetValue<FVector>(*Merged, "Position", 2), FVector(7, 8, 9));
	EXPECT_EQ(GetValue<int32>(*Merged, "Id", 1), 8);
	// The second set has no Id, so its point gets the integer default, zero.
	EXPECT_EQ(GetValue<int32>(*Merged, "Id", 2), 0);
	for (int32 Index = 0; Index < 2; Index++)
	{
		// A's points lack what only B has: colour zero, identity rotation, unit scale.
		EXPECT_EQ(GetValue<FLinearColor>(*Merged, "Color", Index), FLinearColor(0, 0, 0, 0));
		const FQuat Rotation = GetValue<FQuat>(*Merged, "Rotation", Index);
		EXPECT_EQ(Rotation.X, 0);
		EXPECT_EQ(Rotation.Y, 0);
		EXPECT_EQ(Rotation.Z, 0);
		EXPECT_EQ(Rotation.W, 1);
		EXPECT_EQ(GetValue<FVector>(*Merged, "Scale", Index), FVector(1, 1, 1));
	}
	// Index 2 is the second set's own point, whose values must survive the filling done for the
	// other two.
	EXPECT_EQ(GetValue<FLinearColor>(*Merged, "Color", 2), FLinearColor(1, 1, 1, 1));
	EXPECT_EQ(GetValue<FQuat>(*Merged, "Rotation", 2).Z, 1);
	EXPECT_EQ(GetValue<FVector>(*Merged, "Scale", 2), FVector(2, 2, 2));
}

TEST_F(VoxelPointSetTest, MergeReportsConflictingTypesAndFillsThemWithDefaults)
{
	const TSharedRef<FVoxelPointSet> A = MakeSet(2);
	A->Add("Density", MakeFloats({0.5f, 0.25f}));
	const TSharedRef<FVoxelPointSet> B = MakeSet(2);
	B->Add("Density", MakeInts({3, 4}));

	const TSharedRef<const FVoxelPointSet> Merged = FVoxelPointSet::Merge({A, B});
	// One message for the attribute, not one for each of the two points that lose their value.
	ASSERT_EQ(Messages.Num(), 1);
	// The type seen first is named first, here float and then int32. The names come from ToString,
	// so the test does not depend on how a pin type is spelled.
	const FString Expected = FString::Printf(TEXT("Incompatible point attribute type when merging for Density: %s vs %s"),
		*FVoxelPinType::Make<float>().ToString(),
		*FVoxelPinType::Make<int32>().ToString());
	EXPECT_EQ(Messages[0], Expected);
	EXPECT_EQ(Merged->Attributes.FindChecked("Density")->GetStruct(), FVoxelFloatBuffer::StaticStruct());
	// The first type wins and the other set's integers are not converted: its two points get 0
	// instead of 3 and 4, and the merged count is still four.
	EXPECT_EQ(GetFloats(*Merged, "Density"), (TArray<float>{0.5f, 0.25f, 0, 0}));
}

// Removal fills the freed slot with the last attribute, so the order of those kept may change.
// From Id, Position, Color with only Position kept, removing Id can bring Color into the first
// slot, where it must still be found and removed.
TEST_F(VoxelPointSetTest, KeepAttributesMovesTheLastIntoRemovedSlots)
{
	struct FCase
	{
		TArray<FName> Attributes;
		TArray<FName> Keep;
		TArray<FName> Expected;
	};
	const FCase Cases[] = {
		{{"Id", "Position", "Color"}, {"Position"}, {"Position"}},
		{{"A", "B", "C"}, {"A", "C"}, {"A", "C"}},
		{{"A", "B", "C"}, {"B", "C"}, {"C", "B"}}, // C fills A's slot
		{{"A", "B"}, {}, {}},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedRef<FVoxelPointSet> PointSet = MakeSet(1);
		for (const FName Name : Case.Attributes)
		{
			PointSet->Add(Name, MakeFloats({1}));
		}
		TVoxelHashSet<FName> Keep;
		for (const FName Name : Case.Keep)
		{
			Keep.Add(Name);
		}
		PointSet->KeepAttributes(Keep);
		EXPECT_EQ(GetNames(*PointSet), Case.Expected);
		for (const FName Name : Case.Expected)
		{
			// Looks each survivor up by name, since an attribute that moved to another slot must
			// still be found through the map's index.
			EXPECT_TRUE(PointSet->Attributes.Find(Name)) << TCHAR_TO_UTF8(*Name.ToString());
		}
	}
}

TEST_F(VoxelPointSetTest, IdenticalIgnoresAttributeOrder)
{
	const TSharedRef<FVoxelPointSet> A = MakeSet(2);
	A->Add("X", MakeFloats({1, 2}));
	A->Add("Y", MakeInts({3, 4}));
	const TSharedRef<FVoxelPointSet> B = MakeSet(2);
	B->Add("Y", MakeInts({3, 4}));
	B->Add("X", MakeFloats({1, 2}));
	EXPECT_TRUE(A->Identical(*B));

	// One extra attribute is enough to differ. Both directions are checked because a comparison
	// that only walks its own attributes would find all of them in the larger set.
	B->Add("Z", MakeFloats({0}));
	EXPECT_FALSE(A->Identical(*B));
	EXPECT_FALSE(B->Identical(*A));

	const TSharedRef<FVoxelPointSet> C = MakeSet(2);
	C->Add("X", MakeFloats({1, 2}));
	// Same names, types and counts as the first set; only the last value differs, 5 against 4, so
	// the contents must be compared to the end.
	C->Add("Y", MakeInts({3, 5}));
	EXPECT_FALSE(A->Identical(*C));
}

TEST_F(VoxelPointSetTest, CopiesShareBuffersAndAllocatedSizeCountsThem)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(100);
	const TSharedRef<FVoxelFloatBuffer> Density = MakeFloats(std::vector<float>(100, 1.f));
	PointSet->Add("Density", Density);
	// A lower bound: the set must count at least its buffer and its attribute map, and may count
	// more of its own.
	EXPECT_GE(PointSet->GetAllocatedSize(), Density->GetAllocatedSize() + int64(PointSet->Attributes.GetAllocatedSize()));

	// The shared-pointer owner hands out itself; a plain copy hands out a copy sharing the buffers.
	EXPECT_EQ(&PointSet->AsShared().Get(), &PointSet.Get());
	// A plain stack object with no shared pointer behind it, so AsShared cannot return the object
	// itself.
	const FVoxelPointSet Copy = *PointSet;
	const TSharedRef<const FVoxelPointSet> CopyShared = Copy.AsShared();
	EXPECT_NE(&CopyShared.Get(), &Copy);
	EXPECT_EQ(&CopyShared->Attributes.FindChecked("Density").Get(), &Density.Get());
}

TEST_F(VoxelPointSetTest, TypesAreReflectedUnderTheirNamesAndReflectedCopiesShareBuffers)
{
	EXPECT_EQ(FVoxelPointSet::StaticStruct()->GetName(), TEXT("VoxelPointSet"));
	EXPECT_EQ(FVoxelPointId::StaticStruct()->GetName(), TEXT("VoxelPointId"));
	EXPECT_EQ(FVoxelPointIdBuffer::StaticStruct()->GetName(), TEXT("VoxelPointIdBuffer"));
	EXPECT_EQ(GetGeneratedTypeName<FVoxelGraphParameters::FPointSet>(), TEXT("FVoxelGraphParameters::FPointSet"));

	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(2);
	const TSharedRef<FVoxelFloatBuffer> Density = MakeFloats({1, 2});
	PointSet->Add("Density", Density);
	// Copies through the reflected type. Unlike the stack copy in the previous test, the result
	// has a shared owner, so its AsShared returns the object itself, while the attribute buffers
	// remain those of the source.
	const TSharedRef<FVoxelPointSet> Copy = PointSet->MakeSharedCopy<FVoxelPointSet>();
	EXPECT_EQ(Copy->GetStruct(), FVoxelPointSet::StaticStruct());
	EXPECT_EQ(Copy->Num, 2);
	EXPECT_EQ(&Copy->Attributes.FindChecked("Density").Get(), &Density.Get());
	EXPECT_EQ(&Copy->AsShared().Get(), &Copy.Get());
}

TEST_F(VoxelPointSetTest, PointIdBuffersAreRegisteredAndConvertToSeeds)
{
	const TSharedRef<FVoxelBuffer> Empty = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<FVoxelPointId>());
	EXPECT_EQ(Empty->GetStruct(), FVoxelPointIdBuffer::StaticStruct());
	const TSharedRef<FVoxelBuffer> Default = FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FVoxelPointId>());
	// A default buffer holds one element, which is the form of a constant; an empty one only
	// carries the type.
	ASSERT_EQ(Default->Num(), 1);
	EXPECT_EQ(Default->GetGeneric(0).Get<FVoxelPointId>().PointId, 0u);

	FVoxelPointIdBuffer Ids;
	Ids.Allocate(3);
	Ids.Edit(0).PointId = 1;
	// Uses only the upper half of the 64-bit identifier.
	Ids.Edit(1).PointId = 0xFFFFFFFF00000000ull;
	Ids.Edit(2).PointId = 1;
	// Overwrites the 1 stored just before, so the value read back can only have come through the
	// generic path.
	Ids.SetGeneric(2, FVoxelRuntimePinValue::Make(FVoxelPointId{42}));
	EXPECT_EQ(Ids.GetGeneric(2).Get<FVoxelPointId>().PointId, 42u);

	const FVoxelSeedBuffer Seeds = FVoxelPointUtilities::PointIdToSeed(Ids, FVoxelSeed(7));
	ASSERT_EQ(Seeds.Num(), 3);
	// A seed depends on the identifier and the seed value only, not on the identifier's place.
	FVoxelPointIdBuffer One;
	One.Allocate(1);
	One.Edit(0).PointId = 42;
	const FVoxelSeedBuffer OneSeed = FVoxelPointUtilities::PointIdToSeed(One, FVoxelSeed(7));
	ASSERT_EQ(OneSeed.Num(), 1);
	// Identifier 42 stands at index 2 in one buffer and at index 0 in the other, and gives the
	// same seed in both.
	EXPECT_EQ(OneSeed[0], Seeds[2]);
	EXPECT_NE(FVoxelPointUtilities::PointIdToSeed(One, FVoxelSeed(8))[0], OneSeed[0]);
	EXPECT_NE(Seeds[0], Seeds[1]);

	// No identifiers give no seeds, rather than a single default seed.
	EXPECT_EQ(FVoxelPointUtilities::PointIdToSeed(FVoxelPointIdBuffer(), FVoxelSeed(7)).Num(), 0);
}

namespace
{
	// Adds what a graph query needs. Context is built from Environment and CompiledTerminalGraph,
	// so it must stay declared after them; it is then also destroyed before them.
	struct VoxelPointSetQueryTest : VoxelPointSetTest
	{
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		TUniquePtr<FVoxelGraphContext> Context = MakeUnique<FVoxelGraphContext>(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	};
}

TEST_F(VoxelPointSetQueryTest, MakeQueryCarriesTheSetAndItsDoublePositions)
{
	FVoxelDoubleVectorBuffer Positions;
	Positions.Allocate(2);
	Positions.SetGeneric(0, FVoxelRuntimePinValue::Make(FVoxelDoubleVector(1, 2, 3)));
	Positions.SetGeneric(1, FVoxelRuntimePinValue::Make(FVoxelDoubleVector(4, 5, 6)));
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(2);
	// Copying a buffer object shares its storage, which the pointer comparison on X further down
	// depends on.
	PointSet->Add("Position", MakeShared<FVoxelDoubleVectorBuffer>(Positions));

	FVoxelGraphQuery& Query = Context->MakeQuery();
	FVoxelGraphQuery& PointQuery = PointSet->MakeQuery(Query);
	EXPECT_NE(&PointQuery, &Query);
	const FVoxelGraphParameters::FPointSet* Parameter = PointQuery.FindParameter<FVoxelGraphParameters::FPointSet>();
	ASSERT_TRUE(Parameter);
	EXPECT_EQ(Parameter->PointSet.Get(), &PointSet.Get());
	// The points are bound to the new query alone; the query it was made from must stay without
	// them.
	EXPECT_FALSE(Query.FindParameter<FVoxelGraphParameters::FPointSet>());

	FVoxelGraphParameters::FPosition3D* Position = PointQuery.FindParameter<FVoxelGraphParameters::FPosition3D>();
	ASSERT_TRUE(Position);
	const FVoxelDoubleVectorBuffer Local = Position->GetLocalDouble(PointQuery);
	ASSERT_EQ(Local.Num(), 2);
	// Equal data pointers show that the positions reach the query without their elements being
	// copied.
	EXPECT_EQ(Local.X.GetRawData(), Positions.X.GetRawData());

	// Single-precision positions are not positions of the query.
	const TSharedRef<FVoxelPointSet> FloatSet = MakeSet(1);
	FloatSet->Add("Position", MakeValues(FVoxelPinType::Make<FVector>(), {FVoxelRuntimePinValue::Make(FVector(1, 2, 3))}));
	FVoxelGraphQuery& FloatQuery = FloatSet->MakeQuery(Query);
	// The position parameter is present here as well, but yields no elements.
	EXPECT_EQ(FloatQuery.FindParameter<FVoxelGraphParameters::FPosition3D>()->GetLocalDouble(FloatQuery).Num(), 0);
}

TEST_F(VoxelPointSetQueryTest, SplittingAQuerySplitsItsPoints)
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeSet(5);
	PointSet->Add("Density", MakeFloats({1, 2, 3, 4, 5}));
	PointSet->Add("Constant", MakeFloats({9}));
	// The query's positions are split with it, so they must have the points' count.
	TArray<FVoxelRuntimePinValue> Positions;
	for (int32 Index = 0; Index < 5; Index++)
	{
		Positions.Add(FVoxelRuntimePinValue::Make(FVoxelDoubleVector(Index, 0, 0)));
	}
	PointSet->Add("Position", MakeValues(FVoxelPinType::Make<FVoxelDoubleVector>(), Positions));
	FVoxelGraphQuery& Query = PointSet->MakeQuery(Context->MakeQuery());

	FVoxelInt32Buffer Selector;
	Selector.Allocate(5);
	// One route per point: points 1 and 4 go to branch 0 with densities {2, 5}, points 0, 2 and 3
	// to branch 2 with {1, 3, 4}. No point names branch 1.
	const int32 Routes[] = {2, 0, 2, 2, 0};
	for (int32 Index = 0; Index < 5; Index++)
	{
		Selector.Edit(Index) = Routes[Index];
	}
	// The number of outputs is given explicitly, so a branch that no point selects still has its
	// entry in the result, as a null pointer.
	const FVoxelBufferSplitter Splitter(Selector, 3);
	const TArray<FVoxelGraphQuery*, TInlineAllocator<8>> Branches = Query.Split(Splitter);
	ASSERT_EQ(Branches.Num(), 3);
	ASSERT_TRUE(Branches[0] && Branches[2]);
	EXPECT_FALSE(Branches[1]);

	const FVoxelPointSet& Zero = *Branches[0]->FindParameter<FVoxelGraphParameters::FPointSet>()->PointSet;
	const FVoxelPointSet& Two = *Branches[2]->FindParameter<FVoxelGraphParameters::FPointSet>()->PointSet;
	EXPECT_EQ(Zero.Num, 2);
	EXPECT_EQ(GetFloats(Zero, "Density"), (TArray<float>{2, 5}));
	EXPECT_EQ(GetFloats(Two, "Density"), (TArray<float>{1, 3, 4}));
	EXPECT_EQ(GetFloats(Two, "Constant"), (TArray<float>{9}));
	// The position parameter is split along with the set, so it has as many elements as the branch
	// has points.
	EXPECT_EQ(Branches[2]->FindParameter<FVoxelGraphParameters::FPosition3D>()->GetLocalDouble(*Branches[2]).Num(), 3);
}
