#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox2D.h"

class FVoxelHeightModifierRuntime
{
public:
	virtual ~FVoxelHeightModifierRuntime() = default;

	// World XY.
	virtual FVoxelBox2D GetBounds() const = 0;
};

struct FVoxelHeightModifier
{
	virtual ~FVoxelHeightModifier() = default;

	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const
	{
		return nullptr;
	}
};
