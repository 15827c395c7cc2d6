/*
 * Compares applying a height spline stamp in bulk with the bare nearest-segment kernel. One shared
 * FFixture creates the world, spline, graph and stamp runtime, then derives from them the
 * positions and segments the kernel needs. The stamp benchmark calls ApplyBulk on the runtime
 * directly, while the reference passes the fixture's arrays to the kernel. Both cover the same
 * grid, so Size, Step and Start tie the two together.
 */
#include "Engine/World.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Kernels/VoxelSplineStampKernels.h"
#include "Layers/VoxelLayers.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Query/VoxelLayerQueries.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/Splines/VoxelSplineStampFunctionLibrary.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampBlend.h"
#include "Stamps/VoxelStampComponent.h"
#include "Stamps/VoxelStampTransforms.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "UObject/Package.h"
#include "VoxelBenchmarkMain.h"

#include <vector>

// A 64 x 64 bulk height query on a height spline stamp over a 16-point spline whose "Height" is the
// closest spline key, against VoxelSplineStamp_FindNearest2D called directly on the same positions
// and the same segments. The reference is a floor: it computes no positions, evaluates no graph
// and blends nothing.

namespace
{
	constexpr int32 Size = 64;
	constexpr double Step = 4.0;
	// The grid runs from -128 to -128 + 4 * 63 = 124 on both axes.
	const FVector2d Start(-128.0, -128.0);

	// The constructor's order matters: the spline must be complete before the runtime is created
	// from its component, and Segments can only be filled from a finished runtime.
	struct FFixture
	{
		UWorld* World = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> Table;
		TSharedPtr<FVoxelHeightSplineStampRuntime> Runtime;
		FVoxelHeightTransform Transform;
		std::vector<float> X;
		std::vector<float> Y;
		std::vector<VoxelKernels::FSegment> Segments;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Layers = FVoxelLayers::Get(World);
			Table = FVoxelSurfaceTypeTable::Get();

			// A zig-zag across the query: every segment is near some of its positions.
			AVoxelStampActor* Actor = World->SpawnActor<AVoxelStampActor>();
			UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(Actor);
			Spline->AttachToComponent(Actor->GetStampComponent(), FAttachmentTransformRules::KeepRelativeTransform);
			Spline->RegisterComponent();
			// Drops the points a new spline component starts with, so that only the 16 added below
			// remain. Passing false here and in AddSplinePoint postpones the rebuild to the single
			// UpdateSpline call.
			Spline->ClearSplinePoints(false);
			for (int32 Index = 0; Index < 16; Index++)
			{
				// Index 0 gives (-120, -60), index 1 gives (-104, 60) and index 15 gives (120,
				// 60).
				Spline->AddSplinePoint(FVector(-120.0 + 16.0 * Index, Index % 2 ? 60.0 : -60.0, 0.0), ESplineCoordinateSpace::Local, false);
			}
			Spline->UpdateSpline();

			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelOutputNode_OutputHeightSpline>("Output");
			// Added to the node map by hand because this node wraps a particular function, which
			// its struct type alone does not name. Key refers into the map, so add no other node
			// while it is in use: a growing map may move its entries.
			FVoxelSerializedNode& Key = Builder.Graph.NodeNameToNode.Add("Key");
			Key.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(UVoxelSplineStampFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("GetClosestSplineKey2D"))));
			Key.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
			Key.EdGraphNodeName = Key.EdGraphNodeTitle = "Key";
			// Needs VoxelNode to be set already, and must run before Link, which refers to the
			// ReturnValue pin by name.
			FVoxelSerializedGraphBuilder::StorePins(Key);
			Builder.Link("Key", "ReturnValue", "Output", "Height");
			// Wide enough for the heights the graph yields: 16 points on an open spline give keys
			// from 0 to 15.
			Builder.Input("Output", "HeightRange").DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(0.f, 16.f));
			Builder.Input("Output", "MaxWidth").DefaultValue = FVoxelPinValue::Make(200.f);
			UVoxelHeightSplineGraph* Graph = NewObject<UVoxelHeightSplineGraph>(GetTransientPackage());
			Graph->AddToRoot();
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;

			FVoxelHeightSplineStamp Stamp;
			Stamp.Graph = Graph;
			Runtime = StaticCastSharedPtr<FVoxelHeightSplineStampRuntime>(FVoxelStampRuntime::Create(Stamp, FVoxelObjectPtr(World), FVoxelObjectPtr(Actor->GetStampComponent()), FVector::ZeroVector));
			check(Runtime && !Runtime->bFailed);
			// With identity transforms the query's positions are also the stamp's local ones, so
			// the reference can use the same coordinates against the runtime's segments unchanged.
			Transform = FVoxelHeightTransform::Make(FTransform::Identity, FTransform::Identity, Runtime->GetLocalBounds(), 0.1f);

			for (int32 IndexY = 0; IndexY < Size; IndexY++)
			{
				for (int32 IndexX = 0; IndexX < Size; IndexX++)
				{
					// Row by row with X fastest: entry 65 is IndexX 1, IndexY 1, so (-124, -124).
					X.push_back(float(Start.X + Step * IndexX));
					Y.push_back(float(Start.Y + Step * IndexY));
				}
			}
			for (const FVoxelSplineSegment& Segment : Runtime->Segments)
			{
				Segments.push_back(Segment.Segment);
			}
		}

		FVoxelQuery MakeQuery() const
		{
			return FVoxelQuery(0, *Layers, *Table, FVoxelDependencyCollector::Null);
		}
	};

	FFixture& GetFixture()
	{
		// Built on the first call, before any timed loop, and then shared, however often the
		// benchmark functions are run.
		static FFixture Fixture;
		return Fixture;
	}

	void BM_HeightSplineStampBulk(benchmark::State& State)
	{
		const FFixture& Fixture = GetFixture();
		const FVoxelQuery Query = Fixture.MakeQuery();
		std::vector<float> Heights(Size * Size);
		for (auto _ : State)
		{
			// The stamp blends into the heights it is given, so each iteration starts again from
			// zero instead of from the previous result. The fill is part of the measured time.
			std::fill(Heights.begin(), Heights.end(), 0.f);
			const FVoxelHeightBulkQuery Bulk(Query, TArrayView<float>(Heights.data(), Size * Size), Start, FIntPoint(Size), float(Step));
			Fixture.Runtime->ApplyBulk(Bulk, Fixture.Transform);
			benchmark::DoNotOptimize(Heights.data());
		}
		State.SetItemsProcessed(State.iterations() * Size * Size);
	}

	void BM_HeightSplineStampBulk_Reference(benchmark::State& State)
	{
		const FFixture& Fixture = GetFixture();
		// Allocated once outside the loop, so the timing covers the kernel call alone.
		std::vector<float> Keys(Size * Size);
		for (auto _ : State)
		{
			VoxelSplineStamp_FindNearest2D(Keys.data(), Fixture.X.data(), Fixture.Y.data(), Size * Size, Fixture.Segments.data(), int32(Fixture.Segments.size()));
			benchmark::DoNotOptimize(Keys.data());
		}
		State.SetItemsProcessed(State.iterations() * Size * Size);
	}
}

BENCHMARK(BM_HeightSplineStampBulk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeightSplineStampBulk_Reference)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
