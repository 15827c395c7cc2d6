/*
 * Registers throughput benchmarks before main, which BENCHMARK_MAIN supplies. Each runner template
 * takes a function and a minimum level, returns early where that level is unsupported, fetches
 * shared inputs and outputs sized by range(0), and calls the function once per iteration. A scalar
 * loop goes through the same runner as its kernel, so it must accept the same arguments in the
 * same order, including the uint8 ones it ignores. The macros at the end tie runner, kernel and
 * reference loops together, and the byte figure given there has to agree with what the runner
 * reports.
 */
#include "Kernels/VoxelBufferConversionUtilitiesKernels.h"
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"
#include "Kernels/VoxelBufferTransformUtilitiesKernels.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "VoxelKernelPlainLoops.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The graph module's representative kernels: each variant, the entry point (dispatch included), a plain
// scalar loop and a loop that only reads as many bytes as the kernel moves, all in bytes per second (read
// plus written); the streaming ones also per target against the compiler's plain loop and the floor that
// reads and writes those bytes (VoxelKernelPlainLoops.h). The scalar loops are built with baseline flags
// and kept scalar, so that the ratio shows what the variants add.

using VoxelKernels::float3;
using VoxelKernels::float4;

namespace
{
	using namespace KavriBenchmarks;


	VOXEL_SCALAR void ScalarFloatToDouble(const float* Values, double* Out, const int32 Num)
	{
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = Values[Index];
		}
	}

	// The unnamed uint8 parameters are there so that AddFloat can call this like the kernel; it
	// passes 0 for them. The loop reads A and B at every Index, so both must hold Num values.
	VOXEL_SCALAR void ScalarAddFloat(const float* A, uint8, const float* B, uint8, float* Out, const int32 Num)
	{
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] + B[Index];
		}
	}

	VOXEL_SCALAR void ScalarAlpha(const float* A, uint8, const float* B, uint8, const float* Alpha, uint8, float* Out, const int32 Num)
	{
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Alpha 0 gives A and 1 gives B: with A = 2, B = 6 and Alpha = 0.25 this is 1.5 + 1.5
			// = 3. Alpha is not clamped, so a negative one goes past A, away from B.
			Out[Index] = B[Index] * Alpha[Index] + A[Index] * (1.0f - Alpha[Index]);
		}
	}

	VOXEL_SCALAR void ScalarNormalize(const float* X, uint8, const float* Y, uint8, const float* Z, uint8, float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Float addition is not associative, so the grouping fixes the rounding: X and Y
			// first, then Z.
			const float S = (X[Index] * X[Index] + Y[Index] * Y[Index]) + Z[Index] * Z[Index];
			// For S = 0 this is infinity, and multiplying a zero component by it gives NaN; the
			// tests on S below throw that result away.
			const float R = 1.0f / std::sqrt(S);
			// A zero vector becomes (0, 0, 1), and so does one so short that its squares underflow
			// to zero. Otherwise (3, 0, 4) has S = 25 and R = 0.2, giving (0.6, 0, 0.8).
			OutX[Index] = S == 0.0f ? 0.0f : X[Index] * R;
			OutY[Index] = S == 0.0f ? 0.0f : Y[Index] * R;
			OutZ[Index] = S == 0.0f ? 1.0f : Z[Index] * R;
		}
	}

	// Scales, then rotates, then translates; with an uneven scale the order changes the result.
	// The rotation uses two cross products instead of a matrix: C = 2 (Q x V), then V + W C + Q x
	// C. This holds only for a quaternion of unit length.
	VOXEL_SCALAR void ScalarApplyTransform(const float* X, uint8, const float* Y, uint8, const float* Z, uint8, const int32 Num, const float3& T, const float4& Q, const float3& S, float* OutX, float* OutY, float* OutZ)
	{
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// The scaled vector is kept in locals because each output below needs all three
			// components.
			const float VX = X[Index] * S.X, VY = Y[Index] * S.Y, VZ = Z[Index] * S.Z;
			float CX = Q.Y * VZ - Q.Z * VY, CY = Q.Z * VX - Q.X * VZ, CZ = Q.X * VY - Q.Y * VX;
			CX = CX + CX;
			CY = CY + CY;
			CZ = CZ + CZ;
			// For Q = (0, 0, 1, 0), half a turn about Z, and V = (1, 0, 0), the doubled C is (0,
			// 2, 0), so X becomes (0 - 2) + (0 + 1) = -1 before the translation.
			OutX[Index] = ((Q.Y * CZ - Q.Z * CY) + (Q.W * CX + VX)) + T.X;
			OutY[Index] = ((Q.Z * CX - Q.X * CZ) + (Q.W * CY + VY)) + T.Y;
			OutZ[Index] = ((Q.X * CY - Q.Y * CX) + (Q.W * CZ + VZ)) + T.Z;
		}
	}

	// Takes angles in degrees and multiplies out the sines and cosines of the half angles, so each
	// output is a sum of two products with one factor per angle.
	VOXEL_SCALAR void ScalarMakeQuaternionFromEuler(const float* Pitch, uint8, const float* Yaw, uint8, const float* Roll, uint8, float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
	{
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Converts degrees to half the angle in radians: 90 becomes about 0.785. fmod keeps
			// the sign of its input, so the wrapped angle lies between -360 and 360. Dropping a
			// full turn shifts the half angle by pi, which negates all four outputs; a quaternion
			// and its negative describe the same rotation.
			const auto Half = [](const float Angle) { return (std::fmod(Angle, 360.0f) * 3.1415927f) / 360.0f; };
			const float P = Half(Pitch[Index]), Y = Half(Yaw[Index]), R = Half(Roll[Index]);
			const float SP = std::sin(P), CP = std::cos(P), SY = std::sin(Y), CY = std::cos(Y), SR = std::sin(R), CR = std::cos(R);
			// With a yaw of 90 and no pitch or roll, only the CR * CP terms of Z and W remain,
			// giving (0, 0, 0.7071, 0.7071).
			OutX[Index] = CR * SP * SY - SR * CP * CY;
			OutY[Index] = -CR * SP * CY - SR * CP * SY;
			OutZ[Index] = CR * CP * SY - SR * SP * CY;
			OutW[Index] = CR * CP * CY + SR * SP * SY;
		}
	}

	// The bytes a kernel moves for Num elements, read and nothing else.
	void ReadMemory(benchmark::State& State, const int64 BytesPerElement)
	{
		// Bytes the kernel would write are counted as reads here: 1000 elements at 12 bytes read
		// 12000 bytes, standing for 4000 of input and 8000 of output.
		ReadBytes(State, State.range(0) * BytesPerElement);
	}
	template <typename FunctionType>
	void FloatToDouble(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// This has to come before the function is called, since instructions the processor lacks
		// would end the whole program.
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<float>& Values = SharedRandomValues(Num, 1, -1.0f, 1.0f);
		double* const Out = SharedOutputValues<double>(Num, 0);
		for (auto _ : State)
		{
			Function(Values.data(), Out, Num);
			// Makes the compiler assume that all memory may be read here, so the stores to Out
			// cannot be dropped as unused.
			benchmark::ClobberMemory();
		}
		// 4 bytes read and 8 written per element.
		State.SetBytesProcessed(State.iterations() * int64(Num) * 12);
	}

	template <typename FunctionType>
	void AddFloat(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		// The second argument differs per input, so that A and B are separate streams.
		const std::vector<float>& A = SharedRandomValues(Num, 1, -1.0f, 1.0f);
		const std::vector<float>& B = SharedRandomValues(Num, 2, -1.0f, 1.0f);
		float* const Out = SharedOutputValues<float>(Num, 0);
		for (auto _ : State)
		{
			Function(A.data(), 0, B.data(), 0, Out, Num);
			benchmark::ClobberMemory();
		}
		// Two floats read and one written per element.
		State.SetBytesProcessed(State.iterations() * int64(Num) * 12);
	}

	template <typename FunctionType>
	void Alpha(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<float>& A = SharedRandomValues(Num, 1, -1.0f, 1.0f);
		const std::vector<float>& B = SharedRandomValues(Num, 2, -1.0f, 1.0f);
		// The weights come from [-1, 1) like the other inputs, so about half of them extrapolate.
		const std::vector<float>& T = SharedRandomValues(Num, 3, -1.0f, 1.0f);
		float* const Out = SharedOutputValues<float>(Num, 0);
		for (auto _ : State)
		{
			Function(A.data(), 0, B.data(), 0, T.data(), 0, Out, Num);
			benchmark::ClobberMemory();
		}
		// Three floats read and one written per element.
		State.SetBytesProcessed(State.iterations() * int64(Num) * 16);
	}

	template <typename FunctionType>
	void Normalize(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<float>& X = SharedRandomValues(Num, 1, -1.0f, 1.0f);
		const std::vector<float>& Y = SharedRandomValues(Num, 2, -1.0f, 1.0f);
		const std::vector<float>& Z = SharedRandomValues(Num, 3, -1.0f, 1.0f);
		float* const OutX = SharedOutputValues<float>(Num, 0);
		float* const OutY = SharedOutputValues<float>(Num, 1);
		float* const OutZ = SharedOutputValues<float>(Num, 2);
		for (auto _ : State)
		{
			Function(X.data(), 0, Y.data(), 0, Z.data(), 0, OutX, OutY, OutZ, Num);
			benchmark::ClobberMemory();
		}
		// Three floats read and three written per element.
		State.SetBytesProcessed(State.iterations() * int64(Num) * 24);
	}

	template <typename FunctionType>
	void ApplyTransform(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<float>& X = SharedRandomValues(Num, 1, -1000.0f, 1000.0f);
		const std::vector<float>& Y = SharedRandomValues(Num, 2, -1000.0f, 1000.0f);
		const std::vector<float>& Z = SharedRandomValues(Num, 3, -1000.0f, 1000.0f);
		float* const OutX = SharedOutputValues<float>(Num, 0);
		float* const OutY = SharedOutputValues<float>(Num, 1);
		float* const OutZ = SharedOutputValues<float>(Num, 2);
		const float3 Translation{10, -20, 30};
		// The squares of the components add up to 1, as the rotation formula requires, and no
		// component is zero, so every term of the formula contributes.
		const float4 Rotation{0.18257418f, 0.36514837f, 0.54772256f, 0.73029674f};
		const float3 Scale{2, 0.5f, 1.5f};
		for (auto _ : State)
		{
			Function(X.data(), 0, Y.data(), 0, Z.data(), 0, Num, Translation, Rotation, Scale, OutX, OutY, OutZ);
			benchmark::ClobberMemory();
		}
		// Only the per-element streams count; the translation, rotation and scale are the same for
		// the whole call.
		State.SetBytesProcessed(State.iterations() * int64(Num) * 24);
	}

	// NumIn float inputs drawn from [Min, Max) and NumOut outputs of TOut, Call(Inputs, Outputs, Num) once
	// per iteration; bytes are those read plus those written.
	template <int32 NumIn, int32 NumOut, typename TOut = float, typename FCall>
	void RunStreams(benchmark::State& State, const int32 MinLevel, const float Min, const float Max, FCall&& Call)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const float* Inputs[NumIn];
		for (int32 Input = 0; Input < NumIn; Input++)
		{
			// Only the data pointer is kept, so the vector behind it must not be freed or
			// reallocated while the later inputs are fetched or the loop runs.
			Inputs[Input] = SharedRandomValues(Num, uint32(Input + 1), Min, Max).data();
		}
		TOut* Outputs[NumOut];
		for (int32 Output = 0; Output < NumOut; Output++)
		{
			// The index selects a separate buffer for each output, so that they do not overwrite
			// one another.
			Outputs[Output] = SharedOutputValues<TOut>(Num, uint32(Output));
		}
		for (auto _ : State)
		{
			Call(Inputs, Outputs, Num);
			benchmark::ClobberMemory();
		}
		// MakeQuaternionFromEuler has 3 inputs and 4 float outputs, 12 + 16 = 28 bytes per
		// element; IsFinite has one of each with a uint8 output, 4 + 1 = 5.
		State.SetBytesProcessed(State.iterations() * int64(Num) * (NumIn * 4 + NumOut * int64(sizeof(TOut))));
	}

	template <typename FunctionType>
	void MakeQuaternionFromEuler(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// The range spans two turns either way, so the wrapping of angles beyond 360 degrees is
		// part of what is timed.
		RunStreams<3, 4>(State, MinLevel, -720.0f, 720.0f, [&](const float* const* In, float* const* Out, const int32 Num)
		{
			Function(In[0], 0, In[1], 0, In[2], 0, Out[0], Out[1], Out[2], Out[3], Num);
		});
	}

	template <typename FunctionType>
	void TransformDistance(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		RunStreams<1, 1>(State, MinLevel, -1.0f, 1.0f, [&](const float* const* In, float* const* Out, const int32 Num)
		{
			Function(In[0], Out[0], 1.5f, Num);
		});
	}

	template <typename FunctionType>
	void IsFinite(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// The output type is given explicitly because the result is one byte per element; the
		// default would allocate and count floats.
		RunStreams<1, 1, uint8>(State, MinLevel, -1.0f, 1.0f, [&](const float* const* In, uint8* const* Out, const int32 Num)
		{
			Function(In[0], Out[0], Num);
		});
	}

	template <typename FunctionType>
	void EightInputs(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// Serves both Min8 and Max8, which take the same arguments; 32 bytes read and 4 written
		// per element.
		RunStreams<8, 1>(State, MinLevel, -1.0f, 1.0f, [&](const float* const* In, float* const* Out, const int32 Num)
		{
			Function(In[0], 0, In[1], 0, In[2], 0, In[3], 0, In[4], 0, In[5], 0, In[6], 0, In[7], 0, Out[0], Num);
		});
	}

	template <typename FunctionType>
	void RotateVector(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// The seven inputs are independent random streams, so none of them are normalised
		// together; 28 bytes read and 12 written per element.
		RunStreams<7, 3>(State, MinLevel, -1.0f, 1.0f, [&](const float* const* In, float* const* Out, const int32 Num)
		{
			Function(In[0], 0, In[1], 0, In[2], 0, In[3], 0, In[4], 0, In[5], 0, In[6], 0, Out[0], Out[1], Out[2], Num);
		});
	}

	template <typename FunctionType>
	void Combine(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// Eight inputs and four outputs make 48 bytes per element, the most of the runners here.
		RunStreams<8, 4>(State, MinLevel, -1.0f, 1.0f, [&](const float* const* In, float* const* Out, const int32 Num)
		{
			Function(In[0], 0, In[1], 0, In[2], 0, In[3], 0, In[4], 0, In[5], 0, In[6], 0, In[7], 0, Out[0], Out[1], Out[2], Out[3], Num);
		});
	}
}

// The streaming kernels, also against the compiler's plain loop and the floor of each target.
#define VOXEL_STREAMING_KERNEL_BENCHMARKS(Runner, Kernel, Scalar, Plain, BytesPerElement) \
	VOXEL_KERNEL_VARIANT_BENCHMARKS(Runner, Kernel, Scalar, VOXEL_STREAMING_COUNTS) \
	VOXEL_KERNEL_PLAIN_LOOP_BENCHMARKS(Runner, Kernel, Plain, VOXEL_STREAMING_COUNTS) \
	BENCHMARK_CAPTURE(ReadMemory, Kernel##_read, BytesPerElement)->VOXEL_STREAMING_COUNTS;

// The last figure reaches only the ReadMemory floor, while the runner works out its own count, so
// both must change together: the 12 here is the 12 in the runner FloatToDouble.
VOXEL_STREAMING_KERNEL_BENCHMARKS(FloatToDouble, VoxelBufferConversionUtilities_FloatToDouble, ScalarFloatToDouble, FloatToDouble, 12)
VOXEL_STREAMING_KERNEL_BENCHMARKS(AddFloat, VoxelBufferMathUtilities_Add_Float, ScalarAddFloat, AddFloat, 12)
VOXEL_STREAMING_KERNEL_BENCHMARKS(Alpha, VoxelBufferMathUtilities_Alpha, ScalarAlpha, Alpha, 16)
VOXEL_STREAMING_KERNEL_BENCHMARKS(Normalize, VoxelBufferMathUtilities_Normalize_float3, ScalarNormalize, Normalize, 24)
VOXEL_STREAMING_KERNEL_BENCHMARKS(ApplyTransform, VoxelBufferTransformUtilities_ApplyTransform, ScalarApplyTransform, ApplyTransform, 24)

VOXEL_STREAMING_KERNEL_BENCHMARKS(MakeQuaternionFromEuler, VoxelBufferMathUtilities_MakeQuaternionFromEuler, ScalarMakeQuaternionFromEuler, MakeQuaternionFromEuler, 28)

// Kernels without a scalar loop of their own: the variants against the plain loop and the floor.
#define VOXEL_PLAIN_KERNEL_BENCHMARKS(Runner, Kernel, Plain) \
	VOXEL_KERNEL_TARGET_BENCHMARKS(Runner, Kernel, VOXEL_STREAMING_COUNTS) \
	VOXEL_KERNEL_PLAIN_LOOP_BENCHMARKS(Runner, Kernel, Plain, VOXEL_STREAMING_COUNTS)

VOXEL_PLAIN_KERNEL_BENCHMARKS(TransformDistance, VoxelBufferTransformUtilities_TransformDistance, TransformDistance)
VOXEL_PLAIN_KERNEL_BENCHMARKS(IsFinite, VoxelBufferMathUtilities_IsFinite, IsFinite)
VOXEL_PLAIN_KERNEL_BENCHMARKS(EightInputs, VoxelBufferMathUtilities_Min8, Min8)
VOXEL_PLAIN_KERNEL_BENCHMARKS(EightInputs, VoxelBufferMathUtilities_Max8, Max8)
VOXEL_PLAIN_KERNEL_BENCHMARKS(RotateVector, VoxelBufferMathUtilities_RotateVector, RotateVector)
VOXEL_PLAIN_KERNEL_BENCHMARKS(Combine, VoxelBufferMathUtilities_Combine, Combine)

BENCHMARK_MAIN();
