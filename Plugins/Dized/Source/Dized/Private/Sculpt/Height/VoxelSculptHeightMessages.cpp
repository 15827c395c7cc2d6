#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Hash/CityHash.h"
#include "UObject/Package.h"

namespace
{
	void SerializeGuid(FArchive& Ar, FGuid& Guid)
	{
		Ar << Guid.A << Guid.B << Guid.C << Guid.D;
	}

	// int32 count, then the bytes; a count the rest of the archive cannot hold is an error, found
	// before anything is allocated.
	void SerializeBytes(FArchive& Ar, TArray<uint8>& Bytes)
	{
		int32 Num = Bytes.Num();
		Ar << Num;
		if (Ar.IsLoading())
		{
			Bytes.Reset();
			if (Ar.IsError() || Num < 0 || Num > Ar.TotalSize() - Ar.Tell())
			{
				Ar.SetError();
				return;
			}
			Bytes.SetNumUninitialized(Num);
		}
		Ar.Serialize(Bytes.GetData(), Bytes.Num());
	}

	void SerializeRoot(FArchive& Ar, FVoxelBulkPtr& Data)
	{
		if (Ar.IsSaving() && (Data.IsNull() || !Data.IsLoaded()))
		{
			// Nothing to send: the receiver would build an empty root in its place.
			Ar.SetError();
			return;
		}
		Data.SerializeShallow(Ar, FVoxelSculptHeightData::StaticStruct());
		if (Ar.IsLoading() && Ar.IsError())
		{
			Data = {};
		}
	}
}

void FVoxelSculptHeightServerToClientMessage_InitialLoad::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

void FVoxelSculptHeightServerToClientMessage_SendBulkData::Serialize(FArchive& Ar)
{
	Ar << Hash;
	SerializeBytes(Ar, Bytes);
}

void FVoxelSculptHeightServerToClientMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	SerializeGuid(Ar, Guid);
	SerializeBytes(Ar, ModifierBytes);
	Ar << PreviousHash << NewHash;
}

void FVoxelSculptHeightServerToClientMessage_SetSculptData::Serialize(FArchive& Ar)
{
	SerializeRoot(Ar, Data);
}

void FVoxelSculptHeightClientToServerMessage_RequestBulkData::Serialize(FArchive& Ar)
{
	Ar << Hash;
	FVoxelUtilities::SerializeBulkHintPtr(Hint, Ar);
	if (Ar.IsLoading() && Ar.IsError())
	{
		Hint.Reset();
	}
}

void FVoxelSculptHeightClientToServerMessage_ApplyModifier::Serialize(FArchive& Ar)
{
	SerializeGuid(Ar, Guid);
	SerializeBytes(Ar, ModifierBytes);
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
