/*
 * Ties a spline component to its own per-point metadata object, which it returns to the engine's
 * spline code.
 */
#include "Stamps/Splines/VoxelSplineComponent.h"

#include "Stamps/Splines/VoxelSplineMetadata.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

UVoxelSplineComponent::UVoxelSplineComponent()
{
	// Being a default subobject makes this component its outer, which the metadata casts to when
	// it needs the point count.
	Metadata = CreateDefaultSubobject<UVoxelSplineMetadata>(TEXT("Metadata"));
}

void UVoxelSplineComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelSplineComponent::Serialize(const FStructuredArchive::FRecord Record)
{
	Serialize(Record.GetUnderlyingArchive());
}

USplineMetadata* UVoxelSplineComponent::GetSplinePointsMetadata()
{
	return Metadata;
}

const USplineMetadata* UVoxelSplineComponent::GetSplinePointsMetadata() const
{
	return Metadata;
}
