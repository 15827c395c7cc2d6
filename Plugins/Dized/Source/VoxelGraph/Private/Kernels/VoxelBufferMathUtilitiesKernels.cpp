#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelKernelRotation.h"
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"

#include <tuple>

#define VOXEL_LOAD(Stream) Stream.Load<FFloatV>(Index, Count)
#define VOXEL_STORE(Out, Value) StoreStep(Out, Index, Count, Value)

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	typedef TInputStream<float> FStream;

	// Integer components become floats first (nearest, ties to even): no arithmetic is done in integers.
	template <typename V>
	VOXEL_LANE_INLINE FFloatV ToFloat(const V Value)
	{
		return __builtin_convertvector(Value, FFloatV);
	}

	// The components of a 2D or 3D vector (Z unused for 2D) through the compute-node frame, with the
	// output pointers given; Op gets the components as floats.
	template <typename T, int32 NumComponents, typename... TOuts, typename FOp>
	VOXEL_LANE_INLINE void RunComponents(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, const int32 Num, TNodeOutputs<TOuts...>, void* const* Outputs, FOp&& Op)
	{
		if constexpr (NumComponents == 3)
		{
			const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}, {Z, bConstantZ}};
			RunComputeNode<TNodeOutputs<TOuts...>, TNodeInputs<T, T, T>>(Inputs, Outputs, Num, [&](const auto VX, const auto VY, const auto VZ) VOXEL_LANE_LAMBDA
			{
				return Op(ToFloat(VX), ToFloat(VY), ToFloat(VZ));
			});
		}
		else
		{
			const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}};
			RunComputeNode<TNodeOutputs<TOuts...>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [&](const auto VX, const auto VY) VOXEL_LANE_LAMBDA
			{
				return Op(ToFloat(VX), ToFloat(VY), FFloatV{});
			});
		}
	}

	// The two-input kernels run the compute-node frame, the same loop as the nodes of the same operation.
	template <typename T, typename TOut, typename FOp>
	VOXEL_LANE_INLINE void RunBinary(const T* A, const uint8 bConstantA, const T* B, const uint8 bConstantB, TOut* OutValues, const int32 Num, FOp&& Op)
	{
		const FVoxelInputBuffer Inputs[] = {{A, bConstantA}, {B, bConstantB}};
		void* const Outputs[] = {OutValues};
		RunComputeNode<TNodeOutputs<TOut>, TNodeInputs<T, T>>(Inputs, Outputs, Num, Op);
	}

	// y² rounded, then x² and z² each added with one rounding where the target fuses.
	VOXEL_LANE_INLINE FFloatV SquaredLength2(const FFloatV X, const FFloatV Y)
	{
		return MulAdd(X, X, Y * Y);
	}


	template <typename T, int32 NumComponents, bool bSquared>
	VOXEL_LANE_INLINE void Length(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, float* OutValues, const int32 Num)
	{
		void* const Outputs[] = {OutValues};
		RunComponents<T, NumComponents>(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, TNodeOutputs<float>{}, Outputs, [](const FFloatV VX, const FFloatV VY, const FFloatV VZ) VOXEL_LANE_LAMBDA
		{
			const FFloatV SquaredLength = NumComponents == 3 ? SquaredLength3(VX, VY, VZ) : SquaredLength2(VX, VY);
			return bSquared ? SquaredLength : Sqrt(SquaredLength);
		});
	}

	// A zero 3D vector becomes (0, 0, 1); the 2D kernels have no such test and give NaN for it.
	template <typename T, int32 NumComponents>
	VOXEL_LANE_INLINE void Normalize(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		const FFloatV Zero = {};
		const FFloatV One = Splat(1.0f);
		if constexpr (NumComponents == 3)
		{
			void* const Outputs[] = {OutX, OutY, OutZ};
			RunComponents<T, 3>(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, TNodeOutputs<float, float, float>{}, Outputs, [&](const FFloatV VX, const FFloatV VY, const FFloatV VZ) VOXEL_LANE_LAMBDA
			{
				const FFloatV SquaredLength = SquaredLength3(VX, VY, VZ);
				const FFloatV Reciprocal = One / Sqrt(SquaredLength);
				const FIntV IsZero = SquaredLength == Zero;
				return std::tuple(Select(IsZero, Zero, VX * Reciprocal), Select(IsZero, Zero, VY * Reciprocal), Select(IsZero, One, VZ * Reciprocal));
			});
		}
		else
		{
			void* const Outputs[] = {OutX, OutY};
			RunComponents<T, 2>(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, TNodeOutputs<float, float>{}, Outputs, [&](const FFloatV VX, const FFloatV VY, const FFloatV) VOXEL_LANE_LAMBDA
			{
				const FFloatV Reciprocal = One / Sqrt(SquaredLength2(VX, VY));
				return std::tuple(VX * Reciprocal, VY * Reciprocal);
			});
		}
	}

	// Out = V + W T + Q x T with T = 2 (Q x V); the sign picks the quaternion or its conjugate, whose
	// differences exchange their two products (the second product of each difference is the rounded one).
	template <bool bInverse>
	VOXEL_LANE_INLINE void Rotate(
		const FFloatV QX, const FFloatV QY, const FFloatV QZ, const FFloatV QW,
		const FFloatV VX, const FFloatV VY, const FFloatV VZ,
		FFloatV& OutX, FFloatV& OutY, FFloatV& OutZ)
	{
		const auto Cross = [](const FFloatV A, const FFloatV B, const FFloatV C, const FFloatV D) VOXEL_LANE_LAMBDA
		{
			return bInverse ? MulAdd(C, D, -(A * B)) : MulAdd(A, B, -(C * D));
		};
		FFloatV TX = Cross(QY, VZ, QZ, VY);
		FFloatV TY = Cross(QZ, VX, QX, VZ);
		FFloatV TZ = Cross(QX, VY, QY, VX);
		TX = TX + TX;
		TY = TY + TY;
		TZ = TZ + TZ;
		OutX = MulAdd(QW, TX, VX) + Cross(QY, TZ, QZ, TY);
		OutY = MulAdd(QW, TY, VY) + Cross(QZ, TX, QX, TZ);
		OutZ = MulAdd(QW, TZ, VZ) + Cross(QX, TY, QY, TX);
	}

	template <bool bInverse>
	VOXEL_LANE_INLINE void RotateVectors(
		const float* QX, const uint8 bConstantQX, const float* QY, const uint8 bConstantQY, const float* QZ, const uint8 bConstantQZ, const float* QW, const uint8 bConstantQW,
		const float* VX, const uint8 bConstantVX, const float* VY, const uint8 bConstantVY, const float* VZ, const uint8 bConstantVZ,
		float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		const FStream InQX(QX, bConstantQX, Num), InQY(QY, bConstantQY, Num), InQZ(QZ, bConstantQZ, Num), InQW(QW, bConstantQW, Num);
		const FStream InVX(VX, bConstantVX, Num), InVY(VY, bConstantVY, Num), InVZ(VZ, bConstantVZ, Num);
		ForEachAlignedStep<W>(Num, OutX, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			FFloatV X, Y, Z;
			Rotate<bInverse>(VOXEL_LOAD(InQX), VOXEL_LOAD(InQY), VOXEL_LOAD(InQZ), VOXEL_LOAD(InQW), VOXEL_LOAD(InVX), VOXEL_LOAD(InVY), VOXEL_LOAD(InVZ), X, Y, Z);
			VOXEL_STORE(OutX, X);
			VOXEL_STORE(OutY, Y);
			VOXEL_STORE(OutZ, Z);
		});
	}

	// 1 / sqrt(Value), a rounded root and a true division.
	VOXEL_LANE_INLINE FFloatV ReciprocalSqrt(const FFloatV Value)
	{
		return Splat(1.0f) / Sqrt(Value);
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Min)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return Min(X, Y); });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Max)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return Max(X, Y); });
}

#define VOXEL_EIGHT_INPUTS(Kernel) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_##Kernel##8)( \
		const float* A0, const uint8 bConstantA0, const float* A1, const uint8 bConstantA1, const float* A2, const uint8 bConstantA2, const float* A3, const uint8 bConstantA3, \
		const float* A4, const uint8 bConstantA4, const float* A5, const uint8 bConstantA5, const float* A6, const uint8 bConstantA6, const float* A7, const uint8 bConstantA7, \
		float* OutValues, const int32 Num) \
	{ \
		const FStream In0(A0, bConstantA0, Num), In1(A1, bConstantA1, Num), In2(A2, bConstantA2, Num), In3(A3, bConstantA3, Num); \
		const FStream In4(A4, bConstantA4, Num), In5(A5, bConstantA5, Num), In6(A6, bConstantA6, Num), In7(A7, bConstantA7, Num); \
		ForEachAlignedStep<W>(Num, OutValues, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA \
		{ \
			/* From the last input back: a NaN among the first seven is passed over, a NaN last input wins. */ \
			FFloatV Result = VOXEL_LOAD(In7); \
			Result = Kernel(VOXEL_LOAD(In6), Result); \
			Result = Kernel(VOXEL_LOAD(In5), Result); \
			Result = Kernel(VOXEL_LOAD(In4), Result); \
			Result = Kernel(VOXEL_LOAD(In3), Result); \
			Result = Kernel(VOXEL_LOAD(In2), Result); \
			Result = Kernel(VOXEL_LOAD(In1), Result); \
			Result = Kernel(VOXEL_LOAD(In0), Result); \
			VOXEL_STORE(OutValues, Result); \
		}); \
	}

VOXEL_EIGHT_INPUTS(Min)
VOXEL_EIGHT_INPUTS(Max)

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Add_Float)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return X + Y; });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Add_Double)(const double* A, const uint8 bConstantA, const double* B, const uint8 bConstantB, double* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return X + Y; });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Multiply)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return X * Y; });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Less)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, uint8* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const FFloatV X, const FFloatV Y) VOXEL_LANE_LAMBDA { return FIntV(X < Y); });
}

// A test of the exponent bits, not a comparison: no floating-point exception, any NaN payload counts.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_IsFinite)(const float* Values, uint8* OutValues, const int32 Num)
{
	const FStream In(Values, 0, Num);
	ForEachAlignedStep<W>(Num, OutValues, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FIntV Exponent = (FIntV)VOXEL_LOAD(In) & 0x7F800000;
		VOXEL_STORE(OutValues, MaskToBytes(~CompareEqual(Exponent, 0x7F800000)));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Alpha)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, const float* Alpha, const uint8 bConstantAlpha, float* OutValues, const int32 Num)
{
	const FVoxelInputBuffer Inputs[] = {{A, bConstantA}, {B, bConstantB}, {Alpha, bConstantAlpha}};
	void* const Outputs[] = {OutValues};
	const FFloatV One = Splat(1.0f);
	RunComputeNode<TNodeOutputs<float>, TNodeInputs<float, float, float>>(Inputs, Outputs, Num, [&](const FFloatV X, const FFloatV Y, const FFloatV Weight) VOXEL_LANE_LAMBDA
	{
		return MulAdd(Y, Weight, X * (One - Weight));
	});
}

#define VOXEL_LENGTH_KERNELS(Suffix, Type) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Length_##Suffix##2)(const Type* X, const uint8 bConstantX, const Type* Y, const uint8 bConstantY, float* OutValues, const int32 Num) \
	{ \
		Length<Type, 2, false>(X, bConstantX, Y, bConstantY, nullptr, 0, OutValues, Num); \
	} \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Length_##Suffix##3)(const Type* X, const uint8 bConstantX, const Type* Y, const uint8 bConstantY, const Type* Z, const uint8 bConstantZ, float* OutValues, const int32 Num) \
	{ \
		Length<Type, 3, false>(X, bConstantX, Y, bConstantY, Z, bConstantZ, OutValues, Num); \
	} \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_SquaredLength_##Suffix##2)(const Type* X, const uint8 bConstantX, const Type* Y, const uint8 bConstantY, float* OutValues, const int32 Num) \
	{ \
		Length<Type, 2, true>(X, bConstantX, Y, bConstantY, nullptr, 0, OutValues, Num); \
	} \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_SquaredLength_##Suffix##3)(const Type* X, const uint8 bConstantX, const Type* Y, const uint8 bConstantY, const Type* Z, const uint8 bConstantZ, float* OutValues, const int32 Num) \
	{ \
		Length<Type, 3, true>(X, bConstantX, Y, bConstantY, Z, bConstantZ, OutValues, Num); \
	} \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Normalize_##Suffix##2)(const Type* X, const uint8 bConstantX, const Type* Y, const uint8 bConstantY, float* OutX, float* OutY, const int32 Num) \
	{ \
		Normalize<Type, 2>(X, bConstantX, Y, bConstantY, nullptr, 0, OutX, OutY, nullptr, Num); \
	} \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Normalize_##Suffix##3)(const Type* X, const uint8 bConstantX, const Type* Y, const uint8 bConstantY, const Type* Z, const uint8 bConstantZ, float* OutX, float* OutY, float* OutZ, const int32 Num) \
	{ \
		Normalize<Type, 3>(X, bConstantX, Y, bConstantY, Z, bConstantZ, OutX, OutY, OutZ, Num); \
	}

VOXEL_LENGTH_KERNELS(float, float)
VOXEL_LENGTH_KERNELS(int, int32)

// The Hamilton product A B (B first, then A): the first product of each line rounded, the others folded in.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Combine)(
	const float* AX, const uint8 bConstantAX, const float* AY, const uint8 bConstantAY, const float* AZ, const uint8 bConstantAZ, const float* AW, const uint8 bConstantAW,
	const float* BX, const uint8 bConstantBX, const float* BY, const uint8 bConstantBY, const float* BZ, const uint8 bConstantBZ, const float* BW, const uint8 bConstantBW,
	float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
{
	const FStream InAX(AX, bConstantAX, Num), InAY(AY, bConstantAY, Num), InAZ(AZ, bConstantAZ, Num), InAW(AW, bConstantAW, Num);
	const FStream InBX(BX, bConstantBX, Num), InBY(BY, bConstantBY, Num), InBZ(BZ, bConstantBZ, Num), InBW(BW, bConstantBW, Num);
	ForEachAlignedStep<W>(Num, OutX, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FFloatV Ax = VOXEL_LOAD(InAX), Ay = VOXEL_LOAD(InAY), Az = VOXEL_LOAD(InAZ), Aw = VOXEL_LOAD(InAW);
		const FFloatV Bx = VOXEL_LOAD(InBX), By = VOXEL_LOAD(InBY), Bz = VOXEL_LOAD(InBZ), Bw = VOXEL_LOAD(InBW);
		VOXEL_STORE(OutX, MulAdd(-Az, By, MulAdd(Ay, Bz, MulAdd(Aw, Bx, Ax * Bw))));
		VOXEL_STORE(OutY, MulAdd(Az, Bx, MulAdd(Ay, Bw, MulAdd(Aw, By, -(Ax * Bz)))));
		VOXEL_STORE(OutZ, MulAdd(Az, Bw, MulAdd(-Ay, Bx, MulAdd(Ax, By, Aw * Bz))));
		VOXEL_STORE(OutW, MulAdd(-Az, Bz, MulAdd(-Ay, By, MulAdd(Aw, Bw, -(Ax * Bx)))));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_RotateVector)(
	const float* QX, const uint8 bConstantQX, const float* QY, const uint8 bConstantQY, const float* QZ, const uint8 bConstantQZ, const float* QW, const uint8 bConstantQW,
	const float* VX, const uint8 bConstantVX, const float* VY, const uint8 bConstantVY, const float* VZ, const uint8 bConstantVZ,
	float* OutX, float* OutY, float* OutZ, const int32 Num)
{
	RotateVectors<false>(QX, bConstantQX, QY, bConstantQY, QZ, bConstantQZ, QW, bConstantQW, VX, bConstantVX, VY, bConstantVY, VZ, bConstantVZ, OutX, OutY, OutZ, Num);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_UnrotateVector)(
	const float* QX, const uint8 bConstantQX, const float* QY, const uint8 bConstantQY, const float* QZ, const uint8 bConstantQZ, const float* QW, const uint8 bConstantQW,
	const float* VX, const uint8 bConstantVX, const float* VY, const uint8 bConstantVY, const float* VZ, const uint8 bConstantVZ,
	float* OutX, float* OutY, float* OutZ, const int32 Num)
{
	RotateVectors<true>(QX, bConstantQX, QY, bConstantQY, QZ, bConstantQZ, QW, bConstantQW, VX, bConstantVX, VY, bConstantVY, VZ, bConstantVZ, OutX, OutY, OutZ, Num);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_RotateVector2D)(const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const float* AngleDeg, const uint8 bConstantAngleDeg, float* OutX, float* OutY, const int32 Num)
{
	const FStream InX(X, bConstantX, Num), InY(Y, bConstantY, Num), InAngle(AngleDeg, bConstantAngleDeg, Num);
	const FFloatV RadiansPerDegree = FloatFromBits(Trigonometry::RadiansPerDegreeBits);
	ForEachAlignedStep<W>(Num, OutX, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FSinCos Angle = SinCos(VOXEL_LOAD(InAngle) * RadiansPerDegree);
		const FFloatV VX = VOXEL_LOAD(InX);
		const FFloatV VY = VOXEL_LOAD(InY);
		VOXEL_STORE(OutX, MulAdd(Angle.Cos, VX, -(Angle.Sin * VY)));
		VOXEL_STORE(OutY, MulAdd(Angle.Sin, VX, Angle.Cos * VY));
	});
}

// Spherical along the shorter arc, linear where the rotations are nearly equal; the result is normalized,
// and one too short to normalize (or NaN) becomes the identity.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_LerpRotation)(
	const float* AX, const uint8 bConstantAX, const float* AY, const uint8 bConstantAY, const float* AZ, const uint8 bConstantAZ, const float* AW, const uint8 bConstantAW,
	const float* BX, const uint8 bConstantBX, const float* BY, const uint8 bConstantBY, const float* BZ, const uint8 bConstantBZ, const float* BW, const uint8 bConstantBW,
	const float* Alpha, const uint8 bConstantAlpha,
	float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
{
	const FStream InAX(AX, bConstantAX, Num), InAY(AY, bConstantAY, Num), InAZ(AZ, bConstantAZ, Num), InAW(AW, bConstantAW, Num);
	const FStream InBX(BX, bConstantBX, Num), InBY(BY, bConstantBY, Num), InBZ(BZ, bConstantBZ, Num), InBW(BW, bConstantBW, Num);
	const FStream InAlpha(Alpha, bConstantAlpha, Num);
	const FFloatV Zero = {};
	const FFloatV One = Splat(1.0f);
	const FFloatV NearlyEqual = FloatFromBits(0x3F7FF972);
	const FFloatV ShortestNormalizable = FloatFromBits(0x322BCC77);
	ForEachAlignedStep<W>(Num, OutX, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FFloatV Ax = VOXEL_LOAD(InAX), Ay = VOXEL_LOAD(InAY), Az = VOXEL_LOAD(InAZ), Aw = VOXEL_LOAD(InAW);
		const FFloatV Bx = VOXEL_LOAD(InBX), By = VOXEL_LOAD(InBY), Bz = VOXEL_LOAD(InBZ), Bw = VOXEL_LOAD(InBW);
		const FFloatV T = VOXEL_LOAD(InAlpha);

		const FFloatV Dot = MulAdd(Aw, Bw, MulAdd(Az, Bz, MulAdd(Ay, By, Ax * Bx)));
		const FFloatV Sign = Select(Dot >= Zero, One, -One);
		const FFloatV Cosine = Dot * Sign;
		FFloatV WeightA = One - T;
		FFloatV WeightB = Sign * T;
		const FIntV Spherical = Cosine < NearlyEqual;
		if (AnyBits(Spherical))
		{
			const FFloatV Angle = Acos(Cosine);
			const FFloatV InverseSine = One / SinCos(Angle).Sin;
			WeightA = Select(Spherical, SinCos(Angle * WeightA).Sin * InverseSine, WeightA);
			WeightB = Select(Spherical, SinCos(Angle * WeightB).Sin * InverseSine, WeightB);
		}

		const FFloatV RX = MulAdd(Bx, WeightB, Ax * WeightA);
		const FFloatV RY = MulAdd(By, WeightB, Ay * WeightA);
		const FFloatV RZ = MulAdd(Bz, WeightB, Az * WeightA);
		const FFloatV RW = MulAdd(Bw, WeightB, Aw * WeightA);
		const FFloatV SquaredLength = MulAdd(RW, RW, MulAdd(RZ, RZ, MulAdd(RY, RY, RX * RX)));
		const FIntV Normalizable = SquaredLength >= ShortestNormalizable;
		const FFloatV Scale = ReciprocalSqrt(SquaredLength);
		VOXEL_STORE(OutX, Select(Normalizable, RX * Scale, Zero));
		VOXEL_STORE(OutY, Select(Normalizable, RY * Scale, Zero));
		VOXEL_STORE(OutZ, Select(Normalizable, RZ * Scale, Zero));
		VOXEL_STORE(OutW, Select(Normalizable, RW * Scale, One));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_MakeEulerFromQuaternion)(
	const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const float* Z, const uint8 bConstantZ, const float* W, const uint8 bConstantW,
	float* OutPitch, float* OutYaw, float* OutRoll, const int32 Num)
{
	const FStream InX(X, bConstantX, Num), InY(Y, bConstantY, Num), InZ(Z, bConstantZ, Num), InW(W, bConstantW, Num);
	ForEachAlignedStep<VOXEL_KERNEL_NAMESPACE::W>(Num, OutPitch, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FEulerLanes Euler = MakeEulerFromQuaternion(VOXEL_LOAD(InX), VOXEL_LOAD(InY), VOXEL_LOAD(InZ), VOXEL_LOAD(InW));
		VOXEL_STORE(OutPitch, Euler.Pitch);
		VOXEL_STORE(OutYaw, Euler.Yaw);
		VOXEL_STORE(OutRoll, Euler.Roll);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_MakeQuaternionFromEuler)(
	const float* Pitch, const uint8 bConstantPitch, const float* Yaw, const uint8 bConstantYaw, const float* Roll, const uint8 bConstantRoll,
	float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
{
	const FStream InPitch(Pitch, bConstantPitch, Num), InYaw(Yaw, bConstantYaw, Num), InRoll(Roll, bConstantRoll, Num);
	ForEachAlignedStep<W>(Num, OutX, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FQuaternionLanes Quaternion = MakeQuaternionFromEuler(VOXEL_LOAD(InPitch), VOXEL_LOAD(InYaw), VOXEL_LOAD(InRoll));
		VOXEL_STORE(OutX, Quaternion.X);
		VOXEL_STORE(OutY, Quaternion.Y);
		VOXEL_STORE(OutZ, Quaternion.Z);
		VOXEL_STORE(OutW, Quaternion.W);
	});
}

// The frame with the direction as Z axis (a zero direction stands for +Z), X from a reference axis
// (+Z, or +X when the direction is within 0.9999 of the Z axis), then its rotation as a quaternion.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_MakeQuaternionFromZ)(
	const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const float* Z, const uint8 bConstantZ,
	float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
{
	const FStream InX(X, bConstantX, Num), InY(Y, bConstantY, Num), InZ(Z, bConstantZ, Num);
	ForEachAlignedStep<W>(Num, OutX, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FQuaternionLanes Q = MakeQuaternionFromAxis<2>(VOXEL_LOAD(InX), VOXEL_LOAD(InY), VOXEL_LOAD(InZ));
		VOXEL_STORE(OutX, Q.X);
		VOXEL_STORE(OutY, Q.Y);
		VOXEL_STORE(OutZ, Q.Z);
		VOXEL_STORE(OutW, Q.W);
	});
}
