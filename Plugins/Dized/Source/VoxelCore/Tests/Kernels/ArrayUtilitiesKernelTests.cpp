/*
 * Runs the array kernels on each instruction-set target and compares them with plain scalar
 * references and hand-worked values. The reductions go through ReferenceMinMax, which repeats the
 * order in which a kernel with the target's lane count combines elements, because that order
 * decides which of two equal values survives. Inputs come from seeded generators, so a failure
 * repeats, and are placed in guarded arrays that fault on access past the end. The reductions are
 * compared with the reference as bit patterns, which tells -0.0 from +0.0 where an ordinary
 * comparison would not.
 */
#include "Kernels/VoxelArrayUtilitiesKernels.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <type_traits>
#include <vector>

using VoxelKernels::float2;
using VoxelKernels::float3;
using VoxelKernels::FColor;
using VoxelKernels::FVoxelOctahedron;

namespace
{
	// The starting value of the float reductions that skip non-finite elements, and so also their
	// result when nothing finite is found.
	constexpr float LargestFloat = 3.4028234663852886e+38f;

	float FloatFromBits(const uint32 Bits)
	{
		float Value;
		std::memcpy(&Value, &Bits, 4);
		return Value;
	}

	// Infinities and NaNs are exactly the values with all exponent bits set: 1.0f has the bits
	// 0x3F800000 and passes, infinity has 0x7F800000 and does not. The reference asks this only
	// when bSafe is set, which no integer case does.
	template <typename T>
	bool IsFiniteBits(const T Value)
	{
		if constexpr (sizeof(T) == 4)
		{
			return (BitsOf(Value) & 0x7F800000u) != 0x7F800000u;
		}
		else
		{
			return (BitsOf(Value) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
		}
	}

	// Clears only the sign bit, so -0.0f becomes +0.0f and a NaN keeps its payload.
	float AbsBits(const float Value)
	{
		return FloatFromBits(uint32(BitsOf(Value)) & 0x7FFFFFFFu);
	}

	// The order of the arguments matters. When the two are equal, or either is a NaN, the
	// comparison is false and B is returned, as the x86 minimum instructions do with their second
	// operand. RefMin(0.0f, -0.0f) is therefore -0.0f.
	template <typename T>
	T RefMin(const T A, const T B)
	{
		return A < B ? A : B;
	}

	template <typename T>
	T RefMax(const T A, const T B)
	{
		return A > B ? A : B;
	}

	// The reduction scheme: lane l takes elements l, l + W, ... below the whole part, lanes fold upper half
	// into lower half, the rest comes in one at a time. C independent components per element.
	template <typename T, int32 C, typename FGet>
	void ReferenceMinMax(const int32 W, const int32 Num, const T (&Start)[2][C], const bool bSafe, FGet Get, T (&OutMin)[C], T (&OutMax)[C])
	{
		// With W = 8 and Num = 19 this is 16: two elements go to each lane, and 16 to 18 are left
		// for the last loop. A negative Num leaves both loops with nothing to do.
		const int32 Whole = Num / W * W;
		std::vector<T> Mins(size_t(W) * C);
		std::vector<T> Maxs(size_t(W) * C);
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			for (int32 Component = 0; Component < C; Component++)
			{
				Mins[Lane * C + Component] = Start[0][Component];
				Maxs[Lane * C + Component] = Start[1][Component];
			}
		}
		for (int32 Index = 0; Index < Whole; Index++)
		{
			const int32 Lane = Index % W;
			for (int32 Component = 0; Component < C; Component++)
			{
				const T Value = Get(Index, Component);
				// A skipped element leaves the lane as it is. Without this test a NaN would
				// replace the running value, since RefMin then returns its second argument.
				if (bSafe && !IsFiniteBits(Value))
				{
					continue;
				}
				Mins[Lane * C + Component] = RefMin(Mins[Lane * C + Component], Value);
				Maxs[Lane * C + Component] = RefMax(Maxs[Lane * C + Component], Value);
			}
		}
		// For W = 8 the passes fold lanes 4 to 7 into 0 to 3, then 2 and 3 into 0 and 1, then 1
		// into 0. The upper lane is the second argument, so it wins a tie.
		for (int32 Half = W / 2; Half >= 1; Half /= 2)
		{
			for (int32 Lane = 0; Lane < Half; Lane++)
			{
				for (int32 Component = 0; Component < C; Component++)
				{
					Mins[Lane * C + Component] = RefMin(Mins[Lane * C + Component], Mins[(Lane + Half) * C + Component]);
					Maxs[Lane * C + Component] = RefMax(Maxs[Lane * C + Component], Maxs[(Lane + Half) * C + Component]);
				}
			}
		}
		for (int32 Component = 0; Component < C; Component++)
		{
			OutMin[Component] = Mins[Component];
			OutMax[Component] = Maxs[Component];
		}
		// The rest has to come after the fold. Mixed in earlier, a zero of the other sign could
		// win or lose a tie differently, and the bits would no longer match.
		for (int32 Index = Whole; Index < Num; Index++)
		{
			for (int32 Component = 0; Component < C; Component++)
			{
				const T Value = Get(Index, Component);
				if (bSafe && !IsFiniteBits(Value))
				{
					continue;
				}
				OutMin[Component] = RefMin(OutMin[Component], Value);
				OutMax[Component] = RefMax(OutMax[Component], Value);
			}
		}
	}

	template <typename T, typename FGet>
	void ReferenceMinMax1(const int32 W, const int32 Num, const T MinStart, const T MaxStart, const bool bSafe, FGet Get, T& OutMin, T& OutMax)
	{
		const T Start[2][1] = {{MinStart}, {MaxStart}};
		T Mins[1];
		T Maxs[1];
		ReferenceMinMax<T, 1>(W, Num, Start, bSafe, [&](const int32 Index, int32) { return Get(Index); }, Mins, Maxs);
		OutMin = Mins[0];
		OutMax = Maxs[0];
	}

	// Special values mixed into random data; the Safe kernels also see infinities and NaNs.
	std::vector<float> RandomFloats(const int32 Num, const uint32 Seed, const bool bNonFinite)
	{
		std::mt19937 Random(Seed);
		std::uniform_real_distribution<float> Distribution(-1000.0f, 1000.0f);
		// 1e-40f is subnormal, below the smallest normal float of about 1.18e-38, so a kernel that
		// flushed such values to zero would be noticed.
		const float Specials[] = {0.0f, -0.0f, 1e-40f, -1e-40f, LargestFloat, -LargestFloat, 1e30f, -1e30f};
		const float NonFinite[] = {INFINITY, -INFINITY, FloatFromBits(0x7FC00000u), FloatFromBits(0xFFFFFFFFu), FloatFromBits(0x7F800001u)};
		std::vector<float> Values(size_t(Num > 0 ? Num : 0));
		for (float& Value : Values)
		{
			// About one value in sixteen is a special one. Another one in sixteen is non-finite if
			// allowed; otherwise that pick falls through to the ordinary range.
			const uint32 Pick = Random() % 16;
			if (Pick == 0)
			{
				Value = Specials[Random() % std::size(Specials)];
			}
			else if (Pick == 1 && bNonFinite)
			{
				Value = NonFinite[Random() % std::size(NonFinite)];
			}
			else
			{
				Value = Distribution(Random);
			}
		}
		return Values;
	}

	template <typename T>
	std::vector<T> RandomIntegers(const int32 Num, const uint32 Seed)
	{
		std::mt19937_64 Random(Seed);
		std::vector<T> Values(size_t(Num > 0 ? Num : 0));
		for (T& Value : Values)
		{
			const uint64 Pick = Random() % 8;
			// A quarter of the picks are the extremes of T, so that comparing with the wrong
			// signedness or width shows up. The rest keep the low bits of a 64-bit random number.
			Value = Pick == 0 ? std::numeric_limits<T>::min() : Pick == 1 ? std::numeric_limits<T>::max() : T(Random());
		}
		return Values;
	}

	class FArrayUtilitiesKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		std::vector<int32> Counts() const { return KernelTestCounts(Lanes()); }

		// For the kernels that start from their first element and so need at least one.
		std::vector<int32> PositiveCounts() const
		{
			std::vector<int32> Result;
			for (const int32 Count : Counts())
			{
				if (Count >= 1)
				{
					Result.push_back(Count);
				}
			}
			return Result;
		}
	};
}

TEST_P(FArrayUtilitiesKernelTest, AllEqualFindsEveryDifferingElement)
{
	const auto Check = [&]<typename T>(const TVoxelKernel<bool(const T*, int32, T)>& Kernel, const T Value, const T Other)
	{
		const auto Function = Kernel.Get(GetParam());
		for (const int32 Num : Counts())
		{
			TVoxelGuardedArray<T> Values(Num);
			for (int32 Index = 0; Index < Values.Num(); Index++)
			{
				Values[Index] = Value;
			}
			EXPECT_TRUE(Function(Values.GetData(), Num, Value)) << Kernel.Name << " Num " << Num;
			if (Num > 0)
			{
				EXPECT_FALSE(Function(Values.GetData(), Num, Other)) << Kernel.Name << " Num " << Num;
			}
			for (int32 Position = 0; Position < Values.Num(); Position++)
			{
				// Long arrays are sampled: the multiples of 61 and the last 2 * Lanes() positions.
				// With 8 lanes and 100 elements those are 0, 61 and 84 to 99.
				if (Num > 64 && Position % 61 != 0 && Position < Num - 2 * Lanes())
				{
					continue;
				}
				Values[Position] = Other;
				EXPECT_FALSE(Function(Values.GetData(), Num, Value)) << Kernel.Name << " Num " << Num << " differs at " << Position;
				Values[Position] = Value;
			}
		}
	};
	// Each pair below differs in a single bit, so a comparison that ignores part of an element
	// cannot pass. 0x12A5 and 0x13A5, for example, share their low byte.
	Check(VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint8), uint8(0), uint8(0x80));
	// Values whose bytes differ, so that a short call compares against every byte of the value repeated.
	Check(VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint8), uint8(0xA5), uint8(0xA4));
	Check(VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint16), uint16(0xFFFF), uint16(0x7FFF));
	Check(VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint16), uint16(0x12A5), uint16(0x13A5));
	Check(VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint32), uint32(0x12345678), uint32(0x12345679));
	Check(VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint64), ~uint64(0), ~uint64(0) ^ (uint64(1) << 63));
}

TEST_P(FArrayUtilitiesKernelTest, AllEqualWorkedExamples)
{
	const auto AllEqual8 = VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint8).Get(GetParam());
	const auto AllEqual32 = VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint32).Get(GetParam());
	const auto AllEqual64 = VOXEL_TEST_KERNEL(ArrayUtilities_AllEqual_uint64).Get(GetParam());

	// The odd byte is the ninth, just past the first eight, so comparing only eight bytes would
	// wrongly give true.
	const std::vector<uint8> NineBytes = {5, 5, 5, 5, 5, 5, 5, 5, 6};
	// The temporary guarded array lives until the end of the full expression, which is long enough
	// for the call to read through its pointer.
	EXPECT_FALSE(AllEqual8(TVoxelGuardedArray<uint8>::From(NineBytes).GetData(), 9, 5));
	const std::vector<uint8> SixteenBytes(16, 5);
	EXPECT_TRUE(AllEqual8(TVoxelGuardedArray<uint8>::From(SixteenBytes).GetData(), 16, 5));

	std::vector<uint32> NineWords(9, 3);
	NineWords[8] = 4;
	EXPECT_FALSE(AllEqual32(TVoxelGuardedArray<uint32>::From(NineWords).GetData(), 9, 3));

	std::vector<uint64> EightWords(8, ~uint64(0));
	EightWords[4] = 0;
	EXPECT_FALSE(AllEqual64(TVoxelGuardedArray<uint64>::From(EightWords).GetData(), 8, ~uint64(0)));
	const std::vector<uint64> SeventeenWords(17, 42);
	EXPECT_TRUE(AllEqual64(TVoxelGuardedArray<uint64>::From(SeventeenWords).GetData(), 17, 42));

	// Nothing is read for an empty or negative count: the pointer sits on the guard page.
	TVoxelGuardedArray<uint64> Empty(0);
	EXPECT_TRUE(AllEqual64(Empty.GetData(), 0, 1));
	EXPECT_TRUE(AllEqual64(Empty.GetData(), -3, 1));
}

TEST_P(FArrayUtilitiesKernelTest, SingleFloatReductionsMatchTheReference)
{
	struct FCase
	{
		TVoxelKernel<float(const float*, int32)> Kernel;
		bool bMin;
		bool bAbs;
		bool bSafe;
	};
	const FCase Cases[] = {
		{VOXEL_TEST_KERNEL(ArrayUtilities_GetMin_float), true, false, false},
		{VOXEL_TEST_KERNEL(ArrayUtilities_GetMax_float), false, false, false},
		{VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMin), true, true, false},
		{VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMax), false, true, false},
		{VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMinSafe), true, true, true},
		{VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMaxSafe), false, true, true},
	};
	for (const FCase& Case : Cases)
	{
		// The kernels that are not safe start from element 0, so they get no empty input, and they
		// get no infinities or NaNs either.
		for (const int32 Num : Case.bSafe ? Counts() : PositiveCounts())
		{
			const std::vector<float> Source = RandomFloats(Num, uint32(Num + 11), Case.bSafe);
			const TVoxelGuardedArray<float> Values = TVoxelGuardedArray<float>::From(Source);
			const auto Get = [&](const int32 Index) { return Case.bAbs ? AbsBits(Source[Index]) : Source[Index]; };
			// The safe kernels start from the far end of the finite range. That start is the
			// result when every element is skipped, even for the absolute maximum, which is then
			// negative.
			const float Start = Case.bSafe ? (Case.bMin ? LargestFloat : -LargestFloat) : Get(0);
			float Min = 0;
			float Max = 0;
			ReferenceMinMax1<float>(Lanes(), Num, Start, Start, Case.bSafe, Get, Min, Max);
			const float Result = Case.Kernel.Get(GetParam())(Values.GetData(), Num);
			EXPECT_EQ(BitsOf(Result), BitsOf(Case.bMin ? Min : Max)) << Case.Kernel.Name << " Num " << Num << ": " << Result;
		}
	}
}

namespace
{
	// One row of the single-component range kernels: elements of type T reduced to TOut, starting
	// either from fixed values or (bFromFirst) from the first element, with or without skipping
	// non-finite elements.
	template <typename T, typename TOut>
	struct TRangeCase
	{
		TVoxelKernel<void(const T*, int32, TOut*, TOut*)> Kernel;
		TOut MinStart;
		TOut MaxStart;
		bool bFromFirst;
		bool bSafe;
	};

	template <typename T>
	std::vector<T> RandomElements(const int32 Num, const uint32 Seed, const bool bNonFinite)
	{
		if constexpr (std::is_same_v<T, float>)
		{
			return RandomFloats(Num, Seed, bNonFinite);
		}
		else if constexpr (std::is_same_v<T, double>)
		{
			// Doubles that are not floats, with the floats' specials and non-finite values.
			const std::vector<float> Floats = RandomFloats(Num, Seed, bNonFinite);
			std::vector<double> Doubles(Floats.size());
			for (size_t Index = 0; Index < Floats.size(); Index++)
			{
				// Adds a part far below float precision, for example 3.0 becomes 3.000000000015 at
				// index 5, so a kernel that went through float would give other bits.
				Doubles[Index] = double(Floats[Index]) * (1.0 + 1e-12 * double(Index));
			}
			return Doubles;
		}
		else
		{
			return RandomIntegers<T>(Num, Seed);
		}
	}
}

TEST_P(FArrayUtilitiesKernelTest, RangeReductionsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	const int32 W = Lanes();
	// A tuple and not an array, since the rows have different types. std::apply unpacks it below,
	// and Check runs once per row.
	const auto Cases = std::make_tuple(
		TRangeCase<uint8, int32>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_uint8), 2147483647, -2147483647, false, false},
		TRangeCase<uint16, int32>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_uint16), 2147483647, -2147483647, false, false},
		TRangeCase<int32, int32>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_int32), 2147483647, -2147483647, false, false},
		TRangeCase<int64, int64>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_int64), 9223372036854775807ll, -9223372036854775807ll, false, false},
		TRangeCase<float, float>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_float), 0, 0, true, false},
		TRangeCase<float, float>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMaxSafe_float), LargestFloat, -LargestFloat, false, true},
		TRangeCase<double, double>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_double), 0, 0, true, false},
		TRangeCase<double, double>{VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMaxSafe_double), INFINITY, -INFINITY, false, true});

	const auto Check = [&]<typename T, typename TOut>(const TRangeCase<T, TOut>& Case)
	{
		for (const int32 Num : Case.bFromFirst ? PositiveCounts() : Counts())
		{
			const std::vector<T> Source = RandomElements<T>(Num, uint32(Num + 1000), Case.bSafe);
			TOut Min = 0;
			TOut Max = 0;
			Case.Kernel.Get(Target)(TVoxelGuardedArray<T>::From(Source).GetData(), Num, &Min, &Max);
			TOut RefMinValue = 0;
			TOut RefMaxValue = 0;
			// Elements are widened to TOut before comparing, so a uint8 array is reduced as int32
			// and can start beyond any value that it holds.
			ReferenceMinMax1<TOut>(W, Num, Case.bFromFirst ? TOut(Source[0]) : Case.MinStart, Case.bFromFirst ? TOut(Source[0]) : Case.MaxStart,
				Case.bSafe, [&](const int32 I) { return TOut(Source[I]); }, RefMinValue, RefMaxValue);
			// Bit patterns, so that -0.0 against +0.0 and NaN payloads count as differences.
			EXPECT_EQ(BitsOf(Min), BitsOf(RefMinValue)) << Case.Kernel.Name << " Num " << Num;
			EXPECT_EQ(BitsOf(Max), BitsOf(RefMaxValue)) << Case.Kernel.Name << " Num " << Num;
		}
	};
	std::apply([&](const auto&... Rows) { (Check(Rows), ...); }, Cases);

	// These two kernels start from the first element rather than a fixed value and return their
	// result directly, so they do not fit the table.
	for (const int32 Num : PositiveCounts())
	{
		const std::vector<uint16> Source = RandomIntegers<uint16>(Num, uint32(Num + 1000));
		const TVoxelGuardedArray<uint16> Values = TVoxelGuardedArray<uint16>::From(Source);
		int32 RefMinValue = 0;
		int32 RefMaxValue = 0;
		ReferenceMinMax1<int32>(W, Num, Source[0], Source[0], false, [&](const int32 I) { return int32(Source[I]); }, RefMinValue, RefMaxValue);
		EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetMin_uint16).Get(Target)(Values.GetData(), Num), RefMinValue) << "uint16 Num " << Num;
		EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetMax_uint16).Get(Target)(Values.GetData(), Num), RefMaxValue) << "uint16 Num " << Num;
	}

	for (const int32 Num : Counts())
	{
		const uint32 Seed = uint32(Num + 1000);
		if (Num >= 1)
		{
			// Two floats per pair, copied as raw bytes, so Floats[2 * I + C] is component C of
			// pair I. X and Y are then reduced independently.
			const std::vector<float> Floats = RandomFloats(2 * Num, Seed + 1, false);
			std::vector<float2> Pairs(static_cast<size_t>(Num));
			std::memcpy(Pairs.data(), Floats.data(), Floats.size() * sizeof(float));
			float2 Min{};
			float2 Max{};
			VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_float2).Get(Target)(TVoxelGuardedArray<float2>::From(Pairs).GetData(), Num, &Min, &Max);
			const float Start[2][2] = {{Floats[0], Floats[1]}, {Floats[0], Floats[1]}};
			float RefMins[2];
			float RefMaxs[2];
			ReferenceMinMax<float, 2>(W, Num, Start, false, [&](const int32 I, const int32 C) { return Floats[2 * I + C]; }, RefMins, RefMaxs);
			EXPECT_EQ(BitsOf(Min.X), BitsOf(RefMins[0])) << "float2 Num " << Num;
			EXPECT_EQ(BitsOf(Min.Y), BitsOf(RefMins[1])) << "float2 Num " << Num;
			EXPECT_EQ(BitsOf(Max.X), BitsOf(RefMaxs[0])) << "float2 Num " << Num;
			EXPECT_EQ(BitsOf(Max.Y), BitsOf(RefMaxs[1])) << "float2 Num " << Num;

			const std::vector<uint8> Bytes = RandomIntegers<uint8>(4 * Num, Seed + 2);
			std::vector<FColor> Colors(static_cast<size_t>(Num));
			std::memcpy(Colors.data(), Bytes.data(), Bytes.size());
			FColor CMin{};
			FColor CMax{};
			VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_Color).Get(Target)(TVoxelGuardedArray<FColor>::From(Colors).GetData(), Num, &CMin, &CMax);
			const uint8 ColorStart[2][4] = {{Bytes[0], Bytes[1], Bytes[2], Bytes[3]}, {Bytes[0], Bytes[1], Bytes[2], Bytes[3]}};
			uint8 RefCMin[4];
			uint8 RefCMax[4];
			ReferenceMinMax<uint8, 4>(W, Num, ColorStart, false, [&](const int32 I, const int32 C) { return Bytes[4 * I + C]; }, RefCMin, RefCMax);
			EXPECT_EQ(std::memcmp(&CMin, RefCMin, 4), 0) << "Color Num " << Num;
			EXPECT_EQ(std::memcmp(&CMax, RefCMax, 4), 0) << "Color Num " << Num;
		}
	}
}

TEST_P(FArrayUtilitiesKernelTest, ReductionWorkedExamples)
{
	const EVoxelKernelTarget T = GetParam();
	const float NaN = FloatFromBits(0x7FC00000u);
	const auto Floats = [](const std::vector<float>& Values) { return TVoxelGuardedArray<float>::From(Values); };

	int32 Min = 0;
	int32 Max = 0;
	// With no elements the starts come back unchanged, so a minimum above the maximum marks an
	// empty range.
	TVoxelGuardedArray<uint8> NoBytes(0);
	VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_uint8).Get(T)(NoBytes.GetData(), 0, &Min, &Max);
	EXPECT_EQ(Min, 2147483647);
	EXPECT_EQ(Max, -2147483647);
	VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_uint8).Get(T)(TVoxelGuardedArray<uint8>::From(std::vector<uint8>{7, 200, 3}).GetData(), 3, &Min, &Max);
	EXPECT_EQ(Min, 3);
	EXPECT_EQ(Max, 200);
	// The maximum starts at -2147483647, one above INT32_MIN. An array holding nothing but
	// INT32_MIN leaves it there, so the returned maximum is a value that is not in the array. The
	// int64 kernel below behaves the same way.
	VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_int32).Get(T)(TVoxelGuardedArray<int32>::From(std::vector<int32>{INT32_MIN, INT32_MIN}).GetData(), 2, &Min, &Max);
	EXPECT_EQ(Min, INT32_MIN);
	EXPECT_EQ(Max, -2147483647);

	int64 Min64 = 0;
	int64 Max64 = 0;
	VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_int64).Get(T)(TVoxelGuardedArray<int64>::From(std::vector<int64>{INT64_MIN}).GetData(), 1, &Min64, &Max64);
	EXPECT_EQ(Min64, INT64_MIN);
	EXPECT_EQ(Max64, -9223372036854775807ll);
	VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_int64).Get(T)(TVoxelGuardedArray<int64>(0).GetData(), -1, &Min64, &Max64);
	EXPECT_EQ(Min64, 9223372036854775807ll);
	EXPECT_EQ(Max64, -9223372036854775807ll);

	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetMax_uint16).Get(T)(TVoxelGuardedArray<uint16>::From(std::vector<uint16>{1, 65535}).GetData(), 2), 65535);
	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMin).Get(T)(Floats({-3, 2}).GetData(), 2), 2.0f);
	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMax).Get(T)(Floats({-3, 2}).GetData(), 2), 3.0f);
	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMaxSafe).Get(T)(Floats({-5, NaN, 2}).GetData(), 3), 5.0f);
	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMaxSafe).Get(T)(Floats({NaN, INFINITY}).GetData(), 2), -LargestFloat);
	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMaxSafe).Get(T)(Floats({}).GetData(), 0), -LargestFloat);
	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMinSafe).Get(T)(Floats({-INFINITY, -5, 4}).GetData(), 3), 4.0f);
	EXPECT_EQ(VOXEL_TEST_KERNEL(ArrayUtilities_GetAbsMinSafe).Get(T)(Floats({}).GetData(), -2), LargestFloat);

	float FMin = 0;
	float FMax = 0;
	const auto MinMaxSafe = VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMaxSafe_float).Get(T);
	MinMaxSafe(Floats({-INFINITY, 1, NaN, 2}).GetData(), 4, &FMin, &FMax);
	EXPECT_EQ(FMin, 1.0f);
	EXPECT_EQ(FMax, 2.0f);
	MinMaxSafe(Floats({NaN, INFINITY, 2, -3}).GetData(), 4, &FMin, &FMax);
	EXPECT_EQ(FMin, -3.0f);
	EXPECT_EQ(FMax, 2.0f);
	// NaNs of both signs, quiet and signalling, must be skipped alike. Nothing is left, so the two
	// starts come back and the range is inverted.
	MinMaxSafe(Floats({NaN, FloatFromBits(0xFFFFFFFFu), FloatFromBits(0xFF800001u)}).GetData(), 3, &FMin, &FMax);
	EXPECT_EQ(FMin, LargestFloat);
	EXPECT_EQ(FMax, -LargestFloat);
	// A subnormal is finite and must come back as it is, not as zero.
	MinMaxSafe(Floats({1e-40f, NaN}).GetData(), 2, &FMin, &FMax);
	EXPECT_EQ(FMin, 1e-40f);
	EXPECT_EQ(FMax, 1e-40f);

	double DMin = 0;
	double DMax = 0;
	// Here the starts are infinities and not the largest finite double. Both elements are skipped,
	// so the starts come back: +infinity as minimum and -infinity as maximum.
	VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMaxSafe_double).Get(T)(TVoxelGuardedArray<double>::From(std::vector<double>{INFINITY, -INFINITY}).GetData(), 2, &DMin, &DMax);
	EXPECT_EQ(DMin, INFINITY);
	EXPECT_EQ(DMax, -INFINITY);

	float2 PMin{};
	float2 PMax{};
	VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_float2).Get(T)(TVoxelGuardedArray<float2>::From(std::vector<float2>{{1, 5}, {3, -2}}).GetData(), 2, &PMin, &PMax);
	EXPECT_EQ(PMin.X, 1.0f);
	EXPECT_EQ(PMin.Y, -2.0f);
	EXPECT_EQ(PMax.X, 3.0f);
	EXPECT_EQ(PMax.Y, 5.0f);

	const auto ColorRange = [&](const std::vector<FColor>& Colors, const FColor ExpectedMin, const FColor ExpectedMax)
	{
		FColor CMin{};
		FColor CMax{};
		VOXEL_TEST_KERNEL(ArrayUtilities_GetMinMax_Color).Get(T)(TVoxelGuardedArray<FColor>::From(Colors).GetData(), int32(Colors.size()), &CMin, &CMax);
		EXPECT_EQ(std::memcmp(&CMin, &ExpectedMin, 4), 0);
		EXPECT_EQ(std::memcmp(&CMax, &ExpectedMax, 4), 0);
	};
	ColorRange({{10, 200, 30, 40}, {20, 100, 50, 0}}, {10, 100, 30, 0}, {20, 200, 50, 40});
	ColorRange({{10, 200, 30, 40}, {20, 100, 30, 255}}, {10, 100, 30, 40}, {20, 200, 30, 255});
}

TEST_P(FArrayUtilitiesKernelTest, FloatToDoubleWidensExactly)
{
	const auto Function = VOXEL_TEST_KERNEL(ArrayUtilities_FloatToDouble).Get(GetParam());
	for (const int32 Num : Counts())
	{
		std::vector<float> Source = RandomFloats(Num, uint32(Num + 5), true);
		if (Num >= 2)
		{
			Source[0] = FloatFromBits(0x7F800001u);
			Source[1] = -0.0f;
		}
		const TVoxelGuardedArray<float> In = TVoxelGuardedArray<float>::From(Source);
		TVoxelGuardedArray<double> Out(Num);
		Function(Out.GetData(), In.GetData(), Num);
		for (int32 Index = 0; Index < Out.Num(); Index++)
		{
			// a signalling NaN comes out quiet, as the conversion instruction makes it
			const double Expected = double(Source[Index]);
			EXPECT_EQ(BitsOf(Out[Index]), BitsOf(Expected)) << "Num " << Num << " index " << Index;
		}
	}
	const std::vector<float> Tenth = {0.1f};
	TVoxelGuardedArray<double> Out(1);
	Function(Out.GetData(), TVoxelGuardedArray<float>::From(Tenth).GetData(), 1);
	// 0.1f is not one tenth; the literal is its exact value, so widening must not round to the
	// double nearest 0.1.
	EXPECT_EQ(Out[0], 0.100000001490116119384765625);
}

TEST_P(FArrayUtilitiesKernelTest, FixupSignBitClearsOnlyNegativeZeros)
{
	const auto Function = VOXEL_TEST_KERNEL(ArrayUtilities_FixupSignBit).Get(GetParam());
	// Besides zeros, the list has values whose sign bit must survive: among them a negative NaN
	// and the smallest negative subnormal, whose bits 0x80000001 lie right next to those of -0.0.
	const float Specials[] = {-0.0f, 0.0f, 1.0f, -1.0f, FloatFromBits(0xFFC00000u), FloatFromBits(0x80000001u), -0.0f};
	for (const int32 Num : Counts())
	{
		std::vector<float> Source(size_t(Num > 0 ? Num : 0));
		for (int32 Index = 0; Index < Num; Index++)
		{
			// 5 and 7 share no factor, so stepping by 5 visits all seven entries, and Num shifts
			// the start. For Num = 3 the picks are entries 3, 1 and 6: -1.0, 0.0 and -0.0.
			Source[Index] = Specials[(Index * 5 + Num) % std::size(Specials)];
		}
		TVoxelGuardedArray<float> Values = TVoxelGuardedArray<float>::From(Source);
		Function(Values.GetData(), Num);
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			const uint32 Before = uint32(BitsOf(Source[Index]));
			EXPECT_EQ(uint32(BitsOf(Values[Index])), Before == 0x80000000u ? 0u : Before) << "Num " << Num << " index " << Index;
		}

		// An array without a negative zero is not written at all.
		for (float& Value : Source)
		{
			Value = BitsOf(Value) == 0x80000000u ? 2.0f : Value;
		}
		TVoxelGuardedArray<float> ReadOnly = TVoxelGuardedArray<float>::From(Source);
		// Any store would now fault, even one that writes back the same value.
		ReadOnly.MakeReadOnly();
		Function(ReadOnly.GetData(), Num);
	}
}

namespace
{
	// Normalises the vector, divides by the sum of the absolute components to project it onto an
	// octahedron, folds the half with Z at or below zero outwards and quantizes both coordinates
	// to a byte. For (1, 1, -1) the projection gives 1/3 on each axis, the fold turns that into 1
	// - 1/3 = 2/3, and the result is 213, 213.
	template <bool bFused>
	FVoxelOctahedron ReferenceOctahedron(const float X, const float Y, const float Z)
	{
		// The fused form rounds fewer times, so the two can differ in the last bit and end in
		// another byte. Each variant must be compared with its own form.
		const float L2 = bFused ? std::fma(Z, Z, std::fma(X, X, Y * Y)) : (X * X + Y * Y) + Z * Z;
		float NX = 0.0f;
		float NY = 0.0f;
		float NZ = 1.0f;
		// A zero vector, or one so short that its squares underflow, keeps the default of straight
		// up and avoids dividing by zero.
		if (L2 != 0.0f)
		{
			const float S = 1.0f / std::sqrt(L2);
			NX = X * S;
			NY = Y * S;
			NZ = Z * S;
		}
		const float L1 = (std::fabs(NX) + std::fabs(NY)) + std::fabs(NZ);
		float PX = NX / L1;
		float PY = NY / L1;
		// Z of exactly zero is folded too. Apart from rounding that does not move the point,
		// because there the two absolute values add up to 1.
		if (NZ <= 0.0f)
		{
			const float SignX = PX >= 0.0f ? 1.0f : -1.0f;
			const float SignY = PY >= 0.0f ? 1.0f : -1.0f;
			// Both folded values are computed from the old pair before either is stored, since
			// each needs the other axis.
			const float FoldedX = (1.0f - std::fabs(PY)) * SignX;
			const float FoldedY = (1.0f - std::fabs(PX)) * SignY;
			PX = FoldedX;
			PY = FoldedY;
		}
		const auto Quantize = [](const float P) -> uint8
		{
			const float Scaled = std::floor((P * 0.5f + 0.5f) * FloatFromBits(0x437FFFBEu));
			// NaN and both limits are handled before the cast, because converting a NaN or an
			// out-of-range float to an integer is undefined in C++.
			if (std::isnan(Scaled) || Scaled < 0.0f)
			{
				return 0;
			}
			return Scaled > 255.0f ? 255 : uint8(Scaled);
		};
		return {Quantize(PX), Quantize(PY)};
	}

	struct FOctahedronCase
	{
		float3 Vector;
		uint8 X;
		uint8 Y;
	};

	// Feeds the same vectors to the kernel for interleaved float3 input and to the one for
	// separate X, Y and Z arrays. The results are copied out because the guarded arrays end with
	// this function.
	void PackBoth(const EVoxelKernelTarget Target, const std::vector<float3>& Vectors, std::vector<FVoxelOctahedron>& OutAos, std::vector<FVoxelOctahedron>& OutSoa)
	{
		const int32 Num = int32(Vectors.size());
		std::vector<float> X(Vectors.size());
		std::vector<float> Y(Vectors.size());
		std::vector<float> Z(Vectors.size());
		for (size_t Index = 0; Index < Vectors.size(); Index++)
		{
			X[Index] = Vectors[Index].X;
			Y[Index] = Vectors[Index].Y;
			Z[Index] = Vectors[Index].Z;
		}
		TVoxelGuardedArray<FVoxelOctahedron> Aos(Num);
		TVoxelGuardedArray<FVoxelOctahedron> Soa(Num);
		VOXEL_TEST_KERNEL(ArrayUtilities_MakeOctahedrons_AOS).Get(Target)(TVoxelGuardedArray<float3>::From(Vectors).GetData(), Aos.GetData(), Num);
		VOXEL_TEST_KERNEL(ArrayUtilities_MakeOctahedrons_SOA).Get(Target)(
			TVoxelGuardedArray<float>::From(X).GetData(), TVoxelGuardedArray<float>::From(Y).GetData(), TVoxelGuardedArray<float>::From(Z).GetData(),
			Soa.GetData(), Num);
		OutAos.assign(Aos.GetData(), Aos.GetData() + Aos.Num());
		OutSoa.assign(Soa.GetData(), Soa.GetData() + Soa.Num());
	}
}

TEST_P(FArrayUtilitiesKernelTest, OctahedronWorkedExamples)
{
	const float NaN = FloatFromBits(0x7FC00000u);
	// Some rows reach the edges of the arithmetic. For 1e-30 the square underflows to 0 and the
	// vector counts as zero, giving 127, 127. For 2e19 the square, about 4e38, overflows to
	// infinity, the scale becomes 0 and 0 / 0 yields a NaN, which quantizes to 0. (3, 4, 0) has Z
	// at zero: the coordinates 3/7 and 4/7 give 182 and 201.
	const FOctahedronCase Cases[] = {
		{{0, 0, 0}, 127, 127},
		{{0, 0, 1}, 127, 127},
		{{0, 0, 5}, 127, 127},
		{{0, 0, -1}, 255, 255},
		{{0, 0, -0.0f}, 127, 127},
		{{1, 0, 0}, 255, 127},
		{{-1, 0, 0}, 0, 127},
		{{0, 1, 0}, 127, 255},
		{{0, -1, 0}, 127, 0},
		{{1, 1, 1}, 170, 170},
		{{1, 1, -1}, 213, 213},
		{{-1, -1, -1}, 42, 42},
		{{3, 4, 0}, 182, 201},
		{{1, -1, 0.5f}, 179, 76},
		{{1e-30f, 0, 0}, 127, 127},
		{{-0.0f, -0.0f, -1}, 255, 255},
		{{2e19f, 0, 0}, 0, 0},
		{{INFINITY, 0, 0}, 0, 0},
		{{NaN, 0, 0}, 0, 0},
	};
	std::vector<float3> Vectors;
	for (const FOctahedronCase& Case : Cases)
	{
		Vectors.push_back(Case.Vector);
	}
	std::vector<FVoxelOctahedron> Aos;
	std::vector<FVoxelOctahedron> Soa;
	PackBoth(GetParam(), Vectors, Aos, Soa);
	for (size_t Index = 0; Index < std::size(Cases); Index++)
	{
		const FOctahedronCase& Case = Cases[Index];
		EXPECT_EQ(Aos[Index].X, Case.X) << "(" << Case.Vector.X << ", " << Case.Vector.Y << ", " << Case.Vector.Z << ")";
		EXPECT_EQ(Aos[Index].Y, Case.Y) << "(" << Case.Vector.X << ", " << Case.Vector.Y << ", " << Case.Vector.Z << ")";
		EXPECT_EQ(Soa[Index].X, Case.X) << "(" << Case.Vector.X << ", " << Case.Vector.Y << ", " << Case.Vector.Z << ")";
		EXPECT_EQ(Soa[Index].Y, Case.Y) << "(" << Case.Vector.X << ", " << Case.Vector.Y << ", " << Case.Vector.Z << ")";
	}
}

TEST_P(FArrayUtilitiesKernelTest, OctahedronsMatchTheReference)
{
	for (const int32 Num : Counts())
	{
		const std::vector<float> Floats = RandomFloats(3 * Num, uint32(Num + 77), true);
		std::vector<float3> Vectors(size_t(Num > 0 ? Num : 0));
		for (int32 Index = 0; Index < Num; Index++)
		{
			// mostly unit-scale directions, where a fused and an unfused length can round apart
			const float Scale = Index % 3 == 0 ? 1.0f : 1e-3f;
			// Scaling by 1e-3 brings the ordinary range of -1000 to 1000 down to -1 to 1. The
			// special values stay extreme enough to overflow or underflow when squared.
			Vectors[Index] = {Floats[3 * Index] * Scale, Floats[3 * Index + 1] * Scale, Floats[3 * Index + 2] * Scale};
		}
		std::vector<FVoxelOctahedron> Aos;
		std::vector<FVoxelOctahedron> Soa;
		PackBoth(GetParam(), Vectors, Aos, Soa);
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float3& V = Vectors[Index];
			// The target decides which reference applies, and the bytes of both layouts have to
			// match it exactly.
			const FVoxelOctahedron Expected = IsFused() ? ReferenceOctahedron<true>(V.X, V.Y, V.Z) : ReferenceOctahedron<false>(V.X, V.Y, V.Z);
			EXPECT_EQ(Aos[Index].X, Expected.X) << "Num " << Num << " index " << Index;
			EXPECT_EQ(Aos[Index].Y, Expected.Y) << "Num " << Num << " index " << Index;
			EXPECT_EQ(Soa[Index].X, Expected.X) << "Num " << Num << " index " << Index;
			EXPECT_EQ(Soa[Index].Y, Expected.Y) << "Num " << Num << " index " << Index;
		}
	}
}

// Runs each TEST_P above once per target; without it none of them would run.
INSTANTIATE_TEST_SUITE_P(Variants, FArrayUtilitiesKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

// The kernel tests rely on this. If the guard did not fault, a kernel reading beyond its input
// would go unnoticed.
TEST(VoxelKernelGuardedArrayDeathTest, AccessPastTheLastElementFaults)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TVoxelGuardedArray<float> Values(5);
	// Volatile keeps the compiler from dropping these accesses, in particular the read whose value
	// is thrown away.
	volatile float* Data = Values.GetData();
	Data[4] = 1.0f;
	EXPECT_DEATH(Data[5] = 1.0f, "");
	EXPECT_DEATH((void)Data[5], "");
}
