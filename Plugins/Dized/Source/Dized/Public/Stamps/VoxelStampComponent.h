#pragma once

#include "CoreMinimal.h"
#include "Engine/SceneComponentInstanceData.h"
#include "Stamps/VoxelStampComponentBase.h"
#include "Stamps/VoxelStampComponentInterface.h"
#include "VoxelStampComponent.generated.h"

// A scene component holding one stamp, placed at the component's world transform.
//
//     UVoxelStampComponent* Component = NewObject<UVoxelStampComponent>(Actor);
//     Component->SetStamp(FVoxelStampRef(MyStamp));   // a copy; registered once the component is
//     Component->RegisterComponent();
//
// The stamp given to SetStamp is copied, so later edits of the caller's reference do not reach the
// component; edits through GetStamp's reference do. Game thread only.
UCLASS()
class UVoxelStampComponent : public UVoxelStampComponentBase, public IVoxelStampComponentInterface
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	FVoxelStampRef GetStamp() const override;

	// A copy of NewStamp's stamp replaces the component's; an empty NewStamp leaves the component
	// without stamp. Returns the component's new reference.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	FVoxelStampRef SetStamp(const FVoxelStampRef& NewStamp);
	// The component's transform replaces Stamp's: a transform that is neither the identity nor
	// the component's is reported.
	void SetStamp(const FVoxelStamp& Stamp);

	void Serialize(FArchive& Ar) override;
	TUniquePtr<FActorComponentInstanceData> GetComponentInstanceData() const override;

	//~ Begin IVoxelStampComponentInterface
	USceneComponent* FindComponent(const UClass* Class) const override;
	//~ End IVoxelStampComponentInterface

private:
	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelStampRef PrivateStamp;

	// Searched first when the stamp asks for a component of a class.
	UPROPERTY(Instanced)
	TSet<TObjectPtr<USceneComponent>> ChildComponents;

	UPROPERTY(Instanced, Transient)
	TSet<TObjectPtr<USceneComponent>> OrphanChildComponents;

	friend class FVoxelStampComponentInstanceData;
};

// What a stamp component keeps across a construction-script rerun: a copy of its stamp.
class FVoxelStampComponentInstanceData : public FSceneComponentInstanceData
{
public:
	FVoxelStampRef Stamp;

	explicit FVoxelStampComponentInstanceData(const UVoxelStampComponent& SourceComponent);

	bool ContainsData() const override
	{
		return true;
	}
	// After the user construction script only.
	void ApplyToComponent(UActorComponent* Component, ECacheApplyPhase CacheApplyPhase) override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;
};
