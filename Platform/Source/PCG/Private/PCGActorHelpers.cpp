#include "PCGActorHelpers.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"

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
		Root->AttachToComponent(ParentRoot, FAttachmentTransformRules::KeepWorldTransform);
	}
}
