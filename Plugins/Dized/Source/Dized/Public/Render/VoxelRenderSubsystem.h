#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "World/VoxelSubsystem.h"
#include "VoxelRenderSubsystem.generated.h"

// The per-state render subsystem. Meshing is not built yet: it computes nothing and never asks
// for a new state; states that render nothing do not make it.
USTRUCT()
struct FVoxelRenderSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()

public:
	// Set when the render side needs another state (the runtime starts one).
	bool bNeedsNewState = false;
	// What the render side still has to generate, when bHasBoundsToGenerate.
	FVoxelBox BoundsToGenerate;
	bool bHasBoundsToGenerate = false;

	bool IsNeededWithoutRendering() const override
	{
		return false;
	}
};
