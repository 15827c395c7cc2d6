#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelKernelHash.h"
#include "Kernels/VoxelKernelTrigonometry.h"
#include "Kernels/VoxelComputeNodeRandomKernels.h"

#include <tuple>

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// The unit value of a seed from its bits: [1, 2) with the seed's top 23 bits as mantissa, minus one (exact).
	VOXEL_LANE_INLINE FFloatV UnitValue(const FUIntV Seed)
	{
		return (FFloatV)((Seed >> 9) | 0x3F800000u) - Splat(1.0f);
	}

	// Min + U * (Max - Min): the difference rounded first, then one multiply-add.
	VOXEL_LANE_INLINE FFloatV RandRange(const FUIntV Seed, const FFloatV Min, const FFloatV Max)
	{
		return MulAdd(UnitValue(Seed), Max - Min, Min);
	}

	// The byte of each lane's Type, widened to a lane mask.
	VOXEL_LANE_INLINE FIntV TypeIs(const FUInt8V Type, const uint8 Value)
	{
		return __builtin_convertvector(Type == Value, FIntV);
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_RandFloat)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, TNodeInputs<uint32, float, float>>(Inputs, Outputs, Num,
		[](const FUIntV Seed, const FFloatV Min, const FFloatV Max) VOXEL_LANE_LAMBDA { return RandRange(Seed, Min, Max); });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_RandomVector)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float, float, float>, TNodeInputs<float, float, float, float, float, float, uint8, uint32>>(Inputs, Outputs, Num,
		[](const FFloatV MinX, const FFloatV MaxX, const FFloatV MinY, const FFloatV MaxY, const FFloatV MinZ, const FFloatV MaxZ,
			const FUInt8V Type, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		const FIntV Uniform = TypeIs(Type, 0);
		const FIntV Free = TypeIs(Type, 1);
		const FIntV LockXY = TypeIs(Type, 2);
		FFloatV X = {};
		FFloatV Y = {};
		FFloatV Z = {};
		// Each case runs only for steps that hold one of its elements; lanes of other cases keep their zeros.
		if (AnyBits(Uniform))
		{
			const FFloatV Value = RandRange(Seed, MinX, MaxX);
			X = Select(Uniform, Value, X);
			Y = Select(Uniform, Value, Y);
			Z = Select(Uniform, Value, Z);
		}
		const FIntV Hashed = Free | LockXY;
		if (AnyBits(Hashed))
		{
			// X is the same draw in both cases, and LockXY copies it into Y.
			const FFloatV HashedX = RandRange(MurmurHash32<0>(Seed), MinX, MaxX);
			X = Select(Hashed, HashedX, X);
			if (AnyBits(Free))
			{
				Y = Select(Free, RandRange(MurmurHash32<1>(Seed), MinY, MaxY), Y);
				Z = Select(Free, RandRange(MurmurHash32<2>(Seed), MinZ, MaxZ), Z);
			}
			if (AnyBits(LockXY))
			{
				Y = Select(LockXY, HashedX, Y);
				Z = Select(LockXY, RandRange(MurmurHash32<1>(Seed), MinZ, MaxZ), Z);
			}
		}
		return std::tuple<FFloatV, FFloatV, FFloatV>(X, Y, Z);
	});
}

// The pins come Roll, Pitch, Yaw, each as Min then Max; the hashes and the conversion take Pitch, Yaw, Roll.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_RandomRotator)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float, float, float, float>, TNodeInputs<float, float, float, float, float, float, uint32>>(Inputs, Outputs, Num,
		[](const FFloatV MinRoll, const FFloatV MaxRoll, const FFloatV MinPitch, const FFloatV MaxPitch, const FFloatV MinYaw, const FFloatV MaxYaw,
			const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		const FFloatV Pitch = RandRange(MurmurHash32<0>(Seed), MinPitch, MaxPitch);
		const FFloatV Yaw = RandRange(MurmurHash32<1>(Seed), MinYaw, MaxYaw);
		const FFloatV Roll = RandRange(MurmurHash32<2>(Seed), MinRoll, MaxRoll);
		const FQuaternionLanes Q = MakeQuaternionFromEuler(Pitch, Yaw, Roll);
		return std::tuple<FFloatV, FFloatV, FFloatV, FFloatV>(Q.X, Q.Y, Q.Z, Q.W);
	});
}
