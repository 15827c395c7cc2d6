/*
 * Times a bulk height query through the layer system against a direct call of the kernel that
 * applies the heightmap. The fixture sets up world, layer stack, heightmap and stamp in the order
 * they depend on each other, and keeps the stamp runtime, from which the reference takes its
 * transform and scaling. Both benchmarks refill the grid with NaN in each timed iteration, so an
 * earlier result never blends into the next.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Kernels/VoxelHeightmapStampKernels.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

// A 256^2 height bulk query of a layer holding one heightmap stamp (260 x 260 16-bit samples,
// bicubic, cells of 100) covering the whole grid, against VoxelHeightmapStamp_ApplyHeightmap_uint16
// called directly on the same grid with the transform and constants the stamp hands it. Both start
// from void heights.

namespace
{
	constexpr int32 MapSize = 260;
	constexpr int32 Size = 256;
	constexpr float Step = 100.f;
	// Minus half of 256 * 100, so the grid runs from -12800 to 12700 on each axis, within the
	// 26000 units that 260 cells of 100 span.
	const FVector2d Start(-12800, -12800);

	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		UVoxelHeightmap* Heightmap = nullptr;
		TSharedPtr<FVoxelHeightmapStampRuntime> Runtime;
		TSharedPtr<FVoxelLayers> Layers;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			Stack->AddToRoot();

			Heightmap = NewObject<UVoxelHeightmap>();
			Heightmap->AddToRoot();
			Heightmap->Height->ScaleZ = 1000.f;
			const TSharedRef<FVoxelHeightmapHeightData> Data = MakeShared<FVoxelHeightmapHeightData>();
			Data->SizeX = MapSize;
			Data->SizeY = MapSize;
			Data->Samples.SetNumUninitialized(int64(MapSize) * MapSize * 2);
			uint16* Samples = reinterpret_cast<uint16*>(Data->Samples.GetData());
			for (int32 Index = 0; Index < MapSize * MapSize; Index++)
			{
				Samples[Index] = uint16((Index * 2654435761u) >> 16);
			}
			Data->MinHeight = 0.f;
			Data->MaxHeight = 1.f;
			Heightmap->Height->Data = Data;

			FVoxelHeightmapStamp Stamp;
			Stamp.Heightmap = Heightmap;
			Stamp.Layer = Stack->HeightLayers[0];
			Stamp.bApplyOnVoid = true;
			Runtime = StaticCastSharedPtr<FVoxelHeightmapStampRuntime>(FVoxelStampRuntime::Create(Stamp, World, {}, FVector::ZeroVector));
			// A static cast of a null pointer stays null, so this catches a Create that returned
			// nothing as well as a runtime that flagged a failure.
			check(Runtime && !Runtime->bFailed);
			FVoxelStampManager::Get(*World).Register(Runtime.ToSharedRef());

			Layers = FVoxelLayers::Get(World);
			// Stamp tree work queued so far is drained here, so that it does not fall into a timed
			// iteration.
			FVoxelStampTreeTaskQueue::Drain();
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void FillVoid(TArray<float>& Heights)
	{
		// Allocates on the first call and keeps the same size afterwards, so later iterations pay
		// only for the fill.
		Heights.SetNumUninitialized(Size * Size);
		FMemory::Memset(Heights.GetData(), 0xFF, Heights.Num() * sizeof(float));
	}

	void BM_HeightmapStampBulkQuery(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		const TSharedPtr<const FVoxelHeightLayerRuntime> Layer = Fixture.Layers->FindHeightLayer(FVoxelWeakStackLayer::Make(Fixture.Stack, Fixture.Stack->HeightLayers[0]), FVoxelDependencyCollector::Null);
		check(Layer);
		TArray<float> Heights;
		for (auto _ : State)
		{
			FillVoid(Heights);
			Layer->QueryBulk(FVoxelHeightBulkQuery(Query, Heights, Start, FIntPoint(Size), Step));
			benchmark::DoNotOptimize(Heights.GetData());
		}
		// Index 128 * 256 + 128 = 32896 is the point at the origin, as -12800 + 128 * 100 = 0 on
		// both axes. The comparison is false for NaN, so it fails if the stamp left that point
		// void.
		check(Heights[Size * Size / 2 + Size / 2] == Heights[Size * Size / 2 + Size / 2]);
	}
	BENCHMARK(BM_HeightmapStampBulkQuery);

	void BM_HeightmapStampBulkQuery_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelHeightmapStampRuntime& Runtime = *Fixture.Runtime;
		const FVoxelHeightmapHeightData& Data = *Runtime.HeightData;
		const FVoxelHeightTransform Transform = FVoxelHeightTransform::Make(Runtime.GetTransform(), FTransform::Identity, Runtime.GetLocalBounds(), Runtime.GetHeightStamp().HeightPaddingMultiplier);
		VoxelKernels::FVoxelHeightTransform KernelTransform;
		KernelTransform.ScaleX = Transform.Scale.X;
		KernelTransform.ScaleY = Transform.Scale.Y;
		// Rotation holds the cosine in X and the sine in Y, and OffsetZ below becomes
		// TranslationZ. A swapped pair would still compile and only show as wrong heights.
		KernelTransform.RotationCos = Transform.Rotation.X;
		KernelTransform.RotationSin = Transform.Rotation.Y;
		KernelTransform.TranslationX = Transform.Translation.X;
		KernelTransform.TranslationY = Transform.Translation.Y;
		KernelTransform.SlopeX = Transform.Slope.X;
		KernelTransform.SlopeY = Transform.Slope.Y;
		KernelTransform.ScaleZ = Transform.ScaleZ;
		KernelTransform.TranslationZ = Transform.OffsetZ;
		KernelTransform.MinHeight = Transform.MinHeight;
		KernelTransform.MaxHeight = Transform.MaxHeight;
		TArray<float> Heights;
		for (auto _ : State)
		{
			FillVoid(Heights);
			VoxelKernels::FVoxelHeightBulkQuery KernelQuery;
			KernelQuery.Indices = {0, 0, Size, Size};
			KernelQuery.Start = {Start.X, Start.Y};
			KernelQuery.Step = Step;
			// Read after FillVoid, because the array is empty until its first call.
			KernelQuery.Heights = Heights.GetData();
			KernelQuery.StrideY = Size;
			// The blend mode and the true after it are written out by hand, while smoothness,
			// scale and offset are read from the runtime. Changing the blend mode or bApplyOnVoid
			// of the fixture's stamp means changing them here too, or the two benchmarks no longer
			// do the same work.
			VoxelHeightmapStamp_ApplyHeightmap_uint16(KernelQuery, KernelTransform, VoxelKernels::EVoxelHeightBlendMode::Max, true, Runtime.GetHeightStamp().Smoothness,
				Runtime.bUseBicubic, Runtime.GetHeightScale(), Runtime.GetHeightOffset(), Runtime.ScaleXY, Data.SizeX, Data.SizeY, Data.GetUInt16Samples());
			benchmark::DoNotOptimize(Heights.GetData());
		}
	}
	BENCHMARK(BM_HeightmapStampBulkQuery_Reference);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
