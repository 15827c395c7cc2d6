/*
 * Gives one test character its movement component class and lets another log its significance
 * events.
 */
#include "KavriTestTypes.h"

#include "KavriCharacterMovementComponent.h"
#include "UObject/Class.h"

AKavriMovementTestCharacter::AKavriMovementTestCharacter(const FObjectInitializer& ObjectInitializer)
	: AVoxelCharacter(ObjectInitializer.SetDefaultSubobjectClass<UKavriCharacterMovementComponent>(ACharacter::CharacterMovementComponentName))
{
}

void AKavriEventTestCharacter::ProcessEvent(UFunction* Function, void* Parms)
{
	if (Function && Function->GetFName() == FName(TEXT("OnSignificanceChanged")))
	{
		// Parms is the event's argument block, read as two consecutive enum values: the old level,
		// then the new.
		const EKavriSignificance* Levels = static_cast<const EKavriSignificance*>(Parms);
		Changes.Add(FChange{Levels[0], Levels[1]});
	}
	Super::ProcessEvent(Function, Parms);
}
