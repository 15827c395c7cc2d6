/*
 * Keeps an object's asset path as a name and loads it on request, giving null for an empty path
 * or, for classes, when the loaded object is not a class.
 */
#include "PinTypes/VoxelSoftObjectPath.h"
#include "UObject/SoftObjectPath.h"
#include "Templates/Casts.h"

FVoxelSoftObjectPath FVoxelSoftObjectPath::Make(const UObject* Object)
{
	FVoxelSoftObjectPath Result;
	if (Object)
	{
		Result.Path = FSoftObjectPath(Object).GetAssetPathName();
	}
	return Result;
}

UObject* FVoxelSoftObjectPath::LoadSynchronous() const
{
	if (Path.IsNone())
	{
		return nullptr;
	}
	return FSoftObjectPath(Path.ToString()).TryLoad();
}

UClass* FVoxelSoftClassPath::LoadClassSynchronous() const
{
	return Cast<UClass>(LoadSynchronous());
}
