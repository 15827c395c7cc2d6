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

/**
 * One mesh drawn at many placements, each with the same number of custom data floats
 * (PerInstanceSMCustomData holds NumCustomDataFloats floats per instance, in instance order).
 *
 *	Component->AddInstance(FTransform(FVector(100, 0, 0)));
 *	Component->SetNumCustomDataFloats(2);
 *	Component->SetCustomData(0, {0.5f, 1.0f}, true);
 *
 * Game thread. Out-of-range instance indices are refused (false) and change nothing.
 */
UCLASS()
class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	// Returns the new instance's index; its custom data starts at zero.
	int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
	int32 GetInstanceCount() const { return PerInstanceSMData.Num(); }
	bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;

	// Every instance keeps its first floats; new floats are zero.
	void SetNumCustomDataFloats(int32 InNumCustomDataFloats);
	// Copies up to NumCustomDataFloats values into the instance's row.
	bool SetCustomData(int32 InstanceIndex, TArrayView<const float> InCustomData, bool bMarkRenderStateDirty = false);

	// The union of the instances' boxes.
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	TArray<FInstancedStaticMeshInstanceData> PerInstanceSMData;
	int32 NumCustomDataFloats = 0;
	TArray<float> PerInstanceSMCustomData;
};
