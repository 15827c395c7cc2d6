#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Hash/CityHash.h"
#include "UObject/Package.h"

namespace
{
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

uint64 FVoxelSculptHeightNetwork::GetHandlerId(const FString& PathName)
{
	const FTCHARToUTF8 Utf8(*PathName.ToLower());
	const uint64 Hash = CityHash64(Utf8.Get(), uint32(Utf8.Length()));
	// 0 means "no handler" to the channel.
	return Hash == 0 ? 1 : Hash;
}

uint64 FVoxelSculptHeightNetwork::GetHandlerId(const UObject& SculptActor)
{
	// A level made at run time lives in a package whose name is the process's own: peers share
	// only the path inside it.
	const UPackage* Package = SculptActor.GetOutermost();
	if (Package && Package != &SculptActor && Package->HasAnyFlags(RF_Transient))
	{
		return GetHandlerId(SculptActor.GetPathName(Package));
	}
	return GetHandlerId(SculptActor.GetPathName());
}
