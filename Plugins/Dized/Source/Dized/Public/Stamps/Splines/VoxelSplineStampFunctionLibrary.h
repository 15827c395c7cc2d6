#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Stamps/Splines/VoxelSplineStampParameters.h"
#include "VoxelSplineStampFunctionLibrary.generated.h"

// What a spline graph knows of its spline: the closest spline key of a position, the spline's
// length and last key, and positions, heights, distances, transforms and spline-parameter values
// at spline keys (point i has key i; a key between i and i + 1 lies on the span between them).
// Every function reads the spline a spline stamp (or the spline preview-data node) gave the
// graph query; an unlinked position pin reads the query's positions, an unlinked spline key the
// closest key to them:
//
//     const FVoxelFloatBuffer Keys = Library->GetClosestSplineKey2D(Positions);
//     const FVoxelFloatBuffer Widths = Library->GetFloatSplineParameterValue(Width, Keys);
//
// Without spline data a function reports "{0}: No spline data" ("{0}: No Spline Preview Data node
// found in Editor Graph" in a preview) for the calling node and returns one 0, one zero vector or
// one identity transform. A parameter the spline does not carry gives zeros silently. Keys outside
// the spline clamp parameter values to the end points and distances to [0, length]. The spline
// data is immutable while a graph query uses it: any thread.
UCLASS()
class UVoxelSplineStampFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// Of the segments whose boxes overlap the positions' (all of them when none does).
	UFUNCTION(Category = "Spline")
	FVoxelFloatBuffer GetClosestSplineKey2D(UPARAM(meta = (PositionPin)) const FVoxelVector2DBuffer& Position) const;
	UFUNCTION(Category = "Spline")
	FVoxelFloatBuffer GetClosestSplineKey3D(UPARAM(meta = (PositionPin)) const FVoxelVectorBuffer& Position) const;
	// 2D for a height spline stamp (X and Y of Position), 3D otherwise; spline-key pins left
	// unlinked call it.
	UFUNCTION(Category = "Spline")
	FVoxelFloatBuffer GetClosestSplineKeyGeneric(UPARAM(meta = (PositionPin)) const FVoxelVectorBuffer& Position) const;
	UFUNCTION(Category = "Spline")
	FVoxelFloatBuffer GetDistanceAlongSpline(UPARAM(meta = (SplineKeyPin)) const FVoxelFloatBuffer& SplineKey) const;
	UFUNCTION(Category = "Spline")
	FVoxelFloatBuffer GetFloatSplineParameterValue(const FVoxelFloatSplineParameter& Parameter, UPARAM(meta = (SplineKeyPin)) const FVoxelFloatBuffer& SplineKey) const;
	UFUNCTION(Category = "Spline")
	FVoxelFloatBuffer GetHeightAlongSpline(UPARAM(meta = (SplineKeyPin)) const FVoxelFloatBuffer& SplineKey) const;
	// The number of spline points minus 1, closed loops included.
	UFUNCTION(Category = "Spline")
	float GetLastSplineKey() const;
	UFUNCTION(Category = "Spline")
	FVoxelVectorBuffer GetPositionAlongSpline(UPARAM(meta = (SplineKeyPin)) const FVoxelFloatBuffer& SplineKey) const;
	UFUNCTION(Category = "Spline")
	float GetSplineLength() const;
	// X along the spline's direction, Z the spline's rotated up vector.
	UFUNCTION(Category = "Spline")
	FVoxelTransformBuffer GetTransformAlongSpline(UPARAM(meta = (SplineKeyPin)) const FVoxelFloatBuffer& SplineKey) const;
	UFUNCTION(Category = "Spline")
	FVoxelVector2DBuffer GetVector2DSplineParameterValue(const FVoxelVector2DSplineParameter& Parameter, UPARAM(meta = (SplineKeyPin)) const FVoxelFloatBuffer& SplineKey) const;
	UFUNCTION(Category = "Spline")
	FVoxelVectorBuffer GetVectorSplineParameterValue(const FVoxelVectorSplineParameter& Parameter, UPARAM(meta = (SplineKeyPin)) const FVoxelFloatBuffer& SplineKey) const;
};
