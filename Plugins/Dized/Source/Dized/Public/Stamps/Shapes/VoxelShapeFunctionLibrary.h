#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Math/VoxelBox.h"
#include "VoxelShapeFunctionLibrary.generated.h"

// The shape stamps' distances for graphs: signed distances to a sphere or a rounded box centred on
// the origin, and their bounds.
//
//     const FVoxelFloatBuffer Distances = Library->MakeSphere(Positions, Radius);   // |p| - Radius
//
// Inputs of one element apply to every point; other sizes must agree, else the call reports
// "{0}: Inputs have different buffer sizes" for the calling node and returns one 0. Graphs saved
// calling "CreateSphereDistanceField" call MakeSphere. Stateless: any thread.
UCLASS()
class UVoxelShapeFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// h = max(Size, 0) / 2, r = Roundness * min(h): length(max(|p| - h + r, 0)) + min(max axis of it, 0) - r.
	UFUNCTION()
	FVoxelFloatBuffer MakeCube(const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleVectorBuffer& Size, const FVoxelDoubleBuffer& Roundness) const;
	// -Size / 2 to Size / 2, unchecked.
	UFUNCTION()
	FVoxelBox MakeCubeBounds(const FVector& Size) const;
	UFUNCTION()
	FVoxelFloatBuffer MakeSphere(const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleBuffer& Radius) const;
	// -Radius to Radius on every axis, unchecked.
	UFUNCTION()
	FVoxelBox MakeSphereBounds(double Radius) const;
};
