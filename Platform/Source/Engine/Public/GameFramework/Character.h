#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"
#include "Character.generated.h"

class UCharacterMovementComponent;
class UPrimitiveComponent;
class USceneComponent;
class USkeletalMeshComponent;

// A walking pawn: a root scene component, a skeletal mesh and a character movement component.
// A subclass picks another movement class by name before this constructor runs:
//
//   AMyCharacter::AMyCharacter(const FObjectInitializer& ObjectInitializer)
//       : Super(ObjectInitializer.SetDefaultSubobjectClass<UMyMovement>(ACharacter::CharacterMovementComponentName)) {}
UCLASS(Config = Game)
class ACharacter : public APawn
{
	GENERATED_BODY()

public:
	ACharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	static const FName MeshComponentName;
	static const FName CharacterMovementComponentName;
	static const FName RootComponentName;

	USkeletalMeshComponent* GetMesh() const { return Mesh; }
	UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }

	// The component the character stands on, if any.
	USceneComponent* GetMovementBase() const { return MovementBase; }
	void SetMovementBase(USceneComponent* NewBase) { MovementBase = NewBase; }
	// The bone of the base the character stands on (none for a base without bones).
	FName GetBasedMovementBoneName() const { return BasedMovementBoneName; }

	// Sets the component the character stands on (null: none) and its bone. When the base or the
	// bone changed and bNotifyBase is set, BaseChange runs.
	virtual void SetBase(UPrimitiveComponent* NewBase, const FName BoneName = NAME_None, bool bNotifyBase = true);
	// Observations for tests: the notified base changes.
	int32 NumBaseChanges = 0;

	bool IsPlayingNetworkedRootMotionMontage() const { return bPlayingNetworkedRootMotionMontage; }

	bool bPressedJump = false;
	bool bIsCrouched = false;
	bool bPlayingNetworkedRootMotionMontage = false;

	// Observations for tests: how often the actor tick ran.
	int32 NumActorTicks = 0;
	void Tick(float DeltaSeconds) override;

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
	// The base changed (SetBase with bNotifyBase).
	virtual void BaseChange() {}

private:
	USkeletalMeshComponent* Mesh = nullptr;
	UCharacterMovementComponent* CharacterMovement = nullptr;
	USceneComponent* MovementBase = nullptr;
	FName BasedMovementBoneName;
};

namespace MovementBaseUtility
{
	// A base that moves: standing on it needs full movement updates.
	ENGINE_API bool IsDynamicBase(const USceneComponent* MovementBase);
}
