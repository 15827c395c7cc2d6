/*
 * Attaches generated actors to a parent and spawns actors into a chosen level.
 */
#include "PCGActorHelpers.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"

void PCGActorHelpers::AttachToParent(AActor* Actor, AActor* Parent, const EPCGAttachOptions Options, const FPCGContext* Context)
{
	if (!Actor || !Parent || Options != EPCGAttachOptions::Attached)
	{
		return;
	}
	USceneComponent* Root = Actor->GetRootComponent();
	USceneComponent* ParentRoot = Parent->GetRootComponent();
	if (Root && ParentRoot)
	{
		// Keeping the world transform means the actor does not move when attached.
		Root->AttachToComponent(ParentRoot, FAttachmentTransformRules::KeepWorldTransform);
	}
}

void PCGActorHelpers::AttachToParent(AActor* Actor, AActor* Parent, const EPCGAttachOptions Options, const FPCGContext* Context, const FString& SubFolderName)
{
	AttachToParent(Actor, Parent, Options, Context);
}

AActor* PCGActorHelpers::SpawnActor(UWorld* World, ULevel* Level, UClass* Class, const FTransform& Transform, const FActorSpawnParameters& Parameters)
{
	if (!World)
	{
		return nullptr;
	}
	// The caller's parameters are const, so the level is set on a copy; a null Level leaves their
	// own OverrideLevel in force.
	FActorSpawnParameters LevelParameters = Parameters;
	if (Level)
	{
		LevelParameters.OverrideLevel = Level;
	}
	AActor* Actor = World->SpawnActor(Class, LevelParameters);
	if (Actor)
	{
		// The spawn call receives no transform, so it is applied once the actor exists.
		Actor->SetActorTransform(Transform);
		Actor->SetActorScale3D(Transform.GetScale3D());
	}
	return Actor;
}
