#include "World/VoxelWorldTrailer.h"

#include "Serialization/Archive.h"
#include "Serialization/BulkData.h"

void FVoxelWorldTrailer::Serialize(FArchive& Ar, UObject* Owner, FByteBulkData& LegacyBulkData)
{
	const int64 Start = Ar.Tell();
	if (Ar.IsLoading())
	{
		// Data saved before the trailer existed may end here: no tag, nothing to read.
		const int64 Remaining = Ar.GetRemainingBytes();
		if (Remaining != INDEX_NONE && Remaining < int64(sizeof(uint64)))
		{
			return;
		}
	}

	uint64 StoredTag = Tag;
	Ar << StoredTag;
	if (Ar.IsError())
	{
		return;
	}
	if (Ar.IsLoading() && StoredTag != Tag)
	{
		Ar.Seek(Start);
		return;
	}

	int32 StoredVersion = Version;
	Ar << StoredVersion;
	if (!Ar.IsLoading() || Ar.IsError() || StoredVersion >= 2)
	{
		return;
	}

	// Versions 0 and 1 carry a payload that is skipped as a whole. The bulk data checks its stored
	// size against the bytes left, so a forged size sets the error instead of allocating.
	LegacyBulkData.Serialize(Ar, Owner);
	LegacyBulkData.RemoveBulkData();
}
