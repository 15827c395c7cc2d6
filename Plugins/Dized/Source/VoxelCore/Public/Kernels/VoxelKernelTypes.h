#pragma once

#include "CoreTypes.h"

// Records as the kernels see them. Several share their names with engine or foundation types,
// hence the namespace: only the memory layout has to match the caller's types.
namespace VoxelKernels
{
	struct float2
	{
		float X;
		float Y;
	};
	static_assert(sizeof(float2) == 8);

	struct float3
	{
		float X;
		float Y;
		float Z;
	};
	static_assert(sizeof(float3) == 12);

	// Four 8-bit channels; the kernels never look at which byte is which channel.
	struct FColor
	{
		uint8 B;
		uint8 G;
		uint8 R;
		uint8 A;
	};
	static_assert(sizeof(FColor) == 4);

	struct FVoxelOctahedron
	{
		uint8 X;
		uint8 Y;
	};
	static_assert(sizeof(FVoxelOctahedron) == 2);
}
