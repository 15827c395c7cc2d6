#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Templates/SubclassOf.h"
#include "GameplayStatics.generated.h"

class AActor;
class UDecalComponent;
class UMaterialInterface;

UCLASS()
class UGameplayStatics : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// The world's actors of the class (or a subclass) that are not being destroyed, in spawn order.
	static void GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors);
	// A decal in the world at the location, on an actor of its own; null without a world or material.
	static UDecalComponent* SpawnDecalAtLocation(const UObject* WorldContextObject, UMaterialInterface* DecalMaterial, FVector DecalSize, FVector Location,
		FRotator Rotation = FRotator(-90.0, 0.0, 0.0), float LifeSpan = 0.f);
};
