/*
 * Stores references to assets and classes as path names and turns them back into objects by
 * loading. The pin types convert in both directions: MakeStructValue records a path, and GetObject
 * loads it, which can block the calling thread.
 */
#include "VoxelSoftObjectPath.h"
#include "UObject/SoftObjectPath.h"
#include "Templates/Casts.h"

FVoxelSoftObjectPath FVoxelSoftObjectPath::Make(const UObject* Object)
{
	FVoxelSoftObjectPath Result;
	if (Object)
	{
		// Keeps the package and asset name only, so an object inside an asset is recorded as that
		// asset.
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
	// TryLoad gives null when nothing can be loaded from the path.
	return FSoftObjectPath(Path.ToString()).TryLoad();
}

UClass* FVoxelSoftClassPath::LoadClassSynchronous() const
{
	// Null as well when the path leads to an object that is not a class.
	return Cast<UClass>(LoadSynchronous());
}

UClass* FVoxelSoftObjectPathPinType::GetAllowedClass() const
{
	return UObject::StaticClass();
}

FVoxelObjectPtr FVoxelSoftObjectPathPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	if (Struct != GetStruct() || !Memory)
	{
		return {};
	}
	return FVoxelObjectPtr(static_cast<const FVoxelSoftObjectPath*>(Memory)->LoadSynchronous());
}

FVoxelInstancedStruct FVoxelSoftObjectPathPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelInstancedStruct Result;
	Result.InitializeAs(GetStruct());
	Result.Get<FVoxelSoftObjectPath>() = FVoxelSoftObjectPath::Make(Object);
	return Result;
}

UClass* FVoxelSoftClassPathPinType::GetAllowedClass() const
{
	return UClass::StaticClass();
}

FVoxelObjectPtr FVoxelSoftClassPathPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	if (Struct != GetStruct() || !Memory)
	{
		return {};
	}
	return FVoxelObjectPtr(static_cast<const FVoxelSoftClassPath*>(Memory)->LoadClassSynchronous());
}

FVoxelInstancedStruct FVoxelSoftClassPathPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelInstancedStruct Result;
	Result.InitializeAs(GetStruct());
	// Anything but a class leaves the path at its default.
	if (const UClass* Class = Cast<UClass>(Object))
	{
		// Make returns the base type, so only the base part of the class path is assigned.
		static_cast<FVoxelSoftObjectPath&>(Result.Get<FVoxelSoftClassPath>()) = FVoxelSoftObjectPath::Make(Class);
	}
	return Result;
}
