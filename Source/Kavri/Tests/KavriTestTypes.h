#pragma once

#include "CoreMinimal.h"
#include "KavriCharacter.h"
#include "VoxelCharacter.h"
#include "KavriTestTypes.generated.h"

// A voxel character that asks for the idle-skipping movement through the initializer, as the
// game character does.
UCLASS()
class AKavriMovementTestCharacter : public AVoxelCharacter
{
	GENERATED_BODY()

public:
	AKavriMovementTestCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};

// Records the significance events the character fires (they have no native body).
UCLASS()
class AKavriEventTestCharacter : public AKavriCharacter
{
	GENERATED_BODY()

public:
	void ProcessEvent(UFunction* Function, void* Parms) override;

	struct FChange
	{
		EKavriSignificance Old;
		EKavriSignificance New;
	};
	TArray<FChange> Changes;
};
