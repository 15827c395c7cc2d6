#pragma once

// The wire pieces both sculpt kinds' messages are made of, and the bodies of the four messages
// whose fields the kinds share, so that a height and a volume message with the same fields write
// the same bytes:
//
//     FVoxelSculptMessageSerialization::SerializeRoot(Ar, Data, FVoxelSculptVolumeData::StaticStruct());
//     FVoxelSculptMessageSerialization::SerializeServerModifier(Ar, Guid, ModifierBytes, OldHash, NewHash);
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

	// A server's SendBulkData: the hash, then the bytes.
	void SerializeBulkData(FArchive& Ar, FVoxelBulkHash& Hash, TArray<uint8>& Bytes);

	// A server's ApplyModifier: the guid, the modifier's bytes, then the root hashes before and
	// after the edit.
	void SerializeServerModifier(FArchive& Ar, FGuid& Guid, TArray<uint8>& ModifierBytes, FVoxelBulkHash& OldHash, FVoxelBulkHash& NewHash);

	// A client's RequestBulkData: the hash, then the hint (FVoxelUtilities::SerializeBulkHintPtr).
	// A hint that does not read back is dropped.
	void SerializeBulkRequest(FArchive& Ar, FVoxelBulkHash& Hash, TSharedPtr<FVoxelBulkHintData>& Hint);

	// A client's ApplyModifier: the guid, then the modifier's bytes.
	void SerializeClientModifier(FArchive& Ar, FGuid& Guid, TArray<uint8>& ModifierBytes);
}

namespace FVoxelSculptNetwork
{
	// The handler identifier of a replicated sculpt: a 64-bit hash of its path name, folded to
	// lower case, so that every process that loaded the same level pairs the same actor. In a
	// level made at run time (a transient package) the path starts below the package.
	uint64 GetHandlerId(const FString& PathName);
	uint64 GetHandlerId(const UObject& SculptActor);
}
