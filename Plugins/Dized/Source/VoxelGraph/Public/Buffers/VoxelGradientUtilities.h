#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"

// Gradients and normals by central differences: split each position into 4 (2D) or 6 (3D)
// neighbours half a step away on each axis, evaluate once on all of them, then collapse the
// samples with the same Step and the count of the unsplit positions.
//
//     const FVoxelVectorBuffer Split = FVoxelGradientUtilities::SplitPositions3D(Positions, Step);
//     const FVoxelFloatBuffer Samples = Evaluate(Split);
//     const FVoxelVectorBuffer Normals = FVoxelGradientUtilities::CollapseNormal3D(Samples, Positions.Num(), Step);
//
// Neighbours of position i are at 4i (6i): -X, +X, -Y, +Y (, -Z, +Z). A constant position still
// splits into 4 (6) elements. Samples whose count is not 4 (6) times Num collapse to a single
// zero vector; nothing is reported. Safe from any thread on buffers nobody writes.
struct FVoxelGradientUtilities
{
	static FVoxelVector2DBuffer SplitPositions2D(const FVoxelVector2DBuffer& Positions, float Step);
	static FVoxelDoubleVector2DBuffer SplitPositions2D_Double(const FVoxelDoubleVector2DBuffer& Positions, float Step);
	static FVoxelVectorBuffer SplitPositions3D(const FVoxelVectorBuffer& Positions, float Step);
	static FVoxelDoubleVectorBuffer SplitPositions3D_Double(const FVoxelDoubleVectorBuffer& Positions, float Step);

	static FVoxelVector2DBuffer CollapseGradient2D(const FVoxelFloatBuffer& Samples, int32 Num, float Step);
	// The height-field normal (-gx, -gy, 1), normalised; a vanishing one gives (0, 0, 0).
	static FVoxelVectorBuffer CollapseNormal2D(const FVoxelFloatBuffer& Samples, int32 Num, float Step);
	static FVoxelVectorBuffer CollapseGradient3D(const FVoxelFloatBuffer& Samples, int32 Num, float Step);
	// The gradient normalised, its squared length taken in double precision.
	static FVoxelVectorBuffer CollapseNormal3D(const FVoxelFloatBuffer& Samples, int32 Num, float Step);
};
