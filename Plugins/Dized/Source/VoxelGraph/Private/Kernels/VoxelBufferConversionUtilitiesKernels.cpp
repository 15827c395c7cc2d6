#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelKernelStreams.h"
#include "Kernels/VoxelBufferConversionUtilitiesKernels.h"

#include <type_traits>

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// One step of N elements: load as InV, convert lane by lane to OutV, store.
	template <typename TIn, typename TOut, typename InV, typename OutV, typename FConvert>
	VOXEL_LANE_INLINE void Convert(const TIn* Values, TOut* OutValues, const int32 Num, FConvert&& Lanes)
	{
		constexpr int32 N = sizeof(InV) / sizeof(TIn);
		static_assert(sizeof(OutV) / sizeof(TOut) == N);
		const TInputStream<TIn, N> Input(Values, 0, Num);
		ForEachAlignedStep<N>(Num, OutValues, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			StoreStep(OutValues, Index, Count, Lanes(Input.template Load<InV>(Index, Count)));
		});
	}

	typedef int64 FInt64V __attribute__((vector_size(HalfW * 8)));
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_BooleanToInt32)(const uint8* Values, int32* OutValues, const int32 Num)
{
	Convert<uint8, int32, FUInt8V, FIntV>(Values, OutValues, Num, [](const FUInt8V Bytes) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Bytes & 1, FIntV);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_ByteToInt32)(const uint8* Values, int32* OutValues, const int32 Num)
{
	Convert<uint8, int32, FUInt8V, FIntV>(Values, OutValues, Num, [](const FUInt8V Bytes) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Bytes, FIntV);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_Int32ToFloat)(const int32* Values, float* OutValues, const int32 Num)
{
	Convert<int32, float, FIntV, FFloatV>(Values, OutValues, Num, [](const FIntV Ints) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Ints, FFloatV);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_Int32ToDouble)(const int32* Values, double* OutValues, const int32 Num)
{
	Convert<int32, double, FIntH, FDoubleH>(Values, OutValues, Num, [](const FIntH Ints) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Ints, FDoubleH);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_Int32ToInt64)(const int32* Values, int64* OutValues, const int32 Num)
{
	Convert<int32, int64, FIntH, FInt64V>(Values, OutValues, Num, [](const FIntH Ints) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Ints, FInt64V);
	});
}

// Without a 64-bit integer vector conversion (all but the AVX-512 target) the compiler converts lane by
// lane, each with the processor's single rounding: never through a double.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_Int64ToFloat)(const int64* Values, float* OutValues, const int32 Num)
{
	Convert<int64, float, FInt64V, FFloatH>(Values, OutValues, Num, [](const FInt64V Ints) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Ints, FFloatH);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_Int64ToDouble)(const int64* Values, double* OutValues, const int32 Num)
{
	Convert<int64, double, FInt64V, FDoubleH>(Values, OutValues, Num, [](const FInt64V Ints) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Ints, FDoubleH);
	});
}

// A whole register of floats a step, widened into two registers of doubles: on the SSE4 target a step of
// half a register would load 8 bytes at a time.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_FloatToDouble)(const float* Values, double* OutValues, const int32 Num)
{
	const TInputStream<float> Input(Values, 0, Num);
	const bool bStream = ShouldStreamStores(int64(Num) * int64(sizeof(double))) && reinterpret_cast<uint64>(OutValues) % sizeof(double) == 0;
	const int64 Head = ShouldAlignSteps(int64(Num) * int64(sizeof(float) + sizeof(double)), bStream) ? AlignedHead<W>(Num, OutValues) : 0;
	// Streamed, the whole steps of an element-aligned output start aligned to a step of doubles, so each
	// of their halves may be streamed; a loop of its own then tests nothing per store.
	const auto Run = [&]<bool bStreamed>(std::bool_constant<bStreamed>) VOXEL_LANE_LAMBDA
	{
		ForEachStepAfterHead<W>(Head, Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			const FDoubleV Doubles = ToDouble(Input.Load<FFloatV>(Index, Count));
			if (bStreamed && Count == W)
			{
				StoreStream(OutValues + Index, Doubles.Lo);
				StoreStream(OutValues + Index + HalfW, Doubles.Hi);
				return;
			}
			StoreDoubles(OutValues + Index, Doubles, Count);
		});
	};
	if (bStream)
	{
		Run(std::true_type{});
		StreamFence();
		return;
	}
	Run(std::false_type{});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferConversionUtilities_DoubleToFloat)(const double* Values, float* OutValues, const int32 Num)
{
	Convert<double, float, FDoubleH, FFloatH>(Values, OutValues, Num, [](const FDoubleH Doubles) VOXEL_LANE_LAMBDA
	{
		return __builtin_convertvector(Doubles, FFloatH);
	});
}
