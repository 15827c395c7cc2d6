/*
 * Stores and restores sculpt save payloads guarded by a check word, loads whole trees of bulk
 * data, and compresses or decompresses save bytes. A payload is laid out as check word, presence
 * flag and, if present, compression flag, byte count and bytes; reading and writing must keep that
 * order. When loading, the caller's payload is cleared first and assigned only after the last
 * check, so a failed load leaves it null with the archive in error.
 */
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Misc/Crc.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Serialization/VoxelBulkData.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Utilities/VoxelCompressionUtilities.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	// Bytes are read in blocks of this size, so a forged count cannot make us allocate more
	// than the archive actually holds plus one block.
	constexpr int64 SaveReadBlockSize = int64(1) << 20;

	// CRC-32 of what follows the check word, as it is stored. Saves written before the word
	// was used hold 0 there and are read unchecked; a CRC that happens to be 0 is written as 0
	// too, which only leaves that one save unchecked.
	uint32 ComputeCheckWord(const bool bHasPayload, const bool bCompressed, const int64 Num, const uint8* Bytes)
	{
		// Flags are hashed as a four-byte 0 or 1, the form in which FArchive stores a bool.
		const uint32 HasPayload32 = bHasPayload ? 1 : 0;
		uint32 Crc = FCrc::MemCrc32(&HasPayload32, sizeof(HasPayload32));
		if (!bHasPayload)
		{
			return Crc;
		}
		const uint32 Compressed32 = bCompressed ? 1 : 0;
		Crc = FCrc::MemCrc32(&Compressed32, sizeof(Compressed32), Crc);
		Crc = FCrc::MemCrc32(&Num, sizeof(Num), Crc);
		for (int64 Offset = 0; Offset < Num; Offset += SaveReadBlockSize)
		{
			// MemCrc32 takes an int32 length, so large payloads have to go in pieces. Passing the
			// previous CRC on gives the same result as one pass: 2.5 MiB is hashed as 1, 1 and 0.5
			// MiB.
			Crc = FCrc::MemCrc32(Bytes + Offset, int32(FMath::Min(SaveReadBlockSize, Num - Offset)), Crc);
		}
		return Crc;
	}

	// Walks the tree through the values already in memory and reads nothing. A null pointer counts
	// as loaded, since there is nothing to load; one missing or failed descendant makes the whole
	// tree count as not loaded.
	bool IsFullyLoaded(const FVoxelBulkPtr& Ptr)
	{
		if (Ptr.IsNull())
		{
			return true;
		}
		const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
		if (!Value || Value->HasLoadFailed())
		{
			return false;
		}
		for (const FVoxelBulkPtr& Child : FVoxelUtilities::CollectBulkPtrs(*Value))
		{
			if (!IsFullyLoaded(Child))
			{
				return false;
			}
		}
		return true;
	}

	// Reads what is not loaded yet without making it the pointers' values.
	bool CanLoadFully(const FVoxelBulkPtr& Ptr, FVoxelBulkLoader& Loader)
	{
		if (Ptr.IsNull())
		{
			return true;
		}
		TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
		if (!Value)
		{
			// The value is kept in this local only, which is enough to go on to its children.
			Value = Ptr.LoadSync(Loader);
		}
		if (Value->HasLoadFailed())
		{
			return false;
		}
		for (const FVoxelBulkPtr& Child : FVoxelUtilities::CollectBulkPtrs(*Value))
		{
			if (!CanLoadFully(Child, Loader))
			{
				return false;
			}
		}
		return true;
	}
}

void FVoxelSculptSaveUtilities::SerializePayload(FArchive& Ar, TSharedPtr<const FVoxelSculptSavePayload>& Payload)
{
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	if (!Ar.IsLoading())
	{
		const bool bHasPayload = Payload.IsValid();
		bool bCompressed = bHasPayload && Payload->bCompressed;
		int64 Num = bHasPayload ? Payload->Bytes.Num() : 0;
		// The check word comes first in the archive, so it has to be computed before anything is
		// written.
		uint32 Check = ComputeCheckWord(bHasPayload, bCompressed, Num, bHasPayload ? Payload->Bytes.GetData() : nullptr);
		bool bHasPayloadValue = bHasPayload;
		Ar << Check;
		Ar << bHasPayloadValue;
		if (bHasPayload)
		{
			Ar << bCompressed;
			Ar << Num;
			// Serialize takes a non-const pointer because it serves both directions; the cast is
			// needed to pass the const payload's bytes.
			Ar.Serialize(const_cast<uint8*>(Payload->Bytes.GetData()), Num);
		}
		return;
	}

	Payload.Reset();

	uint32 Check = 0;
	bool bHasPayload = false;
	Ar << Check;
	Ar << bHasPayload;
	if (Ar.IsError())
	{
		return;
	}
	if (!bHasPayload)
	{
		// The presence flag is covered by the check word too, so a flag that was changed from true
		// to false is detected here, unless the word is 0.
		if (Check != 0 && Check != ComputeCheckWord(false, false, 0, nullptr))
		{
			Ar.SetError();
		}
		return;
	}

	bool bCompressed = false;
	int64 Num = 0;
	Ar << bCompressed;
	Ar << Num;
	if (Ar.IsError() || Num < 0)
	{
		Ar.SetError();
		return;
	}
	const int64 TotalSize = Ar.TotalSize();
	// A negative total means the archive does not know its size, and then only the block-wise
	// reading below limits allocation. Subtracting the position, not adding it to Num, keeps a
	// huge count from overflowing.
	if (TotalSize >= 0 && Num > TotalSize - Ar.Tell())
	{
		Ar.SetError();
		return;
	}

	const TSharedRef<FVoxelSculptSavePayload> NewPayload = MakeShared<FVoxelSculptSavePayload>();
	NewPayload->bCompressed = bCompressed;
	// The error flag is tested before each block, so reading stops at the first block that fails
	// and no further memory is added.
	for (int64 Offset = 0; Offset < Num && !Ar.IsError(); Offset += SaveReadBlockSize)
	{
		const int64 BlockSize = FMath::Min(SaveReadBlockSize, Num - Offset);
		NewPayload->Bytes.AddUninitialized(BlockSize);
		Ar.Serialize(NewPayload->Bytes.GetData() + Offset, BlockSize);
	}
	if (Ar.IsError())
	{
		return;
	}
	if (Check != 0 && Check != ComputeCheckWord(true, bCompressed, Num, NewPayload->Bytes.GetData()))
	{
		Ar.SetError();
		return;
	}
	Payload = NewPayload;
}

bool FVoxelSculptSaveUtilities::LoadFully(const FVoxelBulkPtr& Root, FVoxelBulkLoader& Loader)
{
	if (IsFullyLoaded(Root))
	{
		return true;
	}
	// A trial read of the whole tree comes first, so that when part of it cannot be loaded, this
	// returns before the real load has changed the pointers.
	if (!CanLoadFully(Root, Loader))
	{
		return false;
	}
	FVoxelBulkPtr::LoadSyncRecursive(Root, Loader);
	// Checked again because the real load is a separate step, and its outcome is not taken from
	// the trial.
	return IsFullyLoaded(Root);
}

bool FVoxelSculptSaveUtilities::CompressSaveBytes(const TArray64<uint8>& Bytes, TArray64<uint8>& OutBytes)
{
	return FVoxelUtilities::Compress(
		Bytes,
		OutBytes,
		true,
		FOodleDataCompression::ECompressor::Leviathan,
		FOodleDataCompression::ECompressionLevel::Optimal3);
}

bool FVoxelSculptSaveUtilities::TakeSaveBytes(TArray64<uint8>&& Written, const bool bCompress, TArray64<uint8>& OutBytes)
{
	if (!bCompress)
	{
		// Without compression the buffer is moved, not copied, so Written must not be used for its
		// contents afterwards.
		OutBytes = MoveTemp(Written);
		return true;
	}
	return CompressSaveBytes(Written, OutBytes);
}

bool FVoxelSculptSaveUtilities::GetReadableBytes(const TConstArrayView64<uint8> Bytes, const bool bCompressed, TArray64<uint8>& Decompressed, TConstArrayView64<uint8>& OutBytes)
{
	// OutBytes is a view and owns nothing: it shows either Bytes or Decompressed, and that storage
	// must outlive it. If decompression fails it still shows the compressed input, so callers must
	// test the return value before reading it.
	OutBytes = Bytes;
	if (!bCompressed)
	{
		return true;
	}
	if (!FVoxelUtilities::Decompress(Bytes, Decompressed, true))
	{
		return false;
	}
	OutBytes = Decompressed;
	return true;
}
