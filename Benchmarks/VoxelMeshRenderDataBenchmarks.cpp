#include "Mesher/VoxelChunkMesh.h"
#include "RHICommandList.h"
#include "RenderingThread.h"
#include "Render/VoxelMeshRenderData.h"
#include "VoxelBenchmarkMain.h"

#include <cstring>
#include <malloc.h>
#include <vector>

// The upload of one chunk mesh: an FVoxelMeshRenderData made and taken through InitRHI (the
// "Indices", "Vertices" and "Normals" buffers with their views, no ray tracing), against a
// plain copy of the same three arrays into three new allocations of the same sizes. The mesh is a 64 x 64 quad grid with a
// vertex per grid point (4225 vertices, 8192 triangles), about the size of a hilly 32^3 chunk
// of surface nets. Both sides include making the float4 vertices and freeing everything.

namespace
{
	constexpr int32 GridSize = 64;

	TSharedRef<FVoxelChunkMesh> MakeGridMesh()
	{
		const TSharedRef<FVoxelChunkMesh> Mesh = MakeShared<FVoxelChunkMesh>();
		Mesh->ChunkSize = 32;
		const int32 Side = GridSize + 1;
		for (int32 Y = 0; Y < Side; Y++)
		{
			for (int32 X = 0; X < Side; X++)
			{
				Mesh->Positions.Add(FVector3f(X * 0.5f, Y * 0.5f, 16.f + FMath::Sin(X * 0.3f) * 3.f));
				FVoxelOctahedron Normal;
				Normal.X = uint8(X * 3);
				Normal.Y = uint8(Y * 3);
				Mesh->Normals.Add(Normal);
			}
		}
		for (int32 Y = 0; Y < GridSize; Y++)
		{
			for (int32 X = 0; X < GridSize; X++)
			{
				const int32 I = X + Y * Side;
				Mesh->Indices.Append({I, I + 1, I + Side + 1, I, I + Side + 1, I + Side});
			}
		}
		Mesh->Bounds = FVoxelBox(FVector(0.0, 0.0, 13.0), FVector(32.0, 32.0, 19.0));
		return Mesh;
	}

	void BM_MeshRenderDataInitRHI(benchmark::State& State)
	{
		const TSharedRef<const FVoxelChunkMesh> Mesh = MakeGridMesh();
		FRHICommandListImmediate& RHICmdList = GetImmediateCommandList_ForRenderCommand();
		for (auto _ : State)
		{
			FVoxelMeshRenderData RenderData(Mesh, nullptr, true, false, false, false, TArray<TWeakObjectPtr<URuntimeVirtualTexture>>(), FVoxelChunkNeighborLODs());
			RenderData.InitRHI(RHICmdList);
			benchmark::DoNotOptimize(RenderData.VertexBuffer.GetReference());
		}
		State.SetItemsProcessed(State.iterations() * Mesh->Indices.Num() / 3);
	}

	// The same bytes made with nothing else: the positions widened to float4 into a new array,
	// the indices and normals copied into new arrays, all three freed again.
	void BM_MeshRenderDataPlainCopy(benchmark::State& State)
	{
		const TSharedRef<const FVoxelChunkMesh> Mesh = MakeGridMesh();
		for (auto _ : State)
		{
			TArray<FVector4f> Vertices;
			TArray<uint8> Indices;
			TArray<uint8> Normals;
			Vertices.SetNumUninitialized(Mesh->Positions.Num());
			for (int32 Index = 0; Index < Mesh->Positions.Num(); Index++)
			{
				const FVector3f& Position = Mesh->Positions[Index];
				Vertices[Index] = FVector4f(Position.X, Position.Y, Position.Z, 1.f);
			}
			Indices.SetNumUninitialized(Mesh->Indices.Num() * 4);
			Normals.SetNumUninitialized(Mesh->Normals.Num() * 2);
			std::memcpy(Indices.GetData(), Mesh->Indices.GetData(), Indices.Num());
			std::memcpy(Normals.GetData(), Mesh->Normals.GetData(), Normals.Num());
			benchmark::DoNotOptimize(Vertices.GetData());
			benchmark::DoNotOptimize(Indices.GetData());
			benchmark::DoNotOptimize(Normals.GetData());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Mesh->Indices.Num() / 3);
	}
}

BENCHMARK(BM_MeshRenderDataInitRHI);
BENCHMARK(BM_MeshRenderDataPlainCopy);

int main(int argc, char** argv)
{
	// Both sides allocate a few hundred kilobytes per iteration. Left to itself, glibc moves its
	// mmap and trim thresholds as blocks come and go, and a side then either reuses heap memory or
	// maps, faults in and unmaps fresh pages every iteration: the plain copy alone measured 6 or
	// 67 us per mesh by the order the benchmarks ran in. Fixed thresholds keep both on the heap,
	// so the figures are the work's.
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	return RunVoxelBenchmarks(argc, argv);
}
