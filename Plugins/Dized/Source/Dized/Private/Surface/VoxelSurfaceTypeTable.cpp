#include "Surface/VoxelSurfaceTypeTable.h"

#include "Surface/VoxelSurfaceTypeInterface.h"

TSharedRef<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTable::Get()
{
	return GVoxelSurfaceTypeTableHolder->GetTable();
}

TSharedRef<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTableHolder::GetTable()
{
	Lock.Lock();
	if (!Table)
	{
		Table = MakeShared<const FVoxelSurfaceTypeTable>();
	}
	const TSharedRef<const FVoxelSurfaceTypeTable> Result = Table.ToSharedRef();
	Lock.Unlock();
	return Result;
}

uint16 FVoxelSurfaceTypeRegistry::FindOrAddSurfaceType(const UVoxelSurfaceTypeInterface* Asset, bool& bOutIsSmart)
{
	bOutIsSmart = false;
	if (!Asset)
	{
		return 0;
	}
	bOutIsSmart = Asset->IsSmartSurfaceType();
	FTable& Table = Tables[bOutIsSmart ? 1 : 0];
	const FVoxelObjectPtr Object(Asset);

	Lock.Lock();
	if (Table.Names.Num() == 0)
	{
		// Index 0 is reserved: raw values 0 and 1 mean no surface type.
		Table.Names.Add({});
	}
	uint16 Index = 0;
	if (const uint16* Existing = Table.ObjectToIndex.Find(Object))
	{
		Index = *Existing;
	}
	else if (Table.Names.Num() <= 32767)
	{
		// 15 bits of index; a full table leaves later assets without a surface type rather than
		// wrapping onto an earlier one.
		Index = uint16(Table.Names.Num());
		Table.Names.Add(Asset->GetName());
		Table.ObjectToIndex.Add(Object, Index);
	}
	Lock.Unlock();
	return Index;
}

FString FVoxelSurfaceTypeRegistry::GetName(const bool bIsSmart, const uint16 Index)
{
	Lock.Lock();
	const TArray<FString>& Names = Tables[bIsSmart ? 1 : 0].Names;
	FString Name = Names.IsValidIndex(Index) ? Names[Index] : FString();
	Lock.Unlock();
	return Name;
}

FVoxelObjectPtr FVoxelSurfaceTypeRegistry::GetObject(const bool bIsSmart, const uint16 Index)
{
	FVoxelObjectPtr Result;
	Lock.Lock();
	for (const auto& It : Tables[bIsSmart ? 1 : 0].ObjectToIndex)
	{
		if (It.Value == Index)
		{
			Result = It.Key;
			break;
		}
	}
	Lock.Unlock();
	return Result;
}
