#include "Sculpt/Height/VoxelSculptHeightData.h"

void FVoxelSculptHeightData::Serialize(FArchive& Ar)
{
	int32 Num = FarChunks.Num();
	Ar << Num;
	// Every chunk takes at least its key and a hash: a count the bytes cannot hold is refused
	// before anything is allocated for it.
	if (Ar.IsLoading() && (Ar.IsError() || Num < 0 || int64(Num) * 24 > Ar.TotalSize() - Ar.Tell()))
	{
		Ar.SetError();
		return;
	}
	FarChunkKeys.SetNum(Num);
	FarChunks.SetNum(Num);
	for (int32 Index = 0; Index < Num && !Ar.IsError(); ++Index)
	{
		Ar << FarChunkKeys[Index].X << FarChunkKeys[Index].Y;
		FarChunks[Index].Serialize(Ar, FVoxelBulkData::StaticStruct());
	}
}
