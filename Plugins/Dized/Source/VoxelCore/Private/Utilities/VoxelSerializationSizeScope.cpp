/*
 * Wraps a block of archive data in a size prefix for the lifetime of a scope. The constructor
 * writes or reads the size field, and the destructor fills in the real size when saving or moves
 * to the block's end when loading.
 */
#include "Utilities/VoxelSerializationSizeScope.h"

#include "Logging/LogMacros.h"
#include "Math/NumericLimits.h"
#include "Serialization/Archive.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelSerialization, Log, All);

FVoxelSerializationSizeScope::FVoxelSerializationSizeScope(FArchive& InAr)
	: Ar(InAr)
	, Start(InAr.Tell())
{
	if (Start < 0 || !(Ar.IsLoading() || Ar.IsSaving()))
	{
		// A negative start marks the scope as inactive, so the destructor leaves the archive
		// alone.
		Start = -1;
		return;
	}

	// When saving, this only reserves the field; the destructor overwrites it.
	Ar << Size;

	if (!Ar.IsLoading())
	{
		return;
	}
	// A stored size must cover at least its own field and stay inside the archive;
	// anything else is corrupt, and seeking by it would wander off the data.
	const int64 TotalSize = Ar.TotalSize();
	if (Ar.IsError() || Size < int32(sizeof(int32)) || (TotalSize >= 0 && Start + Size > TotalSize))
	{
		UE_LOG(LogVoxelSerialization, Error, TEXT("Corrupt size-prefixed block at offset %lld: size %d, archive size %lld"),
			static_cast<long long>(Start), Size, static_cast<long long>(TotalSize));
		Ar.SetError();
		Start = -1;
	}
}

FVoxelSerializationSizeScope::~FVoxelSerializationSizeScope()
{
	if (Start < 0)
	{
		return;
	}

	if (Ar.IsSaving())
	{
		const int64 End = Ar.Tell();
		// The size counts its own field: 20 bytes of content after a start at 100 end at 124 and
		// store 24.
		int64 BlockSize = End - Start;
		if (BlockSize > MAX_int32)
		{
			UE_LOG(LogVoxelSerialization, Error, TEXT("Size-prefixed block at offset %lld is too large: %lld bytes"),
				static_cast<long long>(Start), static_cast<long long>(BlockSize));
			Ar.SetError();
			// Zero is below the four-byte minimum, so loading such a block reports it as corrupt.
			BlockSize = 0;
		}
		int32 StoredSize = int32(BlockSize);
		Ar.Seek(Start);
		Ar << StoredSize;
		// Back to the end, or the next write would land on top of the block's content.
		Ar.Seek(End);
		return;
	}

	// Content that was read short or long is corrected here, so what follows the block is read
	// from the right offset.
	if (Ar.IsLoading() && Ar.Tell() - Start != Size)
	{
		Ar.Seek(Start + Size);
	}
}
