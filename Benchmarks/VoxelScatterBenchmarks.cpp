/*
 * Measures how many scatter points per second the library function produces on a gently sloped
 * plane, and how many a direct loop manages on the same chunk. A static fixture holds a world with
 * one height stamp, and both benchmarks sample it through a query built on the fixture's layers.
 * The library side needs a graph query that carries the layer query and the chunk bounds. The
 * reference proposes planar points, samples and filters their heights, then samples four heights
 * around each survivor to derive its rotation.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Scatter/VoxelHeightPointGeneration.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

#include <vector>

// GeneratePoints over one 32 m chunk of the plane h = 100 + 0.1 x (D 100, Grid and Sobol), through
// the library as a graph calls it, against a plain loop over the same proposals that samples the
// same heights and normal heights itself, filters, and makes the same ids and rotations, without
// buffers or point sets.

namespace
{
	class FPlaneRuntime : public FVoxelHeightStampRuntime
	{
	public:
		using FVoxelHeightStampRuntime::FVoxelHeightStampRuntime;
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			// The Z range fits the plane over this area: 0.1 x 51,200 = 5,120 on either side of
			// 100.
			return {FVoxelBox(FVector(-51200, -51200, 100 - 5120), FVector(51200, 51200, 100 + 5120))};
		}
		void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
		{
			const double* X = static_cast<const double*>(Query.Positions.X.GetRawData());
			// Indices go through the mask before reading X. With a mask of 0 each sample would
			// read element 0, so a buffer holding a single value needs no separate loop.
			const int32 MaskX = Query.Positions.X.GetIndexMask();
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				Query.Heights[Query.GetOutputIndex(Index)] = float(100 + 0.1 * X[Index & MaskX]);
			}
		}
	};

	// Over X from 0 to 3,200 the plane runs from 100 to 420, well inside this Z range, so the
	// height filter has nothing to remove on this terrain.
	const FVoxelBox ChunkBounds(FVector(0, 0, -2000), FVector(3200, 3200, 2000));
	constexpr float Spacing = 100.f;
	constexpr int32 Seed = 7;

	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> Table;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			// The fixture is a plain static that the garbage collector does not scan, so the stack
			// must be rooted to survive a collection.
			Stack->AddToRoot();
			FVoxelHeightStamp Stamp;
			Stamp.Layer = Stack->HeightLayers[0];
			FVoxelStampManager::Get(*World).Register(MakeShared<FPlaneRuntime>(Stamp));
			Layers = FVoxelLayers::Get(World);
			Table = FVoxelSurfaceTypeTable::Get();
			// Runs after the stamp is registered and the layers are fetched, so queued stamp tree
			// work is done before a benchmark samples a height.
			FVoxelStampTreeTaskQueue::Drain();
		}
		FVoxelWeakStackLayer Layer() const
		{
			return FVoxelWeakStackLayer::Make(Stack, Stack->HeightLayers[0]);
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_GeneratePoints(benchmark::State& State, const EVoxelHeightScatterType Type)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelQuery Query(0, *Fixture.Layers, *Fixture.Table, FVoxelDependencyCollector::Null);
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		const TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		FVoxelGraphContext Context(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& GraphQuery = Context.MakeQuery();
		// The parameter holds the address of the local Query, which therefore has to stay alive
		// until the last GeneratePoints call.
		GraphQuery.AddParameter<FVoxelGraphParameters::FQuery>().Query = &Query;
		// GeneratePoints takes no bounds argument, so the chunk to fill is given here.
		GraphQuery.AddParameter<FVoxelGraphParameters::FPointSetChunkBounds>().ChunkBounds = ChunkBounds;
		UVoxelScatterFunctionLibrary* Library = NewObject<UVoxelScatterFunctionLibrary>();
		Library->AddToRoot();
		Library->Query = &GraphQuery;
		const FVoxelWeakStackLayer Layer = Fixture.Layer();
		FVoxelMetadataRefBuffer NoMetadata;

		int64 NumPoints = 0;
		for (auto _ : State)
		{
			const FVoxelPointSet Points = Library->GeneratePoints(Layer, Spacing, Type, 0.5f, 0.f, FVoxelSeed(Seed), false, false, NoMetadata);
			NumPoints += Points.Num;
			benchmark::DoNotOptimize(Points.Attributes.Num());
		}
		// NumPoints sums over the iterations, and kIsRate divides it by the elapsed time, giving
		// points per second.
		State.counters["Points"] = benchmark::Counter(double(NumPoints), benchmark::Counter::kIsRate);
		Library->RemoveFromRoot();
	}
	BENCHMARK_CAPTURE(BM_GeneratePoints, Grid, EVoxelHeightScatterType::Grid);
	BENCHMARK_CAPTURE(BM_GeneratePoints, Sobol, EVoxelHeightScatterType::Sobol);

	void BM_GeneratePoints_Reference(benchmark::State& State, const EVoxelHeightScatterType Type)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelQuery Query(0, *Fixture.Layers, *Fixture.Table, FVoxelDependencyCollector::Null);
		const FVoxelWeakStackLayer Layer = Fixture.Layer();

		int64 NumPoints = 0;
		// Declared outside the loop because clear and resize keep the storage, so later iterations
		// can reuse it.
		std::vector<FVector> Positions;
		std::vector<uint64> Ids;
		std::vector<FQuat> Rotations;
		for (auto _ : State)
		{
			TArray<double> X;
			TArray<double> Y;
			(void)FVoxelHeightPointGeneration::GeneratePlanarPoints(ChunkBounds, Type, Spacing, 0.5f, Seed, X, Y);

			FVoxelDoubleVector2DBuffer Planar;
			Planar.X.Allocate(X.Num());
			Planar.Y.Allocate(X.Num());
			FMemory::Memcpy(Planar.X.GetRawData(), X.GetData(), X.Num() * sizeof(double));
			FMemory::Memcpy(Planar.Y.GetRawData(), Y.GetData(), Y.Num() * sizeof(double));
			const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Layer, Planar);

			Positions.clear();
			Ids.clear();
			for (int32 Index = 0; Index < X.Num(); Index++)
			{
				const float Height = Heights[Index];
				// A NaN height means there is no surface at that position. Both Z limits are
				// inclusive.
				if (!FMath::IsNaN(Height) && ChunkBounds.Min.Z <= Height && Height <= ChunkBounds.Max.Z)
				{
					Positions.push_back(FVector(X[Index], Y[Index], Height));
					Ids.push_back(FVoxelScatterIds::MakePointId(Seed, X[Index], Y[Index], Height));
				}
			}

			// Counted after filtering, so the second height query covers just the points that were
			// kept.
			const int32 Num = int32(Positions.size());
			FVoxelDoubleVector2DBuffer Around;
			Around.X.Allocate(4 * Num);
			Around.Y.Allocate(4 * Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				const FVector& P = Positions[Index];
				// Half a spacing to each side in X, then in Y. Opposite samples are 100 apart,
				// which is the divisor used for the slopes below.
				const double Offsets[4][2] = {{-50, 0}, {50, 0}, {0, -50}, {0, 50}};
				for (int32 Corner = 0; Corner < 4; Corner++)
				{
					Around.X.Edit(4 * Index + Corner) = P.X + Offsets[Corner][0];
					Around.Y.Edit(4 * Index + Corner) = P.Y + Offsets[Corner][1];
				}
			}
			const FVoxelFloatBuffer AroundHeights = Query.SampleHeightLayer(Layer, Around);
			Rotations.resize(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				const float* H = &AroundHeights[4 * Index];
				// Slopes by central differences. On this plane H[1] - H[0] is 10 and H[3] - H[2]
				// is 0, so the vector is (-0.1, 0, 1) before it is normalized, tilted away from
				// the rising side.
				const FVector Normal = FVector(-(H[1] - H[0]) / 100.0, -(H[3] - H[2]) / 100.0, 1).GetSafeNormal();
				Rotations[Index] = FQuat::FindBetweenNormals(FVector::UpVector, Normal);
			}
			NumPoints += Num;
			benchmark::DoNotOptimize(Rotations.data());
			benchmark::DoNotOptimize(Ids.data());
		}
		State.counters["Points"] = benchmark::Counter(double(NumPoints), benchmark::Counter::kIsRate);
	}
	BENCHMARK_CAPTURE(BM_GeneratePoints_Reference, Grid, EVoxelHeightScatterType::Grid);
	BENCHMARK_CAPTURE(BM_GeneratePoints_Reference, Sobol, EVoxelHeightScatterType::Sobol);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
