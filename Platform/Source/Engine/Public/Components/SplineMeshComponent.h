#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "SplineMeshComponent.generated.h"

// The ends of the curve a spline mesh is bent along, in the component's space.
struct FSplineMeshParams
{
	FVector StartPos = FVector::ZeroVector;
	FVector StartTangent = FVector(100.0, 0.0, 0.0);
	FVector2D StartScale = FVector2D(1.0, 1.0);
	FVector EndPos = FVector(100.0, 0.0, 0.0);
	FVector EndTangent = FVector(100.0, 0.0, 0.0);
	FVector2D EndScale = FVector2D(1.0, 1.0);
};

// A static mesh bent along one cubic segment. The stand-in keeps the segment; nothing is deformed.
UCLASS()
class USplineMeshComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	void SetStartAndEnd(const FVector& StartPos, const FVector& StartTangent, const FVector& EndPos, const FVector& EndTangent, bool bUpdateMesh = true);
	void SetStartScale(FVector2D StartScale = FVector2D(1.0, 1.0), bool bUpdateMesh = true);
	void SetEndScale(FVector2D EndScale = FVector2D(1.0, 1.0), bool bUpdateMesh = true);

	FSplineMeshParams SplineParams;
	// How often the deformed mesh would have been rebuilt.
	int32 NumMeshUpdates = 0;
};
