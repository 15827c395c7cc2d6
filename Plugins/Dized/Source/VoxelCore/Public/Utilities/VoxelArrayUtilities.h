#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Math/Color.h"
#include "Misc/AssertionMacros.h"
#include "Templates/Tuple.h"

struct FVoxelOctahedron;

// Whole-array questions answered by the array-utility kernels, plus the fixed answer for an empty
// array that the kernels do not give. The empty answers differ on purpose and callers rely on them:
//
// 	GetMinMax(float, empty)      -> (0, 0)             bounds of nothing collapse to the origin
// 	GetMinMaxSafe(float, empty)  -> (FLT_MAX, -FLT_MAX) and the same when every value is skipped
// 	GetMinMax(uint8, empty)      -> (INT32_MAX, -INT32_MAX)
// 	AllEqual(empty, any)         -> true
//
// "Empty" is Num <= 0 for the min/max functions. Pure functions: any thread.
namespace FVoxelUtilities
{
	// Sets the count without constructing the new elements: for buffers that are filled
	// right after. Grows the capacity to exactly NewNum when it is smaller; a smaller
	// NewNum only lowers the count and keeps the capacity.
	template <typename ElementType, typename AllocatorType>
	void ResizeUninitialized(TArray<ElementType, AllocatorType>& Array, const typename TArray<ElementType, AllocatorType>::SizeType NewNum)
	{
		if (!ensureMsgf(NewNum >= 0, TEXT("ResizeUninitialized: negative count %lld"), static_cast<long long>(NewNum)))
		{
			return;
		}
		Array.Reserve(NewNum);
		Array.SetNumUninitialized(NewNum, EAllowShrinking::No);
	}

	[[nodiscard]] bool AllEqual(TConstArrayView<uint8> Values, uint8 Value);

	// 8-bit values come back as int32.
	[[nodiscard]] TPair<int32, int32> GetMinMax(TConstArrayView<uint8> Values);
	[[nodiscard]] TPair<int64, int64> GetMinMax(TConstArrayView<int64> Values);
	// NaNs follow the kernel's comparisons; use GetMinMaxSafe to skip them.
	[[nodiscard]] TPair<float, float> GetMinMax(TConstArrayView<float> Values);
	[[nodiscard]] TPair<double, double> GetMinMax(TConstArrayView<double> Values);
	// Infinities and NaNs are skipped.
	[[nodiscard]] TPair<float, float> GetMinMaxSafe(TConstArrayView<float> Values);
	[[nodiscard]] TPair<double, double> GetMinMaxSafe(TConstArrayView<double> Values);
	// Per channel; both outputs are zeroed first, so an empty array gives two zero colours.
	void GetMinMax(TConstArrayView<FColor> Values, FColor& OutMin, FColor& OutMax);

	// One octahedron per direction (X[i], Y[i], Z[i]); the three views must have the same length.
	[[nodiscard]] TArray<FVoxelOctahedron> MakeOctahedrons(TConstArrayView<float> X, TConstArrayView<float> Y, TConstArrayView<float> Z);

	void SetAll(TArrayView<int32> Values, int32 Value);
	void SetAll(TArrayView<float> Values, float Value);
}
