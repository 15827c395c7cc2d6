#pragma once

#include "CoreMinimal.h"
#include "PCGData.h"
#include "Components/SplineComponent.h"
#include "Metadata/PCGMetadataAttribute.h"
#include "PCGSplineData.generated.h"

class AActor;

// A spline handed between procedural nodes: control points local to Transform, open or closed,
// and the actor it now stands for (set by a node that made one).
//
//     UPCGSplineData* Spline = NewObject<UPCGSplineData>();
//     Spline->Initialize(Points, /*bClosedLoop*/ true, FTransform(FVector(0, 0, 300)), {});
//     Spline->ApplyTo(*SplineComponent);   // the component now holds the same points
//
// The entries, when given, must be one per point; other counts are dropped (no entry per point).
// Game thread, like all procedural data.
UCLASS()
class PCG_API UPCGSplineData : public UPCGSpatialData
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TObjectPtr<AActor> TargetActor;

	void Initialize(const TArray<FSplinePoint>& InSplinePoints, bool bInClosedLoop, const FTransform& InTransform, TArray<PCGMetadataEntryKey> InEntryKeys = {});

	const TArray<FSplinePoint>& GetSplinePoints() const { return SplinePoints; }
	bool IsClosed() const { return bClosedLoop; }
	const FTransform& GetTransform() const { return Transform; }
	TConstArrayView<PCGMetadataEntryKey> GetEntryKeys() const { return EntryKeys; }
	int32 GetNumSegments() const;

	EPCGDataType GetDataType() const override
	{
		return EPCGDataType::Spline;
	}
	// The control points' box in world space; invalid without points.
	FBox GetBounds() const override;

	// Replaces the component's points with these (keys, places, turns, scales, kinds; tangents of
	// custom-tangent points), its loop flag with this one, and rebuilds it. The component keeps
	// its own transform.
	void ApplyTo(USplineComponent& Component) const;

private:
	TArray<FSplinePoint> SplinePoints;
	bool bClosedLoop = false;
	FTransform Transform;
	TArray<PCGMetadataEntryKey> EntryKeys;
};
