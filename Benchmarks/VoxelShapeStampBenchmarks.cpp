/*
 * Measures a volume query through the whole stamp and layer system against direct kernel calls
 * that do the same work. One fixture builds a world, a layer stack and the two registered stamps,
 * and both benchmarks share it. The query benchmark samples the volume layer in a single call. The
 * reference fills the heights through the same flat runtime, turns them into distances, evaluates
 * the sphere and blends the two by hand, so its constants must stay equal to those given to the
 * stamps and the stack.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Kernels/VoxelHeightLayerKernels.h"
#include "Kernels/VoxelShapeFunctionLibraryKernels.h"
#include "Kernels/VoxelStampUtilitiesKernels.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

// A 32^3 volume bulk query of a stack holding a flat height stamp (h = 0) and, on its volume
// layer, one Additive sphere shape stamp (radius 150, smoothness 100) covering the whole grid,
// against the same work done by hand: the plane's heights turned into distances
// (VoxelHeightLayer_HeightToVolume_Dense), the stamp-local positions
// (VoxelStampUtilities_ComputePositions_BulkVolume), VoxelShapeFunctionLibrary_MakeSphere on them
// and a plain smooth-minimum loop.

namespace
{
	// A height stamp that costs next to nothing to apply, so that the timings are dominated by the
	// layer and shape work rather than by the stamp below it.
	class FFlatRuntime : public FVoxelHeightStampRuntime
	{
	public:
		using FVoxelHeightStampRuntime::FVoxelHeightStampRuntime;
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			return {FVoxelBox(FVector(-10000, -10000, -1), FVector(10000, 10000, 1))};
		}
		// Overwrites the heights instead of blending with what is there, and ignores the
		// transform. Max is exclusive, and a row starts Stride floats after the one before it, so
		// only the requested rectangle is touched.
		void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				float* Row = Query.Heights.GetData() + Y * Query.Stride;
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					Row[X] = 0.f;
				}
			}
		}
	};

	// A double, unlike the other settings, because the sphere kernel takes its address beside the
	// double position arrays.
	constexpr double Radius = 150;
	constexpr float Smoothness = 100.f;
	// With 32 samples 10 apart, each axis runs from -160 to -160 + 31 * 10 = 150, so index 16
	// lands on 0.
	const FVector Start(-160, -160, -160);
	constexpr float Step = 10.f;
	constexpr int32 Size = 32;
	constexpr int32 Num = Size * Size * Size;

	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FFlatRuntime> Flat;
		TSharedPtr<FVoxelLayers> Layers;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			Stack->MaxDistance = 1000.f;
			// The fixture is a plain C++ struct that the garbage collector does not look into, so
			// the stack is rooted to stay alive between benchmarks.
			Stack->AddToRoot();

			FVoxelHeightStamp FlatStamp;
			FlatStamp.Layer = Stack->HeightLayers[0];
			Flat = MakeShared<FFlatRuntime>(FlatStamp);
			Manager.Register(Flat.ToSharedRef());

			FVoxelShapeStamp Sphere;
			Sphere.Layer = Stack->VolumeLayers[0];
			Sphere.BlendMode = EVoxelVolumeBlendMode::Additive;
			Sphere.Smoothness = Smoothness;
			Sphere.Shape.InitializeAs<FVoxelSphereShape>().Radius = Radius;
			const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Sphere, World, {}, FVector::ZeroVector);
			check(Runtime && !Runtime->bFailed);
			Manager.Register(Runtime.ToSharedRef());

			Layers = FVoxelLayers::Get(World);
			// Drained after both stamps are registered, so that queued tree work is not left to
			// run inside a timed loop.
			FVoxelStampTreeTaskQueue::Drain();
		}
	};

	FFixture& GetFixture()
	{
		// Built on the first call, by whichever benchmark runs first, and reused by the other.
		static FFixture Fixture;
		return Fixture;
	}

	void BM_SphereOverHeightBulkQuery(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Fixture.Stack, Fixture.Stack->VolumeLayers[0]);
		for (auto _ : State)
		{
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Layer, Start, FIntVector(Size), Step);
			benchmark::DoNotOptimize(Distances.GetRawData());
		}
	}
	BENCHMARK(BM_SphereOverHeightBulkQuery);

	void BM_SphereOverHeightBulkQuery_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		for (auto _ : State)
		{
			FVoxelFloatBuffer Distances;
			Distances.Allocate(Num);
			// A float with all its bits set is NaN, so a sample that the kernels failed to write
			// would not pass for a distance.
			FMemory::Memset(Distances.GetRawData(), 0xFF, Num * sizeof(float));
			TArray<float> Heights;
			Heights.SetNumUninitialized(Size * Size);
			Fixture.Flat->ApplyBulk(FVoxelHeightBulkQuery(Query, Heights, FVector2d(Start), FIntPoint(Size), Step), FVoxelHeightTransform());

			VoxelKernels::FVoxelVolumeBulkQuery KernelQuery;
			KernelQuery.Indices = {0, 0, 0, Size, Size, Size};
			KernelQuery.Start = {Start.X, Start.Y, Start.Z};
			KernelQuery.Step = Step;
			KernelQuery.Distances = static_cast<float*>(Distances.GetRawData());
			// Sample (X, Y, Z) sits at X + 32 * Y + 1024 * Z; for example (1, 2, 3) is at 1 + 64 +
			// 3072 = 3137.
			KernelQuery.StrideY = Size;
			KernelQuery.StrideZ = Size * Size;
			// The 1000 repeats the stack's MaxDistance and has to change with it.
			VoxelHeightLayer_HeightToVolume_Dense(KernelQuery, Heights.GetData(), 1000.f);

			// The stamp-local positions (identity transform) and the sphere on them.
			TArray<double> X, Y, Z;
			X.SetNumUninitialized(Num);
			Y.SetNumUninitialized(Num);
			Z.SetNumUninitialized(Num);
			VoxelKernels::FVoxelVolumeTransform Transform{};
			Transform.Scale = {1.f, 1.f, 1.f};
			Transform.Rotation = {0.f, 0.f, 0.f, 1.f};
			Transform.BoundsExtension = 1e30f;
			Transform.MaxScale = 1.f;
			VoxelStampUtilities_ComputePositions_BulkVolume(KernelQuery, Transform, X.GetData(), Y.GetData(), Z.GetData());
			TArray<float> Sphere;
			Sphere.SetNumUninitialized(Num);
			VoxelShapeFunctionLibrary_MakeSphere({{false, X.GetData()}, {false, Y.GetData()}, {false, Z.GetData()}}, {true, &Radius}, Sphere.GetData(), Num);

			float* Values = static_cast<float*>(Distances.GetRawData());
			for (int32 Index = 0; Index < Num; Index++)
			{
				const float Old = Values[Index];
				const float New = Sphere[Index];
				// Smooth minimum: T is the share of the sphere. With Old 0 and New 50, T is 0.5 -
				// 0.25 = 0.25 and the result is 12.5 - 0.75 * 25 = -6.25, below both inputs. Once
				// the two differ by 100 or more, T clamps to 0 or 1 and the smaller one comes out
				// unchanged.
				const float T = FMath::Clamp(0.5f - (New - Old) * 0.5f / Smoothness, 0.f, 1.f);
				Values[Index] = Old + (New - Old) * T - (1.f - T) * (Smoothness * T);
			}
			benchmark::DoNotOptimize(Distances.GetRawData());
		}
	}
	BENCHMARK(BM_SphereOverHeightBulkQuery_Reference);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
