#include "Render/VoxelChunkMaterialData.h"

#include "Buffers/VoxelBuffer.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Metadata/VoxelMetadataGPUType.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

#include <cmath>
#include <cstring>

namespace
{
	// A chunk holds few surface types: a small open-addressed table in front of the proxy's map.
	class FRenderIndexCache
	{
	public:
		explicit FRenderIndexCache(const FVoxelMegaMaterialProxy& InProxy)
			: Proxy(InProxy)
		{
			std::memset(Keys, 0xFF, sizeof(Keys));
		}

		uint8 Get(const FVoxelSurfaceType SurfaceType)
		{
			const uint32 Raw = SurfaceType.GetRawValue();
			uint32 Slot = (Raw * 0x9E3779B1u) >> (32 - HashBits);
			for (int32 Probe = 0; Probe < NumSlots; ++Probe)
			{
				if (Keys[Slot] == Raw)
				{
					return Values[Slot];
				}
				if (Keys[Slot] == EmptyKey)
				{
					const uint8 Value = Proxy.GetRenderIndex(SurfaceType);
					Keys[Slot] = Raw;
					Values[Slot] = Value;
					return Value;
				}
				Slot = (Slot + 1) & (NumSlots - 1);
			}
			return Proxy.GetRenderIndex(SurfaceType);
		}

	private:
		static constexpr int32 HashBits = 6;
		static constexpr int32 NumSlots = 1 << HashBits;
		static constexpr uint32 EmptyKey = 0xFFFFFFFFu;

		const FVoxelMegaMaterialProxy& Proxy;
		uint32 Keys[NumSlots];
		uint8 Values[NumSlots] = {};
	};

	template <typename LookupType>
	FVoxelVertexMaterialLayers MakeLayers(const FVoxelSurfaceTypeBlend& InBlend, LookupType&& GetRenderIndex)
	{
		FVoxelVertexMaterialLayers Result;
		std::memset(Result.RenderIndex, 255, sizeof(Result.RenderIndex));
		std::memset(Result.Weight, 0, sizeof(Result.Weight));

		TConstArrayView<FVoxelSurfaceTypeBlendLayer> Layers = InBlend.GetLayers();
		FVoxelSurfaceTypeBlend Trimmed;
		if (Layers.Num() > 8)
		{
			Trimmed = InBlend;
			Trimmed.TrimToEightLayers();
			Layers = Trimmed.GetLayers();
		}

		float Alphas[8];
		double Sum = 0.;
		for (int32 Index = 0; Index < Layers.Num(); ++Index)
		{
			Alphas[Index] = float(Layers[Index].Weight) / 65535.f;
			Sum += Alphas[Index];
		}
		// With every weight 0 the scale would be infinite and 0 × ∞ NaN: those weights stay 0.
		const double Scale = Sum > 0. ? 1. / Sum : 0.;
		for (int32 Index = 0; Index < Layers.Num(); ++Index)
		{
			Result.RenderIndex[Index] = GetRenderIndex(Layers[Index].Type);
			const double Weight = std::floor(double(Alphas[Index]) * Scale * 255.99899291992188);
			Result.Weight[Index] = uint8(FMath::Clamp(Weight, 0., 255.));
		}

		uint8* Indices = Result.RenderIndex;
		uint8* Weights = Result.Weight;
		const auto Exchange = [Indices, Weights](const int32 A, const int32 B)
		{
			if (!(Indices[A] < Indices[B]))
			{
				Swap(Indices[A], Indices[B]);
				Swap(Weights[A], Weights[B]);
			}
		};
		Exchange(0, 2); Exchange(1, 3); Exchange(4, 6); Exchange(5, 7);
		Exchange(0, 4); Exchange(1, 5); Exchange(2, 6); Exchange(3, 7);
		Exchange(0, 1); Exchange(2, 3); Exchange(4, 5); Exchange(6, 7);
		Exchange(2, 4); Exchange(3, 5);
		Exchange(1, 4); Exchange(3, 6);
		Exchange(1, 2); Exchange(3, 4); Exchange(5, 6);
		return Result;
	}
}

FVoxelChunkMaterialData::FVoxelChunkMaterialData(
	const TSharedRef<FVoxelMegaMaterialTexturePools>& InPools,
	const int32 InChunkIndex,
	TArray<TSharedRef<FVoxelMegaMaterialTexturePoolAllocation>> InAllocations)
	: Pools(InPools)
	, ChunkIndex(InChunkIndex)
	, Allocations(MoveTemp(InAllocations))
{
}

FVoxelVertexMaterialLayers FVoxelChunkMaterialData::MakeVertexLayers(const FVoxelMegaMaterialProxy& Proxy, const FVoxelSurfaceTypeBlend& Blend)
{
	return MakeLayers(Blend, [&Proxy](const FVoxelSurfaceType SurfaceType)
	{
		return Proxy.GetRenderIndex(SurfaceType);
	});
}

TSharedRef<FVoxelChunkMaterialData> FVoxelChunkMaterialData::Create(
	const FVoxelMegaMaterialProxy& Proxy,
	const TSharedRef<FVoxelMegaMaterialTexturePools>& Pools,
	const FVoxelChunkMesh& ChunkMesh)
{
	const int32 NumVertices = ChunkMesh.Positions.Num();
	TArray<TSharedRef<FVoxelMegaMaterialTexturePoolAllocation>> Allocations;

	const int32 NumSlots = Pools->MetadataRefs.Num();
	const TSharedRef<TArray<int32>> Table = MakeShared<TArray<int32>>();
	Table->Init(-1, 1 + NumSlots);

	{
		const TSharedRef<TArray<FVoxelVertexMaterialLayers>> Layers = MakeShared<TArray<FVoxelVertexMaterialLayers>>();
		Layers->SetNumUninitialized(NumVertices);
		FRenderIndexCache Cache(Proxy);
		const auto Lookup = [&Cache](const FVoxelSurfaceType SurfaceType)
		{
			return Cache.Get(SurfaceType);
		};
		const FVoxelSurfaceTypeBlend Empty;
		for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
		{
			const FVoxelSurfaceTypeBlend& Blend = Vertex < ChunkMesh.SurfaceTypeBlends.Num() ? ChunkMesh.SurfaceTypeBlends[Vertex] : Empty;
			(*Layers)[Vertex] = MakeLayers(Blend, Lookup);
		}
		const uint8* Bytes = reinterpret_cast<const uint8*>(Layers->GetData());
		const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Allocation = Pools->MaterialsPool->Allocate(Layers, Bytes, int64(NumVertices) * sizeof(FVoxelVertexMaterialLayers));
		(*Table)[0] = int32(Allocation->Offset);
		Allocations.Add(Allocation);
	}

	const TConstArrayView<FVoxelMetadataRef> ProxySlots = Proxy.GetMetadataIndexToMetadata();
	for (const auto& Element : ChunkMesh.Metadata)
	{
		const FVoxelMetadataRef& Metadata = Element.Key;
		const TOptional<EVoxelMetadataGPUType> GPUType = Metadata.GetGPUType();
		if (!GPUType.IsSet())
		{
			continue;
		}
		const TSharedRef<FVoxelMegaMaterialTexturePool>* PoolPtr = Pools->MetadataPools.Find(Metadata);
		if (!PoolPtr || (*PoolPtr)->Format != GetVoxelMetadataGPUTypePixelFormat(GPUType.GetValue()))
		{
			// The metadata changed since the pools were made.
			continue;
		}
		const int32 Slot = ProxySlots.Find(Metadata) + 1;
		if (Slot <= 0 || Slot > NumSlots || (*Table)[Slot] != -1)
		{
			continue;
		}
		FVoxelMegaMaterialTexturePool& Pool = **PoolPtr;
		const int32 ValueBytes = GetVoxelMetadataGPUTypeSize(GPUType.GetValue());
		const TSharedRef<TArray<uint8>> Packed = MakeShared<TArray<uint8>>();
		Packed->SetNumZeroed(NumVertices * ValueBytes);
		Metadata.WriteGPUData(*Element.Value, Packed->GetData(), Packed->Num());
		if (ValueBytes < Pool.BytesPerElement)
		{
			// Three-component values each take a whole four-component texel, the last component 0.
			TArray<uint8> Spread;
			Spread.SetNumZeroed(NumVertices * Pool.BytesPerElement);
			for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
			{
				std::memcpy(Spread.GetData() + int64(Vertex) * Pool.BytesPerElement, Packed->GetData() + int64(Vertex) * ValueBytes, ValueBytes);
			}
			*Packed = MoveTemp(Spread);
		}
		const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Allocation = Pool.Allocate(Packed, Packed->GetData(), Packed->Num());
		(*Table)[Slot] = int32(Allocation->Offset);
		Allocations.Add(Allocation);
	}

	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> TableAllocation =
		Pools->ChunkIndicesPool->Allocate(Table, reinterpret_cast<const uint8*>(Table->GetData()), int64(Table->Num()) * sizeof(int32));
	Allocations.Add(TableAllocation);
	return MakeShared<FVoxelChunkMaterialData>(Pools, int32(TableAllocation->Offset), MoveTemp(Allocations));
}
