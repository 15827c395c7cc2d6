#include "Mesher/VoxelChunkMesh.h"
#include "Render/VoxelChunkNaniteBuildTask.h"
#include "StaticMeshResources.h"
#include "VoxelBenchmarkMain.h"

#include <cmath>

// The worker step of a chunk's Nanite build (transitioned positions, clusters, pages, hierarchy
// and the section layout) on one thread, over the mesh of a rolling terrain chunk: a grid of
// Size × Size cells, two triangles per cell. Items are triangles, so items per second is the
// build's triangles per second on one core. No goal: the figure is reported.

namespace
{
	FVoxelChunkMesh MakeTerrainMesh(const int32 Size, const int32 NumSurfaceTypes)
	{
		FVoxelChunkMesh Mesh;
		Mesh.ChunkSize = Size;
		const int32 Side = Size + 1;
		for (int32 Y = 0; Y < Side; Y++)
		{
			for (int32 X = 0; X < Side; X++)
			{
				const float Z = 8.f + 3.f * std::sin(float(X) * 0.3f) * std::cos(float(Y) * 0.2f);
				Mesh.Positions.Add(FVector3f(float(X), float(Y), Z));
			}
		}
		Mesh.Normals.SetNum(Mesh.Positions.Num());
		for (int32 Y = 0; Y < Size; Y++)
		{
			for (int32 X = 0; X < Size; X++)
			{
				const int32 I = X + Y * Side;
				Mesh.Indices.Append({I, I + 1, I + Side + 1, I, I + Side + 1, I + Side});
			}
		}
		for (int32 Index = 0; Index < NumSurfaceTypes; Index++)
		{
			Mesh.SurfaceTypes.Add(FVoxelSurfaceType::FromRawValue(uint16(2 + 2 * Index)));
		}
		Mesh.Bounds = FVoxelBox(FVector(0.0, 0.0, 5.0), FVector(double(Size), double(Size), 11.0));
		return Mesh;
	}

	// Arguments: cells per side, vertex compression.
	void BM_NaniteBuild(benchmark::State& State)
	{
		const FVoxelChunkMesh Mesh = MakeTerrainMesh(int32(State.range(0)), 3);
		const bool bCompress = State.range(1) != 0;
		for (auto _ : State)
		{
			TUniquePtr<FStaticMeshRenderData> RenderData = FVoxelChunkNaniteBuildTask::BuildRenderData(Mesh, FVoxelChunkNeighborLODs(), 7, 4, bCompress, 0x2f66ed01);
			if (!RenderData)
			{
				State.SkipWithError("no render data");
				return;
			}
			benchmark::DoNotOptimize(RenderData.Get());
		}
		State.SetItemsProcessed(State.iterations() * int64(Mesh.Indices.Num() / 3));
		State.SetLabel("items = triangles, one thread");
	}
	BENCHMARK(BM_NaniteBuild)->ArgsProduct({{32, 64}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int Argc, char** Argv)
{
	return RunVoxelBenchmarks(Argc, Argv);
}
