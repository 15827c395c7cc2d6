#include "Mesher/VoxelChunkMesh.h"
#include "RHICommandList.h"
#include "RenderingThread.h"
#include "Render/VoxelMeshRenderData.h"
#include "VoxelBenchmarkMain.h"

#include <cstring>
#include <immintrin.h>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

// The upload of one chunk mesh: an FVoxelMeshRenderData made and taken through InitRHI (the
// "Indices", "Vertices" and "Normals" buffers with their views, no ray tracing), against two
// plain loops over the same arrays. The mesh is a 64 x 64 quad grid with a vertex per grid point
// (4225 vertices, 8192 triangles), about the size of a hilly 32^3 chunk of surface nets. Every
// side includes making the float4 vertices and freeing everything.
//
// - PlainCopy is a floor: the float4 vertices are made straight into their final array, so the
//   vertices are written once where the render data writes them twice (the worker's staging
//   array, then the upload's copy into the buffer): 173 KB written against 240 KB.
// - StagedCopy is the same work as the render data at its best: the float4 vertices made into a
//   staging array, the three arrays copied into three new allocations, the staging array freed.
//   What the render data takes beyond it is its own cost: the buffer and view objects, the
//   vertex factory and the bookkeeping.

namespace
{
	constexpr int32 GridSize = 64;

	// The widening at its best, as the render data does it: one 16-byte load and store per vertex
	// (the load's fourth lane, the next vertex's X, masked to W = 1), the last vertex by fields.
	void WidenPositions(const FVector3f* Positions, FVector4f* Result, const int32 Num)
	{
		const __m128 KeepXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
		const __m128 OneW = _mm_set_ps(1.f, 0.f, 0.f, 0.f);
		int32 Index = 0;
		for (; Index + 1 < Num; Index++)
		{
			_mm_store_ps(&Result[Index].X, _mm_or_ps(_mm_and_ps(_mm_loadu_ps(&Positions[Index].X), KeepXYZ), OneW));
		}
		for (; Index < Num; Index++)
		{
			Result[Index] = FVector4f(Positions[Index].X, Positions[Index].Y, Positions[Index].Z, 1.f);
		}
	}

	// Minor page faults of the process so far: each side reports its faults per iteration, which
	// are 0 once its heap is in place (the thresholds fixed in main), so neither side pays for
	// first touches the other does not.
	int64 GetMinorFaults()
	{
		rusage Usage{};
		getrusage(RUSAGE_SELF, &Usage);
		return Usage.ru_minflt;
	}

	void SetCounters(benchmark::State& State, const FVoxelChunkMesh& Mesh, const int64 FaultsBefore)
	{
		State.SetItemsProcessed(State.iterations() * Mesh.Indices.Num() / 3);
		State.counters["faults/iter"] = double(GetMinorFaults() - FaultsBefore) / double(FMath::Max<int64>(State.iterations(), 1));
	}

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
		const int64 FaultsBefore = GetMinorFaults();
		for (auto _ : State)
		{
			FVoxelMeshRenderData RenderData(Mesh, nullptr, true, false, false, false, TArray<TWeakObjectPtr<URuntimeVirtualTexture>>(), FVoxelChunkNeighborLODs());
			RenderData.InitRHI(RHICmdList);
			benchmark::DoNotOptimize(RenderData.VertexBuffer.GetReference());
		}
		SetCounters(State, *Mesh, FaultsBefore);
	}

	// A floor (see above): the positions widened to float4 into a new array, the indices and
	// normals copied into new arrays, all three freed again.
	void BM_MeshRenderDataPlainCopy(benchmark::State& State)
	{
		const TSharedRef<const FVoxelChunkMesh> Mesh = MakeGridMesh();
		const int64 FaultsBefore = GetMinorFaults();
		for (auto _ : State)
		{
			TArray<FVector4f> Vertices;
			TArray<uint8> Indices;
			TArray<uint8> Normals;
			Vertices.SetNumUninitialized(Mesh->Positions.Num());
			WidenPositions(Mesh->Positions.GetData(), Vertices.GetData(), Mesh->Positions.Num());
			Indices.SetNumUninitialized(Mesh->Indices.Num() * 4);
			Normals.SetNumUninitialized(Mesh->Normals.Num() * 2);
			std::memcpy(Indices.GetData(), Mesh->Indices.GetData(), Indices.Num());
			std::memcpy(Normals.GetData(), Mesh->Normals.GetData(), Normals.Num());
			benchmark::DoNotOptimize(Vertices.GetData());
			benchmark::DoNotOptimize(Indices.GetData());
			benchmark::DoNotOptimize(Normals.GetData());
			benchmark::ClobberMemory();
		}
		SetCounters(State, *Mesh, FaultsBefore);
	}

	// The render data's own work with nothing else: the float4 vertices made into a staging array,
	// then the indices, the staging vertices and the normals copied into three new arrays (the
	// order InitRHI makes its buffers in) and the staging array freed.
	void BM_MeshRenderDataStagedCopy(benchmark::State& State)
	{
		const TSharedRef<const FVoxelChunkMesh> Mesh = MakeGridMesh();
		const int64 FaultsBefore = GetMinorFaults();
		for (auto _ : State)
		{
			TArray<FVector4f> Staging;
			Staging.SetNumUninitialized(Mesh->Positions.Num());
			WidenPositions(Mesh->Positions.GetData(), Staging.GetData(), Mesh->Positions.Num());

			TArray<uint8> Indices;
			TArray<uint8> Vertices;
			TArray<uint8> Normals;
			Indices.SetNumUninitialized(Mesh->Indices.Num() * 4);
			std::memcpy(Indices.GetData(), Mesh->Indices.GetData(), Indices.Num());
			Vertices.SetNumUninitialized(Staging.Num() * 16);
			std::memcpy(Vertices.GetData(), Staging.GetData(), Vertices.Num());
			Normals.SetNumUninitialized(Mesh->Normals.Num() * 2);
			std::memcpy(Normals.GetData(), Mesh->Normals.GetData(), Normals.Num());
			Staging.Empty();
			benchmark::DoNotOptimize(Vertices.GetData());
			benchmark::DoNotOptimize(Indices.GetData());
			benchmark::DoNotOptimize(Normals.GetData());
			benchmark::ClobberMemory();
		}
		SetCounters(State, *Mesh, FaultsBefore);
	}
}

BENCHMARK(BM_MeshRenderDataInitRHI);
BENCHMARK(BM_MeshRenderDataPlainCopy);
BENCHMARK(BM_MeshRenderDataStagedCopy);

int main(int argc, char** argv)
{
	// Every side allocates a few hundred kilobytes per iteration. Left to itself, glibc moves its
	// mmap and trim thresholds as blocks come and go, and a side then either reuses heap memory or
	// maps, faults in and unmaps fresh pages every iteration: the plain copy alone measured 6 or
	// 67 us per mesh by the order the benchmarks ran in. Fixed thresholds keep all on the heap,
	// so the figures are the work's (each side reports its page faults per iteration: 0).
	// On this machine's processors the C library's large copy is also some 20 times slower when
	// the destination lies 1 to 31 bytes past the source modulo 4096; the heap here keeps every
	// copy of every side off those distances, but a figure out of all proportion is worth that check.
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	return RunVoxelBenchmarks(argc, argv);
}
