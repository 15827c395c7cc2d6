#pragma once

#include "CoreMinimal.h"
#include "UObject/UObjectGlobals.h"

// Objects a test makes and keeps from collection until it releases them, in its TearDown, at
// the point where its objects may go. Assets get an identity, which registries number them by.
//
//     FVoxelRootedTestObjects Objects;
//     UMaterial* Material = Objects.New<UMaterial>();
//     ...
//     Objects.Release();
//
// Game thread only.
class FVoxelRootedTestObjects
{
public:
	template <typename T>
	T* New()
	{
		T* Object = NewObject<T>();
		if constexpr (requires { Object->Guid; })
		{
			Object->Guid = FGuid::NewGuid();
		}
		Object->AddToRoot();
		Rooted.Add(Object);
		return Object;
	}

	void Release()
	{
		for (UObject* Object : Rooted)
		{
			Object->RemoveFromRoot();
		}
		Rooted.Reset();
	}

private:
	TArray<UObject*> Rooted;
};
