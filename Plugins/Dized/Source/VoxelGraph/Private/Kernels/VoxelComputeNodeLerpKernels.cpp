#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelComputeNodeLerpKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	typedef TNodeInputs<float, float, float, uint8> FLerpInputs;

	// Alpha limited to [0, 1] where the lane's Clamp byte has bit 0 set: lower bound first, so NaN and -0 give +0.
	VOXEL_LANE_INLINE FFloatV EffectiveAlpha(const FFloatV Alpha, const FUInt8V Clamp)
	{
		const FIntV bClamp = -__builtin_convertvector(IsTrue(Clamp), FIntV);
		const FFloatV Clamped = Min(Max(Alpha, FFloatV{}), Splat(1.0f));
		return Select(bClamp, Clamped, Alpha);
	}

	// A void edge gives the other one (void too when both are).
	VOXEL_LANE_INLINE FFloatV ReplaceVoidEdges(const FFloatV A, const FFloatV B, const FFloatV Result)
	{
		return Select(A != A, B, Select(B != B, A, Result));
	}

	// Formula(A, B, T) with T the effective alpha. The Clamp pin is nearly always one constant byte: it is
	// then read once, and the loop runs on the three floats alone (with no flag test when they all vary).
	template <typename FFormula>
	VOXEL_LANE_INLINE void RunWithAlpha(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FFormula&& Formula)
	{
		if (Num <= 0)
		{
			return;
		}
		typedef TNodeInputs<float, float, float> FFloatInputs;
		if (IsConstantFlag(Inputs[3].bIsConstant))
		{
			if (IsTrue(*static_cast<const uint8*>(Inputs[3].Data)))
			{
				RunComputeNode<TNodeOutputs<float>, FFloatInputs>(Inputs, Outputs, Num, [&](const FFloatV A, const FFloatV B, const FFloatV Alpha) VOXEL_LANE_LAMBDA
				{
					return Formula(A, B, Min(Max(Alpha, FFloatV{}), Splat(1.0f)));
				});
			}
			else
			{
				RunComputeNode<TNodeOutputs<float>, FFloatInputs>(Inputs, Outputs, Num, [&](const FFloatV A, const FFloatV B, const FFloatV Alpha) VOXEL_LANE_LAMBDA
				{
					return Formula(A, B, Alpha);
				});
			}
			return;
		}
		RunComputeNode<TNodeOutputs<float>, FLerpInputs>(Inputs, Outputs, Num, [&](const FFloatV A, const FFloatV B, const FFloatV Alpha, const FUInt8V Clamp) VOXEL_LANE_LAMBDA
		{
			return Formula(A, B, EffectiveAlpha(Alpha, Clamp));
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_Lerp)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunWithAlpha(Inputs, Outputs, Num, [](const FFloatV A, const FFloatV B, const FFloatV T) VOXEL_LANE_LAMBDA
	{
		const FFloatV P = A * (Splat(1.0f) - T);
		FFloatV Result;
		if constexpr (bFused)
		{
			Result = MulAdd(T, B, P);
		}
		else
		{
			Result = B * T + P;
		}
		return ReplaceVoidEdges(A, B, Result);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_SmoothStep)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunWithAlpha(Inputs, Outputs, Num, [](const FFloatV A, const FFloatV B, const FFloatV T) VOXEL_LANE_LAMBDA
	{
		const FFloatV U = (T - A) / (B - A);
		// 3 - 2u rounds once: 2u is exact.
		FFloatV Result = (U * U) * (Splat(3.0f) - (U + U));
		Result = Select(B <= T, Splat(1.0f), Result);
		Result = Select(T < A, FFloatV{}, Result);
		return ReplaceVoidEdges(A, B, Result);
	});
}
