/*
 * Reads and writes the fields of sculpt messages and derives a handler id from a sculpt actor's
 * path. Each serializer handles both directions with one sequence of calls, so that order is the
 * message format and both ends must share it. The serializers return nothing: failure shows only
 * in the archive's error flag, which callers must check after loading.
 */
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Hash/CityHash.h"
#include "UObject/Package.h"

void FVoxelSculptMessageSerialization::SerializeGuid(FArchive& Ar, FGuid& Guid)
{
	Ar << Guid.A << Guid.B << Guid.C << Guid.D;
}

void FVoxelSculptMessageSerialization::SerializeBytes(FArchive& Ar, TArray<uint8>& Bytes)
{
	int32 Num = Bytes.Num();
	Ar << Num;
	if (Ar.IsLoading())
	{
		Bytes.Reset();
		// Checked before anything is allocated. A peer's count is bounded however many bytes its
		// message holds.
		if (Ar.IsError() || Num < 0 || (Ar.IsNetArchive() && Num > MaxNetworkBytes) || Num > Ar.TotalSize() - Ar.Tell())
		{
			// With 60 bytes left in the archive, a count of 61 ends here, and Bytes has already
			// been emptied.
			Ar.SetError();
			return;
		}
		Bytes.SetNumUninitialized(Num);
	}
	Ar.Serialize(Bytes.GetData(), Bytes.Num());
}

void FVoxelSculptMessageSerialization::SerializeRoot(FArchive& Ar, FVoxelBulkPtr& Data, UScriptStruct* RootStruct)
{
	if (Ar.IsSaving() && (Data.IsNull() || !Data.IsLoaded()))
	{
		// There is no loaded value to write, so the archive is put in error before anything of the
		// root is stored.
		Ar.SetError();
		return;
	}
	Data.SerializeShallow(Ar, RootStruct);
	if (Ar.IsLoading() && Ar.IsError())
	{
		// Drops what a failed read left behind, so the caller gets a null pointer and not a partly
		// read root.
		Data = {};
	}
}

void FVoxelSculptMessageSerialization::SerializeBulkData(FArchive& Ar, FVoxelBulkHash& Hash, TArray<uint8>& Bytes)
{
	Ar << Hash;
	SerializeBytes(Ar, Bytes);
}

void FVoxelSculptMessageSerialization::SerializeServerModifier(FArchive& Ar, FGuid& Guid, TArray<uint8>& ModifierBytes, FVoxelBulkHash& OldHash, FVoxelBulkHash& NewHash)
{
	SerializeGuid(Ar, Guid);
	SerializeBytes(Ar, ModifierBytes);
	Ar << OldHash << NewHash;
}

void FVoxelSculptMessageSerialization::SerializeBulkRequest(FArchive& Ar, FVoxelBulkHash& Hash, TSharedPtr<FVoxelBulkHintData>& Hint)
{
	Ar << Hash;
	FVoxelUtilities::SerializeBulkHintPtr(Hint, Ar);
	if (Ar.IsLoading() && Ar.IsError())
	{
		Hint.Reset();
	}
}

void FVoxelSculptMessageSerialization::SerializeClientModifier(FArchive& Ar, FGuid& Guid, TArray<uint8>& ModifierBytes)
{
	SerializeGuid(Ar, Guid);
	SerializeBytes(Ar, ModifierBytes);
}

uint64 FVoxelSculptNetwork::GetHandlerId(const FString& PathName)
{
	// Lower case makes the id independent of letter case, which Unreal object names ignore and
	// which may differ between processes.
	const FTCHARToUTF8 Utf8(*PathName.ToLower());
	const uint64 Hash = CityHash64(Utf8.Get(), uint32(Utf8.Length()));
	// 0 means "no handler" to the channel.
	return Hash == 0 ? 1 : Hash;
}

uint64 FVoxelSculptNetwork::GetHandlerId(const UObject& SculptActor)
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
