/*
 * Measures record creation and pool uploads, each beside a hand-written reference that does the
 * same job with standard-library calls. A static fixture, built on first use, gives the mesh and
 * proxy to both record benchmarks, and one static byte pattern feeds both upload benchmarks, so
 * the two sides of a pair work on the same input. Pool work takes two steps: a tick, then a flush
 * that waits for the render thread. For records these steps fall outside the timing, for uploads
 * inside it.
 */
#include "Materials/Material.h"
#include "Materials/MaterialInstanceConstant.h"
#include "Mesher/VoxelChunkMesh.h"
#include "RHIGlobals.h"
#include "Render/VoxelChunkMaterialData.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "RenderingThread.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// The two hot paths of the mega-material's GPU data. Records: FVoxelChunkMaterialData::Create over
// a 33 × 33 chunk of three-layer vertices (records, the materials block and the table) against a
// plain loop that normalises each vertex's weights and std::sorts its eight (index, weight)
// pairs. Uploads: one pool tick of 1,000 blocks of 2,000 16-byte elements, written on the render
// thread row by row, against a plain row-by-row memcpy of the same blocks into a buffer laid out
// as the pool's 2048 × 2048 texture.

namespace
{
	constexpr int32 NumVertices = 33 * 33;

	// Rooting keeps the object from garbage collection for the rest of the run, as nothing here
	// takes it off the root set again. The requires test gives a fresh Guid to types that have
	// such a member and compiles to nothing for the others.
	template <typename T>
	T* NewRooted()
	{
		T* Object = NewObject<T>();
		if constexpr (requires { Object->Guid; })
		{
			Object->Guid = FGuid::NewGuid();
		}
		Object->AddToRoot();
		return Object;
	}

	struct FRecordsFixture
	{
		TArray<FVoxelSurfaceType> Types;
		TSharedPtr<const FVoxelMegaMaterialProxy> Proxy;
		FVoxelChunkMesh Mesh;

		FRecordsFixture()
		{
			// Three surface types at render indices 7, 3 and 5.
			UVoxelMegaMaterialGeneratedData* Data = NewRooted<UVoxelMegaMaterialGeneratedData>();
			// The indices are out of order, so the reference's sort has work to do: 7, 3, 5 must
			// become 3, 5, 7.
			const uint8 Indices[3] = {7, 3, 5};
			for (const uint8 Index : Indices)
			{
				UVoxelSurfaceTypeAsset* SurfaceType = NewRooted<UVoxelSurfaceTypeAsset>();
				Types.Add(FVoxelSurfaceType(SurfaceType));
				FVoxelMegaMaterialSurfaceInfo Info;
				Info.SurfaceType = SurfaceType;
				Data->IndexToSurfaceInfo.Add(FVoxelMaterialRenderIndex(Index), Info);
				FVoxelMegaMaterialMaterialGeneratedMaterial Generated;
				Generated.Instance = NewRooted<UMaterialInstanceConstant>();
				Data->IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(Index), Generated);
			}
			Data->TargetToMaterial.Add(EVoxelMegaMaterialTarget::NonNanite, NewRooted<UMaterial>());
			UVoxelMegaMaterial* Material = NewRooted<UVoxelMegaMaterial>();
			Material->SetGeneratedData(Data);
			Proxy = Material->GetProxy();

			Mesh.Positions.SetNum(NumVertices);
			Mesh.SurfaceTypeBlends.SetNum(NumVertices);
			for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
			{
				// The three weights of a vertex add up to exactly 65535, the third taking what the
				// division leaves. Vertex 0 gets 20000, 45535 / 3 = 15178 and 30357. Vertex * 7
				// peaks at 1088 * 7 = 7616, so the modulo does not wrap at this size and First
				// stays within 20000 to 27616.
				const uint16 First = uint16(20000 + Vertex * 7 % 20000);
				const uint16 Second = uint16((65535 - First) / 3);
				FVoxelSurfaceTypeBlend& Blend = Mesh.SurfaceTypeBlends[Vertex];
				Blend.AddLayer(Types[0], First);
				Blend.AddLayer(Types[1], Second);
				Blend.AddLayer(Types[2], uint16(65535 - First - Second));
			}
		}
	};

	FRecordsFixture& GetRecordsFixture()
	{
		static FRecordsFixture Fixture;
		return Fixture;
	}

	// The flush blocks until the render thread has run what the tick enqueued, so that work is
	// done on return.
	void DrainPools(FVoxelMegaMaterialTexturePools& Pools)
	{
		Pools.Tick();
		FlushRenderingCommands();
	}

	void BM_ChunkMaterialDataCreate(benchmark::State& State)
	{
		FRecordsFixture& Fixture = GetRecordsFixture();
		const TSharedRef<FVoxelMegaMaterialTexturePools> Pools = MakeShared<FVoxelMegaMaterialTexturePools>(*Fixture.Proxy);
		int32 Iteration = 0;
		for (auto _ : State)
		{
			// Data goes out of scope at the end of the pass, so dropping it is timed along with
			// creating it.
			TSharedRef<FVoxelChunkMaterialData> Data = FVoxelChunkMaterialData::Create(*Fixture.Proxy, Pools, Fixture.Mesh);
			benchmark::DoNotOptimize(Data->ChunkIndex);
			// The queued bytes would pile up without the render update that sends them.
			if (++Iteration % 256 == 0)
			{
				// Passes 256, 512 and so on drain with the clock stopped, which leaves the upload
				// out of the record figure.
				State.PauseTiming();
				DrainPools(*Pools);
				State.ResumeTiming();
			}
		}
		// Up to 255 passes can still be waiting here, so they are sent before Pools goes out of
		// scope.
		DrainPools(*Pools);
		State.SetItemsProcessed(State.iterations() * NumVertices);
	}
	BENCHMARK(BM_ChunkMaterialDataCreate)->Unit(benchmark::kMicrosecond);

	void BM_ChunkMaterialDataReference_NormaliseAndSort(benchmark::State& State)
	{
		FRecordsFixture& Fixture = GetRecordsFixture();
		// The reference looks its three types up once, outside the loop.
		uint8 TypeIndices[3];
		for (int32 Index = 0; Index < 3; ++Index)
		{
			TypeIndices[Index] = Fixture.Proxy->GetRenderIndex(Fixture.Types[Index]);
		}
		std::vector<FVoxelVertexMaterialLayers> Records(NumVertices);
		for (auto _ : State)
		{
			for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
			{
				const TConstArrayView<FVoxelSurfaceTypeBlendLayer> Layers = Fixture.Mesh.SurfaceTypeBlends[Vertex].GetLayers();
				std::pair<uint8, uint8> Pairs[8];
				for (std::pair<uint8, uint8>& Pair : Pairs)
				{
					// Unused slots carry index 255, the largest uint8, and weight 0, so the sort
					// leaves them behind the real layers.
					Pair = {255, 0};
				}
				float Sum = 0.f;
				for (const FVoxelSurfaceTypeBlendLayer& Layer : Layers)
				{
					Sum += float(Layer.Weight);
				}
				for (int32 Index = 0; Index < Layers.Num(); ++Index)
				{
					// Layer i is paired with looked-up type i without reading the layer's own
					// type, so the layers must come in the order the fixture added them.
					// Truncating after the factor 255.999 spreads the shares over 0 to 255: vertex
					// 0 gives 78, 59 and 118. A single layer holding the whole sum would reach
					// 255.999 and be clamped to 255.
					Pairs[Index] = {TypeIndices[Index], uint8(FMath::Clamp(float(Layers[Index].Weight) / Sum * 255.999f, 0.f, 255.f))};
				}
				// Vertex 0 ends as 3:59, 5:118, 7:78 and five fillers. Comparing indices alone is
				// enough, since the fillers are identical and may land in any order.
				std::sort(Pairs, Pairs + 8, [](const std::pair<uint8, uint8>& A, const std::pair<uint8, uint8>& B)
				{
					return A.first < B.first;
				});
				FVoxelVertexMaterialLayers& Record = Records[Vertex];
				for (int32 Index = 0; Index < 8; ++Index)
				{
					Record.RenderIndex[Index] = Pairs[Index].first;
					Record.Weight[Index] = Pairs[Index].second;
				}
			}
			benchmark::DoNotOptimize(Records.data());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumVertices);
	}
	BENCHMARK(BM_ChunkMaterialDataReference_NormaliseAndSort)->Unit(benchmark::kMicrosecond);

	constexpr int32 NumBlocks = 1000;
	constexpr int32 ElementsPerBlock = 2000;
	constexpr int32 BytesPerElement = 16;

	const TArray<uint8>& GetBlockBytes()
	{
		static const TArray<uint8> Bytes = []
		{
			TArray<uint8> Result;
			Result.SetNumUninitialized(ElementsPerBlock * BytesPerElement);
			for (int32 Index = 0; Index < Result.Num(); ++Index)
			{
				Result[Index] = uint8(Index * 31);
			}
			return Result;
		}();
		return Bytes;
	}

	void BM_PoolTick(benchmark::State& State)
	{
		// Element size and pixel format must agree: four 32-bit channels make 16 bytes.
		const TSharedRef<FVoxelMegaMaterialTexturePool> Pool = MakeShared<FVoxelMegaMaterialTexturePool>(BytesPerElement, PF_R32G32B32A32_UINT, TEXT("Dized.Materials"));
		const TArray<uint8>& Bytes = GetBlockBytes();
		TArray<TSharedRef<FVoxelMegaMaterialTexturePoolAllocation>> Blocks;
		Blocks.Reserve(NumBlocks);
		// The first tick makes the texture: measured are the ticks that only upload.
		for (int32 Index = 0; Index < NumBlocks; ++Index)
		{
			Blocks.Add(Pool->Allocate(nullptr, Bytes.GetData(), Bytes.Num()));
		}
		Pool->Tick();
		FlushRenderingCommands();
		for (auto _ : State)
		{
			// With the clock stopped, the previous blocks are let go before 1,000 new ones are
			// queued, so each timed tick has a full set to upload.
			State.PauseTiming();
			Blocks.Reset();
			for (int32 Index = 0; Index < NumBlocks; ++Index)
			{
				Blocks.Add(Pool->Allocate(nullptr, Bytes.GetData(), Bytes.Num()));
			}
			State.ResumeTiming();
			Pool->Tick();
			FlushRenderingCommands();
		}
		State.SetBytesProcessed(State.iterations() * int64(NumBlocks) * ElementsPerBlock * BytesPerElement);
		// Reports the texture's width, to compare with the 2048 the reference assumes; 0 means
		// there is no texture.
		State.counters["Side"] = double(Pool->GetTexture() ? Pool->GetTexture()->GetSizeX() : 0);
	}
	// The upload runs on the render thread while this one waits, so wall time is measured; this
	// thread's CPU time would miss it.
	BENCHMARK(BM_PoolTick)->Unit(benchmark::kMillisecond)->UseRealTime();

	void BM_PoolTickReference_RowMemcpy(benchmark::State& State)
	{
		constexpr int64 Side = 2048;
		// The vector zeroes its 64 MiB, so the memory has been written once before the timing
		// starts.
		std::vector<uint8> Texture(size_t(Side * Side * BytesPerElement));
		const TArray<uint8>& Bytes = GetBlockBytes();
		for (auto _ : State)
		{
			for (int32 Block = 0; Block < NumBlocks; ++Block)
			{
				// The blocks sit where the pool puts them: 2,000 elements in classes of 2,048.
				int64 Element = int64(Block) * 2048;
				int64 Remaining = ElementsPerBlock;
				const uint8* Source = Bytes.GetData();
				while (Remaining > 0)
				{
					// A copy stops at the end of a row. Blocks start at multiples of 2048, so each
					// begins in column 0 and its 2,000 elements take a single memcpy. The last
					// block ends at 999 * 2048 + 2000 = 2,047,952, well inside the texture's
					// 4,194,304 elements.
					const int64 Row = FMath::Min(Remaining, Side - Element % Side);
					std::memcpy(Texture.data() + Element * BytesPerElement, Source, size_t(Row * BytesPerElement));
					Remaining -= Row;
					Element += Row;
					Source += Row * BytesPerElement;
				}
			}
			benchmark::DoNotOptimize(Texture.data());
			benchmark::ClobberMemory();
		}
		State.SetBytesProcessed(State.iterations() * int64(NumBlocks) * ElementsPerBlock * BytesPerElement);
	}
	BENCHMARK(BM_PoolTickReference_RowMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int Argc, char** Argv)
{
	SetRenderingEnabled(true);
	return RunVoxelBenchmarks(Argc, Argv);
}
