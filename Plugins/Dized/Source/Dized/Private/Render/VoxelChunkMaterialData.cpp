#include "Render/VoxelChunkMaterialData.h"

#include "Buffers/VoxelBuffer.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Metadata/VoxelMetadataGPUType.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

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

		// Layer is the layer's position in its blend: neighbouring vertices mostly blend the same
		// types in the same order.
		FORCEINLINE uint8 Get(const FVoxelSurfaceType SurfaceType, const int32 Layer)
		{
			const uint32 Raw = SurfaceType.GetRawValue();
			if (Raw == LastKeys[Layer])
			{
				return LastValues[Layer];
			}
			LastKeys[Layer] = Raw;
			LastValues[Layer] = Find(SurfaceType);
			return LastValues[Layer];
		}

	private:
		uint8 Find(const FVoxelSurfaceType SurfaceType)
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

		static constexpr int32 HashBits = 6;
		static constexpr int32 NumSlots = 1 << HashBits;
		static constexpr uint32 EmptyKey = 0xFFFFFFFFu;

		const FVoxelMegaMaterialProxy& Proxy;
		uint32 LastKeys[8] = {EmptyKey, EmptyKey, EmptyKey, EmptyKey, EmptyKey, EmptyKey, EmptyKey, EmptyKey};
		uint8 LastValues[8] = {};
		uint32 Keys[NumSlots];
		uint8 Values[NumSlots] = {};
	};

	// The fixed network of nineteen compare-exchanges; a pair is exchanged unless the first index
	// is strictly lower, so equal indices decide where their payloads end up.
	FORCEINLINE void SortByNetwork(uint8* Indices, uint8* Payloads)
	{
		const auto Exchange = [Indices, Payloads](const int32 A, const int32 B)
		{
			const uint8 IndexA = Indices[A];
			const uint8 IndexB = Indices[B];
			const uint8 PayloadA = Payloads[A];
			const uint8 PayloadB = Payloads[B];
			const bool bKeep = IndexA < IndexB;
			Indices[A] = bKeep ? IndexA : IndexB;
			Indices[B] = bKeep ? IndexB : IndexA;
			Payloads[A] = bKeep ? PayloadA : PayloadB;
			Payloads[B] = bKeep ? PayloadB : PayloadA;
		};
		Exchange(0, 2); Exchange(1, 3); Exchange(4, 6); Exchange(5, 7);
		Exchange(0, 4); Exchange(1, 5); Exchange(2, 6); Exchange(3, 7);
		Exchange(0, 1); Exchange(2, 3); Exchange(4, 5); Exchange(6, 7);
		Exchange(2, 4); Exchange(3, 5);
		Exchange(1, 4); Exchange(3, 6);
		Exchange(1, 2); Exchange(3, 4); Exchange(5, 6);
	}

	// Where each layer of a blend lands in the record. The sort only ever compares render indices,
	// so the order is a function of the blend's surface types alone: neighbouring vertices mostly
	// blend the same types in the same order and only their weights differ, and they reuse the
	// order of the vertex before instead of sorting again.
	struct FLayerOrder
	{
		int32 NumLayers = -1;
		uint32 Types[8] = {};
		// The record's render indices, ascending, 255 for unused slots.
		uint8 SortedIndices[8] = {};
		// Position p of the record takes the weight of layer SourceLayer[p]; layers from NumLayers
		// on are the unused slots, of weight 0. PositionOfLayer is the inverse.
		uint8 SourceLayer[8] = {};
		uint8 PositionOfLayer[8] = {};

		template <typename LookupType>
		FORCEINLINE void Build(const TConstArrayView<FVoxelSurfaceTypeBlendLayer> Layers, LookupType& GetRenderIndex)
		{
			NumLayers = Layers.Num();
			std::memset(SortedIndices, 255, sizeof(SortedIndices));
			bool bDistinct = true;
			for (int32 Index = 0; Index < NumLayers; ++Index)
			{
				Types[Index] = Layers[Index].Type.GetRawValue();
				const uint8 RenderIndex = GetRenderIndex(Layers[Index].Type, Index);
				bDistinct &= RenderIndex != 255;
				for (int32 Other = 0; Other < Index; ++Other)
				{
					bDistinct &= SortedIndices[Other] != RenderIndex;
				}
				SortedIndices[Index] = RenderIndex;
			}
			for (int32 Index = 0; Index < 8; ++Index)
			{
				SourceLayer[Index] = uint8(Index);
			}
			if (!bDistinct)
			{
				SortByNetwork(SortedIndices, SourceLayer);
				InvertOrder();
				return;
			}
			// Distinct indices below the unused slots' 255: every sort gives what the network
			// gives, and the unused slots are already last.
			for (int32 Index = 1; Index < NumLayers; ++Index)
			{
				const uint8 RenderIndex = SortedIndices[Index];
				int32 Slot = Index;
				for (; Slot > 0 && SortedIndices[Slot - 1] > RenderIndex; --Slot)
				{
					SortedIndices[Slot] = SortedIndices[Slot - 1];
					SourceLayer[Slot] = SourceLayer[Slot - 1];
				}
				SortedIndices[Slot] = RenderIndex;
				SourceLayer[Slot] = uint8(Index);
			}
			InvertOrder();
		}

		FORCEINLINE void InvertOrder()
		{
			for (int32 Position = 0; Position < 8; ++Position)
			{
				PositionOfLayer[SourceLayer[Position]] = uint8(Position);
			}
		}

		FORCEINLINE bool Matches(const TConstArrayView<FVoxelSurfaceTypeBlendLayer> Layers) const
		{
			if (Layers.Num() != NumLayers)
			{
				return false;
			}
			bool bSame = true;
			for (int32 Index = 0; Index < NumLayers; ++Index)
			{
				bSame &= Layers[Index].Type.GetRawValue() == Types[Index];
			}
			return bSame;
		}
	};

	// The weight bytes of a record, scattered to the positions the order gives and written as one
	// word; the unused slots stay 0.
	FORCEINLINE void MakeWeights(const TConstArrayView<FVoxelSurfaceTypeBlendLayer> Layers, const FLayerOrder& Order, FVoxelVertexMaterialLayers& Result)
	{
		const int32 NumLayers = Layers.Num();
		float Alphas[8];
		double Sum = 0.;
		for (int32 Index = 0; Index < NumLayers; ++Index)
		{
			Alphas[Index] = float(Layers[Index].Weight) / 65535.f;
			Sum += Alphas[Index];
		}
		// With every weight 0 the scale would be infinite and 0 × ∞ NaN: those weights stay 0.
		const double Scale = Sum > 0. ? 1. / Sum : 0.;
		uint64 Packed = 0;
		for (int32 Index = 0; Index < NumLayers; ++Index)
		{
			// Never negative nor NaN here, so truncating is flooring; a lone layer reaches 255.999.
			const int32 Weight = FMath::Min(int32(double(Alphas[Index]) * Scale * 255.99899291992188), 255);
			Packed |= uint64(Weight) << (8 * Order.PositionOfLayer[Index]);
		}
		// Little-endian: byte p of the word is Weight[p].
		std::memcpy(Result.Weight, &Packed, sizeof(Result.Weight));
	}

	template <typename LookupType>
	// Written in place: building the record on the stack and copying it out would reload as one
	// 16-byte value what was just stored byte by byte.
	FORCEINLINE void MakeLayers(const FVoxelSurfaceTypeBlend& InBlend, LookupType& GetRenderIndex, FLayerOrder& Order, FVoxelVertexMaterialLayers& Result)
	{
		TOptional<FVoxelSurfaceTypeBlend> Trimmed;
		if (InBlend.Num() > 8)
		{
			Trimmed.Emplace(InBlend);
			Trimmed->TrimToEightLayers();
		}
		const FVoxelSurfaceTypeBlend& Blend = Trimmed ? *Trimmed : InBlend;
		const TConstArrayView<FVoxelSurfaceTypeBlendLayer> Layers = Blend.GetLayers();
		if (!Order.Matches(Layers))
		{
			Order.Build(Layers, GetRenderIndex);
		}
		std::memcpy(Result.RenderIndex, Order.SortedIndices, sizeof(Result.RenderIndex));
		MakeWeights(Layers, Order, Result);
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
	FVoxelVertexMaterialLayers Result;
	auto Lookup = [&Proxy](const FVoxelSurfaceType SurfaceType, int32)
	{
		return Proxy.GetRenderIndex(SurfaceType);
	};
	FLayerOrder Order;
	MakeLayers(Blend, Lookup, Order, Result);
	return Result;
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
		auto Lookup = [&Cache](const FVoxelSurfaceType SurfaceType, const int32 Layer)
		{
			return Cache.Get(SurfaceType, Layer);
		};
		FLayerOrder Order;
		const FVoxelSurfaceTypeBlend Empty;
		FVoxelVertexMaterialLayers* Records = Layers->GetData();
		for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
		{
			const FVoxelSurfaceTypeBlend& Blend = Vertex < ChunkMesh.SurfaceTypeBlends.Num() ? ChunkMesh.SurfaceTypeBlends[Vertex] : Empty;
			MakeLayers(Blend, Lookup, Order, Records[Vertex]);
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
