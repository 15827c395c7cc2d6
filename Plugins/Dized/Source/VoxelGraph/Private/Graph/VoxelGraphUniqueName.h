#pragma once

#include "CoreMinimal.h"

namespace VoxelGraphUniqueName
{
	// None becomes Fallback; a name already in Names steps its number until it is free ("Speed"
	// after "Speed" becomes "Speed_0"); the result is added to Names.
	inline void MakeUnique(FName& Name, TSet<FName>& Names, const FName Fallback)
	{
		if (Name.IsNone())
		{
			Name = Fallback;
		}
		while (Names.Contains(Name))
		{
			Name = FName(Name, Name.GetNumber() + 1);
		}
		Names.Add(Name);
	}
}
