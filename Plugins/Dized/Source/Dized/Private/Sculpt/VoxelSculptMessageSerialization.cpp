#include "Sculpt/VoxelSculptMessageSerialization.h"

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
		Ar.SetError();
		return;
	}
	Data.SerializeShallow(Ar, RootStruct);
	if (Ar.IsLoading() && Ar.IsError())
	{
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
