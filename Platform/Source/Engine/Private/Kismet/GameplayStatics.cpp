/*
 * Offers world-level helpers that find the world through a context object: one collects actors by
 * class, the other places a decal on an actor spawned for it.
 */
#include "Kismet/GameplayStatics.h"

#include "Components/DecalComponent.h"

#include "EngineUtils.h"

void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors)
{
	// Emptied first, so a missing class or world gives an empty list and not old results.
	OutActors.Reset();
	UClass* Class = ActorClass.Get();
	const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	if (!Class || !World)
	{
		return;
	}
	for (TActorIterator<AActor> It(World, Class); It; ++It)
	{
		OutActors.Add(*It);
	}
}

UDecalComponent* UGameplayStatics::SpawnDecalAtLocation(const UObject* WorldContextObject, UMaterialInterface* DecalMaterial, const FVector DecalSize,
	const FVector Location, const FRotator Rotation, const float LifeSpan)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	if (!World || !DecalMaterial)
	{
		return nullptr;
	}
	AActor* Actor = World->SpawnActor<AActor>();
	if (!Actor)
	{
		return nullptr;
	}
	UDecalComponent* Decal = NewObject<UDecalComponent>(Actor);
	Decal->SetDecalMaterial(DecalMaterial);
	Decal->DecalSize = DecalSize;
	Decal->SetLifeSpan(LifeSpan);
	// Scale stays at one because DecalSize carries the size. Transform and root are set before
	// registration, so the decal registers in its final place.
	Decal->SetWorldTransform(FTransform(Rotation, Location, FVector::OneVector));
	Actor->SetRootComponent(Decal);
	Decal->RegisterComponent();
	return Decal;
}
