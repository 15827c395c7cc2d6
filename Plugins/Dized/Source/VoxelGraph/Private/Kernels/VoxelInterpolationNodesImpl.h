#pragma once

// The fifteen curves of the Interpolate node, one step of lanes at a time, for one target. Each returns
// the curve's value for A, B and Alpha (SmoothStep a weight in [0, 1]); the weights t use the logarithm,
// exponential and sine of VoxelKernelTrigonometry.h, so every target takes the same steps:
//
//     const FFloatV Value = InterpEaseIn(A, B, Alpha, Exponent);
//
// lerp(A, B, t) is A * (1 - t) + B * t with A * (1 - t) rounded first where the target fuses, so t = 0 gives
// A and t = 1 gives B exactly. Comparisons are ordered, so a NaN Alpha fails each test it meets: the Ease
// curves clamp it to 0, and the in-out curves send it to their second half.

#include "Kernels/VoxelKernelTrigonometry.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace Interpolation
{
	VOXEL_LANE_INLINE FFloatV One()
	{
		return Splat(1.0f);
	}

	VOXEL_LANE_INLINE FFloatV Lerp(const FFloatV A, const FFloatV B, const FFloatV T)
	{
		return MulAdd(B, T, A * (One() - T));
	}

	// NaN becomes 0, then the upper bound.
	VOXEL_LANE_INLINE FFloatV Clamp01(const FFloatV V)
	{
		return Min(Max(V, FFloatV{}), One());
	}

	VOXEL_LANE_INLINE FFloatV SinusoidalArgument(const FFloatV Alpha)
	{
		return (Alpha * FloatFromBits(Trigonometry::PiBits)) * 0.5f;
	}

	VOXEL_LANE_INLINE FFloatV SinInWeight(const FFloatV Alpha)
	{
		return One() - SinCos(SinusoidalArgument(Alpha)).Cos;
	}

	VOXEL_LANE_INLINE FFloatV SinOutWeight(const FFloatV Alpha)
	{
		return SinCos(SinusoidalArgument(Alpha)).Sin;
	}

	VOXEL_LANE_INLINE FFloatV EaseInWeight(const FFloatV Alpha, const FFloatV Exponent)
	{
		return Pow(Clamp01(Alpha), Exponent);
	}

	VOXEL_LANE_INLINE FFloatV EaseOutWeight(const FFloatV Alpha, const FFloatV Exponent)
	{
		return OneMinusExp(Exponent * Log(One() - Clamp01(Alpha)));
	}

	VOXEL_LANE_INLINE FFloatV ExpoInWeight(const FFloatV Alpha)
	{
		const FFloatV T = Exp(((Alpha - One()) * 10.0f) * FloatFromBits(Trigonometry::Ln2Bits));
		return Select(Alpha == 0.0f, FFloatV{}, T);
	}

	VOXEL_LANE_INLINE FFloatV ExpoOutWeight(const FFloatV Alpha)
	{
		const FFloatV T = OneMinusExp((Alpha * -10.0f) * FloatFromBits(Trigonometry::Ln2Bits));
		return Select(Alpha == 1.0f, One(), T);
	}

	// sqrt(1 - Alpha^2) - 1: the weight is its negation, 1 - t is it plus 1.
	VOXEL_LANE_INLINE FFloatV CircularInOffset(const FFloatV Alpha)
	{
		return Sqrt(MulAdd(-Alpha, Alpha, One())) - One();
	}

	VOXEL_LANE_INLINE FFloatV CircularOutWeight(const FFloatV Alpha)
	{
		const FFloatV D = Alpha - One();
		return Sqrt(MulAdd(-D, D, One()));
	}

	// The first half of the range (Alpha < 0.5) runs the In curve on 2 Alpha into [0, 0.5], the rest,
	// NaN included, the Out curve on 2 Alpha - 1 into [0.5, 1]; each half only where a lane needs it.
	// 0 * (1 - w) + w keeps a finite weight and turns an infinite one into NaN.
	template <typename FIn, typename FOut>
	VOXEL_LANE_INLINE FFloatV InOut(const FFloatV A, const FFloatV B, const FFloatV Alpha, FIn&& In, FOut&& Out)
	{
		const FFloatV Zero = {};
		const FFloatV Half = Splat(0.5f);
		const FIntV First = Alpha < Half;
		FFloatV U = {};
		if (AnyBits(First))
		{
			const FFloatV Weight = In(Alpha + Alpha);
			U = Half * MulAdd(Zero, One() - Weight, Weight);
		}
		if (MoveMask(First) != (1u << W) - 1)
		{
			const FFloatV Weight = Out(MulAdd(Splat(2.0f), Alpha, -One()));
			U = Select(First, U, MulAdd(Half, MulAdd(Zero, One() - Weight, Weight), Half));
		}
		return Lerp(A, B, U);
	}
}

	VOXEL_LANE_INLINE FFloatV InterpLinear(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::Lerp(A, B, Alpha);
	}

	// A and B are edges here: no division where B <= A.
	VOXEL_LANE_INLINE FFloatV InterpSmoothStep(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		const FFloatV X = (Alpha - A) / (B - A);
		FFloatV Result = (X * X) * (Splat(3.0f) - (X + X));
		Result = Select(B <= Alpha, Splat(1.0f), Result);
		return Select(Alpha < A, FFloatV{}, Result);
	}

	VOXEL_LANE_INLINE FFloatV InterpStep(const FFloatV A, const FFloatV B, const FFloatV Alpha, const FIntV Steps)
	{
		const FFloatV S = __builtin_convertvector(Steps, FFloatV);
		const FFloatV T = Floor(Alpha * S) / (S - 1.0f);
		FFloatV Result = Interpolation::Lerp(A, B, T);
		Result = Select(Alpha >= 1.0f, B, Result);
		return Select(CompareLess(Steps, 2) | (Alpha <= 0.0f), A, Result);
	}

	VOXEL_LANE_INLINE FFloatV InterpSinIn(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::Lerp(A, B, Interpolation::SinInWeight(Alpha));
	}

	VOXEL_LANE_INLINE FFloatV InterpSinOut(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::Lerp(A, B, Interpolation::SinOutWeight(Alpha));
	}

	VOXEL_LANE_INLINE FFloatV InterpSinInOut(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::InOut(A, B, Alpha, Interpolation::SinInWeight, Interpolation::SinOutWeight);
	}

	VOXEL_LANE_INLINE FFloatV InterpEaseIn(const FFloatV A, const FFloatV B, const FFloatV Alpha, const FFloatV Exponent)
	{
		return Interpolation::Lerp(A, B, Interpolation::EaseInWeight(Alpha, Exponent));
	}

	VOXEL_LANE_INLINE FFloatV InterpEaseOut(const FFloatV A, const FFloatV B, const FFloatV Alpha, const FFloatV Exponent)
	{
		return Interpolation::Lerp(A, B, Interpolation::EaseOutWeight(Alpha, Exponent));
	}

	VOXEL_LANE_INLINE FFloatV InterpEaseInOut(const FFloatV A, const FFloatV B, const FFloatV Alpha, const FFloatV Exponent)
	{
		return Interpolation::InOut(A, B, Alpha,
			[&](const FFloatV V) VOXEL_LANE_LAMBDA { return Interpolation::EaseInWeight(V, Exponent); },
			[&](const FFloatV V) VOXEL_LANE_LAMBDA { return Interpolation::EaseOutWeight(V, Exponent); });
	}

	VOXEL_LANE_INLINE FFloatV InterpExpoIn(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::Lerp(A, B, Interpolation::ExpoInWeight(Alpha));
	}

	VOXEL_LANE_INLINE FFloatV InterpExpoOut(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::Lerp(A, B, Interpolation::ExpoOutWeight(Alpha));
	}

	VOXEL_LANE_INLINE FFloatV InterpExpoInOut(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::InOut(A, B, Alpha, Interpolation::ExpoInWeight, Interpolation::ExpoOutWeight);
	}

	// Its own arrangement of the lerp: B * t rounded first.
	VOXEL_LANE_INLINE FFloatV InterpCircularIn(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		const FFloatV D = Interpolation::CircularInOffset(Alpha);
		return MulAdd(A, D + 1.0f, B * -D);
	}

	VOXEL_LANE_INLINE FFloatV InterpCircularOut(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::Lerp(A, B, Interpolation::CircularOutWeight(Alpha));
	}

	VOXEL_LANE_INLINE FFloatV InterpCircularInOut(const FFloatV A, const FFloatV B, const FFloatV Alpha)
	{
		return Interpolation::InOut(A, B, Alpha,
			[](const FFloatV V) VOXEL_LANE_LAMBDA { return -Interpolation::CircularInOffset(V); },
			Interpolation::CircularOutWeight);
	}
}
