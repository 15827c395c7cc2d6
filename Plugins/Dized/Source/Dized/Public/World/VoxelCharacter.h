#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Character.h"
#include "VoxelCharacter.generated.h"

// The voxel world's character: standing on any component of a voxel world actor (a chunk, a
// collision component), it is based on the world's root component instead, so that it moves with
// the world as a whole and keeps its base while chunks come and go.
//
//     Character->SetBase(ChunkComponent);   // GetMovementBase() is the voxel world's root component
//
// Otherwise it adds nothing to the engine character on purpose: a subclass's calls to its
// parent's begin play, end play and controller notification reach the engine character directly,
// and subobject class overrides on the initializer pass through unchanged. Game thread.
UCLASS(Config = Game)
class AVoxelCharacter : public ACharacter
{
	GENERATED_BODY()

public:
	AVoxelCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void SetBase(UPrimitiveComponent* NewBase, const FName BoneName = NAME_None, bool bNotifyBase = true) override;
};
