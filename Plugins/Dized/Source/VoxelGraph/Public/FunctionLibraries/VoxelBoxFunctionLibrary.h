#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"
#include "VoxelBoxFunctionLibrary.generated.h"

// Bounds in graphs: single double-precision boxes, not buffers.
//
//     const FVoxelBox Bounds = Library->MakeBoxFromRadius(500.f);   // -500 to 500 on every axis
//     Library->IsBoxValid(Library->ExtendBox(Bounds, -1000.f));     // true: shrunk to its centre, not past it
//
// A box is valid when it is finite, Min <= Max on every axis and not the zero box. The makers
// refuse inverted or non-finite corners ("{0}: Invalid bounds {1}, {2}") and radii that are not
// positive and finite ("{0}: Invalid radius {1}"), reporting for the calling node and returning
// the zero box. Stateless: any thread.
UCLASS()
class VOXELGRAPH_API UVoxelBoxFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void BreakBox(const FVoxelBox& Box, FVector& Min, FVector& Max) const;
	UFUNCTION()
	void BreakBox2D(const FVoxelBox2D& Box, FVector2D& Min, FVector2D& Max) const;

	// Grown by Amount on every side; a negative amount shrinks each axis at most to its centre.
	UFUNCTION()
	FVoxelBox ExtendBox(const FVoxelBox& Box, float Amount) const;
	UFUNCTION()
	FVoxelBox2D ExtendBox2D(const FVoxelBox2D& Box, float Amount) const;

	UFUNCTION()
	bool IsBox2DValid(const FVoxelBox2D& Box) const;
	UFUNCTION()
	bool IsBoxValid(const FVoxelBox& Box) const;

	UFUNCTION()
	FVoxelBox MakeBox(const FVector& Min, const FVector& Max) const;
	UFUNCTION()
	FVoxelBox2D MakeBox2D(const FVector2D& Min, const FVector2D& Max) const;
	UFUNCTION()
	FVoxelBox2D MakeBox2DFromRadius(float Radius) const;
	UFUNCTION()
	FVoxelBox MakeBoxFromRadius(float Radius) const;
	UFUNCTION()
	FVoxelBox MakeInfiniteBox() const;

	// The bounds of the eight transformed corners; the infinite box stays infinite.
	UFUNCTION()
	FVoxelBox TransformBox(const FVoxelBox& LocalBox, const FTransform& LocalToWorld) const;
};
