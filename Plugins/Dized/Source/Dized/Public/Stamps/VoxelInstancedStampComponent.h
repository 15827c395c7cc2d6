#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Engine/ComponentInstanceData.h"
#include "Stamps/VoxelStampRef.h"
#include "VoxelInstancedStampComponent.generated.h"

// A component holding many stamps of its actor. Their registration with the world belongs to
// the stamp manager's component side, not built yet; the component keeps its stamps across a
// construction-script rerun through FVoxelInstancedStampComponentInstanceData.
UCLASS()
class UVoxelInstancedStampComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	TArray<FVoxelInstancedStampRef> Stamps;

	// The index of the element holding the same stamp holder, or -1.
	int32 FindStampIndex(const FVoxelStampRef& StampRef) const;

	// A record with copies of the stamps, in order.
	TUniquePtr<FActorComponentInstanceData> GetComponentInstanceData() const;
};

// What an instanced stamp component keeps across a construction-script rerun.
class FVoxelInstancedStampComponentInstanceData : public FActorComponentInstanceData
{
public:
	TArray<FVoxelInstancedStampRef> Stamps;

	explicit FVoxelInstancedStampComponentInstanceData(const UVoxelInstancedStampComponent& SourceComponent);

	bool ContainsData() const override
	{
		return true;
	}
	// After the user construction script only: the component's stamps become the saved ones.
	void ApplyToComponent(UActorComponent* Component, ECacheApplyPhase CacheApplyPhase) override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;
};
