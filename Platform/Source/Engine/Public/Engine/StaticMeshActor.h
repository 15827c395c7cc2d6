#pragma once

// An actor that shows one static mesh: its root is a static mesh component. Game code spawns one
// for previews and markers:
//
//     AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>();
//     Actor->SetMobility(EComponentMobility::Movable);
//     Actor->GetStaticMeshComponent()->SetStaticMesh(Mesh);
//     Actor->GetStaticMeshComponent()->SetMaterial(0, Material);
//
// Game thread only.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"
#include "StaticMeshActor.generated.h"

class UStaticMeshComponent;

UCLASS()
class AStaticMeshActor : public AActor
{
	GENERATED_BODY()

public:
	AStaticMeshActor();

	UStaticMeshComponent* GetStaticMeshComponent() const { return StaticMeshComponent; }
	// Placed in a level the actor is static; spawned things that move set Movable.
	void SetMobility(EComponentMobility::Type InMobility);

private:
	UPROPERTY()
	TObjectPtr<UStaticMeshComponent> StaticMeshComponent;
};
