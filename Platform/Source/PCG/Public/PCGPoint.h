#pragma once

#include "CoreMinimal.h"
#include "Metadata/PCGMetadataAttribute.h"
#include "PCGPoint.generated.h"

// One point of a procedural point set. Its attributes live in the data's metadata, at its entry.
// A new point: identity transform, density 1, bounds ±1, colour one, steepness 0.5, seed 0, no entry.
// Reflected so that user functions can take a point (UPCGFunctionPrototypes); its members are
// copied as C++ members.
USTRUCT()
struct FPCGPoint
{
	GENERATED_BODY()

	FTransform Transform;
	float Density = 1.f;
	FVector BoundsMin = FVector(-1., -1., -1.);
	FVector BoundsMax = FVector(1., 1., 1.);
	FVector4 Color = FVector4(1., 1., 1., 1.);
	float Steepness = 0.5f;
	int32 Seed = 0;
	PCGMetadataEntryKey MetadataEntry = PCGInvalidEntryKey;

	FPCGPoint() = default;
	FPCGPoint(const FTransform& InTransform, const float InDensity, const int32 InSeed)
		: Transform(InTransform)
		, Density(InDensity)
		, Seed(InSeed)
	{
	}

	FBox GetLocalBounds() const
	{
		return FBox(BoundsMin, BoundsMax);
	}
};
