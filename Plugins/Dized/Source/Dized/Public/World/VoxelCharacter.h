#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Character.h"
#include "VoxelCharacter.generated.h"

// The voxel world's character. It adds nothing to the engine character on purpose: a subclass's
// calls to its parent's begin play, end play and controller notification reach the engine
// character directly, and subobject class overrides on the initializer pass through unchanged.
UCLASS(Config = Game)
class AVoxelCharacter : public ACharacter
{
	GENERATED_BODY()

public:
	AVoxelCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
