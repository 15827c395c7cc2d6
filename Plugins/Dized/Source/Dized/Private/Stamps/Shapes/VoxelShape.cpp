/*
 * Computes bounds and signed distances for the cube, plane and sphere shapes, all centred on the
 * local origin. Cube and sphere hand the work to shared kernels, while the plane is worked out
 * point by point and leaves void outside its box.
 */
#include "Stamps/Shapes/VoxelShape.h"
#include "Stamps/Shapes/VoxelShapeKernelInputs.h"

FVoxelBox FVoxelCubeShape::GetLocalBounds() const
{
	return FVoxelBox(-Size / 2, Size / 2);
}

void FVoxelCubeShape::ComputeDistances(float* OutDistances, const int32 Num, const FVoxelDoubleVectorBuffer& Positions) const
{
	// MakeConstant keeps the address of its argument, so the value is widened into a local double
	// that lives through the kernel call.
	const double InRoundness = Roundness;
	VoxelShapeFunctionLibrary_MakeCube(
		VoxelShapeKernelInputs::Make(Positions),
		{VoxelShapeKernelInputs::MakeConstant(Size.X), VoxelShapeKernelInputs::MakeConstant(Size.Y), VoxelShapeKernelInputs::MakeConstant(Size.Z)},
		VoxelShapeKernelInputs::MakeConstant(InRoundness),
		OutDistances,
		Num);
}

FVoxelBox FVoxelPlaneShape::GetLocalBounds() const
{
	// Height is a fraction of the longer side: Size (400, 200) with Height 0.1 gives a depth of
	// 40, so Z runs from -20 to 20.
	const double Depth = FMath::Max(FMath::Abs(Size.X), FMath::Abs(Size.Y)) * Height;
	return FVoxelBox(FVector(-Size.X / 2, -Size.Y / 2, -Depth / 2), FVector(Size.X / 2, Size.Y / 2, Depth / 2));
}

void FVoxelPlaneShape::ComputeDistances(float* OutDistances, const int32 Num, const FVoxelDoubleVectorBuffer& Positions) const
{
	float Void;
	FMemory::Memset(&Void, 0xFF, sizeof(float));
	const double HalfHeight = FMath::Max(FMath::Abs(Size.X), FMath::Abs(Size.Y)) * Height * 0.5;
	const double HalfX = Size.X * 0.5;
	const double HalfY = Size.Y * 0.5;
	for (int32 Index = 0; Index < Num; Index++)
	{
		const double X = Positions.X[Index];
		const double Y = Positions.Y[Index];
		const double Z = Positions.Z[Index];
		// The comparisons are strict, so points exactly on the border still count as inside.
		const bool bOutside = FMath::Abs(Z) > HalfHeight || FMath::Abs(X) > HalfX || FMath::Abs(Y) > HalfY;
		OutDistances[Index] = bOutside ? Void : float(Z);
	}
}

FVoxelBox FVoxelSphereShape::GetLocalBounds() const
{
	return FVoxelBox(FVector(-Radius), FVector(Radius));
}

void FVoxelSphereShape::ComputeDistances(float* OutDistances, const int32 Num, const FVoxelDoubleVectorBuffer& Positions) const
{
	VoxelShapeFunctionLibrary_MakeSphere(VoxelShapeKernelInputs::Make(Positions), VoxelShapeKernelInputs::MakeConstant(Radius), OutDistances, Num);
}
