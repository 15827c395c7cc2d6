#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Stamps/VoxelStampRef.h"
#include "VoxelStampComponentBase.generated.h"

// The base of every scene component that places one stamp (the stamp component, sculpt
// components). It keeps the stamp registered with its world's stamp manager exactly while the
// component is alive, registered with its world and visible, and copies the component's world
// transform into the stamp: every hook (register, unregister, visibility, bounds after a move)
// re-evaluates that, and a move within 1e-4 pushes nothing.
//
//     Component->SetWorldLocation(FVector(500, 0, 0));   // the manager gets one update
//     Component->SetVisibility(false);                    // the stamp is unregistered
//
// Game thread only. Edits of the stamp's properties reach the manager through
// FVoxelStampRef::Update; the stamp's Transform is overwritten by the component's.
UCLASS(Abstract)
class UVoxelStampComponentBase : public USceneComponent
{
	GENERATED_BODY()

public:
	// Within this of the component's transform, per component (rotation up to sign), a stamp
	// stands where its component does.
	static constexpr double StampTransformTolerance = 1e-4;

	// The component's stamp reference; the base has none.
	virtual FVoxelStampRef GetStamp() const;

	// The stamp's bounds, local or placed by the component's world transform. False, and an
	// invalid box, without stamp, without runtime (one that failed to initialize counts as
	// none), or for bounds that are not finite or empty.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	bool GetStampBounds(bool bWorldSpace, FBox& OutBounds) const;

	// Registers, updates or unregisters the stamp as the component's state asks.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	void UpdateStamp();

	// Alive, not a template, visible, registered with its world, owned by an actor that is not a
	// class default.
	static bool ShouldRegisterStamp(const USceneComponent& Component);

	// UpdateStamp unless the registered stamp already stands where the component does.
	void UpdateStampIfNeeded();

	void PostInitProperties() override;
	void PostLoad() override;
	void Serialize(FArchive& Ar) override;
	void OnRegister() override;
	void OnUnregister() override;
	void OnComponentCreated() override;
	void OnActorVisibilityChanged() override;
	// The engine shifts the component without a bounds update: the stamp follows here.
	void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift) override;
	void OnVisibilityChanged() override;
	void OnHiddenInGameChanged() override;
	void UpdateBounds() override;

private:
	void FixupStamp();
};
