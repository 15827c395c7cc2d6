/*
 * Measures a dense and a sparse volume query, each beside a hand-written loop that computes the
 * distances without the layer query. Two stamp runtimes defined here, a sloping plane and a
 * sphere, supply the shapes. One static fixture registers them in a world's stamp manager, each
 * kind in its own layer stack, and only then takes the layers and drains the tree tasks. The
 * benchmarks sample through those layers, while the references call the plane directly or loop
 * over the stored sphere centres. Throughout, NaN stands for a sample no stamp has reached.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Kernels/VoxelHeightLayerKernels.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

#include <random>
#include <vector>

// A 32^3 volume bulk query of a stack whose only stamp is the height plane h = 100 + 0.25 x,
// against what it must at least do: the plane's heights for the 32 x 32 columns (the same stamp
// call) and VoxelHeightLayer_HeightToVolume_Dense on them.
//
// SampleVolumeLayer of 100,000 positions over 1,000 small sphere stamps, against a plain loop that
// tests every stamp's box for every position and blends the stamps that contain it.

namespace
{
	// Setting every bit gives a NaN, because the exponent is all ones and the mantissa is not
	// zero. It is the same pattern as the 0xFF fill of the distances in the plane reference.
	float Void()
	{
		float Value;
		FMemory::Memset(&Value, 0xFF, sizeof(float));
		return Value;
	}

	class FPlaneRuntime : public FVoxelHeightStampRuntime
	{
	public:
		using FVoxelHeightStampRuntime::FVoxelHeightStampRuntime;
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			// The Z range follows from the slope: x = -1000 gives 100 - 250 = -150 and x = 1000
			// gives 100 + 250 = 350. Change the plane's formula and these bounds have to change
			// with it.
			return {FVoxelBox(FVector(-1000, -1000, -150), FVector(1000, 1000, 350))};
		}
		// Overwrites the heights instead of blending with what is there, which is enough while
		// this is the only stamp in its layer. Indices.Max is exclusive, and the stamp's transform
		// is ignored. With Start.X = -160 and Step = 10, column 0 gets 60 and column 31, at x =
		// 150, gets 137.5.
		void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				float* Row = Query.Heights.GetData() + Y * Query.Stride;
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					Row[X] = float(100 + 0.25 * (Query.Start.X + double(Query.Step) * X));
				}
			}
		}
	};

	// Sphere centres are 100 apart, so the 40-unit boxes around them never overlap and a position
	// falls in at most one.
	constexpr double SphereRadius = 20;

	class FSphereRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		using FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime;
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			return {FVoxelBox(FVector(-SphereRadius), FVector(SphereRadius))};
		}
		void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
		{
			const FVector Center = GetTransform().GetTranslation();
			const double* X = static_cast<const double*>(Query.Positions.X.GetRawData());
			const double* Y = static_cast<const double*>(Query.Positions.Y.GetRawData());
			const double* Z = static_cast<const double*>(Query.Positions.Z.GetRawData());
			// Each index is masked per component: a mask of 0 reads element 0 for every position,
			// and a mask of all ones leaves the index unchanged.
			const int32 MaskX = Query.Positions.X.GetIndexMask();
			const int32 MaskY = Query.Positions.Y.GetIndexMask();
			const int32 MaskZ = Query.Positions.Z.GetIndexMask();
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				const FVector Position(X[Index & MaskX], Y[Index & MaskY], Z[Index & MaskZ]);
				const float Distance = float(FVector::Distance(Position, Center) - SphereRadius);
				// Index counts positions within this query, whereas the result belongs in the slot
				// GetOutputIndex returns. Indexing Distances with Index directly would be wrong
				// wherever the two differ.
				float& Value = Query.Distances[Query.GetOutputIndex(Index)];
				// The first stamp to reach a sample replaces the NaN, and later ones keep the
				// smaller distance, which makes a union: 3 followed by -5 leaves -5.
				Value = FMath::IsNaN(Value) ? Distance : FMath::Min(Value, Distance);
			}
		}
	};

	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* PlaneStack = nullptr;
		UVoxelLayerStack* SphereStack = nullptr;
		TSharedPtr<FPlaneRuntime> Plane;
		std::vector<FVector> Centers;
		FVoxelDoubleVectorBuffer Positions;
		std::vector<FVector> PositionList;
		TSharedPtr<FVoxelLayers> Layers;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);

			PlaneStack = NewObject<UVoxelLayerStack>();
			PlaneStack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			PlaneStack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			// The plane reference passes the same 1000 to its kernel. Keep the two equal, or the
			// query and the reference work with different limits.
			PlaneStack->MaxDistance = 1000.f;
			// The fixture holds the stack by raw pointer, which the garbage collector does not
			// see, so the stack is rooted.
			PlaneStack->AddToRoot();
			FVoxelHeightStamp PlaneStamp;
			PlaneStamp.Layer = PlaneStack->HeightLayers[0];
			Plane = MakeShared<FPlaneRuntime>(PlaneStamp);
			Manager.Register(Plane.ToSharedRef());

			SphereStack = NewObject<UVoxelLayerStack>();
			SphereStack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			SphereStack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			SphereStack->AddToRoot();
			for (int32 Z = 0; Z < 10; Z++)
			{
				for (int32 Y = 0; Y < 10; Y++)
				{
					for (int32 X = 0; X < 10; X++)
					{
						FVoxelVolumeStamp Stamp;
						Stamp.Layer = SphereStack->VolumeLayers[0];
						// No extension goes with the reference loop, which tests the bare box of
						// 20 units around each centre.
						Stamp.BoundsExtensionMultiplier = 0;
						// Centres run from 50 to 950 on each axis, for example (950, 50, 350) for
						// X = 9, Y = 0, Z = 3. Every box therefore lies wholly within the 0 to
						// 1000 range of the positions.
						Stamp.Transform.SetTranslation(FVector(X, Y, Z) * 100.0 + 50.0);
						Centers.push_back(Stamp.Transform.GetTranslation());
						Manager.Register(MakeShared<FSphereRuntime>(Stamp));
					}
				}
			}

			std::mt19937 Random(42);
			// The boxes fill 1000 * 40^3 of the 1000^3 volume, or 6.4%, so about 6,400 of the
			// 100,000 positions fall in one and the others stay void. Each position is stored
			// twice, as buffer components for the query and as a vector for the reference.
			std::uniform_real_distribution<double> Coordinate(0, 1000);
			const int32 Num = 100000;
			Positions.X.Allocate(Num);
			Positions.Y.Allocate(Num);
			Positions.Z.Allocate(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				const FVector Position(Coordinate(Random), Coordinate(Random), Coordinate(Random));
				Positions.X.Edit(Index) = Position.X;
				Positions.Y.Edit(Index) = Position.Y;
				Positions.Z.Edit(Index) = Position.Z;
				PositionList.push_back(Position);
			}

			Layers = FVoxelLayers::Get(World);
			// Draining here, after all stamps are registered, keeps queued tree work out of the
			// timed loops.
			FVoxelStampTreeTaskQueue::Drain();
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	// The 32 samples per axis reach from -160 to 150 in X and Y and from -60 to 250 in Z. Heights
	// there are 60 to 137.5, so the surface passes through the sampled volume.
	const FVector BulkStart(-160, -160, -60);
	constexpr float BulkStep = 10.f;

	void BM_VolumeBulkQueryOverThePlane(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		// The layer asked for is the volume layer although the plane is registered in the height
		// layer, so the heights have to be turned into distances on the way.
		const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Fixture.PlaneStack, Fixture.PlaneStack->VolumeLayers[0]);
		for (auto _ : State)
		{
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Layer, BulkStart, FIntVector(32), BulkStep);
			benchmark::DoNotOptimize(Distances.GetRawData());
		}
	}
	BENCHMARK(BM_VolumeBulkQueryOverThePlane);

	void BM_VolumeBulkQueryOverThePlane_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		for (auto _ : State)
		{
			// The same two allocations the query makes: the distances and the heights.
			FVoxelFloatBuffer Distances;
			Distances.Allocate(32 * 32 * 32);
			FMemory::Memset(Distances.GetRawData(), 0xFF, 32 * 32 * 32 * sizeof(float));
			TArray<float> Heights;
			// The heights may start uninitialised because ApplyBulk writes the whole 32 x 32 grid
			// before the kernel reads it.
			Heights.SetNumUninitialized(32 * 32);
			Fixture.Plane->ApplyBulk(FVoxelHeightBulkQuery(Query, Heights, FVector2d(BulkStart), FIntPoint(32), BulkStep), FVoxelHeightTransform());

			VoxelKernels::FVoxelVolumeBulkQuery KernelQuery;
			KernelQuery.Indices = {0, 0, 0, 32, 32, 32};
			KernelQuery.Start = {BulkStart.X, BulkStart.Y, BulkStart.Z};
			KernelQuery.Step = BulkStep;
			KernelQuery.Distances = static_cast<float*>(Distances.GetRawData());
			// Sample (X, Y, Z) lies at X + 32 * Y + 1024 * Z, so (1, 2, 3) is element 3137.
			KernelQuery.StrideY = 32;
			KernelQuery.StrideZ = 32 * 32;
			VoxelHeightLayer_HeightToVolume_Dense(KernelQuery, Heights.GetData(), 1000.f);
			benchmark::DoNotOptimize(Distances.GetRawData());
		}
	}
	BENCHMARK(BM_VolumeBulkQueryOverThePlane_Reference);

	void BM_SparseQueryOverManyStamps(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Fixture.SphereStack, Fixture.SphereStack->VolumeLayers[0]);
		for (auto _ : State)
		{
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(Layer, Fixture.Positions);
			benchmark::DoNotOptimize(Distances.GetRawData());
		}
	}
	BENCHMARK(BM_SparseQueryOverManyStamps)->Unit(benchmark::kMillisecond);

	void BM_SparseQueryOverManyStamps_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const int32 Num = int32(Fixture.PositionList.size());
		std::vector<float> Distances(Num);
		for (auto _ : State)
		{
			// Brute force makes 100,000 * 1,000 = 10^8 box tests per iteration, most of them
			// ending at the first axis that fails.
			for (int32 Index = 0; Index < Num; Index++)
			{
				const FVector& Position = Fixture.PositionList[Index];
				float Value = Void();
				for (const FVector& Center : Fixture.Centers)
				{
					if (FMath::Abs(Position.X - Center.X) <= SphereRadius && FMath::Abs(Position.Y - Center.Y) <= SphereRadius && FMath::Abs(Position.Z - Center.Z) <= SphereRadius)
					{
						// A position in the box can still be outside the sphere and get a positive
						// distance: an offset of (15, 15, 15) is about 25.98 long and gives 5.98.
						const float Distance = float(FVector::Distance(Position, Center) - SphereRadius);
						Value = FMath::IsNaN(Value) ? Distance : FMath::Min(Value, Distance);
					}
				}
				Distances[Index] = Value;
			}
			benchmark::DoNotOptimize(Distances.data());
		}
	}
	BENCHMARK(BM_SparseQueryOverManyStamps_Reference)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
