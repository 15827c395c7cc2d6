#include "Stamps/VoxelStampComponentBlocks.h"

#include "Serialization/Archive.h"
#include "Serialization/BulkData.h"
#include "Utilities/VoxelSerializationSizeScope.h"

namespace
{
	constexpr int32 InstancedBlockVersion = 1;

	// The bulk data checks its stored size against the bytes left, so a forged size sets the
	// error instead of allocating.
	void DropBulkData(FArchive& Ar, UObject* Owner)
	{
		FByteBulkData BulkData;
		BulkData.Serialize(Ar, Owner);
		BulkData.RemoveBulkData();
	}
}

void FVoxelStampComponentBlocks::SkipLegacyStampBlock(FArchive& Ar, UObject* Owner)
{
	int32 BlockVersion = 0;
	Ar << BlockVersion;
	if (Ar.IsError())
	{
		return;
	}
	if (BlockVersion <= 0)
	{
		DropBulkData(Ar, Owner);
		return;
	}
	if (BlockVersion <= 2)
	{
		Ar.SetError();
		return;
	}
	FVoxelSerializationSizeScope SizeScope(Ar);
}

void FVoxelStampComponentBlocks::SerializeInstancedBlock(FArchive& Ar, UObject* Owner)
{
	int32 BlockVersion = InstancedBlockVersion;
	Ar << BlockVersion;
	if (Ar.IsError())
	{
		return;
	}
	if (BlockVersion > 0)
	{
		FVoxelSerializationSizeScope SizeScope(Ar);
		return;
	}
	if (Ar.IsLoading())
	{
		DropBulkData(Ar, Owner);
	}
}
