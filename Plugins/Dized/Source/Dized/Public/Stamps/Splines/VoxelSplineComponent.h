#pragma once

#include "CoreMinimal.h"
#include "Components/SplineComponent.h"
#include "Serialization/StructuredArchive.h"
#include "VoxelSplineComponent.generated.h"

class UVoxelSplineMetadata;

// The spline a spline stamp follows: an engine spline component that owns a "Metadata"
// subobject holding each point's values of the stamp graph's spline parameters. Point edits
// reach the metadata through GetSplinePointsMetadata, so values follow their points.
//
//     UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(Actor);
//     Spline->AddSplinePoint(FVector(-3000, 0, 0), ESplineCoordinateSpace::Local);
//     Spline->AddSplinePoint(FVector(3000, 0, 0), ESplineCoordinateSpace::Local);
//
// Metadata is saved with the component; a component saved without it (null) gives spline
// stamps no runtime. Game thread only.
UCLASS()
class UVoxelSplineComponent : public USplineComponent
{
	GENERATED_BODY()

public:
	UVoxelSplineComponent();

	UPROPERTY()
	TObjectPtr<UVoxelSplineMetadata> Metadata;

	void Serialize(FArchive& Ar) override;
	// The record form of Serialize(FArchive&).
	void Serialize(FStructuredArchive::FRecord Record);

	USplineMetadata* GetSplinePointsMetadata() override;
	const USplineMetadata* GetSplinePointsMetadata() const override;
};
