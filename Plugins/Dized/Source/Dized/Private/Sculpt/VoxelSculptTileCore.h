#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Sculpt/VoxelSculptChunkCore.h"

// The parts of a chunk's stored tile list whose bytes the height and volume sculpts share.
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
}
