/*
 * Builds a pawn with a root, a mesh and a movement component, and records what it stands on. The
 * constructor ties the movement component to the character and its root, which is how the
 * component's tick later moves the actor. SetBase changes the base and its bone together.
 */
#include "GameFramework/Character.h"

#include "Components/SkeletalMeshComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/GCObject.h"

const FName ACharacter::MeshComponentName(TEXT("CharacterMesh0"));
const FName ACharacter::CharacterMovementComponentName(TEXT("CharMoveComp"));
const FName ACharacter::RootComponentName(TEXT("CollisionCylinder"));

ACharacter::ACharacter(const FObjectInitializer& ObjectInitializer)
	: APawn(ObjectInitializer)
{
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(RootComponentName);
	SetRootComponent(Root);
	Mesh = CreateDefaultSubobject<USkeletalMeshComponent>(MeshComponentName);
	CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>(CharacterMovementComponentName);
	// Without these two links the movement component would neither drain the character's input nor
	// move anything.
	if (CharacterMovement)
	{
		CharacterMovement->CharacterOwner = this;
		CharacterMovement->UpdatedComponent = Root;
	}
}

void ACharacter::Tick(float DeltaSeconds)
{
	++NumActorTicks;
	Super::Tick(DeltaSeconds);
}

void ACharacter::SetBase(UPrimitiveComponent* NewBase, const FName BoneName, bool bNotifyBase)
{
	if (NewBase == MovementBase && BoneName == BasedMovementBoneName)
	{
		return;
	}
	MovementBase = NewBase;
	// A bone name means nothing without a base, so clearing the base clears it too.
	BasedMovementBoneName = NewBase ? BoneName : FName(NAME_None);
	// Without bNotifyBase the base changes silently: no count and no BaseChange call.
	if (bNotifyBase)
	{
		++NumBaseChanges;
		BaseChange();
	}
}

void ACharacter::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	ACharacter* This = static_cast<ACharacter*>(InThis);
	Collector.AddReferencedObject(This->Mesh, This);
	Collector.AddReferencedObject(This->CharacterMovement, This);
	Collector.AddReferencedObject(This->MovementBase, This);
}

// Only a movable base counts; static, stationary and null ones do not.
bool MovementBaseUtility::IsDynamicBase(const USceneComponent* MovementBase)
{
	return MovementBase && MovementBase->Mobility == EComponentMobility::Movable;
}
