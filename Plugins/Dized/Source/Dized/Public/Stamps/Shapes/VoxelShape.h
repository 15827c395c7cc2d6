#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Buffers/VoxelStructBuffers.h"
#include "VoxelShape.generated.h"

// An analytic signed distance field in a shape stamp's local space (negative inside): a sphere, a
// box with rounded edges or a bounded plane. Shapes are small values held in an instanced struct;
// they are read-only once a stamp runtime holds them, so any thread may evaluate them.
//
//     FVoxelSphereShape Sphere;
//     Sphere.Radius = 50;
//     Sphere.ComputeDistances(Distances, Num, LocalPositions);   // |p| - 50 per position
//
// Positions follow the buffer rule: a member holding one value is that value for every point.
// A void output (all bits set) means the shape does not reach the point.
USTRUCT()
struct FVoxelShape : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// The base shape covers the zero box.
	virtual FVoxelBox GetLocalBounds() const
	{
		return FVoxelBox(FVector::ZeroVector, FVector::ZeroVector);
	}
	// Writes Num distances; the base shape writes nothing.
	virtual void ComputeDistances(float* OutDistances, int32 Num, const FVoxelDoubleVectorBuffer& Positions) const
	{
	}
};

USTRUCT()
struct FVoxelCubeShape : public FVoxelShape
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// Full edge lengths; a negative one counts as 0 in the distances.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVector Size = FVector(1000.);

	// Fraction of the smallest half extent rounding the edges: 1 makes a sphere of that radius.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Roundness = 0.f;

	FVoxelBox GetLocalBounds() const override;
	void ComputeDistances(float* OutDistances, int32 Num, const FVoxelDoubleVectorBuffer& Positions) const override;
};

USTRUCT()
struct FVoxelPlaneShape : public FVoxelShape
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// Full extents in X and Y.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVector2D Size = FVector2D(1000., 1000.);

	// The slab's thickness relative to the larger extent.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	double Height = 1.;

	// Z itself inside the slab |z| <= max(|Size|) * Height / 2 over the XY rectangle, void elsewhere
	// (faces included, so a point on a face keeps its value).
	FVoxelBox GetLocalBounds() const override;
	void ComputeDistances(float* OutDistances, int32 Num, const FVoxelDoubleVectorBuffer& Positions) const override;
};

USTRUCT()
struct FVoxelSphereShape : public FVoxelShape
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	double Radius = 1000.;

	FVoxelBox GetLocalBounds() const override;
	void ComputeDistances(float* OutDistances, int32 Num, const FVoxelDoubleVectorBuffer& Positions) const override;
};
