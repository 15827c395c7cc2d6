#pragma once

#include "CoreMinimal.h"
#include "UObject/ConstructorHelpers.h"

namespace Dized
{
	// Finds or loads the asset and keeps it for the rest of the process; null when it cannot be loaded.
	template <typename T>
	T* LoadDefaultAsset(const TCHAR* Path)
	{
		const ConstructorHelpers::FObjectFinder<T> Finder(Path);
		if (Finder.Object)
		{
			Finder.Object->AddToRoot();
		}
		return Finder.Object;
	}
}
