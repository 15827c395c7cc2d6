#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Mesher/VoxelCellGenerator.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Query/VoxelLayerQueries.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

// The eight chunks of one render column (LOD 0, 32 cells, Z from -4 to 3) over a steep terrain, so
// that every chunk holds surface, meshed the way a column task meshes them: lowest Z first, each
// chunk handing its heights cache to the next. Against the same eight chunks meshed without the
// cache, each sampling the heights of the column again. Over the bare plane (0 octaves) a height
// costs next to nothing and meshing dominates; with 16 octaves each height costs about what a
// noise graph's does.

namespace
{
	// h = 8 x over the whole column: 25,600 units of height across one chunk's 3,200 of X. With
	// octaves, a sum of that many sine waves rides on it, as a terrain graph's noise would: each
	// height then costs what a real height stamp costs, which is what the cache saves.
	class FSteepTerrainRuntime : public FVoxelHeightStampRuntime
	{
	public:
		using FVoxelHeightStampRuntime::FVoxelHeightStampRuntime;
		static constexpr double Slope = 8.0;
		static constexpr double Extent = 100000.0;
		int32 NumOctaves = 0;

		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			return {FVoxelBox(FVector(-Extent, -Extent, -Slope * Extent - 400), FVector(Extent, Extent, Slope * Extent + 400))};
		}
		float Height(const double X, const double Y) const
		{
			double Height = Slope * X;
			double Frequency = 1.0 / 1000.0;
			double Amplitude = 200.0;
			for (int32 Octave = 0; Octave < NumOctaves; Octave++)
			{
				Height += Amplitude * FMath::Sin(X * Frequency + Octave) * FMath::Cos(Y * Frequency - Octave);
				Frequency *= 1.9;
				Amplitude *= 0.5;
			}
			return float(Height);
		}
		void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					Query.Heights[X + Y * Query.Stride] = Height(Query.Start.X + Query.Step * X, Query.Start.Y + Query.Step * Y);
				}
			}
		}
		void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				Query.Heights[Query.GetOutputIndex(Index)] = Height(Query.Positions.X[Index], Query.Positions.Y[Index]);
			}
		}
	};

	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		FVoxelWeakStackLayer Layer;
		TSharedPtr<FSteepTerrainRuntime> Terrain;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {};
			Stack->AddToRoot();
			FVoxelHeightStamp Stamp;
			Stamp.Layer = Stack->HeightLayers[0];
			Stamp.LODRange = {0, 20};
			Terrain = MakeShared<FSteepTerrainRuntime>(Stamp);
			FVoxelStampManager::Get(*World).Register(Terrain.ToSharedRef());
			Layers = FVoxelLayers::Get(World);
			FVoxelStampTreeTaskQueue::Drain();
			Layer = FVoxelWeakStackLayer::Make(Stack, Stack->HeightLayers[0]);
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	constexpr int32 ChunkSize = 32;
	constexpr int32 VoxelSize = 100;
	constexpr int32 NumChunks = 8;

	int64 MeshColumn(const bool bShareHeights, const int32 NumOctaves)
	{
		FFixture& Fixture = GetFixture();
		Fixture.Terrain->NumOctaves = NumOctaves;
		const TSharedRef<const FVoxelMegaMaterialProxy> MegaMaterial = FVoxelMegaMaterialProxy::Default();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		TSharedPtr<FVoxelCellGeneratorHeights> HeightsCache;
		int64 NumTriangles = 0;
		for (int32 Z = -NumChunks / 2; Z < NumChunks / 2; Z++)
		{
			FVoxelDependencyCollector Collector(FName(TEXT("FVoxelRenderChunk")));
			FVoxelHeightChunkGenerator Generator(*Fixture.Layers, *Table, Collector, Fixture.Layer, 0,
				FInt64Vector(0, 0, int64(Z) * ChunkSize), VoxelSize, ChunkSize, *MegaMaterial, FVoxelMetadataRef(), false, 0.0f, 0);
			Generator.bComputeMetadata = true;
			if (!bShareHeights)
			{
				HeightsCache.Reset();
			}
			const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(HeightsCache);
			NumTriangles += Mesh ? Mesh->Indices.Num() / 3 : 0;
		}
		return NumTriangles;
	}

	// Arg: the octaves of the terrain, 0 for the bare plane.
	void BM_RenderColumnWithHeightsCache(benchmark::State& State)
	{
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(MeshColumn(true, int32(State.range(0))));
		}
		State.SetItemsProcessed(State.iterations() * NumChunks);
	}
	BENCHMARK(BM_RenderColumnWithHeightsCache)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

	void BM_RenderColumnReference_NoHeightsCache(benchmark::State& State)
	{
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(MeshColumn(false, int32(State.range(0))));
		}
		State.SetItemsProcessed(State.iterations() * NumChunks);
	}
	BENCHMARK(BM_RenderColumnReference_NoHeightsCache)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
}

int main(int Argc, char** Argv)
{
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	return RunVoxelBenchmarks(Argc, Argv);
}
