/*
 * Stores the start and end parameters of a spline mesh. Each setter writes its values at once but
 * counts a mesh update only when bUpdateMesh is set, so several changes can be made and counted as
 * one.
 */
#include "Components/SplineMeshComponent.h"

void USplineMeshComponent::SetStartAndEnd(const FVector& StartPos, const FVector& StartTangent, const FVector& EndPos, const FVector& EndTangent, bool bUpdateMesh)
{
	SplineParams.StartPos = StartPos;
	SplineParams.StartTangent = StartTangent;
	SplineParams.EndPos = EndPos;
	SplineParams.EndTangent = EndTangent;
	NumMeshUpdates += bUpdateMesh ? 1 : 0;
}

void USplineMeshComponent::SetStartScale(FVector2D StartScale, bool bUpdateMesh)
{
	SplineParams.StartScale = StartScale;
	NumMeshUpdates += bUpdateMesh ? 1 : 0;
}

void USplineMeshComponent::SetEndScale(FVector2D EndScale, bool bUpdateMesh)
{
	SplineParams.EndScale = EndScale;
	NumMeshUpdates += bUpdateMesh ? 1 : 0;
}
