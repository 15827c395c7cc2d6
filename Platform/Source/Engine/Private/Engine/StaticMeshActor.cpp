/*
 * Builds an actor whose root is a static mesh component, immobile by default; SetMobility changes
 * the component's setting and does nothing without one.
 */
#include "Engine/StaticMeshActor.h"

#include "Components/StaticMeshComponent.h"

AStaticMeshActor::AStaticMeshActor()
{
	StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("StaticMeshComponent0"));
	StaticMeshComponent->Mobility = EComponentMobility::Static;
	RootComponent = StaticMeshComponent.Get();
}

void AStaticMeshActor::SetMobility(const EComponentMobility::Type InMobility)
{
	if (StaticMeshComponent)
	{
		StaticMeshComponent->Mobility = InMobility;
	}
}
