#include "Nodes/VoxelNodePinNames.h"

namespace
{
	// Filled during static initialisation only, so it needs no lock.
	TArray<const FVoxelPinNameList*>& GetPinNameLists()
	{
		static TArray<const FVoxelPinNameList*> Lists;
		return Lists;
	}
}

FVoxelPinNameList::FVoxelPinNameList(const ANSICHAR* InOwnerName, const std::initializer_list<const FName*> PinNames)
	: OwnerName(InOwnerName)
{
	Names.Reserve(static_cast<int32>(PinNames.size()));
	for (const FName* PinName : PinNames)
	{
		Names.Add(*PinName);
	}
	GetPinNameLists().Add(this);
}

TConstArrayView<const FVoxelPinNameList*> FVoxelPinNameList::GetAll()
{
	return GetPinNameLists();
}

const FVoxelPinNameList* FVoxelPinNameList::Find(const FName InOwnerName)
{
	for (const FVoxelPinNameList* List : GetPinNameLists())
	{
		if (List->OwnerName == InOwnerName)
		{
			return List;
		}
	}
	return nullptr;
}
