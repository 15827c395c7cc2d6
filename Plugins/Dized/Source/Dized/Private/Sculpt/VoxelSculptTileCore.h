#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Sculpt/VoxelSculptChunkCore.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

// The parts of a chunk's stored tile list that the height and volume sculpts share: the bytes of
// its metadata entries and the building of its surface tile.
namespace FVoxelSculptTileCore
{
	// Count, then per entry its channel, an ignored int32 in older layouts, the alphas and the values
	// buffer. False (the archive's error set) when a loaded entry is not what this code writes: no
	// channel, values that are not NumSamples of the channel's type, a channel twice.
	template<typename TileType, typename EntryType>
	bool SerializeMetadata(FArchive& Ar, TArray<EntryType>& Metadata, const bool bIgnoredInt32)
	{
		constexpr int32 NumSamples = TileType::NumSamples;

		int32 NumMetadata = Metadata.Num();
		Ar << NumMetadata;
		if (Ar.IsLoading())
		{
			// Every entry takes its alphas at least.
			if (Ar.IsError() || NumMetadata < 0 || int64(NumMetadata) * NumSamples > FVoxelSculptChunkCore::GetRemaining(Ar))
			{
				Ar.SetError();
				return false;
			}
			Metadata.Reset();
			Metadata.SetNum(NumMetadata);
		}
		for (int32 EntryIndex = 0; EntryIndex < Metadata.Num(); EntryIndex++)
		{
			EntryType& Entry = Metadata[EntryIndex];
			const TRefCountPtr<TileType> Tile = Ar.IsLoading() ? new TileType() : const_cast<TileType*>(static_cast<const TileType*>(Entry.Tile.GetReference()));
			Ar << Entry.Metadata;
			if (bIgnoredInt32)
			{
				int32 Ignored = 0;
				Ar << Ignored;
			}
			Ar.Serialize(Tile->Alpha, NumSamples);
			Ar << Tile->Values;
			if (!Ar.IsLoading())
			{
				continue;
			}
			bool bValid =
				!Ar.IsError() &&
				Entry.Metadata.IsValid() &&
				Tile->Values.IsValid() &&
				Tile->Values->Num() == NumSamples &&
				Tile->Values->GetInnerType() == Entry.Metadata.GetInnerType();
			for (int32 Other = 0; bValid && Other < EntryIndex; Other++)
			{
				bValid = Metadata[Other].Metadata != Entry.Metadata;
			}
			if (!bValid)
			{
				Ar.SetError();
				return false;
			}
			Entry.Tile = Tile;
		}
		return true;
	}

	// The surface tile of NumSamples samples from dense grids of alphas and blends, where
	// GetGridIndex(Sample) is the grid index of a sample of the tile; the alphas go to the tile's
	// AlphaMember. Null when no blend has an entry. The palette is in order of first appearance;
	// positions are one byte, so past 256 types the weakest (by total weight) are dropped, and the
	// rest of their samples' entries are weighed against the strongest kept one.
	template<typename TileType, int32 NumSamples, typename GridIndexType>
	TRefCountPtr<TileType> BuildSurfaceTile(
		const float* Alphas,
		const FVoxelSurfaceTypeBlend* Blends,
		uint8 (TileType::*AlphaMember)[NumSamples],
		GridIndexType&& GetGridIndex)
	{
		TArray<FVoxelSurfaceType> Types;
		TArray<double> Strength;
		TMap<FVoxelSurfaceType, int32> TypeToIndex;
		int32 NumLayers = 0;
		for (int32 Index = 0; Index < NumSamples; Index++)
		{
			const FVoxelSurfaceTypeBlend& Blend = Blends[GetGridIndex(Index)];
			NumLayers = FMath::Max(NumLayers, Blend.Num());
			for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
			{
				int32& TypeIndex = TypeToIndex.FindOrAdd(Layer.Type, -1);
				if (TypeIndex == -1)
				{
					TypeIndex = Types.Add(Layer.Type);
					Strength.Add(0.);
				}
				Strength[TypeIndex] += Layer.Weight;
			}
		}
		if (NumLayers == 0)
		{
			return nullptr;
		}

		TArray<int32> Position;
		Position.Init(-1, Types.Num());
		TArray<FVoxelSurfaceType> Palette;
		{
			TArray<bool> Kept;
			Kept.Init(Types.Num() <= 256, Types.Num());
			if (Types.Num() > 256)
			{
				TArray<int32> Order;
				for (int32 Index = 0; Index < Types.Num(); Index++)
				{
					Order.Add(Index);
				}
				Order.StableSort([&](const int32 A, const int32 B) { return Strength[A] > Strength[B]; });
				for (int32 Index = 0; Index < 256; Index++)
				{
					Kept[Order[Index]] = true;
				}
			}
			for (int32 Index = 0; Index < Types.Num(); Index++)
			{
				if (Kept[Index])
				{
					Position[Index] = Palette.Add(Types[Index]);
				}
			}
		}

		const TRefCountPtr<TileType> Tile = new TileType();
		Tile->Palette = MoveTemp(Palette);
		Tile->Layers.SetNumZeroed(NumLayers);
		uint8* TileAlphas = (Tile.GetReference()->*AlphaMember);
		for (int32 Index = 0; Index < NumSamples; Index++)
		{
			const auto GridIndex = GetGridIndex(Index);
			TileAlphas[Index] = FVoxelSculptChunkCore::Quantize255(Alphas[GridIndex]);

			const FVoxelSurfaceTypeBlend& Blend = Blends[GridIndex];
			float Highest = 0.f;
			for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
			{
				if (Position[TypeToIndex[Layer.Type]] != -1)
				{
					Highest = FMath::Max(Highest, Layer.Weight / 65535.f);
				}
			}
			int32 LayerIndex = 0;
			for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
			{
				const int32 PalettePosition = Position[TypeToIndex[Layer.Type]];
				if (PalettePosition == -1)
				{
					continue;
				}
				Tile->Layers[LayerIndex].Index[Index] = uint8(PalettePosition);
				Tile->Layers[LayerIndex].Weight[Index] = FVoxelSculptChunkCore::Quantize255((Layer.Weight / 65535.f) / Highest);
				LayerIndex++;
			}
		}
		return Tile;
	}
}
