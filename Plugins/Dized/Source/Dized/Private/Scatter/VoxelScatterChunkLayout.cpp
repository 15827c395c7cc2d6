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
	const double Inverse = 1.0 / ChunkSize;
	const double Limit = double(NumChunks) * ChunkSize;
	const double HalfChunk = ChunkSize / 2.0;
	const int32 LastLayer = LayerDistances.Num() - 1;
	const int64 Side = 2 * int64(NumChunks) + 1;
	// Once for every position: reserving per position would rehash as the set grows.
	OutWanted.Reserve(int32(FMath::Min<int64>(Side * Side * Side * Positions.Num() + OutWanted.Num(), MAX_int32)));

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
					const FIntVector Key = FIntVector(int32(X), int32(Y), int32(Z));
					int32* Found = OutWanted.Find(Key);
					int32& Layer = Found ? *Found : OutWanted.Add_CheckNew(Key, LastLayer);
					for (int32 Index = 0; Index <= LastLayer; Index++)
					{
						if (Distance <= LayerDistances[Index])
						{
							Layer = FMath::Min(Layer, Index);
							break;
						}
					}
				}
			}
		}
	}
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
