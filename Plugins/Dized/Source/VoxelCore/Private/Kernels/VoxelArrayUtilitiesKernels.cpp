#include "Kernels/VoxelKernelOctahedron.h"
#include "Kernels/VoxelArrayUtilitiesKernels.h"

#include <type_traits>
#include <utility>

using VoxelKernels::float2;
using VoxelKernels::float3;
using VoxelKernels::FColor;
using VoxelKernels::FVoxelOctahedron;

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	constexpr float LargestFloat = 3.4028234663852886e+38f;

	// Whole steps the octahedral packing takes at once, their divisions side by side: one step at a time
	// ran at 0.86 to 0.99 of the compiler's plain loop (which takes four), four at a time at 1.28 to 2.4.
	constexpr int32 OctahedronSteps = 4;

	template <typename T>
	VOXEL_LANE_INLINE T ScalarMin(const T A, const T B)
	{
		return A < B ? A : B;
	}

	template <typename T>
	VOXEL_LANE_INLINE T ScalarMax(const T A, const T B)
	{
		return A > B ? A : B;
	}

	VOXEL_LANE_INLINE uint32 FloatBits(const float Value)
	{
		return __builtin_bit_cast(uint32, Value);
	}

	VOXEL_LANE_INLINE float ScalarAbs(const float Value)
	{
		return __builtin_bit_cast(float, FloatBits(Value) & 0x7FFFFFFFu);
	}

	VOXEL_LANE_INLINE bool IsFiniteBits(const float Value)
	{
		return (FloatBits(Value) & 0x7F800000u) != 0x7F800000u;
	}

	VOXEL_LANE_INLINE bool IsFiniteBits(const double Value)
	{
		return (__builtin_bit_cast(uint64, Value) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
	}

	// Exponent bits not all set, as an ordered compare of the absolute value (infinities and NaNs fail it).
	VOXEL_LANE_INLINE FIntV IsFiniteLanes(const FFloatV Value)
	{
		return Abs(Value) <= LargestFloat;
	}

	VOXEL_LANE_INLINE FInt64H IsFiniteLanes(const FDoubleH Value)
	{
		return (FDoubleH)((FInt64H)Value & 0x7FFFFFFFFFFFFFFFll) <= 1.7976931348623157e+308;
	}

	// Value repeated over the Bytes bytes of a P (Bytes a multiple of sizeof(T)).
	template <typename P, typename T>
	VOXEL_LANE_INLINE P RepeatedValue(const T Value)
	{
		// A signed value would spread its sign over the bytes above it.
		static_assert(std::is_unsigned_v<T>);
		if constexpr (sizeof(P) <= 8)
		{
			P Result = 0;
			for (int32 Offset = 0; Offset < int32(sizeof(P)); Offset += int32(sizeof(T)))
			{
				Result = P(Result | (P(Value) << (8 * Offset)));
			}
			return Result;
		}
		else
		{
			typedef T FStep __attribute__((vector_size(sizeof(P))));
			return (P)(FStep{} + Value);
		}
	}

	// The bits by which the sizeof(P) bytes at Pointer differ from Pattern.
	template <typename P>
	VOXEL_LANE_INLINE P DifferenceAt(const void* Pointer, const P Pattern)
	{
		P Loaded;
		__builtin_memcpy(&Loaded, Pointer, sizeof(P));
		return Loaded ^ Pattern;
	}

	// Whether any of the Count (1 to W - 1) elements differs from Value, with two loads of a power-of-two
	// size that together cover exactly their bytes (they overlap where Count is no power of two): one
	// test for all of them, not a branch each, nor a loop (a loop over seven elements took longer than
	// the compiler's code for them, a vector and three unrolled elements).
	template <typename T>
	VOXEL_LANE_INLINE bool AnyDifferenceFew(const T* Values, const int32 Count, const T Value)
	{
		const char* const Bytes = reinterpret_cast<const char*>(Values);
		const int32 Size = Count * int32(sizeof(T));
		const auto Pair = [&]<typename P>(const P Pattern) VOXEL_LANE_LAMBDA
		{
			return DifferenceAt(Bytes, Pattern) | DifferenceAt(Bytes + Size - int32(sizeof(P)), Pattern);
		};
#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_SSE4
		if constexpr ((W - 1) * sizeof(T) >= 32)
		{
			if (Size >= 32)
			{
				return AnyBits(Pair(RepeatedValue<__m256i>(Value)));
			}
		}
#endif
		if constexpr ((W - 1) * sizeof(T) >= 16)
		{
			if (Size >= 16)
			{
				return AnyBits(Pair(RepeatedValue<__m128i>(Value)));
			}
		}
		if constexpr ((W - 1) * sizeof(T) >= 8)
		{
			if (Size >= 8)
			{
				return Pair(RepeatedValue<uint64>(Value)) != 0;
			}
		}
		if constexpr (sizeof(T) <= 4)
		{
			if (Size >= 4)
			{
				return Pair(RepeatedValue<uint32>(Value)) != 0;
			}
		}
		if constexpr (sizeof(T) <= 2)
		{
			if (Size >= 2)
			{
				return Pair(RepeatedValue<uint16>(Value)) != 0;
			}
		}
		return Values[0] != Value;
	}

	template <typename T, typename V>
	bool AllEqual(const T* Values, const int32 Num, const T Value)
	{
		constexpr int32 PerPart = sizeof(V) / sizeof(T);
		constexpr int32 Parts = W / PerPart;
		// Four steps per test: a test and branch per register ran a quarter slower than the loads alone
		// (an OR over the whole array), and a differing element is still seen within 4 * W elements.
		constexpr int32 Block = 4 * W;
		const int32 Blocks = Num / Block * Block;
		const int32 Whole = Num / W * W;
		// Fewer than W elements: no step at all, nor the set-up of one.
		if (Num < W)
		{
			return Num <= 0 || !AnyDifferenceFew(Values, Num, Value);
		}
		const auto Differs = [&]<int32 NumParts>(const T* Step, std::integral_constant<int32, NumParts>) VOXEL_LANE_LAMBDA
		{
			// XOR rather than a compare: the AVX target has no 256-bit integer compare, but XOR and the test are 256-bit
			V Bits = {};
#pragma GCC unroll 16
			for (int32 Part = 0; Part < NumParts; Part++)
			{
				Bits |= LoadU<V>(Step + Part * PerPart) ^ Value;
			}
			return AnyBits(Bits);
		};
		int32 Index = 0;
		for (; Index < Blocks; Index += Block)
		{
			if (Differs(Values + Index, std::integral_constant<int32, 4 * Parts>{}))
			{
				return false;
			}
		}
		for (; Index < Whole; Index += W)
		{
			if (Differs(Values + Index, std::integral_constant<int32, Parts>{}))
			{
				return false;
			}
		}
		// The last elements as the whole step that ends at Num (there is one, Num >= W), which compares
		// some elements again rather than one at a time.
		return Index == Num || !Differs(Values + Num - W, std::integral_constant<int32, Parts>{});
	}

	// The lanes of a step folded upper half into lower half, Min(lower, upper) or Max(lower, upper) lane
	// by lane, until one is left: in registers.
	template <bool bMin, typename V>
	VOXEL_LANE_INLINE auto FoldLanes(const V Lanes)
	{
		constexpr int32 N = int32(sizeof(V) / sizeof(Lanes[0]));
		if constexpr (N == 2)
		{
			return bMin ? ScalarMin(Lanes[0], Lanes[1]) : ScalarMax(Lanes[0], Lanes[1]);
		}
		else
		{
			const auto Half = [&]<int32... I>(std::integer_sequence<int32, I...>) VOXEL_LANE_LAMBDA
			{
				return std::pair(__builtin_shufflevector(Lanes, Lanes, I...), __builtin_shufflevector(Lanes, Lanes, (I + N / 2)...));
			};
			const auto [Lower, Upper] = Half(std::make_integer_sequence<int32, N / 2>{});
			if constexpr (bMin)
			{
				return FoldLanes<bMin>(Min(Lower, Upper));
			}
			else
			{
				return FoldLanes<bMin>(Max(Lower, Upper));
			}
		}
	}

	// Element(Index) for each Index of [First, Num), fewer than W of them, in increasing order and without
	// a loop: looping over the last elements of a call cost it more than combining them did (a call of
	// seven took longer than the compiler's loop over them).
	template <typename FElement>
	VOXEL_LANE_INLINE void ForEachFew(const int32 First, const int32 Num, FElement&& Element)
	{
		static_assert(W <= 8);
		// Indices counted back from a 64-bit end, so that each is an offset of one address.
		const int64 End = Num;
		switch (Num - First)
		{
		case 7:
			Element(End - 7);
			[[fallthrough]];
		case 6:
			Element(End - 6);
			[[fallthrough]];
		case 5:
			Element(End - 5);
			[[fallthrough]];
		case 4:
			Element(End - 4);
			[[fallthrough]];
		case 3:
			Element(End - 3);
			[[fallthrough]];
		case 2:
			Element(End - 2);
			[[fallthrough]];
		case 1:
			Element(End - 1);
			break;
		default:
			break;
		}
	}

	// Per-lane minimum and maximum over the whole steps, lanes folded upper half into lower half,
	// then the remaining elements one at a time. C components per element reduce independently;
	// LoadPart widens or transforms one register of the step, ScalarAt one component of one element.
	template <typename TScalar, typename VPart, int32 C, bool bSafe, bool bWantMin, bool bWantMax, typename FLoadPart, typename FScalarAt>
	VOXEL_LANE_INLINE void ReduceMinMax(
		const int32 Num,
		const TScalar (&MinStart)[C],
		const TScalar (&MaxStart)[C],
		TScalar (&OutMin)[C],
		TScalar (&OutMax)[C],
		FLoadPart LoadPart,
		FScalarAt ScalarAt)
	{
		constexpr int32 PerPart = sizeof(VPart) / sizeof(TScalar);
		constexpr int32 Parts = W * C / PerPart;
		static_assert(Parts * PerPart == W * C);

		for (int32 Component = 0; Component < C; Component++)
		{
			OutMin[Component] = MinStart[Component];
			OutMax[Component] = MaxStart[Component];
		}

		// One register of a whole step into the lanes' running values (the Safe forms skip non-finite lanes).
		const auto Accumulate = [](VPart& MinAcc, VPart& MaxAcc, const VPart Value) VOXEL_LANE_LAMBDA
		{
			if constexpr (bSafe)
			{
				const auto Finite = IsFiniteLanes(Value);
				if constexpr (bWantMin)
				{
					MinAcc = Select(Finite, Min(MinAcc, Value), MinAcc);
				}
				if constexpr (bWantMax)
				{
					MaxAcc = Select(Finite, Max(MaxAcc, Value), MaxAcc);
				}
			}
			else
			{
				if constexpr (bWantMin)
				{
					MinAcc = Min(MinAcc, Value);
				}
				if constexpr (bWantMax)
				{
					MaxAcc = Max(MaxAcc, Value);
				}
			}
		};

		// Without a whole step every lane still holds the start value, and folding copies of it changes nothing.
		const int32 Whole = Num / W * W;
		if constexpr (C == 1 && Parts == 1)
		{
			// One register a step: its lanes stay in registers, folded there. Through an aligned array of
			// lanes, the function's frame cost a call of a few elements more than they took.
			if (Whole > 0)
			{
				VPart MinAcc = Broadcast<VPart>(MinStart[0]);
				VPart MaxAcc = Broadcast<VPart>(MaxStart[0]);
				for (int32 Index = 0; Index < Whole; Index += W)
				{
					Accumulate(MinAcc, MaxAcc, LoadPart(Index, 0));
				}
				OutMin[0] = FoldLanes<true>(MinAcc);
				OutMax[0] = FoldLanes<false>(MaxAcc);
			}
		}
		else if (Whole > 0)
		{
			TScalar MinLanes[W * C];
			TScalar MaxLanes[W * C];
			for (int32 Lane = 0; Lane < W; Lane++)
			{
				for (int32 Component = 0; Component < C; Component++)
				{
					MinLanes[Lane * C + Component] = MinStart[Component];
					MaxLanes[Lane * C + Component] = MaxStart[Component];
				}
			}

			VPart MinAcc[Parts];
			VPart MaxAcc[Parts];
			for (int32 Part = 0; Part < Parts; Part++)
			{
				MinAcc[Part] = LoadU<VPart>(MinLanes + Part * PerPart);
				MaxAcc[Part] = LoadU<VPart>(MaxLanes + Part * PerPart);
			}
			for (int32 Index = 0; Index < Whole; Index += W)
			{
				for (int32 Part = 0; Part < Parts; Part++)
				{
					Accumulate(MinAcc[Part], MaxAcc[Part], LoadPart(Index, Part));
				}
			}
			for (int32 Part = 0; Part < Parts; Part++)
			{
				StoreU(MinLanes + Part * PerPart, MinAcc[Part]);
				StoreU(MaxLanes + Part * PerPart, MaxAcc[Part]);
			}

			for (int32 Half = W / 2; Half >= 1; Half /= 2)
			{
				for (int32 Lane = 0; Lane < Half; Lane++)
				{
					for (int32 Component = 0; Component < C; Component++)
					{
						TScalar& LowerMin = MinLanes[Lane * C + Component];
						LowerMin = ScalarMin(LowerMin, MinLanes[(Lane + Half) * C + Component]);
						TScalar& LowerMax = MaxLanes[Lane * C + Component];
						LowerMax = ScalarMax(LowerMax, MaxLanes[(Lane + Half) * C + Component]);
					}
				}
			}
			for (int32 Component = 0; Component < C; Component++)
			{
				OutMin[Component] = MinLanes[Component];
				OutMax[Component] = MaxLanes[Component];
			}
		}

		ForEachFew(Whole, Num, [&](const int64 Index) VOXEL_LANE_LAMBDA
		{
			for (int32 Component = 0; Component < C; Component++)
			{
				const TScalar Value = ScalarAt(Index, Component);
				if constexpr (bSafe)
				{
					if (!IsFiniteBits(Value))
					{
						continue;
					}
				}
				OutMin[Component] = ScalarMin(OutMin[Component], Value);
				OutMax[Component] = ScalarMax(OutMax[Component], Value);
			}
		});
	}

	// Single-component reductions of an array, with an optional per-element transform.
	template <typename TScalar, typename VPart, bool bSafe, bool bWantMin, bool bWantMax, typename TElement, typename FTransform, typename FTransformScalar>
	VOXEL_LANE_INLINE void ReduceArray(
		const TElement* Values,
		const int32 Num,
		const TScalar MinStart,
		const TScalar MaxStart,
		TScalar& OutMin,
		TScalar& OutMax,
		FTransform Transform,
		FTransformScalar TransformScalar)
	{
		constexpr int32 PerPart = sizeof(VPart) / sizeof(TScalar);
		const TScalar MinStarts[1] = {MinStart};
		const TScalar MaxStarts[1] = {MaxStart};
		TScalar Mins[1];
		TScalar Maxs[1];
		ReduceMinMax<TScalar, VPart, 1, bSafe, bWantMin, bWantMax>(
			Num, MinStarts, MaxStarts, Mins, Maxs,
			[&](const int32 Index, const int32 Part) { return Transform(Values + Index + Part * PerPart); },
			[&](const int64 Index, int32) { return TransformScalar(Values[Index]); });
		OutMin = Mins[0];
		OutMax = Maxs[0];
	}

	const auto LoadFloats = [](const float* Pointer) { return LoadU<FFloatV>(Pointer); };
	const auto LoadAbsFloats = [](const float* Pointer) { return Abs(LoadU<FFloatV>(Pointer)); };
	const auto SameFloat = [](const float Value) { return Value; };
	const auto AbsFloat = [](const float Value) { return ScalarAbs(Value); };
	const auto LoadWidenedUInt8 = [](const uint8* Pointer) { return __builtin_convertvector(LoadU<FUInt8V>(Pointer), FIntV); };
	const auto LoadWidenedUInt16 = [](const uint16* Pointer) { return __builtin_convertvector(LoadU<FUInt16V>(Pointer), FIntV); };
	const auto LoadInts = [](const int32* Pointer) { return LoadU<FIntV>(Pointer); };
	const auto WidenToInt = [](const auto Value) { return int32(Value); };
	const auto LoadInt64s = [](const int64* Pointer) { return LoadU<FInt64H>(Pointer); };
	const auto SameInt64 = [](const int64 Value) { return Value; };
	const auto LoadDoubles = [](const double* Pointer) { return LoadU<FDoubleH>(Pointer); };
	const auto SameDouble = [](const double Value) { return Value; };

	template <bool bWantMin, typename FLoad, typename FScalar>
	VOXEL_LANE_INLINE float SingleFloat(const float* Values, const int32 Num, const float Start, FLoad Load, FScalar Scalar, const bool bSafe)
	{
		float Min = 0;
		float Max = 0;
		if (bSafe)
		{
			ReduceArray<float, FFloatV, true, bWantMin, !bWantMin>(Values, Num, Start, Start, Min, Max, Load, Scalar);
		}
		else
		{
			ReduceArray<float, FFloatV, false, bWantMin, !bWantMin>(Values, Num, Start, Start, Min, Max, Load, Scalar);
		}
		return bWantMin ? Min : Max;
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" bool VOXEL_KERNEL_VARIANT(ArrayUtilities_AllEqual_uint8)(const uint8* Values, const int32 Num, const uint8 Value)
{
	return AllEqual<uint8, FUInt8V>(Values, Num, Value);
}

extern "C" bool VOXEL_KERNEL_VARIANT(ArrayUtilities_AllEqual_uint16)(const uint16* Values, const int32 Num, const uint16 Value)
{
	return AllEqual<uint16, FUInt16V>(Values, Num, Value);
}

extern "C" bool VOXEL_KERNEL_VARIANT(ArrayUtilities_AllEqual_uint32)(const uint32* Values, const int32 Num, const uint32 Value)
{
	return AllEqual<uint32, FUIntV>(Values, Num, Value);
}

extern "C" bool VOXEL_KERNEL_VARIANT(ArrayUtilities_AllEqual_uint64)(const uint64* Values, const int32 Num, const uint64 Value)
{
	return AllEqual<uint64, FUInt64H>(Values, Num, Value);
}

extern "C" uint16 VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMin_uint16)(const uint16* Values, const int32 Num)
{
	int32 Min = 0;
	int32 Max = 0;
	const int32 Start = Values[0];
	ReduceArray<int32, FIntV, false, true, false>(Values, Num, Start, Start, Min, Max, LoadWidenedUInt16, WidenToInt);
	return uint16(Min);
}

extern "C" uint16 VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMax_uint16)(const uint16* Values, const int32 Num)
{
	int32 Min = 0;
	int32 Max = 0;
	const int32 Start = Values[0];
	ReduceArray<int32, FIntV, false, false, true>(Values, Num, Start, Start, Min, Max, LoadWidenedUInt16, WidenToInt);
	return uint16(Max);
}

extern "C" float VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMin_float)(const float* Values, const int32 Num)
{
	return SingleFloat<true>(Values, Num, Values[0], LoadFloats, SameFloat, false);
}

extern "C" float VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMax_float)(const float* Values, const int32 Num)
{
	return SingleFloat<false>(Values, Num, Values[0], LoadFloats, SameFloat, false);
}

extern "C" float VOXEL_KERNEL_VARIANT(ArrayUtilities_GetAbsMin)(const float* Values, const int32 Num)
{
	return SingleFloat<true>(Values, Num, ScalarAbs(Values[0]), LoadAbsFloats, AbsFloat, false);
}

extern "C" float VOXEL_KERNEL_VARIANT(ArrayUtilities_GetAbsMax)(const float* Values, const int32 Num)
{
	return SingleFloat<false>(Values, Num, ScalarAbs(Values[0]), LoadAbsFloats, AbsFloat, false);
}

extern "C" float VOXEL_KERNEL_VARIANT(ArrayUtilities_GetAbsMinSafe)(const float* Values, const int32 Num)
{
	return SingleFloat<true>(Values, Num, LargestFloat, LoadAbsFloats, AbsFloat, true);
}

extern "C" float VOXEL_KERNEL_VARIANT(ArrayUtilities_GetAbsMaxSafe)(const float* Values, const int32 Num)
{
	return SingleFloat<false>(Values, Num, -LargestFloat, LoadAbsFloats, AbsFloat, true);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_uint8)(const uint8* Values, const int32 Num, int32* OutMin, int32* OutMax)
{
	ReduceArray<int32, FIntV, false, true, true>(Values, Num, 2147483647, -2147483647, *OutMin, *OutMax, LoadWidenedUInt8, WidenToInt);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_uint16)(const uint16* Values, const int32 Num, int32* OutMin, int32* OutMax)
{
	ReduceArray<int32, FIntV, false, true, true>(Values, Num, 2147483647, -2147483647, *OutMin, *OutMax, LoadWidenedUInt16, WidenToInt);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_int32)(const int32* Values, const int32 Num, int32* OutMin, int32* OutMax)
{
	ReduceArray<int32, FIntV, false, true, true>(Values, Num, 2147483647, -2147483647, *OutMin, *OutMax, LoadInts, WidenToInt);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_int64)(const int64* Values, const int32 Num, int64* OutMin, int64* OutMax)
{
	ReduceArray<int64, FInt64H, false, true, true>(Values, Num, 9223372036854775807ll, -9223372036854775807ll, *OutMin, *OutMax, LoadInt64s, SameInt64);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_float)(const float* Values, const int32 Num, float* OutMin, float* OutMax)
{
	ReduceArray<float, FFloatV, false, true, true>(Values, Num, Values[0], Values[0], *OutMin, *OutMax, LoadFloats, SameFloat);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_double)(const double* Values, const int32 Num, double* OutMin, double* OutMax)
{
	ReduceArray<double, FDoubleH, false, true, true>(Values, Num, Values[0], Values[0], *OutMin, *OutMax, LoadDoubles, SameDouble);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_float2)(const float2* Values, const int32 Num, float2* OutMin, float2* OutMax)
{
	const float* Floats = &Values[0].X;
	const float Start[2] = {Values[0].X, Values[0].Y};
	float Mins[2];
	float Maxs[2];
	ReduceMinMax<float, FFloatV, 2, false, true, true>(
		Num, Start, Start, Mins, Maxs,
		[&](const int32 Index, const int32 Part) { return LoadU<FFloatV>(Floats + 2 * Index + Part * W); },
		[&](const int64 Index, const int32 Component) { return Floats[2 * Index + Component]; });
	*OutMin = float2{Mins[0], Mins[1]};
	*OutMax = float2{Maxs[0], Maxs[1]};
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMax_Color)(const FColor* Values, const int32 Num, FColor* OutMin, FColor* OutMax)
{
	const uint8* Bytes = &Values[0].B;
	const uint8 Start[4] = {Bytes[0], Bytes[1], Bytes[2], Bytes[3]};
	uint8 Mins[4];
	uint8 Maxs[4];
	ReduceMinMax<uint8, FBytes4V, 4, false, true, true>(
		Num, Start, Start, Mins, Maxs,
		[&](const int32 Index, int32) { return LoadU<FBytes4V>(Bytes + 4 * Index); },
		[&](const int64 Index, const int32 Component) { return Bytes[4 * Index + Component]; });
	__builtin_memcpy(OutMin, Mins, 4);
	__builtin_memcpy(OutMax, Maxs, 4);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMaxSafe_float)(const float* Values, const int32 Num, float* OutMin, float* OutMax)
{
	ReduceArray<float, FFloatV, true, true, true>(Values, Num, LargestFloat, -LargestFloat, *OutMin, *OutMax, LoadFloats, SameFloat);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMinMaxSafe_double)(const double* Values, const int32 Num, double* OutMin, double* OutMax)
{
	ReduceArray<double, FDoubleH, true, true, true>(Values, Num, __builtin_inf(), -__builtin_inf(), *OutMin, *OutMax, LoadDoubles, SameDouble);
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_FloatToDouble)(double* OutValues, const float* Values, const int32 Num)
{
	typedef float FFloatH __attribute__((vector_size(HalfW * 4)));
	const int32 Whole = Num / W * W;
	for (int32 Index = 0; Index < Whole; Index += W)
	{
		StoreU(OutValues + Index, __builtin_convertvector(LoadU<FFloatH>(Values + Index), FDoubleH));
		StoreU(OutValues + Index + HalfW, __builtin_convertvector(LoadU<FFloatH>(Values + Index + HalfW), FDoubleH));
	}
	if (Whole < Num)
	{
		const int32 Count = Num - Whole;
		float Staged[W] = {};
		for (int32 Lane = 0; Lane < Count; Lane++)
		{
			Staged[Lane] = Values[Whole + Lane];
		}
		double Widened[W];
		StoreU(Widened, __builtin_convertvector(LoadU<FFloatH>(Staged), FDoubleH));
		StoreU(Widened + HalfW, __builtin_convertvector(LoadU<FFloatH>(Staged + HalfW), FDoubleH));
		for (int32 Lane = 0; Lane < Count; Lane++)
		{
			OutValues[Whole + Lane] = Widened[Lane];
		}
	}
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_FixupSignBit)(float* Values, const int32 Num)
{
	const FFloatV PositiveZero = {};
	const int32 Whole = Num / W * W;
	for (int32 Index = 0; Index < Whole; Index += W)
	{
		const FIntV IsNegativeZero = CompareEqual(LoadU<FIntV>(Values + Index), int32(0x80000000u));
		if (AnyBits(IsNegativeZero))
		{
			StoreMasked(Values + Index, PositiveZero, IsNegativeZero);
		}
	}
	if (Whole < Num)
	{
		const FIntV Active = ActiveLanes(Whole, Num);
		const FIntV IsNegativeZero = Active & CompareEqual((FIntV)LoadMasked(Values + Whole, Active), int32(0x80000000u));
		if (AnyBits(IsNegativeZero))
		{
			StoreMasked(Values + Whole, PositiveZero, IsNegativeZero);
		}
	}
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_MakeOctahedrons_SOA)(const float* VectorsX, const float* VectorsY, const float* VectorsZ, FVoxelOctahedron* OutOctahedrons, const int32 Num)
{
	uint8* Out = &OutOctahedrons[0].X;
	const int32 Whole = Num / W * W;
	const int32 Grouped = Num / (OctahedronSteps * W) * (OctahedronSteps * W);
	for (int32 Index = 0; Index < Grouped; Index += OctahedronSteps * W)
	{
		FFloatV X[OctahedronSteps];
		FFloatV Y[OctahedronSteps];
		FFloatV Z[OctahedronSteps];
#pragma GCC unroll 8
		for (int32 Step = 0; Step < OctahedronSteps; Step++)
		{
			X[Step] = LoadU<FFloatV>(VectorsX + Index + Step * W);
			Y[Step] = LoadU<FFloatV>(VectorsY + Index + Step * W);
			Z[Step] = LoadU<FFloatV>(VectorsZ + Index + Step * W);
		}
		FUInt16V Packed[OctahedronSteps];
		PackOctahedrons<OctahedronSteps>(X, Y, Z, Packed);
#pragma GCC unroll 8
		for (int32 Step = 0; Step < OctahedronSteps; Step++)
		{
			StoreU(Out + 2 * (Index + Step * W), Packed[Step]);
		}
	}
	for (int32 Index = Grouped; Index < Whole; Index += W)
	{
		const FUInt16V Packed = PackOctahedrons(LoadU<FFloatV>(VectorsX + Index), LoadU<FFloatV>(VectorsY + Index), LoadU<FFloatV>(VectorsZ + Index));
		StoreU(Out + 2 * Index, Packed);
	}
	if (Whole < Num)
	{
		const FIntV Active = ActiveLanes(Whole, Num);
		const FUInt16V Packed = PackOctahedrons(LoadMasked(VectorsX + Whole, Active), LoadMasked(VectorsY + Whole, Active), LoadMasked(VectorsZ + Whole, Active));
		StorePartial(Out + 2 * Whole, Packed, 2 * (Num - Whole));
	}
}

extern "C" void VOXEL_KERNEL_VARIANT(ArrayUtilities_MakeOctahedrons_AOS)(const float3* Vectors, FVoxelOctahedron* OutOctahedrons, const int32 Num)
{
	const float* Floats = &Vectors[0].X;
	uint8* Out = &OutOctahedrons[0].X;
	const auto PackStep = [&](const float (&Interleaved)[3 * W])
	{
		FFloatV X;
		FFloatV Y;
		FFloatV Z;
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			X[Lane] = Interleaved[3 * Lane + 0];
			Y[Lane] = Interleaved[3 * Lane + 1];
			Z[Lane] = Interleaved[3 * Lane + 2];
		}
		return PackOctahedrons(X, Y, Z);
	};

	const int32 Whole = Num / W * W;
	for (int32 Index = 0; Index < Whole; Index += W)
	{
		float Interleaved[3 * W];
		__builtin_memcpy(Interleaved, Floats + 3 * Index, sizeof(Interleaved));
		StoreU(Out + 2 * Index, PackStep(Interleaved));
	}
	if (Whole < Num)
	{
		const int32 Count = Num - Whole;
		float Interleaved[3 * W] = {};
		for (int32 Element = 0; Element < 3 * Count; Element++)
		{
			Interleaved[Element] = Floats[3 * Whole + Element];
		}
		StorePartial(Out + 2 * Whole, PackStep(Interleaved), 2 * Count);
	}
}
