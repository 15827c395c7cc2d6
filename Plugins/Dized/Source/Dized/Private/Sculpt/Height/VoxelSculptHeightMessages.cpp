/*
 * Serializes the height sculpt's network messages by passing their fields to the shared sculpt
 * serialization. Since an FArchive either saves or loads, one function serves both sender and
 * receiver and keeps their field order the same.
 */
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"

namespace
{
	// Shared by the two messages that carry a root, so both give the same struct as its type.
	void SerializeRoot(FArchive& Ar, FVoxelBulkPtr& Data)
	{
		FVoxelSculptMessageSerialization::SerializeRoot(Ar, Data, FVoxelSculptHeightData::StaticStruct());
	}
}

void FVoxelSculptHeightServerToClientMessage_InitialLoad::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

void FVoxelSculptHeightServerToClientMessage_SendBulkData::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeBulkData(Ar, Hash, Bytes);
}

void FVoxelSculptHeightServerToClientMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeServerModifier(Ar, Guid, ModifierBytes, PreviousHash, NewHash);
}

void FVoxelSculptHeightServerToClientMessage_SetSculptData::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

void FVoxelSculptHeightClientToServerMessage_RequestBulkData::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeBulkRequest(Ar, Hash, Hint);
}

void FVoxelSculptHeightClientToServerMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeClientModifier(Ar, Guid, ModifierBytes);
}
