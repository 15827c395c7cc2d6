#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Math/VoxelBox.h"

// How a scatter mesh node cuts space: cubic chunks of ChunkSize world units centred on multiples
// of ChunkSize, and layers of chunks around each invoker, layer 0 nearest. Layer i reaches
// LayerDistances[i] from an invoker; the layers' chunk counts add up outward.
//
//     FVoxelScatterChunkLayout Layout;
//     const FString Error = Layout.Initialize(3200.f, {1, 2});   // empty when usable
//     TVoxelHashMap<FIntVector, int32> Wanted;                     // key -> layer
//     Layout.FindWantedChunks(InvokerPositions, Wanted);
//
// Bad sizes never produce keys: a chunk size that is not a positive finite number leaves the
// layout without chunks, the total count is capped at MaxNumChunks, and an invoker whose chunks
// would leave the int32 key range is ignored. Distances are computed in double precision.
// Immutable once initialized; any thread may query it.
struct DIZED_API FVoxelScatterChunkLayout
{
	// Bounds the scan, which costs (2 N + 1)^3 distance tests per invoker.
	static constexpr int32 MaxNumChunks = 64;

	double ChunkSize = 0.0;
	// The outer distance of each layer, in world units.
	TArray<double> LayerDistances;
	// The reach of the last layer, in chunks; 0 when the layout has no chunks.
	int32 NumChunks = 0;

	// Counts below 1 count as 1. Returns what was wrong (a node message's text, empty when
	// nothing was): a bad ChunkSize gives no chunks at all, a total above MaxNumChunks is cut
	// down to it, the outer layers losing their reach first.
	FString Initialize(float InChunkSize, TConstArrayView<int32> LayerNumChunks);

	// Adds to OutWanted, in scan order, every chunk within reach of a position with the nearest
	// layer any position gives it. Non-finite positions are ignored.
	void FindWantedChunks(TConstArrayView<FVector> Positions, TVoxelHashMap<FIntVector, int32>& OutWanted) const;

	// The scan behind FindWantedChunks, without a map: Visit(Key, Layer) for every chunk within
	// reach of each position, Layer being the layer that position alone gives it (a chunk is met
	// once per position that reaches it). Stops, returning false, at the first visit that returns
	// false.
	template<typename FunctorType>
	bool ForEachChunkInReach(TConstArrayView<FVector> Positions, FunctorType&& Visit) const;

	[[nodiscard]] FVector GetChunkCenter(const FIntVector& Key) const
	{
		return FVector(Key) * ChunkSize;
	}
	// The cube of edge ChunkSize around the centre.
	[[nodiscard]] FVoxelBox GetChunkBounds(const FIntVector& Key) const;
};

template<typename FunctorType>
bool FVoxelScatterChunkLayout::ForEachChunkInReach(const TConstArrayView<FVector> Positions, FunctorType&& Visit) const
{
	if (NumChunks == 0 || LayerDistances.IsEmpty())
	{
		return true;
	}
	const double Inverse = 1.0 / ChunkSize;
	const double Limit = double(NumChunks) * ChunkSize;
	const double HalfChunk = ChunkSize / 2.0;
	const int32 LastLayer = LayerDistances.Num() - 1;

	for (const FVector& Position : Positions)
	{
		FIntVector Center;
		bool bInRange = true;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const double Key = FMath::FloorToDouble(Position[Axis] * Inverse + 0.5);
			// Keys of every scanned chunk must fit int32, and a NaN fails both tests.
			bInRange &= Key - NumChunks >= double(MIN_int32) && Key + NumChunks <= double(MAX_int32);
			Center[Axis] = bInRange ? int32(Key) : 0;
		}
		if (!bInRange)
		{
			continue;
		}

		// 64-bit counters: the last key may be MAX_int32 itself.
		for (int64 Z = Center.Z - NumChunks; Z <= int64(Center.Z) + NumChunks; Z++)
		{
			for (int64 Y = Center.Y - NumChunks; Y <= int64(Center.Y) + NumChunks; Y++)
			{
				for (int64 X = Center.X - NumChunks; X <= int64(Center.X) + NumChunks; X++)
				{
					const double Distance = FVector::Distance(Position, FVector(double(X), double(Y), double(Z)) * ChunkSize) - HalfChunk;
					if (Distance > Limit)
					{
						continue;
					}
					int32 Layer = LastLayer;
					for (int32 Index = 0; Index <= LastLayer; Index++)
					{
						if (Distance <= LayerDistances[Index])
						{
							Layer = Index;
							break;
						}
					}
					if (!Visit(FIntVector(int32(X), int32(Y), int32(Z)), Layer))
					{
						return false;
					}
				}
			}
		}
	}
	return true;
}
