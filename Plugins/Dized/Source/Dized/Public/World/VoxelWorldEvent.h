#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "VoxelWorldEvent.generated.h"

// Parameterless Blueprint events of the voxel world and their delegate list. Broadcast visits a
// copy, from the last bound to the first, so a delegate may bind or clear while it runs. Game thread.
DECLARE_DYNAMIC_DELEGATE(FOnVoxelWorldEvent);

// The bound delegates of one voxel-world event. Broadcast visits them from the last bound to the
// first, on a copy, so a delegate may bind or clear the list while it runs. Game thread.
class FVoxelWorldEventList
{
public:
	// An unbound delegate is dropped.
	void Add(const FOnVoxelWorldEvent& Delegate)
	{
		if (Delegate.IsBound())
		{
			Delegates.Add(Delegate);
		}
	}
	void Broadcast() const;

	int32 Num() const
	{
		return Delegates.Num();
	}

private:
	TArray<FOnVoxelWorldEvent> Delegates;
};
