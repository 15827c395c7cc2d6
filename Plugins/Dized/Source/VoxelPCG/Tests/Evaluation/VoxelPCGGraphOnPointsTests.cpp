// A voxel graph's point output over procedural points: which pins run, and what comes back.

#include "Elements/VoxelPCGGraphTestTypes.h"
#include "Evaluation/VoxelPCGGraphOnPoints.h"
#include "Nodes/VoxelPCGPointNodes.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Tasks/VoxelTaskContext.h"
#include "HAL/PlatformTime.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
	// Input → Mark 0.5 → "Points" and "A"; Input → Mark 2 → "B". Without marks, Input → "Points".
	FVoxelNodeEvaluator MakeEvaluator(const bool bWithMarks)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelNode_GetInputPoints>("Input");
		FVoxelSerializedNode& Output = Builder.AddNode<FVoxelOutputNode_OutputPoints>("Output");
		{
			FVoxelOutputNode_OutputPoints& Node = Output.VoxelNode.Get<FVoxelOutputNode_OutputPoints>();
			Node.PinNames = {"A", "B"};
			// The names were changed after the node was added, so its pins are rebuilt and stored
			// again; the links to "A" and "B" below need them.
			Node.FixupPins();
			FVoxelSerializedGraphBuilder::StorePins(Output);
		}
		if (bWithMarks)
		{
			Builder.AddNode<FVoxelPCGTestNode_Mark>("M1").VoxelNode.Get<FVoxelPCGTestNode_Mark>().Value = 0.5f;
			Builder.AddNode<FVoxelPCGTestNode_Mark>("M2").VoxelNode.Get<FVoxelPCGTestNode_Mark>().Value = 2.f;
			Builder.Link("Input", "Points", "M1", "In");
			Builder.Link("Input", "Points", "M2", "In");
			Builder.Link("M1", "Out", "Output", "Points");
			Builder.Link("M1", "Out", "Output", "A");
			Builder.Link("M2", "Out", "Output", "B");
		}
		else
		{
			Builder.Link("Input", "Points", "Output", "Points");
		}
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return FVoxelNodeEvaluator::Create(
			FVoxelOutputNode_OutputPoints::StaticStruct(),
			FVoxelGraphEnvironment::Create(nullptr, *Graph, FVoxelParameterOverrides(), FTransform::Identity, FVoxelDependencyCollector::Null));
	}

	TArray<FPCGPoint> MakePoints()
	{
		TArray<FPCGPoint> Points;
		for (int32 Index = 0; Index < 3; Index++)
		{
			FPCGPoint& Point = Points.AddDefaulted_GetRef();
			// These coordinates are exact binary fractions (10.25, 20.5, 0.125), so they survive
			// single precision and an offset of 1000 without rounding, and tests can compare them
			// with plain equality.
			Point.Transform.SetLocation(FVector(10.25 * Index, -3.5, 0.125 * Index));
			Point.Seed = Index + 7;
		}
		return Points;
	}

	// Holds the same data twice: Map is what the computation receives, Datas what the test reads.
	// A test can thus empty an entry of Map and still check that the object behind it was not
	// written.
	struct FOutputs
	{
		TVoxelHashMap<FName, FVoxelObjectPtr> Map;
		TMap<FName, UPCGPointData*> Datas;

		// One data per name, each holding one stale point that a computed pin must replace.
		explicit FOutputs(const TArray<FName>& Names)
		{
			for (const FName& Name : Names)
			{
				UPCGPointData* Data = NewObject<UPCGPointData>();
				Data->InitializeMetadata();
				Data->GetMutablePoints().AddDefaulted();
				Datas.Add(Name, Data);
				Map.Add(Name, FVoxelObjectPtr(Data));
			}
		}
	};

	TVoxelHashSet<FName> Set(const TArray<FName>& Names)
	{
		TVoxelHashSet<FName> Result;
		for (const FName& Name : Names)
		{
			Result.Add(Name);
		}
		return Result;
	}

	// Runs on the calling thread's terms: the future is already complete when called on the game
	// thread, but from another thread it completes only after game thread tasks have been flushed.
	// The bounds enclose all points of MakePoints.
	FVoxelFuture Compute(const FVoxelNodeEvaluator& Evaluator, const TArray<FName>& PinNames, const FOutputs& Outputs, const FVector& Origin = FVector::ZeroVector)
	{
		return FVoxelPCGUtilities::ComputeGraphOnPoints(
			Evaluator,
			MakeShared<FVoxelDependencyCollector>(FName("GraphOnPointsTest")),
			FVoxelBox(FVector(-100.), FVector(100.)),
			Origin,
			Set(PinNames),
			nullptr,
			nullptr,
			MakePoints(),
			{},
			{},
			Outputs.Map);
	}
}

// Only the pins asked for run, all in one query: a branch feeding two of them runs once, and data
// of a pin not asked for keeps what it had.
TEST(VoxelPCGGraphOnPointsTest, OnlyRequestedPinsRunInOneQuery)
{
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator(true);
	ASSERT_TRUE(Evaluator.IsValid());
	struct FCase
	{
		TArray<FName> PinNames;
		// Counts runs of mark nodes, not pins. "Points" and "A" share M1, so asking for both gives
		// 1; adding "B" brings in M2 and gives 2; asking for nothing gives 0.
		int32 NumComputes;
		// Per output, the mark its points carry; 0: untouched.
		float PointsMark;
		float AMark;
		float BMark;
	};
	for (const FCase& Case : {
		FCase{{"Points", "A"}, 1, 0.5f, 0.5f, 0.f},
		FCase{{"B"}, 1, 0.f, 0.f, 2.f},
		FCase{{"Points", "A", "B"}, 2, 0.5f, 0.5f, 2.f},
		FCase{{}, 0, 0.f, 0.f, 0.f},
	})
	{
		SCOPED_TRACE(Case.NumComputes);
		// The counter is shared by all evaluations, so it starts from zero in each case.
		FVoxelPCGTestNode_Mark::NumComputes() = 0;
		const FOutputs Outputs({"Points", "A", "B"});
		const FVoxelFuture Future = Compute(Evaluator, Case.PinNames, Outputs);
		EXPECT_TRUE(Future.IsComplete());
		EXPECT_EQ(FVoxelPCGTestNode_Mark::NumComputes(), Case.NumComputes);

		for (const TTuple<FName, float>& Expected : {MakeTuple(FName("Points"), Case.PointsMark), MakeTuple(FName("A"), Case.AMark), MakeTuple(FName("B"), Case.BMark)})
		{
			const UPCGPointData& Data = *Outputs.Datas[Expected.Key];
			if (Expected.Value == 0.f)
			{
				// The one stale point is still there. A computed pin would hold three.
				EXPECT_EQ(Data.GetPoints().Num(), 1) << TCHAR_TO_UTF8(*Expected.Key.ToString());
				continue;
			}
			ASSERT_EQ(Data.GetPoints().Num(), 3) << TCHAR_TO_UTF8(*Expected.Key.ToString());
			const FPCGMetadataAttribute<float>* Mark = Data.ConstMetadata()->GetConstTypedAttribute<float>("Mark");
			ASSERT_TRUE(Mark) << TCHAR_TO_UTF8(*Expected.Key.ToString());
			TSet<PCGMetadataEntryKey> Keys;
			for (const FPCGPoint& Point : Data.GetPoints())
			{
				EXPECT_NE(Point.MetadataEntry, -1);
				Keys.Add(Point.MetadataEntry);
				EXPECT_EQ(Mark->GetValueFromItemKey(Point.MetadataEntry), Expected.Value);
				// The mark arrives as density as well as an attribute. The value 2 also shows that
				// density is not clamped to 1.
				EXPECT_EQ(Point.Density, Expected.Value);
			}
			// Three different keys: no two points share a metadata entry, so changing one point's
			// attributes later would not affect another.
			EXPECT_EQ(Keys.Num(), 3);
		}
	}
}

// An untouched "Position" comes back in place whatever the world origin; seeds come back too.
TEST(VoxelPCGGraphOnPointsTest, UntouchedPointsReturnInPlace)
{
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator(false);
	ASSERT_TRUE(Evaluator.IsValid());
	// The second origin shows that positions made relative to it are brought back: 10.25 becomes
	// -989.75 and has to return as exactly 10.25.
	for (const FVector& Origin : {FVector::ZeroVector, FVector(1000., 0., 0.)})
	{
		const FOutputs Outputs({"Points"});
		(void)Compute(Evaluator, {"Points"}, Outputs, Origin);
		const TArray<FPCGPoint> Expected = MakePoints();
		const TArray<FPCGPoint>& Points = Outputs.Datas["Points"]->GetPoints();
		ASSERT_EQ(Points.Num(), Expected.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			EXPECT_EQ(Points[Index].Transform.GetLocation(), Expected[Index].Transform.GetLocation()) << Origin.X;
			EXPECT_EQ(Points[Index].Seed, Expected[Index].Seed);
		}
	}
}

// Off the game thread nothing touches the output until the game thread runs the hand-over, and
// output data gone by then is skipped.
TEST(VoxelPCGGraphOnPointsTest, WorkerResultsReachTheGameThread)
{
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator(true);
	ASSERT_TRUE(Evaluator.IsValid());
	FOutputs Outputs({"Points", "A"});
	// An empty pointer stands for output data destroyed before the hand-over, while Datas still
	// has the object to check.
	Outputs.Map.Add("A", FVoxelObjectPtr());

	FVoxelFuture Future;
	std::thread Worker([&] { Future = Compute(Evaluator, {"Points", "A"}, Outputs); });
	// After the join the worker has finished with Future and Outputs, so this thread can read both
	// without a lock.
	Worker.join();
	// Still the stale point: the worker has returned, but no game thread task has run yet.
	EXPECT_EQ(Outputs.Datas["Points"]->GetPoints().Num(), 1);

	const double Deadline = FPlatformTime::Seconds() + 30.;
	while (!Future.IsComplete() && FPlatformTime::Seconds() < Deadline)
	{
		FVoxelTaskContext::FlushGameThreadTasks();
	}
	ASSERT_TRUE(Future.IsComplete());
	EXPECT_EQ(Outputs.Datas["Points"]->GetPoints().Num(), 3);
	// The pin was asked for and computed, yet its result had nowhere to go. The future completes
	// all the same, and "Points" is filled.
	EXPECT_EQ(Outputs.Datas["A"]->GetPoints().Num(), 1);
}
