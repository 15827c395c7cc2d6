#pragma once

#include "CoreMinimal.h"

class FVoxelBulkLoader;
class FVoxelBulkPtr;

// What height and volume sculpt saves share: the saved bytes, their stored form, and loading a
// whole chunk tree before it is written inline.
//
//     TSharedPtr<const FVoxelSculptSavePayload> Payload = ...;
//     FVoxelSculptSaveUtilities::SerializePayload(Ar, Payload); // loading: null unless it all checks out
//
// The stored form starts with a check word over what follows, so a damaged byte is refused
// instead of loading as other terrain; a 0 there (saves written before the word was used) reads
// unchecked. Nothing is allocated beyond the bytes the archive holds.

// One saved copy of a sculpt's data, compressed or not. Immutable once shared.
struct FVoxelSculptSavePayload
{
	bool bCompressed = false;
	TArray64<uint8> Bytes;
};

namespace FVoxelSculptSaveUtilities
{
	// Check word, payload flag, then the compressed flag and the 64-bit counted bytes. On load a
	// word that does not match, a bad bool or a count past the input sets the archive's error
	// and leaves Payload null.
	void SerializePayload(FArchive& Ar, TSharedPtr<const FVoxelSculptSavePayload>& Payload);

	// Loads every chunk under Root through Loader, committing nothing unless all of them load;
	// false (the data left as they were) when one is missing or corrupt.
	bool LoadFully(const FVoxelBulkPtr& Root, FVoxelBulkLoader& Loader);

	// The parallel Leviathan blob of saves; false when compression fails.
	bool CompressSaveBytes(const TArray64<uint8>& Bytes, TArray64<uint8>& OutBytes);
	// The bytes of a written save into OutBytes, compressed when bCompress; false when
	// compression fails.
	bool TakeSaveBytes(TArray64<uint8>&& Written, bool bCompress, TArray64<uint8>& OutBytes);
	// The bytes a save is read from: Bytes, or their decompression into Decompressed when
	// bCompressed; false when they do not decompress.
	bool GetReadableBytes(TConstArrayView64<uint8> Bytes, bool bCompressed, TArray64<uint8>& Decompressed, TConstArrayView64<uint8>& OutBytes);
}
