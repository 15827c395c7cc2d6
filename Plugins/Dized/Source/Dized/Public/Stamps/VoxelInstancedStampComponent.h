#pragma once

// A scene component holding many stamps at their own world transforms, registered and
// unregistered together; for placing stamps in bulk from tools and Blueprints.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Engine/SceneComponentInstanceData.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelInstancedStampComponent.generated.h"

// Older saves kept each stamp with a transform relative to the component.
USTRUCT()
struct FVoxelDeprecatedInstancedStamp
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInstancedStruct Stamp;

	UPROPERTY()
	FTransform Transform = FTransform::Identity;
};

// A scene component holding any number of stamps, each at its own world transform (the
// component's transform does not move them). All are registered together while the component
// should register stamps (UVoxelStampComponentBase::ShouldRegisterStamp), unregistered together
// otherwise. Indices are stable: removing a stamp empties its slot.
//
//     const int32 Index = Component->AddStamp(FVoxelStampRef(MyStamp));   // a copy
//     Component->RemoveStamp(Index);   // NumStamps is unchanged, the slot is empty
//
// Game thread only; an invalid index is reported and changes nothing.
UCLASS()
class UVoxelInstancedStampComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	~UVoxelInstancedStampComponent() override;

	// Appends a copy; returns its index.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	int32 AddStamp(const FVoxelStampRef& NewStamp);
	// Appends the references themselves, sharing their holders; registered first when the
	// component registers stamps.
	void AddStamps(TArray<FVoxelStampRef>&& References);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	void ClearStamps();

	// The stored reference (same holder); an empty one for an index out of range.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	FVoxelStampRef GetStamp(int32 Index);

	// Empty slots included.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	int32 NumStamps() const;

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	void RemoveStamp(int32 Index);

	// The slot gets a copy of NewStamp; returns the stored reference.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	FVoxelStampRef SetStamp(int32 Index, const FVoxelStampRef& NewStamp);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	void UpdateAllStamps();

	// Registers or unregisters the one stamp; a registered stamp that stays is not touched.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	void UpdateStamp(int32 Index);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	void UpdateStamps(const TArray<int32>& IndicesToUpdate);

	// The index of the element holding the same stamp holder, or -1.
	int32 FindStampIndex(const FVoxelStampRef& StampRef) const;
	// The index of a runtime's stamp within the instanced stamp component that registered it; -1
	// for a stamp of any other owner, or whose holder is gone.
	static int32 GetInstanceIndex(const FVoxelStampRuntime& Runtime);

	void PostInitProperties() override;
	void PostLoad() override;
	void Serialize(FArchive& Ar) override;
	void OnRegister() override;
	void OnUnregister() override;
	void OnComponentCreated() override;
	void OnActorVisibilityChanged() override;
	TUniquePtr<FActorComponentInstanceData> GetComponentInstanceData() const override;
	void OnVisibilityChanged() override;
	void OnHiddenInGameChanged() override;
	void UpdateBounds() override;

private:
	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FVoxelStampRef> PrivateStamps;

	// Deprecated: only read from older saves, and emptied into PrivateStamps on load.
	UPROPERTY()
	TArray<FVoxelDeprecatedInstancedStamp> InstancedStamps;

	bool IsValidIndex(int32 Index, const TCHAR* Function) const;
	void FixupStamps();

	friend class FVoxelInstancedStampComponentInstanceData;
};

// What an instanced stamp component keeps across a construction-script rerun.
class FVoxelInstancedStampComponentInstanceData : public FSceneComponentInstanceData
{
public:
	TArray<FVoxelStampRef> Stamps;

	explicit FVoxelInstancedStampComponentInstanceData(const UVoxelInstancedStampComponent& SourceComponent);

	bool ContainsData() const override
	{
		return true;
	}
	// After the user construction script only: the component's stamps become the saved ones
	// (sharing their holders). Nothing registers here: the component's hooks do.
	void ApplyToComponent(UActorComponent* Component, ECacheApplyPhase CacheApplyPhase) override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;
};
