#pragma once

#include "CoreMinimal.h"
#include "Components/SkeletalMeshComponent.h"
#include "KavriFollowerMeshComponent.generated.h"

class USkeletalMesh;

// A skeletal mesh that follows a leader's pose (clothing pieces, attachments): it never
// collides or affects navigation, and it pays for cloth only when cloth is switched on. Without
// cloth it runs only the skinned part of the tick (pose and bones); after cloth is switched,
// one full tick settles the cloth state. Game thread only.
UCLASS(Config = Engine, EditInlineNew, DefaultToInstanced)
class UKavriFollowerMeshComponent : public USkeletalMeshComponent
{
	GENERATED_BODY()

public:
	UKavriFollowerMeshComponent();

	// Rebuilds the clothing simulation when registered; no effect when unchanged.
	UFUNCTION(BlueprintCallable)
	void SetClothEnabled(bool bEnabled);

	// Keeps the current pose.
	UFUNCTION(BlueprintCallable)
	void SetFollowerMesh(USkeletalMesh* NewMesh);

	void OnRegister() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bEnableCloth = false;

	bool bNeedsFullTick = false;

private:
	void ApplyClothFlags();
};
