// Built once per kernel target by Benchmarks/CMakeLists.txt, with KAVRI_PLAIN_LOOPS set to the target's
// namespace. The plain loops are plain code only: what vectorising them gives is the compiler's own doing.
// The floors move bytes in vectors of the target, and stream their stores with the kernels' instructions.
#include "VoxelKernelPlainLoops.h"

#include "Kernels/VoxelCpuFeatures.h"

#include <immintrin.h>

#include <array>
#include <atomic>
#include <cmath>
#include <type_traits>

#if defined(__AVX__)
// The AVX-512 target keeps to 256-bit vectors, as its kernels do.
constexpr int32 VectorBytes = 32;
#else
constexpr int32 VectorBytes = 16;
#endif

namespace KAVRI_PLAIN_LOOPS
{
namespace
{
	using VoxelKernels::FVoxelInputBuffer;

	// One rounding where the target fuses, as the kernels' multiply-adds.
	inline float MulAdd(const float A, const float B, const float C)
	{
#if defined(__FMA__)
		return __builtin_fmaf(A, B, C);
#else
		return A * B + C;
#endif
	}

	template <typename T>
	const T* In(const FVoxelInputBuffer* Inputs, const int32 Index)
	{
		return static_cast<const T*>(Inputs[Index].Data);
	}

	// Unaligned, and of the element type's alias set, so that storing one cannot make the loop reload its pointers.
	typedef uint64 FBlock __attribute__((vector_size(VectorBytes), aligned(1)));

	// Past the caches, as the kernels' streaming stores: the line is not read first. Pointer is aligned to
	// VectorBytes.
	inline void StoreStreamed(uint8* Pointer, const FBlock Value)
	{
#if defined(__AVX__)
		_mm256_stream_si256(reinterpret_cast<__m256i*>(Pointer), (__m256i)Value);
#else
		_mm_stream_si128(reinterpret_cast<__m128i*>(Pointer), (__m128i)Value);
#endif
	}

	// Whether a kernel streams the stores of a call whose NumOutputs outputs take OutputBytes in all: past
	// GKernelStreamingStoreBytes, but for several outputs of 16-byte steps, which the kernels keep cached.
	template <int32 NumOutputs>
	bool KernelStreamsStores(const int64 OutputBytes)
	{
		if constexpr (NumOutputs > 1 && VectorBytes < 32)
		{
			return false;
		}
		return OutputBytes > VoxelKernels::GKernelStreamingStoreBytes.load(std::memory_order_relaxed);
	}

	// Elements of OutBytes before the first one of Out that starts an aligned vector, at most Num (0 for an
	// Out that is not even element-aligned).
	template <int32 OutBytes>
	int64 AlignedHead(const uint8* Out, const int32 Num)
	{
		const uint64 Misalignment = reinterpret_cast<uint64>(Out) % VectorBytes;
		const int64 Head = Misalignment % OutBytes == 0 ? int64((VectorBytes - Misalignment) % VectorBytes / OutBytes) : 0;
		return Head < Num ? Head : int64(Num);
	}

	// Steps of 32 elements: a 1-byte output still gets whole vector stores. Each vector read goes into the
	// accumulator of its place in the step, so no chain of dependencies is longer than NumInputs; every
	// output gets the accumulators. Stores are streamed exactly when a kernel's would be: from an aligned
	// head on, when every output is aligned there (as the kernels' streamed steps must be), and then
	// ordered by one fence at the end, as theirs; the elements before and after the whole steps are
	// copied byte by byte.
	template <int32 NumInputs, int32 InBytes, int32 OutBytes, int32 NumOutputs = 1>
	void MoveStreams(const uint8* const* InputArrays, uint8* const* OutputArrays, const int32 Num)
	{
		constexpr int32 Step = 32;
		constexpr int32 InBlocks = Step * InBytes / VectorBytes;
		constexpr int32 OutBlocks = Step * OutBytes / VectorBytes;
		const uint8* Inputs[NumInputs];
		for (int32 Input = 0; Input < NumInputs; Input++)
		{
			Inputs[Input] = InputArrays[Input];
		}
		uint8* Outs[NumOutputs];
		for (int32 Output = 0; Output < NumOutputs; Output++)
		{
			Outs[Output] = OutputArrays[Output];
		}
		bool bStream = KernelStreamsStores<NumOutputs>(int64(Num) * OutBytes * NumOutputs);
		const int64 Head = bStream ? AlignedHead<OutBytes>(Outs[0], Num) : 0;
		for (int32 Output = 0; Output < NumOutputs; Output++)
		{
			bStream = bStream && reinterpret_cast<uint64>(Outs[Output] + Head * OutBytes) % VectorBytes == 0;
		}
		const int64 Whole = Head + (int64(Num) - Head) / Step * Step;
		const auto MoveSteps = [&]<bool bStreamed>(std::bool_constant<bStreamed>)
		{
			for (int64 Index = Head; Index < Whole; Index += Step)
			{
				FBlock Sums[InBlocks] = {};
#pragma GCC unroll 4
				for (int32 Input = 0; Input < NumInputs; Input++)
				{
#pragma GCC unroll 16
					for (int32 Block = 0; Block < InBlocks; Block++)
					{
						Sums[Block] |= *reinterpret_cast<const FBlock*>(Inputs[Input] + Index * InBytes + Block * VectorBytes);
					}
				}
#pragma GCC unroll 4
				for (int32 Output = 0; Output < NumOutputs; Output++)
				{
#pragma GCC unroll 16
					for (int32 Block = 0; Block < OutBlocks; Block++)
					{
						uint8* const To = Outs[Output] + Index * OutBytes + Block * VectorBytes;
						if constexpr (bStreamed)
						{
							StoreStreamed(To, Sums[Block % InBlocks]);
						}
						else
						{
							*reinterpret_cast<FBlock*>(To) = Sums[Block % InBlocks];
						}
					}
				}
			}
		};
		if (bStream)
		{
			MoveSteps(std::true_type{});
		}
		else
		{
			MoveSteps(std::false_type{});
		}
		for (int32 Output = 0; Output < NumOutputs; Output++)
		{
			const auto CopyBytes = [&](const int64 Begin, const int64 End)
			{
				for (int64 Byte = Begin; Byte < End; Byte++)
				{
					Outs[Output][Byte] = Inputs[0][Byte / OutBytes * InBytes];
				}
			};
			CopyBytes(0, Head * OutBytes);
			CopyBytes(Whole * OutBytes, int64(Num) * OutBytes);
		}
		if (bStream)
		{
			_mm_sfence();
		}
	}

	template <int32 NumInputs, int32 NumOutputs, typename T>
	void MoveArrays(const std::array<const T*, NumInputs>& Inputs, const std::array<T*, NumOutputs>& Outputs, const int32 Num)
	{
		const uint8* InputBytes[NumInputs];
		uint8* OutputBytes[NumOutputs];
		for (int32 Input = 0; Input < NumInputs; Input++)
		{
			InputBytes[Input] = reinterpret_cast<const uint8*>(Inputs[Input]);
		}
		for (int32 Output = 0; Output < NumOutputs; Output++)
		{
			OutputBytes[Output] = reinterpret_cast<uint8*>(Outputs[Output]);
		}
		MoveStreams<NumInputs, sizeof(T), sizeof(T), NumOutputs>(InputBytes, OutputBytes, Num);
	}

	template <int32 NumInputs, int32 InBytes, int32 OutBytes>
	void MoveNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const uint8* Streams[NumInputs];
		for (int32 Input = 0; Input < NumInputs; Input++)
		{
			Streams[Input] = In<uint8>(Inputs, Input);
		}
		uint8* const Out[] = {static_cast<uint8*>(Outputs[0])};
		MoveStreams<NumInputs, InBytes, OutBytes>(Streams, Out, Num);
	}
}

	void AddFloatNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* A = In<float>(Inputs, 0);
		const float* B = In<float>(Inputs, 1);
		float* Out = static_cast<float*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] + B[Index];
		}
	}

	void MultiplyDoubleNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const double* A = In<double>(Inputs, 0);
		const double* B = In<double>(Inputs, 1);
		double* Out = static_cast<double*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] * B[Index];
		}
	}

	void MinInt32Node(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const int32* A = In<int32>(Inputs, 0);
		const int32* B = In<int32>(Inputs, 1);
		int32* Out = static_cast<int32*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] < B[Index] ? A[Index] : B[Index];
		}
	}

	void Length3DFloatNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* X = In<float>(Inputs, 0);
		const float* Y = In<float>(Inputs, 1);
		const float* Z = In<float>(Inputs, 2);
		float* Out = static_cast<float*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = std::sqrt(MulAdd(Z[Index], Z[Index], MulAdd(X[Index], X[Index], Y[Index] * Y[Index])));
		}
	}

	void ClampFloatNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* V = In<float>(Inputs, 0);
		const float* Lo = In<float>(Inputs, 1);
		const float* Hi = In<float>(Inputs, 2);
		float* Out = static_cast<float*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float T = V[Index] > Lo[Index] ? V[Index] : Lo[Index];
			Out[Index] = T < Hi[Index] ? T : Hi[Index];
		}
	}

	void LessFloatNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* A = In<float>(Inputs, 0);
		const float* B = In<float>(Inputs, 1);
		uint8* Out = static_cast<uint8*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] < B[Index];
		}
	}

	// The Clamp input is the one constant byte of the benchmark.
	void LerpNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* A = In<float>(Inputs, 0);
		const float* B = In<float>(Inputs, 1);
		const float* Alpha = In<float>(Inputs, 2);
		const bool bClamp = *In<uint8>(Inputs, 3) & 1;
		float* Out = static_cast<float*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			float T = Alpha[Index];
			if (bClamp)
			{
				T = T > 0.0f ? T : 0.0f;
				T = T < 1.0f ? T : 1.0f;
			}
			const float Value = MulAdd(T, B[Index], A[Index] * (1.0f - T));
			Out[Index] = A[Index] != A[Index] ? B[Index] : B[Index] != B[Index] ? A[Index] : Value;
		}
	}

	void RoundFloatToInt32Node(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* V = In<float>(Inputs, 0);
		int32* Out = static_cast<int32*>(Outputs[0]);
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float R = std::nearbyint(V[Index]);
			Out[Index] = R >= -2147483648.0f && R < 2147483648.0f ? int32(R) : int32(0x80000000u);
		}
	}

	void FloatToDouble(const float* Values, double* OutValues, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			OutValues[Index] = Values[Index];
		}
	}

	void AddFloat(const float* A, uint8, const float* B, uint8, float* OutValues, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			OutValues[Index] = A[Index] + B[Index];
		}
	}

	void Alpha(const float* A, uint8, const float* B, uint8, const float* Alpha, uint8, float* OutValues, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			OutValues[Index] = MulAdd(B[Index], Alpha[Index], A[Index] * (1.0f - Alpha[Index]));
		}
	}

	// The loops of three outputs say that nothing overlaps (as the kernels' callers promise): the compiler
	// would not check nine pairs of arrays at run time, and would leave the loops scalar.

	// A zero vector becomes (0, 0, 1).
	void Normalize(const float* __restrict X, uint8, const float* __restrict Y, uint8, const float* __restrict Z, uint8, float* __restrict OutX, float* __restrict OutY, float* __restrict OutZ, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float VX = X[Index], VY = Y[Index], VZ = Z[Index];
			const float SquaredLength = MulAdd(VZ, VZ, MulAdd(VX, VX, VY * VY));
			const float Reciprocal = 1.0f / std::sqrt(SquaredLength);
			const bool bZero = SquaredLength == 0.0f;
			OutX[Index] = bZero ? 0.0f : VX * Reciprocal;
			OutY[Index] = bZero ? 0.0f : VY * Reciprocal;
			OutZ[Index] = bZero ? 1.0f : VZ * Reciprocal;
		}
	}

	// Scaled, rotated as V + W T + Q x T with T = 2 (Q x V), translated; a rotation of (0, 0, 0, 1) only
	// scales and translates, in one multiply-add.
	void ApplyTransform(const float* __restrict X, uint8, const float* __restrict Y, uint8, const float* __restrict Z, uint8, const int32 Num, const VoxelKernels::float3& Translation, const VoxelKernels::float4& Rotation, const VoxelKernels::float3& Scale, float* __restrict OutX, float* __restrict OutY, float* __restrict OutZ)
	{
		const float TX = Translation.X, TY = Translation.Y, TZ = Translation.Z;
		const float SX = Scale.X, SY = Scale.Y, SZ = Scale.Z;
		const float QX = Rotation.X, QY = Rotation.Y, QZ = Rotation.Z, QW = Rotation.W;
		if (QX == 0.0f && QY == 0.0f && QZ == 0.0f && QW == 1.0f)
		{
			for (int32 Index = 0; Index < Num; Index++)
			{
				OutX[Index] = MulAdd(X[Index], SX, TX);
				OutY[Index] = MulAdd(Y[Index], SY, TY);
				OutZ[Index] = MulAdd(Z[Index], SZ, TZ);
			}
			return;
		}
		const auto Cross = [](const float A, const float B, const float C, const float D) { return MulAdd(A, B, -(C * D)); };
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float VX = X[Index] * SX, VY = Y[Index] * SY, VZ = Z[Index] * SZ;
			float CX = Cross(QY, VZ, QZ, VY), CY = Cross(QZ, VX, QX, VZ), CZ = Cross(QX, VY, QY, VX);
			CX = CX + CX;
			CY = CY + CY;
			CZ = CZ + CZ;
			OutX[Index] = (Cross(QY, CZ, QZ, CY) + MulAdd(QW, CX, VX)) + TX;
			OutY[Index] = (Cross(QZ, CX, QX, CZ) + MulAdd(QW, CY, VY)) + TY;
			OutZ[Index] = (Cross(QX, CY, QY, CX) + MulAdd(QW, CZ, VZ)) + TZ;
		}
	}

	void TransformDistance(const float* Distances, float* OutDistances, const float Scale, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			OutDistances[Index] = Distances[Index] * Scale;
		}
	}

	// The exponent field is not all ones, on the bits.
	void IsFinite(const float* Values, uint8* OutValues, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			OutValues[Index] = (__builtin_bit_cast(uint32, Values[Index]) & 0x7F800000u) != 0x7F800000u;
		}
	}

	// From the last input back, each step giving the second operand on NaN or a tie, as the kernels do.
#define KAVRI_PLAIN_EIGHT(Name, Less) \
	void Name(const float* __restrict A0, uint8, const float* __restrict A1, uint8, const float* __restrict A2, uint8, const float* __restrict A3, uint8, \
		const float* __restrict A4, uint8, const float* __restrict A5, uint8, const float* __restrict A6, uint8, const float* __restrict A7, uint8, float* __restrict OutValues, const int32 Num) \
	{ \
		const auto Pick = [](const float A, const float B) { return Less ? A : B; }; \
		for (int32 Index = 0; Index < Num; Index++) \
		{ \
			float Result = A7[Index]; \
			Result = Pick(A6[Index], Result); \
			Result = Pick(A5[Index], Result); \
			Result = Pick(A4[Index], Result); \
			Result = Pick(A3[Index], Result); \
			Result = Pick(A2[Index], Result); \
			Result = Pick(A1[Index], Result); \
			Result = Pick(A0[Index], Result); \
			OutValues[Index] = Result; \
		} \
	}
	KAVRI_PLAIN_EIGHT(Min8, A < B)
	KAVRI_PLAIN_EIGHT(Max8, A > B)
#undef KAVRI_PLAIN_EIGHT

	// V + W T + Q x T with T = 2 (Q x V), every element its own rotation.
	void RotateVector(const float* __restrict QX, uint8, const float* __restrict QY, uint8, const float* __restrict QZ, uint8, const float* __restrict QW, uint8,
		const float* __restrict VX, uint8, const float* __restrict VY, uint8, const float* __restrict VZ, uint8, float* __restrict OutX, float* __restrict OutY, float* __restrict OutZ, const int32 Num)
	{
		const auto Cross = [](const float A, const float B, const float C, const float D) { return MulAdd(A, B, -(C * D)); };
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float X = QX[Index], Y = QY[Index], Z = QZ[Index], W = QW[Index];
			const float PX = VX[Index], PY = VY[Index], PZ = VZ[Index];
			float TX = Cross(Y, PZ, Z, PY), TY = Cross(Z, PX, X, PZ), TZ = Cross(X, PY, Y, PX);
			TX = TX + TX;
			TY = TY + TY;
			TZ = TZ + TZ;
			OutX[Index] = MulAdd(W, TX, PX) + Cross(Y, TZ, Z, TY);
			OutY[Index] = MulAdd(W, TY, PY) + Cross(Z, TX, X, TZ);
			OutZ[Index] = MulAdd(W, TZ, PZ) + Cross(X, TY, Y, TX);
		}
	}

	// The Hamilton product A B.
	void Combine(const float* __restrict AX, uint8, const float* __restrict AY, uint8, const float* __restrict AZ, uint8, const float* __restrict AW, uint8,
		const float* __restrict BX, uint8, const float* __restrict BY, uint8, const float* __restrict BZ, uint8, const float* __restrict BW, uint8,
		float* __restrict OutX, float* __restrict OutY, float* __restrict OutZ, float* __restrict OutW, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float Ax = AX[Index], Ay = AY[Index], Az = AZ[Index], Aw = AW[Index];
			const float Bx = BX[Index], By = BY[Index], Bz = BZ[Index], Bw = BW[Index];
			OutX[Index] = MulAdd(-Az, By, MulAdd(Ay, Bz, MulAdd(Aw, Bx, Ax * Bw)));
			OutY[Index] = MulAdd(Az, Bx, MulAdd(Ay, Bw, MulAdd(Aw, By, -(Ax * Bz))));
			OutZ[Index] = MulAdd(Az, Bw, MulAdd(-Ay, Bx, MulAdd(Ax, By, Aw * Bz)));
			OutW[Index] = MulAdd(-Az, Bz, MulAdd(-Ay, By, MulAdd(Aw, Bw, -(Ax * Bx))));
		}
	}

	// Half angles of the wrapped degrees, through the C library's sine and cosine.
	void MakeQuaternionFromEuler(const float* __restrict Pitch, uint8, const float* __restrict Yaw, uint8, const float* __restrict Roll, uint8,
		float* __restrict OutX, float* __restrict OutY, float* __restrict OutZ, float* __restrict OutW, const int32 Num)
	{
		const auto Half = [](const float Angle) { return (std::fmod(Angle, 360.0f) * 3.14159274f) / 360.0f; };
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float P = Half(Pitch[Index]), Y = Half(Yaw[Index]), R = Half(Roll[Index]);
			const float SP = std::sin(P), CP = std::cos(P), SY = std::sin(Y), CY = std::cos(Y), SR = std::sin(R), CR = std::cos(R);
			const float A = CR * SP, B = SR * CP, E = CR * CP, F = SR * SP;
			OutX[Index] = MulAdd(SY, A, -(CY * B));
			OutY[Index] = MulAdd(-CY, A, -(SY * B));
			OutZ[Index] = MulAdd(SY, E, -(CY * F));
			OutW[Index] = MulAdd(SY, F, CY * E);
		}
	}

	void AddFloatNodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<2, 4, 4>(Inputs, Outputs, Num); }
	void MultiplyDoubleNodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<2, 8, 8>(Inputs, Outputs, Num); }
	void MinInt32NodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<2, 4, 4>(Inputs, Outputs, Num); }
	void Length3DFloatNodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<3, 4, 4>(Inputs, Outputs, Num); }
	void ClampFloatNodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<3, 4, 4>(Inputs, Outputs, Num); }
	void LessFloatNodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<2, 4, 1>(Inputs, Outputs, Num); }
	void LerpNodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<3, 4, 4>(Inputs, Outputs, Num); }
	void RoundFloatToInt32NodeFloor(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) { MoveNode<1, 4, 4>(Inputs, Outputs, Num); }

	void FloatToDoubleFloor(const float* Values, double* OutValues, const int32 Num)
	{
		const uint8* Streams[] = {reinterpret_cast<const uint8*>(Values)};
		uint8* const Out[] = {reinterpret_cast<uint8*>(OutValues)};
		MoveStreams<1, 4, 8>(Streams, Out, Num);
	}

	void AddFloatFloor(const float* A, uint8, const float* B, uint8, float* OutValues, const int32 Num)
	{
		MoveArrays<2, 1, float>({A, B}, {OutValues}, Num);
	}

	void AlphaFloor(const float* A, uint8, const float* B, uint8, const float* Alpha, uint8, float* OutValues, const int32 Num)
	{
		MoveArrays<3, 1, float>({A, B, Alpha}, {OutValues}, Num);
	}

	void NormalizeFloor(const float* X, uint8, const float* Y, uint8, const float* Z, uint8, float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		MoveArrays<3, 3, float>({X, Y, Z}, {OutX, OutY, OutZ}, Num);
	}

	void ApplyTransformFloor(const float* X, uint8, const float* Y, uint8, const float* Z, uint8, const int32 Num, const VoxelKernels::float3&, const VoxelKernels::float4&, const VoxelKernels::float3&, float* OutX, float* OutY, float* OutZ)
	{
		MoveArrays<3, 3, float>({X, Y, Z}, {OutX, OutY, OutZ}, Num);
	}

	void TransformDistanceFloor(const float* Distances, float* OutDistances, float, const int32 Num)
	{
		MoveArrays<1, 1, float>({Distances}, {OutDistances}, Num);
	}

	void IsFiniteFloor(const float* Values, uint8* OutValues, const int32 Num)
	{
		const uint8* Streams[] = {reinterpret_cast<const uint8*>(Values)};
		uint8* const Out[] = {OutValues};
		MoveStreams<1, 4, 1>(Streams, Out, Num);
	}

#define KAVRI_PLAIN_EIGHT_FLOOR(Name) \
	void Name(const float* A0, uint8, const float* A1, uint8, const float* A2, uint8, const float* A3, uint8, \
		const float* A4, uint8, const float* A5, uint8, const float* A6, uint8, const float* A7, uint8, float* OutValues, const int32 Num) \
	{ \
		MoveArrays<8, 1, float>({A0, A1, A2, A3, A4, A5, A6, A7}, {OutValues}, Num); \
	}
	KAVRI_PLAIN_EIGHT_FLOOR(Min8Floor)
	KAVRI_PLAIN_EIGHT_FLOOR(Max8Floor)
#undef KAVRI_PLAIN_EIGHT_FLOOR

	void RotateVectorFloor(const float* QX, uint8, const float* QY, uint8, const float* QZ, uint8, const float* QW, uint8,
		const float* VX, uint8, const float* VY, uint8, const float* VZ, uint8, float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		MoveArrays<7, 3, float>({QX, QY, QZ, QW, VX, VY, VZ}, {OutX, OutY, OutZ}, Num);
	}

	void CombineFloor(const float* AX, uint8, const float* AY, uint8, const float* AZ, uint8, const float* AW, uint8,
		const float* BX, uint8, const float* BY, uint8, const float* BZ, uint8, const float* BW, uint8, float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
	{
		MoveArrays<8, 4, float>({AX, AY, AZ, AW, BX, BY, BZ, BW}, {OutX, OutY, OutZ, OutW}, Num);
	}

	void MakeQuaternionFromEulerFloor(const float* Pitch, uint8, const float* Yaw, uint8, const float* Roll, uint8, float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
	{
		MoveArrays<3, 4, float>({Pitch, Yaw, Roll}, {OutX, OutY, OutZ, OutW}, Num);
	}
}
