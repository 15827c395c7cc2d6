#pragma once

#include "CoreMinimal.h"
#include "UObject/UObjectGlobals.h"

namespace ConstructorHelpers
{
	// Loads an object from a constructor. The path may carry its class as "/Script/Engine.Class'Path'".
	template <typename T>
	struct FObjectFinder
	{
		T* Object = nullptr;

		explicit FObjectFinder(const TCHAR* ObjectToFind)
		{
			FString Path = ObjectToFind;
			int32 Quote = INDEX_NONE;
			if (Path.FindChar(TEXT('\''), Quote) && Path.EndsWith(TEXT("'")))
			{
				Path = Path.Mid(Quote + 1, Path.Len() - Quote - 2);
			}
			// A package path names the asset of the package's own name.
			int32 Slash = INDEX_NONE;
			int32 Dot = INDEX_NONE;
			if (!Path.FindChar(TEXT('.'), Dot) && Path.FindLastChar(TEXT('/'), Slash))
			{
				Path += TEXT(".") + Path.Mid(Slash + 1);
			}
			Object = LoadObject<T>(nullptr, *Path);
		}

		bool Succeeded() const
		{
			return Object != nullptr;
		}
	};
}
