/*
 * Serializes an object reference as its path name and, on loading, looks it up without loading it.
 */
#include "UObject/CoreNet.h"
#include "Serialization/Archive.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"

bool UPackageMap::SerializeObject(FArchive& Ar, UClass* Class, UObject*& Object)
{
	FString Path;
	if (Ar.IsSaving())
	{
		Path = Object ? Object->GetPathName() : FString();
		Ar << Path;
		return !Ar.IsError();
	}

	Ar << Path;
	Object = nullptr;
	if (Ar.IsError())
	{
		return false;
	}
	if (!Path.IsEmpty())
	{
		UObject* Found = StaticFindObject(Class, nullptr, *Path);
		if (Found && (!Class || Found->IsA(Class)))
		{
			Object = Found;
		}
	}
	// An unknown path still succeeds with a null Object; only archive errors fail.
	return true;
}
