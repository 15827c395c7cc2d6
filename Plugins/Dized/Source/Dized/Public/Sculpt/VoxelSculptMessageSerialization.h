#pragma once

// The wire pieces both sculpt kinds' messages are made of, so that a height and a volume message
// with the same fields write the same bytes:
//
//     FVoxelSculptMessageSerialization::SerializeGuid(Ar, Guid);
//     FVoxelSculptMessageSerialization::SerializeBytes(Ar, ModifierBytes);
//     FVoxelSculptMessageSerialization::SerializeRoot(Ar, Data, FVoxelSculptVolumeData::StaticStruct());
//
// Reading never allocates more than the archive still holds; any refusal is an archive error, and
// the framing then drops the whole message.

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Serialization/VoxelBulkData.h"

namespace FVoxelSculptMessageSerialization
{
	// A, B, C, D as four uint32.
	void SerializeGuid(FArchive& Ar, FGuid& Guid);

	// The most bytes one array of a message read from a network archive may hold (16 MiB).
	constexpr int32 MaxNetworkBytes = 0x1000000;

	// int32 count, then the bytes. A negative count, one larger than what is left, or on a
	// network archive one above MaxNetworkBytes, is an error.
	void SerializeBytes(FArchive& Ar, TArray<uint8>& Bytes);

	// The root inline, its chunks as hashes (FVoxelBulkPtr::SerializeShallow). Writing a null or
	// unloaded root is an error: the receiver would build an empty root in its place. A root that
	// does not read back leaves Data null.
	void SerializeRoot(FArchive& Ar, FVoxelBulkPtr& Data, UScriptStruct* RootStruct);
}
