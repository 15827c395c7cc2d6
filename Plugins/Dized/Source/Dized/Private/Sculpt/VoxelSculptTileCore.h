#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Sculpt/VoxelSculptChunkCore.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"

// The parts of a chunk's stored tile list that the height and volume sculpts share: the bytes of
// its metadata entries, the building of its surface tile and the blending of its metadata into a
// query's output.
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

	// The float channels of a metadata output: the output itself, or R, G, B and A of a colour
	// buffer, the two kinds sculpts store.
	struct FMetadataChannels
	{
		bool bFloat = false;
		int32 Num = 0;
		FVoxelFloatBuffer* Channels[4] = {};

		explicit FMetadataChannels(FVoxelBuffer& Output)
			: bFloat(Output.GetStruct() == FVoxelFloatBuffer::StaticStruct())
		{
			if (bFloat)
			{
				Channels[Num++] = static_cast<FVoxelFloatBuffer*>(&Output);
				return;
			}
			FVoxelLinearColorBuffer& Color = static_cast<FVoxelLinearColorBuffer&>(Output);
			Channels[Num++] = &Color.R;
			Channels[Num++] = &Color.G;
			Channels[Num++] = &Color.B;
			Channels[Num++] = &Color.A;
		}

		// Moves element OutIndex of every channel towards the value the corners give by Alpha:
		// corner k reads sample Samples[k] of Values[k] (a buffer of the output's type), and
		// Interpolate(float (&)[8]) makes one value of a channel's NumCorners corner values.
		template<typename InterpolateType>
		FORCEINLINE void Blend(
			const int32 OutIndex,
			const float Alpha,
			const FVoxelBuffer* const* Values,
			const int32* Samples,
			const int32 NumCorners,
			InterpolateType&& Interpolate) const
		{
			for (int32 Channel = 0; Channel < Num; Channel++)
			{
				FVoxelFloatBuffer& Out = *Channels[Channel];
				if (OutIndex >= Out.Num())
				{
					break;
				}
				float Corner[8];
				for (int32 Index = 0; Index < NumCorners; Index++)
				{
					const FVoxelFloatBuffer& Source = bFloat
						? static_cast<const FVoxelFloatBuffer&>(*Values[Index])
						: (&static_cast<const FVoxelLinearColorBuffer&>(*Values[Index]).R)[Channel];
					const int32 Sample = Samples[Index];
					Corner[Index] = Sample < Source.Num() ? Source[Sample] : Source[Sample & Source.GetIndexMask()];
				}
				const float Value = Interpolate(Corner);
				float& Target = Out.Edit(OutIndex);
				Target += (Value - Target) * Alpha;
			}
		}
	};
}
