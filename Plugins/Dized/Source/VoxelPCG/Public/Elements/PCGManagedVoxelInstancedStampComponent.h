#pragma once

#include "CoreMinimal.h"
#include "PCGManagedResources.h"
#include "PCGManagedVoxelInstancedStampComponent.generated.h"

class AActor;
class UPCGComponent;
class UVoxelInstancedStampComponent;

// The instanced stamp component a stamp-placing node keeps on its target actor, as a managed
// resource of the generating component: later executions of the same node reuse it, a reused one
// goes back to the actor's root, and one left without stamps after a generation is destroyed.
//
//     UPCGManagedVoxelInstancedStampComponent* Resource = UPCGManagedVoxelInstancedStampComponent::FindOrCreate(Actor, Component, SettingsUID);
//     Resource->GetComponent()->AddStamps(MoveTemp(Stamps));
//
// Game thread only, like the generation that calls its hooks.
UCLASS()
class VOXELPCG_API UPCGManagedVoxelInstancedStampComponent : public UPCGManagedComponent
{
	GENERATED_BODY()

public:
	// The resource of the node of SettingsUID on TargetActor, marked used; a new stamp component
	// (tagged "PCG Generated Component" and with the component's name) and resource when none.
	// Never null.
	static UPCGManagedVoxelInstancedStampComponent* FindOrCreate(AActor& TargetActor, UPCGComponent& Component, uint64 SettingsUID);

	// The generated stamp component when it still resolves, else null.
	UVoxelInstancedStampComponent* GetComponent() const;

	uint64 GetSettingsUID() const
	{
		return SettingsUID;
	}

	void PostLoad() override;
	void Serialize(FArchive& Ar) override;
	bool ReleaseIfUnused() override;
	void MarkAsUsed() override;
	void MarkAsReused() override;
	void ForgetComponent() override;
	void ResetComponent() override;
	bool SupportsComponentReset() const override
	{
		return true;
	}

protected:
	UPROPERTY()
	bool bHasRootLocation = false;
	UPROPERTY()
	FVector RootLocation = FVector::ZeroVector;
	// No settings object has all bits set.
	UPROPERTY(Transient)
	uint64 SettingsUID = uint64(-1);

private:
	mutable TWeakObjectPtr<UVoxelInstancedStampComponent> CachedComponent;

	void MoveBackTo(const FVector& Location) const;
};
