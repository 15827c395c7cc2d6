#pragma once

// Graph buffers as the shape kernels read them: a buffer of one value is passed as a constant,
// never expanded.

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Kernels/VoxelShapeFunctionLibraryKernels.h"

namespace VoxelShapeKernelInputs
{
	inline VoxelKernels::FVoxelDoubleBuffer Make(const FVoxelDoubleBuffer& Buffer)
	{
		return {Buffer.Num() == 1, static_cast<const double*>(Buffer.GetRawData())};
	}
	inline VoxelKernels::FVoxelDoubleBuffer MakeConstant(const double& Value)
	{
		return {true, &Value};
	}
	inline VoxelKernels::FVoxelDoubleVectorBuffer Make(const FVoxelDoubleVectorBuffer& Buffer)
	{
		return {Make(Buffer.X), Make(Buffer.Y), Make(Buffer.Z)};
	}
}
