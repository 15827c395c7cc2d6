/*
 * Turns a chunk size and per-layer chunk counts into cumulative layer distances, then finds which
 * chunks lie in reach of a set of positions and in which layer. Initialize has to run first: after
 * a rejected size NumChunks stays 0 and FindWantedChunks adds nothing. GetChunkBounds gives the
 * box of a chunk around its centre.
 */
#include "Scatter/VoxelScatterChunkLayout.h"

FString FVoxelScatterChunkLayout::Initialize(const float InChunkSize, const TConstArrayView<int32> LayerNumChunks)
{
	ChunkSize = 0.0;
	LayerDistances.Reset();
	NumChunks = 0;

	if (!FMath::IsFinite(InChunkSize) || !(InChunkSize > 0.f))
	{
		return FString::Printf(TEXT("ChunkSize must be a positive finite number, not %s"), *FString::SanitizeFloat(InChunkSize / 100.f));
	}
	ChunkSize = InChunkSize;

	FString Error;
	LayerDistances.SetNumZeroed(LayerNumChunks.Num());
	int64 Total = 0;
	for (int32 Layer = 0; Layer < LayerNumChunks.Num(); Layer++)
	{
		// A count below 1 is taken as 1. Counts 2, 0 and 3 with a ChunkSize of 1000 add up to 2, 3
		// and 6, giving distances 2000, 3000 and 6000.
		Total += FMath::Max<int64>(1, LayerNumChunks[Layer]);
		if (Total > MaxNumChunks && Error.IsEmpty())
		{
			Error = FString::Printf(TEXT("NumChunks adds up to more than %d chunks: the outer layers are cut down to %d in all"), MaxNumChunks, MaxNumChunks);
		}
		Total = FMath::Min<int64>(Total, MaxNumChunks);
		LayerDistances[Layer] = FMath::TruncToDouble(double(Total) * ChunkSize);
	}
	NumChunks = int32(Total);
	return Error;
}

void FVoxelScatterChunkLayout::FindWantedChunks(const TConstArrayView<FVector> Positions, TVoxelHashMap<FIntVector, int32>& OutWanted) const
{
	if (NumChunks == 0 || LayerDistances.IsEmpty())
	{
		return;
	}
	const int64 Side = 2 * int64(NumChunks) + 1;
	// Once for every position: reserving per position would rehash as the set grows.
	OutWanted.Reserve(int32(FMath::Min<int64>(Side * Side * Side * Positions.Num() + OutWanted.Num(), MAX_int32)));

	ForEachChunkInReach(Positions, [&](const FIntVector& Key, const int32 Layer)
	{
		// A chunk reached from several positions keeps its lowest layer, whatever the order of the
		// positions.
		int32* Found = OutWanted.Find(Key);
		if (Found)
		{
			*Found = FMath::Min(*Found, Layer);
		}
		else
		{
			OutWanted.Add_CheckNew(Key, Layer);
		}
		return true;
	});
}

FVoxelBox FVoxelScatterChunkLayout::GetChunkBounds(const FIntVector& Key) const
{
	const FVector Center = GetChunkCenter(Key);
	FVector Min = Center - ChunkSize / 2.0;
	FVector Max = Center + ChunkSize / 2.0;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		if (Min[Axis] > Max[Axis])
		{
			Min[Axis] = Max[Axis] = (Min[Axis] + Max[Axis]) / 2.0;
		}
	}
	return FVoxelBox(Min, Max);
}
