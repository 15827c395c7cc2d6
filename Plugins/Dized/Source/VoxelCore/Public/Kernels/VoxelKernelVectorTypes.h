#pragma once

#include "CoreTypes.h"

// Vector records as kernels take them by reference: plain consecutive components, no padding.
// Like VoxelKernelTypes.h they live in VoxelKernels so they never meet the engine's vector types.
namespace VoxelKernels
{
	struct double2
	{
		double X;
		double Y;
	};
	static_assert(sizeof(double2) == 16);

	struct float4
	{
		float X;
		float Y;
		float Z;
		float W;
	};
	static_assert(sizeof(float4) == 16);

	struct double3
	{
		double X;
		double Y;
		double Z;
	};
	static_assert(sizeof(double3) == 24);

	struct double4
	{
		double X;
		double Y;
		double Z;
		double W;
	};
	static_assert(sizeof(double4) == 32);
}
