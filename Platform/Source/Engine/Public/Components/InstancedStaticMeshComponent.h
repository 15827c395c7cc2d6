#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "Containers/ArrayView.h"
#include "InstancedStaticMeshComponent.generated.h"

struct FInstancedStaticMeshInstanceData
{
	// The instance's placement relative to the component.
	FMatrix Transform = FMatrix::Identity;
};

// One mesh drawn at many placements, each with the same number of custom data floats
// (PerInstanceSMCustomData holds NumCustomDataFloats floats per instance, in instance order).
//
// 	Component->AddInstance(FTransform(FVector(100, 0, 0)));
// 	Component->SetNumCustomDataFloats(2);
// 	Component->SetCustomData(0, {0.5f, 1.0f}, true);
//
// Game thread. Out-of-range instance indices are refused (false) and change nothing. Navigation
// is not simulated: the update asked for with new instances is counted, nothing more.
UCLASS()
class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	// Returns the new instance's index; its custom data starts at zero.
	int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
	// Appends every transform in order (custom data zero); the new indices when asked for, else none.
	TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace = false, bool bUpdateNavigation = true);
	// Removes every instance and its custom data; NumCustomDataFloats stays.
	void ClearInstances();
	int32 GetInstanceCount() const { return PerInstanceSMData.Num(); }
	bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;

	// Every instance keeps its first floats; new floats are zero.
	void SetNumCustomDataFloats(int32 InNumCustomDataFloats);
	// Copies up to NumCustomDataFloats values into the instance's row.
	bool SetCustomData(int32 InstanceIndex, TArrayView<const float> InCustomData, bool bMarkRenderStateDirty = false);

	// The union of the instances' boxes.
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	UPROPERTY()
	float InstanceLODDistanceScale = 1.0f;
	UPROPERTY()
	int32 InstanceMinDrawDistance = 0;
	UPROPERTY()
	int32 InstanceStartCullDistance = 0;
	UPROPERTY()
	int32 InstanceEndCullDistance = 0;
	UPROPERTY()
	bool bUseGpuLodSelection = true;

	// Observation for tests: how many additions asked for a navigation update.
	int32 NumNavigationUpdates = 0;

	TArray<FInstancedStaticMeshInstanceData> PerInstanceSMData;
	int32 NumCustomDataFloats = 0;
	TArray<float> PerInstanceSMCustomData;
};
