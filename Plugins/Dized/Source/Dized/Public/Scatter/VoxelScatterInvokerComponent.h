#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "VoxelScatterInvokerComponent.generated.h"

// Marks where scatter happens: each enabled invoker's position, snapped to PositionPrecision,
// centres the chunks that scatter nodes fill. Registration adds it to its world's
// FVoxelScatterInvokersManager; unregistration removes it. Game thread.
//
//     UVoxelScatterInvokerComponent* Invoker = NewObject<UVoxelScatterInvokerComponent>(Pawn);
//     Invoker->RegisterComponent();
UCLASS(Config = Engine)
class DIZED_API UVoxelScatterInvokerComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEnabled = true;

	// World units.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Voxel")
	float PositionPrecision = 100.f;

	UVoxelScatterInvokerComponent();

	//~ Begin UActorComponent
	void OnRegister() override;
	void OnUnregister() override;
	//~ End UActorComponent
};
