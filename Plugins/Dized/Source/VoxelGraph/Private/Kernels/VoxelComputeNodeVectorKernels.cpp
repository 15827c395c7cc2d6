#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelKernelLanes.h"
#include "Kernels/VoxelKernelTrigonometry.h"
#include "Kernels/VoxelComputeNodeVectorKernels.h"

#include <cmath>

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// Y² rounded by itself, X² added with one rounding on the fused targets: fma(X, X, Y·Y); X·X + Y·Y elsewhere.
	template <typename V>
	VOXEL_LANE_INLINE V SquaredLength(const V X, const V Y)
	{
		return MulAddLanes(X, X, Y * Y);
	}

	// Then Z² added with one more rounding: fma(Z, Z, fma(X, X, Y·Y)), or (X·X + Y·Y) + Z·Z.
	template <typename V>
	VOXEL_LANE_INLINE V SquaredLength(const V X, const V Y, const V Z)
	{
		return MulAddLanes(Z, Z, SquaredLength(X, Y));
	}

	// A·B - C·D with the first product exact on the fused targets: fma(A, B, -(C·D)).
	template <typename V>
	VOXEL_LANE_INLINE V CrossTerm(const V A, const V B, const V C, const V D)
	{
		return MulAddLanes(A, B, -(C * D));
	}

	// The horizontal kernels of double vectors compute on their components rounded to single precision.
	template <typename V>
	VOXEL_LANE_INLINE auto ToSingle(const V Value)
	{
		return __builtin_convertvector(Value, TLanes<float, LaneCountOf<V>>);
	}

	template <typename V>
	VOXEL_LANE_INLINE auto ToDouble(const V Value)
	{
		return __builtin_convertvector(Value, TLanes<double, LaneCountOf<V>>);
	}

	// One over the length; no estimate, no refinement.
	template <typename V>
	VOXEL_LANE_INLINE V InverseLength(const V SquaredSum)
	{
		return Broadcast<V>(TElementOf<V>(1)) / SqrtLanes(SquaredSum);
	}

	// The three-component normalisation: a zero squared length gives straight up, (+0, +0, +1). The square
	// root and the division run only for steps with a lane of nonzero length.
	template <typename V>
	struct TNormalized
	{
		V X;
		V Y;
		V Z;
	};

	template <typename V>
	VOXEL_LANE_INLINE TNormalized<V> Normalize3(const V X, const V Y, const V Z)
	{
		typedef TElementOf<V> T;
		const V Zero = {};
		const V Squared = SquaredLength(X, Y, Z);
		const auto IsZero = Squared == Zero;
		const V One = Broadcast<V>(T(1));
		if (!AnyBits(~IsZero))
		{
			return {Zero, Zero, One};
		}
		const V Scale = InverseLength(Squared);
		TNormalized<V> Result{X * Scale, Y * Scale, Z * Scale};
		if (AnyBits(IsZero))
		{
			Result.X = IsZero ? Zero : Result.X;
			Result.Y = IsZero ? Zero : Result.Y;
			Result.Z = IsZero ? One : Result.Z;
		}
		return Result;
	}

	// The Z of the normalisation of (X, Y, Z), or of (X, Y, 1) for the 2D normals.
	template <bool b3D, typename V>
	VOXEL_LANE_INLINE V NormalizedZ(const V X, const V Y, const V Z)
	{
		typedef TElementOf<V> T;
		const V One = Broadcast<V>(T(1));
		if constexpr (b3D)
		{
			const V Squared = SquaredLength(X, Y, Z);
			const auto IsZero = Squared == V{};
			if (!AnyBits(~IsZero))
			{
				return One;
			}
			const V Normalized = Z * InverseLength(Squared);
			return AnyBits(IsZero) ? (IsZero ? One : Normalized) : Normalized;
		}
		else
		{
			// At least 1 for every input without a NaN: no zero length to test.
			return InverseLength(SquaredLength(X, Y) + One);
		}
	}

	// The single-precision slope: the shared arc sine, then degrees, difference and product rounded apart.
	VOXEL_LANE_INLINE FFloatV SlopeDegrees(const FFloatV Normalized)
	{
		using namespace Trigonometry;
		return (FloatFromBits(HalfPiBits) - Asin(Normalized)) * FloatFromBits(DegreesPerRadianBits);
	}

	// The double-precision slope calls the math library's asin once per element below Num, so it runs its
	// own steps (the frame's loop, with the count of the active lanes).
	template <bool b3D>
	VOXEL_LANE_INLINE void NormalToSlopeDouble(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		if (Num <= 0)
		{
			return;
		}
		typedef TLanes<double, HalfW> V;
		const ComputeNode::TNodeStream<double, HalfW> X(Inputs[0], Num);
		const ComputeNode::TNodeStream<double, HalfW> Y(Inputs[1], Num);
		// A 2D normal has no Z record; its normalisation never reads one.
		const ComputeNode::TNodeStream<double, HalfW> Z(Inputs[b3D ? 2 : 1], Num);
		double* Slope = static_cast<double*>(Outputs[0]);
		// The single-precision constants, widened exactly.
		const double HalfPi = double(__builtin_bit_cast(float, Trigonometry::HalfPiBits));
		const double DegreesPerRadian = double(__builtin_bit_cast(float, Trigonometry::DegreesPerRadianBits));
		ForEachStep<HalfW>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			const V Normalized = NormalizedZ<b3D>(X.template Load<V>(Index, Count), Y.template Load<V>(Index, Count), Z.template Load<V>(Index, Count));
			V Result = {};
			for (int32 Lane = 0; Lane < Count; Lane++)
			{
				Result[Lane] = (HalfPi - std::asin(Normalized[Lane])) * DegreesPerRadian;
			}
			StoreStep(Slope, Index, Count, Result);
		});
	}

	typedef std::integral_constant<int32, 2> F2D;
	typedef std::integral_constant<int32, 3> F3D;

	template <typename T>
	VOXEL_LANE_INLINE void DotProduct2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T, T>>(Inputs, Outputs, Num,
			[](const auto X1, const auto Y1, const auto X2, const auto Y2) VOXEL_LANE_LAMBDA { return MulAddLanes(X1, X2, Y1 * Y2); });
	}

	template <typename T>
	VOXEL_LANE_INLINE void DotProduct3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T, T, T, T>>(Inputs, Outputs, Num,
			[](const auto X1, const auto Y1, const auto Z1, const auto X2, const auto Y2, const auto Z2) VOXEL_LANE_LAMBDA
		{
			return MulAddLanes(Z1, Z2, MulAddLanes(X1, X2, Y1 * Y2));
		});
	}

	template <typename T>
	VOXEL_LANE_INLINE void CrossProduct2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T, T>>(Inputs, Outputs, Num,
			[](const auto X1, const auto Y1, const auto X2, const auto Y2) VOXEL_LANE_LAMBDA { return CrossTerm(X1, Y2, Y1, X2); });
	}

	template <typename T>
	VOXEL_LANE_INLINE void CrossProduct3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T, T, T>, TNodeInputs<T, T, T, T, T, T>>(Inputs, Outputs, Num,
			[](const auto X1, const auto Y1, const auto Z1, const auto X2, const auto Y2, const auto Z2) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(X1)> V;
			return std::tuple<V, V, V>(CrossTerm(Y1, Z2, Z1, Y2), CrossTerm(Z1, X2, X1, Z2), CrossTerm(X1, Y2, Y1, X2));
		});
	}

	template <typename T>
	VOXEL_LANE_INLINE void Length2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T>>(Inputs, Outputs, Num,
			[](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return SqrtLanes(SquaredLength(X, Y)); });
	}

	template <typename T>
	VOXEL_LANE_INLINE void Length3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T>>(Inputs, Outputs, Num,
			[](const auto X, const auto Y, const auto Z) VOXEL_LANE_LAMBDA { return SqrtLanes(SquaredLength(X, Y, Z)); });
	}

	// Only the records of X and Y are read: the frame takes the first two, and Z's is never touched.
	template <typename T>
	VOXEL_LANE_INLINE void LengthXY(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		if constexpr (std::is_same_v<T, float>)
		{
			Length2D<float>(Inputs, Outputs, Num);
		}
		else
		{
			RunComputeNode<TNodeOutputs<double>, TNodeInputs<double, double>>(Inputs, Outputs, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA
			{
				return ToDouble(SqrtLanes(SquaredLength(ToSingle(X), ToSingle(Y))));
			});
		}
	}

	// Differences V2 - V1, then the length of the difference.
	template <typename T>
	VOXEL_LANE_INLINE void Distance2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T, T>>(Inputs, Outputs, Num,
			[](const auto X1, const auto Y1, const auto X2, const auto Y2) VOXEL_LANE_LAMBDA { return SqrtLanes(SquaredLength(X2 - X1, Y2 - Y1)); });
	}

	template <typename T>
	VOXEL_LANE_INLINE void Distance3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T, T, T, T>>(Inputs, Outputs, Num,
			[](const auto X1, const auto Y1, const auto Z1, const auto X2, const auto Y2, const auto Z2) VOXEL_LANE_LAMBDA
		{
			return SqrtLanes(SquaredLength(X2 - X1, Y2 - Y1, Z2 - Z1));
		});
	}

	// The records of V1.Z and V2.Z (2 and 5) are never touched.
	template <typename T>
	VOXEL_LANE_INLINE void DistanceXY(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		if (Num <= 0)
		{
			return;
		}
		const FVoxelInputBuffer Horizontal[] = {Inputs[0], Inputs[1], Inputs[3], Inputs[4]};
		if constexpr (std::is_same_v<T, float>)
		{
			Distance2D<float>(Horizontal, Outputs, Num);
		}
		else
		{
			// Rounded to single precision before the subtraction.
			RunComputeNode<TNodeOutputs<double>, TNodeInputs<double, double, double, double>>(Horizontal, Outputs, Num,
				[](const auto X1, const auto Y1, const auto X2, const auto Y2) VOXEL_LANE_LAMBDA
			{
				return ToDouble(SqrtLanes(SquaredLength(ToSingle(X2) - ToSingle(X1), ToSingle(Y2) - ToSingle(Y1))));
			});
		}
	}

	// No zero-length test: (0, 0) gives NaN components, a zero component of a nonzero vector keeps its sign.
	template <typename T>
	VOXEL_LANE_INLINE void Normalize2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T, T>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(X)> V;
			const V Scale = InverseLength(SquaredLength(X, Y));
			return std::tuple<V, V>(X * Scale, Y * Scale);
		});
	}

	template <typename T>
	VOXEL_LANE_INLINE void Normalize3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T, T, T>, TNodeInputs<T, T, T>>(Inputs, Outputs, Num, [](const auto X, const auto Y, const auto Z) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(X)> V;
			const TNormalized<V> Result = Normalize3(X, Y, Z);
			return std::tuple<V, V, V>(Result.X, Result.Y, Result.Z);
		});
	}

	template <typename T, typename FDimensions>
	VOXEL_LANE_INLINE void NormalToSlope(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		constexpr bool b3D = FDimensions::value == 3;
		if constexpr (std::is_same_v<T, double>)
		{
			NormalToSlopeDouble<b3D>(Inputs, Outputs, Num);
		}
		else if constexpr (b3D)
		{
			RunComputeNode<TNodeOutputs<float>, TNodeInputs<float, float, float>>(Inputs, Outputs, Num, [](const FFloatV X, const FFloatV Y, const FFloatV Z) VOXEL_LANE_LAMBDA
			{
				return SlopeDegrees(NormalizedZ<true>(X, Y, Z));
			});
		}
		else
		{
			RunComputeNode<TNodeOutputs<float>, TNodeInputs<float, float>>(Inputs, Outputs, Num, [](const FFloatV X, const FFloatV Y) VOXEL_LANE_LAMBDA
			{
				return SlopeDegrees(NormalizedZ<false>(X, Y, Y));
			});
		}
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

#define VOXEL_VECTOR_KERNEL(Node, Suffix, ...) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Node##_##Suffix)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		__VA_ARGS__(Inputs, Outputs, Num); \
	}
#define VOXEL_VECTOR_KERNELS(Node, Function) \
	VOXEL_VECTOR_KERNEL(Node, Float, Function<float>) \
	VOXEL_VECTOR_KERNEL(Node, Double, Function<double>)

VOXEL_VECTOR_KERNELS(DotProduct_2D, DotProduct2D)
VOXEL_VECTOR_KERNELS(DotProduct_3D, DotProduct3D)
VOXEL_VECTOR_KERNELS(CrossProduct_2D, CrossProduct2D)
VOXEL_VECTOR_KERNELS(CrossProduct_3D, CrossProduct3D)
VOXEL_VECTOR_KERNELS(Length_2D, Length2D)
VOXEL_VECTOR_KERNELS(Length_3D, Length3D)
VOXEL_VECTOR_KERNELS(LengthXY_3D, LengthXY)
VOXEL_VECTOR_KERNELS(Distance_2D, Distance2D)
VOXEL_VECTOR_KERNELS(Distance_3D, Distance3D)
VOXEL_VECTOR_KERNELS(Distance2D_3D, DistanceXY)
VOXEL_VECTOR_KERNELS(Normalize_2D, Normalize2D)
VOXEL_VECTOR_KERNELS(Normalize_3D, Normalize3D)
VOXEL_VECTOR_KERNEL(NormalToSlope_2D, Float, NormalToSlope<float, F2D>)
VOXEL_VECTOR_KERNEL(NormalToSlope_2D, Double, NormalToSlope<double, F2D>)
VOXEL_VECTOR_KERNEL(NormalToSlope_3D, Float, NormalToSlope<float, F3D>)
VOXEL_VECTOR_KERNEL(NormalToSlope_3D, Double, NormalToSlope<double, F3D>)
