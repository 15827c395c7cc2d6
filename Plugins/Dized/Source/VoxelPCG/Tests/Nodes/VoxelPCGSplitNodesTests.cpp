// The split and density filter nodes in small graphs: sides, order, In passed on whole, and the
// seeded draws of the filter.

#include "VoxelPCGPointNodeTestGraph.h"
#include "Nodes/VoxelPCGSplitNodes.h"
#include "PinValues/VoxelPinValue.h"
#include "Utilities/VoxelHashUtilities.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>

using namespace VoxelPCGTestRead;

namespace
{
	constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

	FVoxelBoolBuffer MakeBools(const TArray<bool>& Values)
	{
		FVoxelBoolBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}
	FVoxelFloatBuffer MakeFloats(const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Points at x = 0, 100, 200, ... with Ids 10, 11, 12, ...
	TSharedRef<FVoxelPointSet> MakeRow(const int32 Num)
	{
		TArray<FVector> Positions;
		TArray<uint64> Ids;
		for (int32 Index = 0; Index < Num; Index++)
		{
			Positions.Add(FVector(100 * Index, 0, 0));
			Ids.Add(10 + Index);
		}
		return FVoxelPCGTestPoints(Num).Positions(Positions).Ids(Ids).Points;
	}

	TArray<uint64> GetIds(const FVoxelPointSet* Points)
	{
		TArray<uint64> Result;
		const FVoxelPointIdBuffer* Ids = Points ? Find<FVoxelPointIdBuffer>(*Points, DizedNames::Point_Id) : nullptr;
		for (int32 Index = 0; Ids && Index < Points->Num; Index++)
		{
			Result.Add((*Ids)[Index].PointId);
		}
		return Result;
	}

	const void* GetMemory(const FVoxelRuntimePinValue& Value)
	{
		return Value.GetSharedStructMemory().Get();
	}
	const void* InMemory()
	{
		return GetMemory(FVoxelPCGTestNode_Value::Registry.FindChecked(1));
	}

	// In (key 1) -> SplitPoints(Condition <- key 2) -> Output (True on Points, False on Other).
	FVoxelPCGPointGraph::FResult Split(FVoxelPCGPointGraph& Graph, const TSharedRef<FVoxelPointSet>& In, const TArray<bool>& Condition)
	{
		Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(In), 1);
		Graph.AddSource("Condition", FVoxelPCGPointGraph::MakeBufferValue(MakeBools(Condition)), 2);
		Graph.AddNode<FVoxelNode_SplitPoints>("Node");
		Graph.Link("In", "Value", "Node", "In");
		Graph.Link("Condition", "Value", "Node", "Condition");
		Graph.Link("Node", "True", "Output", "Points");
		Graph.Link("Node", "False", "Output", "Other");
		return Graph.Evaluate();
	}

	// In (key 1) -> DensityFilter(Density <- key 2, Seed <- key 3) -> Output (A on Points, B on Other).
	FVoxelPCGPointGraph::FResult Filter(FVoxelPCGPointGraph& Graph, const TSharedRef<FVoxelPointSet>& In, const TArray<float>& Density, const int32 Seed = 0)
	{
		Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(In), 1);
		Graph.AddSource("Density", FVoxelPCGPointGraph::MakeBufferValue(MakeFloats(Density)), 2);
		Graph.AddSource("Seed", FVoxelRuntimePinValue::Make(FVoxelSeed(Seed)), 3);
		Graph.AddNode<FVoxelNode_DensityFilter>("Node");
		Graph.Link("Seed", "Value", "Node", "Seed");
		Graph.Link("In", "Value", "Node", "In");
		Graph.Link("Density", "Value", "Node", "Density");
		Graph.Link("Node", "A", "Output", "Points");
		Graph.Link("Node", "B", "Output", "Other");
		return Graph.Evaluate();
	}

	int32 NumRuns(const int32 Key)
	{
		return FVoxelPCGTestNode_Value::Runs.FilterByPredicate([&](const FVoxelPCGTestValueRun& Run) { return Run.Key == Key; }).Num();
	}
}

TEST(VoxelPCGSplitPointsTest, DividesByTheCondition)
{
	struct FCase
	{
		TArray<bool> Condition;
		TArray<uint64> True;
		TArray<uint64> False;
	};
	const FCase Cases[] = {
		{{true, false, true}, {10, 12}, {11}},
		{{false, false, true}, {12}, {10, 11}},
		// Every point on one side: copies of In's buffers, in order.
		{{true, true, true}, {10, 11, 12}, {}},
		{{false, false, false}, {}, {10, 11, 12}},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedRef<FVoxelPointSet> In = MakeRow(3);
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Split(Graph, In, Case.Condition);
		EXPECT_EQ(GetIds(Result.GetPoints()), Case.True);
		EXPECT_EQ(GetIds(Result.GetOther()), Case.False);
		EXPECT_NE(GetMemory(Result.Points), InMemory());
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
		if (Case.True.Num() == 3)
		{
			EXPECT_NE(Find<FVoxelPointIdBuffer>(*Result.GetPoints(), DizedNames::Point_Id)->GetRawData(), Find<FVoxelPointIdBuffer>(*In, DizedNames::Point_Id)->GetRawData());
			EXPECT_EQ(Positions(*Result.GetPoints()), Positions(*In));
		}
	}
}

TEST(VoxelPCGSplitPointsTest, OneValueOrAWrongCountPassesInItself)
{
	struct FCase
	{
		TArray<bool> Condition;
		bool bInOnTrue;
		FString Message;
	};
	for (const FCase& Case : {
		FCase{{true}, true, {}},
		FCase{{false}, false, {}},
		FCase{{true, false}, true, TEXT(": Buffer has Num=2, but attributes have Num=3")},
	})
	{
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Split(Graph, MakeRow(3), Case.Condition);
		const FVoxelRuntimePinValue& WithIn = Case.bInOnTrue ? Result.Points : Result.Other;
		const FVoxelRuntimePinValue& Empty = Case.bInOnTrue ? Result.Other : Result.Points;
		EXPECT_EQ(GetMemory(WithIn), InMemory());
		ASSERT_TRUE(VoxelPCGTestRead::GetSet(Empty));
		EXPECT_EQ(VoxelPCGTestRead::GetSet(Empty)->Num, 0);
		if (Case.Message.IsEmpty())
		{
			EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
		}
		else
		{
			Graph.ExpectOnlyMessage(Case.Message);
		}
	}

	// No points: both sides empty and the condition never asked for.
	FVoxelPCGPointGraph Graph;
	const FVoxelPCGPointGraph::FResult Result = Split(Graph, MakeRow(0), {true});
	EXPECT_EQ(Result.GetPoints()->Num, 0);
	EXPECT_EQ(Result.GetOther()->Num, 0);
	EXPECT_EQ(NumRuns(2), 0);
}

TEST(VoxelPCGSplitDensityFilterTest, DrawsFollowTheSeededStream)
{
	// The stream key of "DensityFilter" at Seed 0, and the draw of Id 0 under it.
	const uint64 Key = FVoxelNode_DensityFilter::GetStreamKey(FVoxelSeed(0));
	EXPECT_EQ(Key, 0xE8A82096439F730Aull);
	EXPECT_EQ(FVoxelUtilities::HashString(TEXT("DensityFilter")), 0x0C22748BD359B8E9ull);
	EXPECT_EQ(FVoxelNode_DensityFilter::GetDraw(Key, 0), float(2215865) / float(1 << 23));
	EXPECT_NE(FVoxelNode_DensityFilter::GetStreamKey(FVoxelSeed(1)), Key);

	// Id 0 draws 0.264...: a density of 0.5 sends it to B, 0.25 to A.
	for (const float Density : {0.5f, 0.25f})
	{
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Filter(Graph, FVoxelPCGTestPoints(1).Ids({0}).Points, {Density});
		EXPECT_EQ(GetIds(Density == 0.5f ? Result.GetOther() : Result.GetPoints()), TArray<uint64>({0}));
	}
}

TEST(VoxelPCGSplitDensityFilterTest, DensitiesAtTheEndsAndNaN)
{
	// Whatever the draws: 1 or more to B, 0 or less to A, NaN to B.
	const TArray<float> Density = {1.f, 1.5f, 0.f, -1.f, NaN, 1.f, 0.f, 1e30f};
	FVoxelPCGPointGraph Graph;
	const FVoxelPCGPointGraph::FResult Result = Filter(Graph, MakeRow(Density.Num()), Density, 1234);
	EXPECT_EQ(GetIds(Result.GetPoints()), TArray<uint64>({12, 13, 16}));
	EXPECT_EQ(GetIds(Result.GetOther()), TArray<uint64>({10, 11, 14, 15, 17}));
	EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());

	// One density for all: every point on one side.
	for (const float One : {1.f, 0.f})
	{
		FVoxelPCGPointGraph OneValue;
		const FVoxelPCGPointGraph::FResult All = Filter(OneValue, MakeRow(50), {One}, 7);
		EXPECT_EQ((One == 1.f ? All.GetOther() : All.GetPoints())->Num, 50);
		EXPECT_EQ((One == 1.f ? All.GetPoints() : All.GetOther())->Num, 0);
	}
}

// A point's side depends on its Id and the seed alone: reordering moves none, another seed
// changes some, and about half pass at 0.5.
TEST(VoxelPCGSplitDensityFilterTest, SidesDoNotDependOnOrder)
{
	constexpr int32 Num = 400;
	TArray<uint64> Ids;
	std::mt19937_64 Random(5);
	for (int32 Index = 0; Index < Num; Index++)
	{
		Ids.Add(Random());
	}
	const auto SidesOf = [](const TArray<uint64>& PointIds, const int32 Seed, const float Density = 0.5f)
	{
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Filter(Graph, FVoxelPCGTestPoints(PointIds.Num()).Ids(PointIds).Points, {Density}, Seed);
		const TArray<uint64> B = GetIds(Result.GetOther());
		EXPECT_EQ(GetIds(Result.GetPoints()).Num() + B.Num(), PointIds.Num());
		return std::set<uint64>(B.GetData(), B.GetData() + B.Num());
	};
	const std::set<uint64> Forward = SidesOf(Ids, 3);
	TArray<uint64> Reversed;
	for (int32 Index = Num - 1; Index >= 0; Index--)
	{
		Reversed.Add(Ids[Index]);
	}
	EXPECT_EQ(SidesOf(Reversed, 3), Forward);
	EXPECT_GT(int32(Forward.size()), Num / 4);
	EXPECT_LT(int32(Forward.size()), 3 * Num / 4);
	// At 0.5 only the top bit of each draw counts, which seeds 3 and 4 share; 0.3 reads more.
	EXPECT_NE(SidesOf(Ids, 4, 0.3f), SidesOf(Ids, 3, 0.3f));
}

TEST(VoxelPCGSplitDensityFilterTest, RefusalsAndEmptySets)
{
	// Two densities for three points: reported, A is In itself.
	{
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Filter(Graph, MakeRow(3), {0.5f, 0.5f});
		Graph.ExpectOnlyMessage(TEXT(": Buffer has Num=2, but attributes have Num=3"));
		EXPECT_EQ(GetMemory(Result.Points), InMemory());
		EXPECT_EQ(Result.GetOther()->Num, 0);
	}
	// No "Id": reported, both empty.
	{
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Filter(Graph, FVoxelPCGTestPoints(2).Positions({FVector(0), FVector(1)}).Points, {0.5f});
		Graph.ExpectOnlyMessage(TEXT(": Missing attribute Id"));
		EXPECT_EQ(Result.GetPoints()->Num, 0);
		EXPECT_EQ(Result.GetOther()->Num, 0);
	}
	// No points: nothing evaluated, both empty.
	{
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Filter(Graph, MakeRow(0), {0.5f});
		EXPECT_EQ(Result.GetPoints()->Num, 0);
		EXPECT_EQ(Result.GetOther()->Num, 0);
		EXPECT_EQ(NumRuns(2), 0);
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	}
}
