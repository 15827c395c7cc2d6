/*
 * Compares three routes to the same 4096 heights, all using one world, graph and stamp runtime
 * built on first use. Each iteration resets the heights to zero and forms the same bulk query. The
 * stamp then does everything in ApplyBulk, while the references go step by step: compute
 * positions, make a context and query, add parameters, read the height pin, and merge the result
 * in a loop. The references take the evaluator from the stamp's own runtime, so the graph
 * evaluated is the same.
 */
#include "Engine/World.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayers.h"
#include "Nodes/VoxelNoiseNodes.h"
#include "Query/VoxelLayerQueries.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Stamps/VoxelStampBlend.h"
#include "Stamps/VoxelStampTransforms.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "UObject/Package.h"
#include "VoxelBenchmarkMain.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A 64 x 64 bulk height query on a height graph stamp whose "Height" is one Perlin noise node over
// the stamp's positions, against the same graph evaluated on ComputePositions' output followed by
// a plain Max loop into the heights. That loop does less than the stamp: it neither maps local
// heights to world ones nor blends smoothly, so it is a floor. The second reference does the
// stamp's own per-sample work in a plain loop (the same graph parameters, the world mapping, the
// void and NaN tests, the smooth maximum and the height clamp).

namespace
{
	constexpr int32 Size = 64;

	struct FFixture
	{
		UWorld* World = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> Table;
		TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime;
		FVoxelHeightTransform Transform;

		// The order matters: the layers need the world, the runtime needs the finished graph, and
		// the transform needs the runtime's bounds.
		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Layers = FVoxelLayers::Get(World);
			Table = FVoxelSurfaceTypeTable::Get();

			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelOutputNode_OutputHeight>("Output");
			Builder.AddNode<FVoxelComputeNode_PerlinNoise2D>("Noise");
			Builder.Link("Noise", "Value", "Output", "Height");
			Builder.Input("Noise", "Amplitude").DefaultValue = FVoxelPinValue::Make(50.f);
			Builder.Input("Noise", "FeatureScale").DefaultValue = FVoxelPinValue::Make(100.f);
			// Wide enough for the whole query area, which starts at -100 and has 64 samples 4
			// apart on each axis, ending at 152.
			Builder.Input("Output", "Bounds").DefaultValue = FVoxelPinValue::Make(FVoxelBox2D(FVector2d(-5000), FVector2d(5000)));
			// Matches the noise amplitude of 50; change the two together.
			Builder.Input("Output", "HeightRange").DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(-50.f, 50.f));
			UVoxelHeightGraph* Graph = NewObject<UVoxelHeightGraph>(GetTransientPackage());
			// Nothing here holds the graph in a way the garbage collector sees, so rooting it
			// keeps it alive for the shared fixture.
			Graph->AddToRoot();
			// Replaces the terminal graph's serialized graph through the returned reference; this
			// has to be done before the runtime is created from the stamp.
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;

			FVoxelHeightGraphStamp Stamp;
			Stamp.Graph = Graph;
			// The cast is not checked at run time; it relies on Stamp being a height graph stamp.
			// The check after it covers a null or failed runtime.
			Runtime = StaticCastSharedPtr<FVoxelHeightGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
			check(Runtime && !Runtime->bFailed);
			Transform = FVoxelHeightTransform::Make(FTransform::Identity, FTransform::Identity, Runtime->GetLocalBounds(), 0.1f);
		}

		FVoxelQuery MakeQuery() const
		{
			return FVoxelQuery(0, *Layers, *Table, FVoxelDependencyCollector::Null);
		}
	};

	FFixture& GetFixture()
	{
		// Constructed on the first call and then shared. Each benchmark calls this ahead of its
		// loop, so the setup is not timed.
		static FFixture Fixture;
		return Fixture;
	}

	void BM_HeightGraphStampBulk(benchmark::State& State)
	{
		const FFixture& Fixture = GetFixture();
		const FVoxelQuery Query = Fixture.MakeQuery();
		std::vector<float> Heights(Size * Size);
		for (auto _ : State)
		{
			// The heights are blended by maximum, so without the reset every iteration after the
			// first would start from its own earlier result. All three benchmarks pay for this
			// fill.
			std::fill(Heights.begin(), Heights.end(), 0.f);
			const FVoxelHeightBulkQuery Bulk(Query, TArrayView<float>(Heights.data(), Size * Size), FVector2d(-100, -100), FIntPoint(Size), 4.f);
			// Writes into Heights through the view held by Bulk.
			Fixture.Runtime->ApplyBulk(Bulk, Fixture.Transform);
			benchmark::DoNotOptimize(Heights.data());
		}
		State.SetItemsProcessed(State.iterations() * Size * Size);
	}

	void BM_HeightGraphStampBulk_Reference(benchmark::State& State)
	{
		const FFixture& Fixture = GetFixture();
		const FVoxelQuery Query = Fixture.MakeQuery();
		const FVoxelNodeEvaluator& Evaluator = Fixture.Runtime->Evaluator;
		std::vector<float> Heights(Size * Size);
		for (auto _ : State)
		{
			std::fill(Heights.begin(), Heights.end(), 0.f);
			const FVoxelHeightBulkQuery Bulk(Query, TArrayView<float>(Heights.data(), Size * Size), FVector2d(-100, -100), FIntPoint(Size), 4.f);
			const FVoxelDoubleVector2DBuffer Positions = FVoxelStampUtilities::ComputePositions(Bulk, Fixture.Transform);
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
			// Positions are the only parameter this graph is given here; the other reference adds
			// the rest.
			GraphQuery.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Positions);
			const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelOutputNode_OutputHeight>().HeightPin.GetSynchronous(GraphQuery);
			const FVoxelFloatBuffer& Local = Value.Get<FVoxelFloatBuffer>();
			// The loop below reads by raw index, so the buffer must hold a value for each of the
			// 4096 samples.
			const float* Data = static_cast<const float*>(Local.GetRawData());
			for (int32 Index = 0; Index < Size * Size; Index++)
			{
				// Heights start at 0, so a noise value of 30 is stored and one of -20 leaves the
				// 0.
				Heights[Index] = std::max(Heights[Index], Data[Index]);
			}
			benchmark::DoNotOptimize(Heights.data());
		}
		State.SetItemsProcessed(State.iterations() * Size * Size);
	}

	void BM_HeightGraphStampBulk_SameWorkReference(benchmark::State& State)
	{
		const FFixture& Fixture = GetFixture();
		const FVoxelQuery Query = Fixture.MakeQuery();
		const FVoxelNodeEvaluator& Evaluator = Fixture.Runtime->Evaluator;
		const FVoxelHeightTransform& Transform = Fixture.Transform;
		// Used as a divisor in the blend below, so it must be greater than zero.
		const float K = Fixture.Runtime->GetStamp().Smoothness;
		std::vector<float> Heights(Size * Size);
		for (auto _ : State)
		{
			std::fill(Heights.begin(), Heights.end(), 0.f);
			const FVoxelHeightBulkQuery Bulk(Query, TArrayView<float>(Heights.data(), Size * Size), FVector2d(-100, -100), FIntPoint(Size), 4.f);
			const FVoxelDoubleVector2DBuffer Positions = FVoxelStampUtilities::ComputePositions(Bulk, Transform);
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
			GraphQuery.AddParameter<FVoxelGraphParameters::FLOD>().Value = Query.LOD;
			GraphQuery.AddParameter<FVoxelGraphParameters::FQuery>().Query = &Query;
			GraphQuery.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Positions);
			FVoxelGraphParameters::FHeightQuery& HeightQuery = GraphQuery.AddParameter<FVoxelGraphParameters::FHeightQuery>();
			// The parameters store addresses, so Query and Transform must outlive GraphQuery; both
			// are declared outside the loop.
			HeightQuery.Query = &Query;
			HeightQuery.Transform = &Transform;
			const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelOutputNode_OutputHeight>().HeightPin.GetSynchronous(GraphQuery);
			const FVoxelFloatBuffer& Local = Value.Get<FVoxelFloatBuffer>();
			const float* Data = static_cast<const float*>(Local.GetRawData());
			for (int32 Index = 0; Index < Size * Size; Index++)
			{
				const float Old = Heights[Index];
				// Maps the graph's local height to a world height.
				const float New = Data[Index] * Transform.ScaleZ + Transform.OffsetZ;
				uint32 OldBits;
				// Copies the bits because the pattern tested below is a NaN, which no float
				// comparison can tell from other NaNs.
				std::memcpy(&OldBits, &Old, sizeof(OldBits));
				// Only NaN differs from itself; such a sample leaves the old height as it was.
				if (New != New)
				{
					continue;
				}
				// All bits set marks a sample without a height, so the new one is only clamped,
				// with nothing to blend against. As the heights are filled with 0, this costs a
				// test here but is not taken.
				if (OldBits == 0xFFFFFFFFu)
				{
					Heights[Index] = std::max(std::min(New, Transform.MaxHeight), Transform.MinHeight);
					continue;
				}
				// T is the weight of the new height: 0.5 when both are equal, 1 once New is K or
				// more above Old, and 0 once it is K or more below.
				float T = 0.5f + (New - Old) * 0.5f / K;
				T = T < 1.f ? T : 1.f;
				T = T > 0.f ? T : 0.f;
				// The last term lifts the result above the plain maximum where the two are close.
				// For Old = 0, New = 2 and K = 10, T is 0.6 and U is 1.2 + 0.4 * 6 = 3.6. At T = 0
				// or 1 the term vanishes, leaving exactly one of the heights.
				const float U = Old + (New - Old) * T + (1.f - T) * (K * T);
				const float Clamped = std::max(std::min(U, Transform.MaxHeight), Transform.MinHeight);
				// The clamp could pull the result below a height already there: with Old = 120 and
				// a maximum of 100 it gives 100. Taking the larger keeps the 120.
				Heights[Index] = std::max(Old, Clamped);
			}
			benchmark::DoNotOptimize(Heights.data());
		}
		State.SetItemsProcessed(State.iterations() * Size * Size);
	}
}

// Registration only stores the function, so the fixture is not built until a benchmark first runs.
BENCHMARK(BM_HeightGraphStampBulk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeightGraphStampBulk_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeightGraphStampBulk_SameWorkReference)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
