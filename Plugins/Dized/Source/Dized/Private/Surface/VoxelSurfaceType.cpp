#include "Surface/VoxelSurfaceType.h"

#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Containers/VoxelBitArray.h"
#include "Serialization/Archive.h"

FVoxelSurfaceType::FVoxelSurfaceType(const UVoxelSurfaceTypeInterface* Asset)
{
	bool bIsSmart = false;
	uint16 Index = 0;
	bool bAdded = false;
	GVoxelSurfaceTypeRegistry->FindOrAddSurfaceType(Asset, bIsSmart, Index, bAdded);
	RawValue = uint16(Index << 1 | (bIsSmart ? 1 : 0));
	if (bAdded)
	{
		(void)GVoxelSurfaceTypeRegistry->OnSurfaceTypeAdded(RawValue);
	}
}

FVoxelObjectPtr FVoxelSurfaceType::GetSurfaceTypeInterface() const
{
	FVoxelSurfaceTypeRegistry::FEntry Entry;
	return GVoxelSurfaceTypeRegistry->GetEntry(RawValue, Entry) ? Entry.Object : FVoxelObjectPtr();
}

FVoxelObjectPtr FVoxelSurfaceType::GetSurfaceTypeAsset() const
{
	return (RawValue & 1) ? FVoxelObjectPtr() : GetSurfaceTypeInterface();
}

FName FVoxelSurfaceType::GetFName() const
{
	FVoxelSurfaceTypeRegistry::FEntry Entry;
	return GVoxelSurfaceTypeRegistry->GetEntry(RawValue, Entry) ? Entry.Name : FName();
}

FString FVoxelSurfaceType::GetName() const
{
	const FName Name = GetFName();
	return Name.IsNone() ? FString() : Name.ToString();
}

FGuid FVoxelSurfaceType::GetGuid() const
{
	FVoxelSurfaceTypeRegistry::FEntry Entry;
	return GVoxelSurfaceTypeRegistry->GetEntry(RawValue, Entry) ? Entry.Guid : FGuid();
}

void FVoxelSurfaceType::ForEachSurfaceType(const TFunctionRef<void(FVoxelSurfaceType)> Function)
{
	// A registration may move the tables, and Function may register: walk copies, unlocked.
	FVoxelBitArray Plain;
	FVoxelBitArray Smart;
	GVoxelSurfaceTypeRegistry->GetLiveIndices(Plain, Smart);
	for (int32 Index = 1; Index < Plain.Num(); Index++)
	{
		if (Plain[Index])
		{
			Function(FromRawValue(uint16(Index << 1)));
		}
	}
	for (int32 Index = 1; Index < Smart.Num(); Index++)
	{
		if (Smart[Index])
		{
			Function(FromRawValue(uint16(Index << 1 | 1)));
		}
	}
}

bool FVoxelSurfaceType::Serialize(FArchive& Ar)
{
	if (Ar.GetArchiveName().StartsWith(TEXT("FVoxel"), ESearchCase::IgnoreCase))
	{
		// Indices belong to this run; the GUID names the asset in any run.
		FGuid Guid;
		if (Ar.IsSaving())
		{
			Guid = GetGuid();
		}
		Ar << Guid.A << Guid.B << Guid.C << Guid.D;
		if (Ar.IsLoading() && !Ar.IsError() && !GVoxelSurfaceTypeRegistry->FindSurfaceTypeByGuid(Guid, *this))
		{
			Ar.SetError();
		}
		return true;
	}

	UObject* Object = nullptr;
	if (Ar.IsSaving())
	{
		Object = GetSurfaceTypeInterface().Resolve();
	}
	Ar << Object;
	if (Ar.IsLoading() && !Ar.IsError())
	{
		*this = FVoxelSurfaceType(Cast<UVoxelSurfaceTypeInterface>(Object));
	}
	return true;
}
