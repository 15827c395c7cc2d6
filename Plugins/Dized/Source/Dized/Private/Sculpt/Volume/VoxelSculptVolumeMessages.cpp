#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"

namespace
{
	using FVoxelSculptMessageSerialization::SerializeBytes;
	using FVoxelSculptMessageSerialization::SerializeGuid;

	void SerializeRoot(FArchive& Ar, FVoxelBulkPtr& Data)
	{
		FVoxelSculptMessageSerialization::SerializeRoot(Ar, Data, FVoxelSculptVolumeData::StaticStruct());
	}
}

void FVoxelSculptVolumeServerToClientMessage_InitialLoad::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

void FVoxelSculptVolumeServerToClientMessage_SendBulkData::Serialize(FArchive& Ar)
{
	Ar << Hash;
	SerializeBytes(Ar, Bytes);
}

void FVoxelSculptVolumeServerToClientMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	SerializeGuid(Ar, Guid);
	SerializeBytes(Ar, ModifierBytes);
	Ar << OldHash << NewHash;
}

void FVoxelSculptVolumeServerToClientMessage_SetSculptData::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

void FVoxelSculptVolumeClientToServerMessage_RequestBulkData::Serialize(FArchive& Ar)
{
	Ar << Hash;
	FVoxelUtilities::SerializeBulkHintPtr(Hint, Ar);
	if (Ar.IsLoading() && Ar.IsError())
	{
		Hint.Reset();
	}
}

void FVoxelSculptVolumeClientToServerMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	SerializeGuid(Ar, Guid);
	SerializeBytes(Ar, ModifierBytes);
}
