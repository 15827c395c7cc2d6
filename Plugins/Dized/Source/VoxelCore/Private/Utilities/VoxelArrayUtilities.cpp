/*
 * Wraps the array kernels in typed views and settles what happens for empty input before a kernel
 * is called. The wrappers pass raw pointers and counts, converting engine colours and octahedrons
 * to the kernels' own types by pointer cast. What an empty array yields differs between the
 * min/max overloads, so callers have to know which one they use. SetAll is the exception that does
 * its work here, without a kernel.
 */
#include "Utilities/VoxelArrayUtilities.h"

#include "Math/NumericLimits.h"
#include "Kernels/VoxelArrayUtilitiesKernels.h"
#include "Kernels/VoxelKernelTypes.h"
#include "Math/VoxelOctahedron.h"

// The casts below walk arrays of one type as the other, so the element sizes must match.
static_assert(sizeof(FColor) == sizeof(VoxelKernels::FColor));
static_assert(sizeof(FVoxelOctahedron) == sizeof(VoxelKernels::FVoxelOctahedron));

namespace FVoxelUtilities
{
	// An empty array counts as equal to whatever value is asked for.
	bool AllEqual(const TConstArrayView<uint8> Values, const uint8 Value)
	{
		if (Values.Num() == 0)
		{
			return true;
		}
		return ArrayUtilities_AllEqual_uint8(Values.GetData(), Values.Num(), Value);
	}

	// Returns int32 so that empty input can yield an inverted range, Min above Max, which no uint8
	// data could produce.
	TPair<int32, int32> GetMinMax(const TConstArrayView<uint8> Values)
	{
		int32 Min = MAX_int32;
		int32 Max = -MAX_int32;
		if (Values.Num() > 0)
		{
			ArrayUtilities_GetMinMax_uint8(Values.GetData(), Values.Num(), &Min, &Max);
		}
		return {Min, Max};
	}

	// Empty input yields an inverted range here as well, with MAX_int64 as Min and -MAX_int64 as
	// Max.
	TPair<int64, int64> GetMinMax(const TConstArrayView<int64> Values)
	{
		int64 Min = MAX_int64;
		int64 Max = -MAX_int64;
		if (Values.Num() > 0)
		{
			ArrayUtilities_GetMinMax_int64(Values.GetData(), Values.Num(), &Min, &Max);
		}
		return {Min, Max};
	}

	// Empty input yields {0, 0}, unlike the integer overloads, so the result cannot be told from
	// that of an array of zeros.
	TPair<float, float> GetMinMax(const TConstArrayView<float> Values)
	{
		if (Values.Num() <= 0)
		{
			return {0.f, 0.f};
		}
		float Min = MAX_flt;
		float Max = -MAX_flt;
		ArrayUtilities_GetMinMax_float(Values.GetData(), Values.Num(), &Min, &Max);
		return {Min, Max};
	}

	TPair<double, double> GetMinMax(const TConstArrayView<double> Values)
	{
		if (Values.Num() <= 0)
		{
			return {0., 0.};
		}
		double Min = MAX_dbl;
		double Max = -MAX_dbl;
		ArrayUtilities_GetMinMax_double(Values.GetData(), Values.Num(), &Min, &Max);
		return {Min, Max};
	}

	// Unlike the plain float overload, empty input yields the inverted range {MAX_flt, -MAX_flt}.
	// A caller can detect it by Min being greater than Max.
	TPair<float, float> GetMinMaxSafe(const TConstArrayView<float> Values)
	{
		float Min = MAX_flt;
		float Max = -MAX_flt;
		if (Values.Num() > 0)
		{
			ArrayUtilities_GetMinMaxSafe_float(Values.GetData(), Values.Num(), &Min, &Max);
		}
		return {Min, Max};
	}

	TPair<double, double> GetMinMaxSafe(const TConstArrayView<double> Values)
	{
		double Min = MAX_dbl;
		double Max = -MAX_dbl;
		if (Values.Num() > 0)
		{
			ArrayUtilities_GetMinMaxSafe_double(Values.GetData(), Values.Num(), &Min, &Max);
		}
		return {Min, Max};
	}

	// Both outputs are written even for empty input, when they become zero in all four channels.
	void GetMinMax(const TConstArrayView<FColor> Values, FColor& OutMin, FColor& OutMax)
	{
		OutMin = FColor(0, 0, 0, 0);
		OutMax = FColor(0, 0, 0, 0);
		if (Values.Num() > 0)
		{
			ArrayUtilities_GetMinMax_Color(
				reinterpret_cast<const VoxelKernels::FColor*>(Values.GetData()),
				Values.Num(),
				reinterpret_cast<VoxelKernels::FColor*>(&OutMin),
				reinterpret_cast<VoxelKernels::FColor*>(&OutMax));
		}
	}

	// Entry i of the result comes from X[i], Y[i] and Z[i]. Arrays of different lengths trigger
	// the ensure and give an empty result.
	TArray<FVoxelOctahedron> MakeOctahedrons(const TConstArrayView<float> X, const TConstArrayView<float> Y, const TConstArrayView<float> Z)
	{
		TArray<FVoxelOctahedron> Result;
		if (!ensureMsgf(X.Num() == Y.Num() && X.Num() == Z.Num(),
			TEXT("MakeOctahedrons: arrays of different lengths (%d, %d, %d)"), X.Num(), Y.Num(), Z.Num()))
		{
			return Result;
		}
		if (X.Num() == 0)
		{
			return Result;
		}
		// The entries hold no defined values until the kernel has written them.
		ResizeUninitialized(Result, X.Num());
		ArrayUtilities_MakeOctahedrons_SOA(
			X.GetData(), Y.GetData(), Z.GetData(),
			reinterpret_cast<VoxelKernels::FVoxelOctahedron*>(Result.GetData()),
			X.Num());
		return Result;
	}

	template <typename T>
	static void SetAllImpl(const TArrayView<T> Values, const T Value)
	{
		T* Data = Values.GetData();
		const int32 Num = Values.Num();
		int32 Index = 0;
		// Whole blocks of eight, with a fixed inner count that compilers can unroll or vectorise.
		// For 19 values, blocks start at 0 and 8, and the loop below writes 16, 17 and 18.
		for (; Index + 8 <= Num; Index += 8)
		{
			for (int32 Lane = 0; Lane < 8; Lane++)
			{
				Data[Index + Lane] = Value;
			}
		}
		for (; Index < Num; Index++)
		{
			Data[Index] = Value;
		}
	}

	void SetAll(const TArrayView<int32> Values, const int32 Value)
	{
		SetAllImpl(Values, Value);
	}

	void SetAll(const TArrayView<float> Values, const float Value)
	{
		SetAllImpl(Values, Value);
	}
}
