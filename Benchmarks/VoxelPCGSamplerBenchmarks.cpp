// The voxel sampler against what it must at least do.
//
// Height: 1000 x 1000 cells at ratio 1 over a flat plane (one million points), against the layer
// samples it needs (one million heights with attributes, four million for the normals, collapsed
// into normals) plus a loop filling one million points turned to their normals; the sampler should
// cost no more than 1.3 times that.
//
// Volume: the surface points of a sampled 128^3 grid around a sphere at probability 1, against a
// loop over the same cells that only counts those the surface crosses (reading the eight corners
// from a dense array); the extraction should cost no more than 3 times that.

#include "Elements/VoxelPCGSampler.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "PCGPointData.h"
#include "Query/VoxelQuery.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelTestShapeStamps.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

#include <vector>

namespace
{
	constexpr int32 NumCells = 1000;
	constexpr float CellSize = 100.f;
	constexpr int32 GridSize = 128;
	constexpr float VoxelSize = 10.f;

	// World, layers, stamps and sampled grid shared by all four benchmarks. The constructor sets
	// up the stack, registers a plane and a sphere, samples every chunk of the grid, and only then
	// copies the distances to Dense, so both volume benchmarks work on the same values.
	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelHeightLayer* Height = nullptr;
		UVoxelVolumeLayer* Volume = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> Table;
		TSharedPtr<FVoxelPCGDistanceGrid> Grid;
		std::vector<float> Dense;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Height = NewObject<UVoxelHeightLayer>();
			Volume = NewObject<UVoxelVolumeLayer>();
			Stack = NewObject<UVoxelLayerStack>();
			for (UObject* Object : {static_cast<UObject*>(Height), static_cast<UObject*>(Volume), static_cast<UObject*>(Stack)})
			{
				// The garbage collector does not see raw pointers in a plain struct; rooting the
				// objects keeps them alive between benchmarks.
				Object->AddToRoot();
			}
			// Clears whatever layers a new stack starts with, leaving one height layer and one
			// volume layer.
			Stack->HeightLayers.Reset();
			Stack->VolumeLayers.Reset();
			Stack->HeightLayers.Add(Height);
			Stack->VolumeLayers.Add(Volume);
			Stack->MaxDistance = 100000.f;
			FVoxelStampManager::Get(*World).Register(FVoxelTestPlaneStamp::Make(Height, 100., 0., 200000.));
			// The grid is 128 * 10 = 1280 wide, so the centre sits at 640 on each axis. It follows
			// GridSize and VoxelSize, as the sphere's 500 follows VoxelSize.
			const FVector Center(GridSize * VoxelSize / 2.);
			FVoxelStampManager::Get(*World).Register(FVoxelTestSphereStamp::Make(Volume, Center, 50. * VoxelSize, 100000.));
			Layers = FVoxelLayers::Get(World);
			Table = FVoxelSurfaceTypeTable::Get();

			Grid = MakeShared<FVoxelPCGDistanceGrid>();
			Grid->Layers = Layers;
			Grid->SurfaceTypeTable = Table;
			Grid->DependencyCollector = MakeShared<FVoxelDependencyCollector>(TEXT("VoxelPCGSamplerBenchmarks"));
			Grid->Size = FIntVector(GridSize);
			Grid->VoxelSize = VoxelSize;
			Grid->Layer = GetLayer(Volume);
			Grid->bResolveSmartSurfaceTypes = false;
			// Gives 8 chunks per axis, 512 in all. GridSize must stay a multiple of 16, since the
			// division truncates: 130 would still give 8.
			Grid->NumChunks = FIntVector(GridSize / 16);
			Grid->SetNumChunks(Grid->NumChunks.X * Grid->NumChunks.Y * Grid->NumChunks.Z);
			const FVoxelQuery Query(0, *Layers, *Table, *Grid->DependencyCollector);
			for (int32 CZ = 0; CZ < Grid->NumChunks.Z; CZ++)
			{
				for (int32 CY = 0; CY < Grid->NumChunks.Y; CY++)
				{
					for (int32 CX = 0; CX < Grid->NumChunks.X; CX++)
					{
						Grid->SampleChunk(CX, CY, CZ, Query);
					}
				}
			}
			Dense.resize(size_t(GridSize) * GridSize * GridSize);
			for (int32 Z = 0; Z < GridSize; Z++)
			{
				for (int32 Y = 0; Y < GridSize; Y++)
				{
					for (int32 X = 0; X < GridSize; X++)
					{
						// X runs fastest, then Y, then Z: (1, 2, 3) goes to 1 + 128 * (2 + 128 *
						// 3) = 49409. The reference loop relies on this layout. The size_t cast
						// keeps the index from overflowing int32 on larger grids.
						Dense[X + GridSize * (Y + GridSize * size_t(Z))] = Grid->GetDistance(X, Y, Z);
					}
				}
			}
		}

		FVoxelWeakStackLayer GetLayer(UVoxelLayer* Layer) const
		{
			return FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Layer));
		}
	};

	// Built on first use from inside a benchmark, before its timed loop, rather than during static
	// initialization; it creates a world and engine objects.
	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}
}

static void BM_HeightSampler(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	int64 NumPoints = 0;
	for (auto _ : State)
	{
		// Each iteration needs a fresh output and point data object; creating them is setup, so
		// the clock is stopped.
		State.PauseTiming();
		const TSharedRef<FPCGVoxelSamplerOutput> Output = MakeShared<FPCGVoxelSamplerOutput>();
		Output->DependencyCollector = MakeShared<FVoxelDependencyCollector>(TEXT("VoxelPCGSamplerBenchmarks"));
		Output->Layers = Fixture.Layers;
		Output->SurfaceTypeTable = Fixture.Table;
		// The upper corner is (NumCells - 1) * CellSize = 99900, the last of 1000 positions spaced
		// 100 apart from 0, matching the positions the reference fills in.
		Output->Bounds = FVoxelBox(FVector(0., 0., -1000.), FVector(CellSize * (NumCells - 1), CellSize * (NumCells - 1), 1000.));
		Output->Layer = Fixture.GetLayer(Fixture.Height);
		Output->CellSize = CellSize;
		Output->PointsPerSquaredMeter = 10.f;
		UPCGPointData* Data = NewObject<UPCGPointData>();
		Data->InitializeMetadata();
		Output->PointData = FVoxelObjectPtr(Data);
		State.ResumeTiming();

		// On the game thread the write-back runs at once.
		(void)Output->GenerateHeightPoints();
		NumPoints = Data->GetPoints().Num();
		benchmark::DoNotOptimize(Data->GetPoints().GetData());

		State.PauseTiming();
		// Lets the garbage collector reclaim this iteration's points, which would otherwise wait
		// to be found unreachable.
		Data->MarkAsGarbage();
		State.ResumeTiming();
	}
	// Reports the count from the last iteration, to check that the run produced the expected
	// number of points.
	State.counters["points"] = double(NumPoints);
}

static void BM_HeightSamplerReference(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	const FVoxelWeakStackLayer Layer = Fixture.GetLayer(Fixture.Height);
	const int32 Num = NumCells * NumCells;
	for (auto _ : State)
	{
		FVoxelDependencyCollector Collector(TEXT("VoxelPCGSamplerBenchmarks"));
		const FVoxelQuery Query(0, *Fixture.Layers, *Fixture.Table, Collector);
		FVoxelDoubleVector2DBuffer Positions;
		Positions.Allocate(Num);
		for (int32 X = 0; X < NumCells; X++)
		{
			for (int32 Y = 0; Y < NumCells; Y++)
			{
				// X is the outer index, so cell (2, 5) is written to slot 2005 with position (200,
				// 500).
				Positions.X.Edit(X * NumCells + Y) = X * CellSize;
				Positions.Y.Edit(X * NumCells + Y) = Y * CellSize;
			}
		}
		TArray<FVoxelSurfaceTypeBlend> Blends;
		Blends.SetNum(Num);
		const FVoxelFloatBuffer Heights = Query.SampleHeightLayerWithAttributes(Layer, Positions, Blends, nullptr);
		// The step of 100 must be the same in the split and the collapse, because the height
		// differences are turned into slopes over that distance. Num tells the collapse how many
		// points the samples belong to.
		const FVoxelFloatBuffer Samples = Query.SampleHeightLayer(Layer, FVoxelGradientUtilities::SplitPositions2D_Double(Positions, 100.f));
		const FVoxelVectorBuffer Normals = FVoxelGradientUtilities::CollapseNormal2D(Samples, Num, 100.f);
		// Every point turned to its normal, as any sampler must.
		TArray<FPCGPoint> Points;
		Points.SetNumUninitialized(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			FPCGPoint& Point = Points[Index];
			// SetNumUninitialized leaves raw memory, so each point has to be constructed in place
			// before its fields are assigned. Doing it here avoids a separate pass over the array.
			new (&Point) FPCGPoint();
			// Uses the sampler's own helper, so both sides pay for the same rotation math.
			const FQuat Rotation = FPCGVoxelSamplerOutput::MakeNormalRotation(FVector(Normals.X[Index], Normals.Y[Index], Normals.Z[Index]));
			Point.Transform = FTransform(Rotation, FVector(Positions.X[Index], Positions.Y[Index], Heights[Index]));
			Point.Seed = Index;
			Point.BoundsMin = FVector(-CellSize);
			Point.BoundsMax = FVector(CellSize);
		}
		benchmark::DoNotOptimize(Points.GetData());
	}
}

static void BM_VolumeSurfacePoints(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	int32 NumPoints = 0;
	for (auto _ : State)
	{
		// Blends and Values are output arguments created anew per iteration, so growing them is
		// part of the measured cost.
		TArray<FVoxelSurfaceTypeBlend> Blends;
		FVoxelPCGMetadataValues Values;
		const TArray<FVoxelPCGSurfacePoint> Points = FVoxelPCGUtilities::GenerateVolumeSurfacePoints(*Fixture.Grid, 0, true, Blends, 1.f, 1.f, {}, Values);
		NumPoints = Points.Num();
		benchmark::DoNotOptimize(Points.GetData());
	}
	State.counters["points"] = double(NumPoints);
}

static void BM_VolumeSurfacePointsReference(benchmark::State& State)
{
	const std::vector<float>& Dense = GetFixture().Dense;
	constexpr int32 N = GridSize;
	int64 Count = 0;
	for (auto _ : State)
	{
		// Reset per iteration so the counter reports one pass over the grid, not a running total.
		Count = 0;
		// A cell reads its neighbours at +1 on each axis, so the loops stop one short: 127 cells
		// per axis, 2048383 in all.
		for (int32 Z = 0; Z + 1 < N; Z++)
		{
			for (int32 Y = 0; Y + 1 < N; Y++)
			{
				const float* Row = Dense.data() + N * (Y + N * size_t(Z));
				for (int32 X = 0; X + 1 < N; X++)
				{
					const float* Base = Row + X;
					// Adds up how many of the eight corners are negative. Steps of 1, N and N * N
					// move along X, Y and Z in the dense array. A distance of exactly 0 counts as
					// not negative.
					const int32 Inside =
						(Base[0] < 0.f) + (Base[1] < 0.f) + (Base[N] < 0.f) + (Base[N + 1] < 0.f) +
						(Base[N * N] < 0.f) + (Base[N * N + 1] < 0.f) + (Base[N * N + N] < 0.f) + (Base[N * N + N + 1] < 0.f);
					// 0 or 8 means all corners lie on one side; anything between, such as a single
					// negative corner, means the surface crosses the cell and adds 1.
					Count += Inside != 0 && Inside != 8;
				}
			}
		}
		benchmark::DoNotOptimize(Count);
	}
	State.counters["points"] = double(Count);
}

// UseRealTime judges by wall clock, so work done on other threads is not left out as it would be
// with the main thread's CPU time.
BENCHMARK(BM_HeightSampler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeightSamplerReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VolumeSurfacePoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VolumeSurfacePointsReference)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
