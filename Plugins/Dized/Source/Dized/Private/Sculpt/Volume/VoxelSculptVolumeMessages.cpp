/*
 * Defines the wire layout of the messages that volume sculpt owners and clients exchange, with the
 * field layouts left to a shared serialization helper.
 */
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"

namespace
{
	void SerializeRoot(FArchive& Ar, FVoxelBulkPtr& Data)
	{
		FVoxelSculptMessageSerialization::SerializeRoot(Ar, Data, FVoxelSculptVolumeData::StaticStruct());
	}
}

void FVoxelSculptVolumeServerToClientMessage_InitialLoad::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

// The hash travels with the bytes so that the client's loader can match the answer to the load
// waiting for it.
void FVoxelSculptVolumeServerToClientMessage_SendBulkData::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeBulkData(Ar, Hash, Bytes);
}

void FVoxelSculptVolumeServerToClientMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeServerModifier(Ar, Guid, ModifierBytes, OldHash, NewHash);
}

void FVoxelSculptVolumeServerToClientMessage_SetSculptData::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

void FVoxelSculptVolumeClientToServerMessage_RequestBulkData::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeBulkRequest(Ar, Hash, Hint);
}

// Unlike the server's modifier message, this one carries no root hashes: the server fills those in
// once it has applied the edit.
void FVoxelSculptVolumeClientToServerMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	FVoxelSculptMessageSerialization::SerializeClientModifier(Ar, Guid, ModifierBytes);
}
