/*
 * A character that, when given a component of a voxel world actor as its movement base, takes that
 * actor's root component instead, so the base stays the same while it walks from one component of
 * the world to another.
 */
#include "World/VoxelCharacter.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

AVoxelCharacter::AVoxelCharacter(const FObjectInitializer& ObjectInitializer)
	: ACharacter(ObjectInitializer)
{
}

void AVoxelCharacter::SetBase(UPrimitiveComponent* NewBase, const FName BoneName, bool bNotifyBase)
{
	if (IsValid(NewBase))
	{
		// By path, once: a missing class is not looked for again.
		static UClass* const VoxelWorldClass = LoadClass<AActor>(nullptr, TEXT("/Script/Dized.VoxelWorld"));
		const AActor* Owner = NewBase->GetOwner();
		if (VoxelWorldClass && Owner && Owner->IsA(VoxelWorldClass))
		{
			// A root that is not a primitive cannot be a base; NewBase then stays as passed.
			if (UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(Owner->GetRootComponent()))
			{
				NewBase = Root;
			}
		}
	}
	ACharacter::SetBase(NewBase, BoneName, bNotifyBase);
}
