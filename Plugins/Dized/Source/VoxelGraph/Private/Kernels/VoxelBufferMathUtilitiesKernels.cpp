/*
 * Runs elementwise vector, rotation and interpolation math over float, double or int32 buffers of
 * Num elements, as exported C functions. A kernel pairs its input pointers with their constant
 * flags, lists its output pointers, and hands both to RunComputeNode with a lambda that does the
 * math on whole lanes. Inputs, template types and lambda parameters correspond by position, and so
 * do the returned tuple and the output pointers, so an order changed in one place must change in
 * the others. Kernels on 2D and 3D vectors reach the frame through RunComponents, which also turns
 * integers into floats. Nothing is kept between calls.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelFiniteMask.h"
#include "Kernels/VoxelKernelRotation.h"
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"

#include <tuple>

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// The output signature shared by the kernels that return a quaternion; the tuple their lambdas
	// build is in the order X, Y, Z, W.
	typedef TNodeOutputs<float, float, float, float> FFourFloats;

	// Integer components become floats first (nearest, ties to even): no arithmetic is done in integers.
	template <typename V>
	VOXEL_LANE_INLINE FFloatV ToFloat(const V Value)
	{
		// Converts lane by lane and changes nothing when V is already FFloatV. Integers above 2^24
		// may lose their low bits: 16777217 becomes 16777216.
		return __builtin_convertvector(Value, FFloatV);
	}

	// The components of a 2D or 3D vector (Z unused for 2D) through the compute-node frame, with the
	// output pointers given; Op gets the components as floats.
	template <typename T, int32 NumComponents, typename... TOuts, typename FOp>
	VOXEL_LANE_INLINE void RunComponents(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, const int32 Num, TNodeOutputs<TOuts...>, void* const* Outputs, FOp&& Op)
	{
		// Decided at compile time, so the 2D branch never touches Z or its flag; the 2D kernels
		// rely on this and pass nullptr and 0.
		if constexpr (NumComponents == 3)
		{
			const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}, {Z, bConstantZ}};
			// T is the stored type, so the frame delivers integer lanes for int32 buffers and the
			// conversion happens here, just before Op.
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
				// Op has three parameters in both cases, so 2D passes zero lanes for the third. A
				// caller that must treat 2D differently tests NumComponents itself, as Length
				// does.
				return Op(ToFloat(VX), ToFloat(VY), FFloatV{});
			});
		}
	}

	// The two-input kernels run the compute-node frame, the same loop as the nodes of the same operation.
	template <typename T, typename TOut, typename FOp>
	VOXEL_LANE_INLINE void RunBinary(const T* A, const uint8 bConstantA, const T* B, const uint8 bConstantB, TOut* OutValues, const int32 Num, FOp&& Op)
	{
		// The order A, B is kept down to Op's two parameters, which matters for operations that
		// are not symmetric, such as Less, or Min and Max with a NaN.
		const FVoxelInputBuffer Inputs[] = {{A, bConstantA}, {B, bConstantB}};
		void* const Outputs[] = {OutValues};
		// TOut is deduced from the output pointer apart from T, which lets Less read floats and
		// write uint8 through the same helper.
		RunComputeNode<TNodeOutputs<TOut>, TNodeInputs<T, T>>(Inputs, Outputs, Num, Op);
	}

	// y² rounded, then x² and z² each added with one rounding where the target fuses.
	VOXEL_LANE_INLINE FFloatV SquaredLength2(const FFloatV X, const FFloatV Y)
	{
		// For (3, 4): 4 * 4 = 16 is rounded first, then 3 * 3 + 16 = 25. Swapping the arguments
		// can change the last bit of the result.
		return MulAdd(X, X, Y * Y);
	}


	// Serves both the length and the squared length kernels; bSquared only decides whether the
	// root is taken, so (3, 4) gives 25 or 5. The components are squared without prior scaling, so
	// one of 1e20 already exceeds the float range and the result is infinity.
	template <typename T, int32 NumComponents, bool bSquared>
	VOXEL_LANE_INLINE void Length(const T* X, const uint8 bConstantX, const T* Y, const uint8 bConstantY, const T* Z, const uint8 bConstantZ, float* OutValues, const int32 Num)
	{
		void* const Outputs[] = {OutValues};
		RunComponents<T, NumComponents>(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, TNodeOutputs<float>{}, Outputs, [](const FFloatV VX, const FFloatV VY, const FFloatV VZ) VOXEL_LANE_LAMBDA
		{
			// Both conditions in this lambda are template constants, so no choice is made per
			// element. The 2D form leaves out the zero lanes that RunComponents passes as VZ.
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
			// OutZ is used in this branch only; the 2D kernels pass nullptr for it.
			void* const Outputs[] = {OutX, OutY, OutZ};
			RunComponents<T, 3>(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, TNodeOutputs<float, float, float>{}, Outputs, [&](const FFloatV VX, const FFloatV VY, const FFloatV VZ) VOXEL_LANE_LAMBDA
			{
				const FFloatV SquaredLength = SquaredLength3(VX, VY, VZ);
				// For a zero vector this is 1 / 0, infinity, and the products below are 0 *
				// infinity, NaN. That is harmless only because the lanes marked by IsZero are
				// replaced before they are returned.
				const FFloatV Reciprocal = One / Sqrt(SquaredLength);
				// The test is on the squared length, not on the components: a vector such as
				// (1e-30, 0, 0), whose square underflows to zero, also becomes (0, 0, 1).
				const FIntV IsZero = SquaredLength == Zero;
				return std::tuple(ClearWhere(IsZero, VX * Reciprocal), ClearWhere(IsZero, VY * Reciprocal), Select(IsZero, One, VZ * Reciprocal));
			});
		}
		else
		{
			void* const Outputs[] = {OutX, OutY};
			RunComponents<T, 2>(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num, TNodeOutputs<float, float>{}, Outputs, [&](const FFloatV VX, const FFloatV VY, const FFloatV) VOXEL_LANE_LAMBDA
			{
				// One division serves both components: (3, 4) has length 5, a reciprocal of 0.2,
				// and gives about (0.6, 0.8).
				const FFloatV Reciprocal = One / Sqrt(SquaredLength2(VX, VY));
				return std::tuple(VX * Reciprocal, VY * Reciprocal);
			});
		}
	}

	// The shared body of RotateVector and UnrotateVector. The direction is a template argument, so
	// each kernel gets its own loop without a test per element.
	template <bool bInverse>
	VOXEL_LANE_INLINE void RotateVectors(
		const float* QX, const uint8 bConstantQX, const float* QY, const uint8 bConstantQY, const float* QZ, const uint8 bConstantQZ, const float* QW, const uint8 bConstantQW,
		const float* VX, const uint8 bConstantVX, const float* VY, const uint8 bConstantVY, const float* VZ, const uint8 bConstantVZ,
		float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		// Quaternion first, as X, Y, Z, W, then the vector; all seven are floats, so the compiler
		// would not notice two entries being swapped.
		const FVoxelInputBuffer Inputs[] = {{QX, bConstantQX}, {QY, bConstantQY}, {QZ, bConstantQZ}, {QW, bConstantQW}, {VX, bConstantVX}, {VY, bConstantVY}, {VZ, bConstantVZ}};
		void* const Outputs[] = {OutX, OutY, OutZ};
		RunComputeNode<TNodeOutputs<float, float, float>, TNodeInputs<float, float, float, float, float, float, float>>(Inputs, Outputs, Num,
			[](const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV W, const FFloatV PX, const FFloatV PY, const FFloatV PZ) VOXEL_LANE_LAMBDA
		{
			// RotateByQuaternion returns its result through these three references, which are then
			// packed into the tuple that the frame expects.
			FFloatV RX, RY, RZ;
			RotateByQuaternion<bInverse>(X, Y, Z, W, PX, PY, PZ, RX, RY, RZ);
			return std::tuple(RX, RY, RZ);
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

// When either operand is NaN the second one is the result, which is what the NaN rule in
// VOXEL_EIGHT_INPUTS rests on. Swapping X and Y would therefore change the output for NaN inputs.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Min)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return Min(X, Y); });
}

// Operand order matters for NaN just as in the Min kernel.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Max)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return Max(X, Y); });
}

// Kernel is used twice, pasted into the exported name and called as the lane function, so Min
// yields VoxelBufferMathUtilities_Min8 built on Min(X, Y). The calls nest to the right: with V5 =
// 4, V6 = NaN and V7 = 2, Min(V6, V7) gives 2 and Min(V5, 2) stays 2, while a NaN in V7 is handed
// outward through all seven calls. Regrouping them would change which NaN survives.
#define VOXEL_EIGHT_INPUTS(Kernel) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_##Kernel##8)( \
		const float* A0, const uint8 bConstantA0, const float* A1, const uint8 bConstantA1, const float* A2, const uint8 bConstantA2, const float* A3, const uint8 bConstantA3, \
		const float* A4, const uint8 bConstantA4, const float* A5, const uint8 bConstantA5, const float* A6, const uint8 bConstantA6, const float* A7, const uint8 bConstantA7, \
		float* OutValues, const int32 Num) \
	{ \
		const FVoxelInputBuffer Inputs[] = {{A0, bConstantA0}, {A1, bConstantA1}, {A2, bConstantA2}, {A3, bConstantA3}, {A4, bConstantA4}, {A5, bConstantA5}, {A6, bConstantA6}, {A7, bConstantA7}}; \
		void* const Outputs[] = {OutValues}; \
		RunComputeNode<TNodeOutputs<float>, TNodeInputs<float, float, float, float, float, float, float, float>>(Inputs, Outputs, Num, \
			[](const FFloatV V0, const FFloatV V1, const FFloatV V2, const FFloatV V3, const FFloatV V4, const FFloatV V5, const FFloatV V6, const FFloatV V7) VOXEL_LANE_LAMBDA \
		{ \
			/* From the last input back: a NaN among the first seven is passed over, a NaN last input wins. */ \
			return Kernel(V0, Kernel(V1, Kernel(V2, Kernel(V3, Kernel(V4, Kernel(V5, Kernel(V6, V7))))))); \
		}); \
	}

VOXEL_EIGHT_INPUTS(Min)
VOXEL_EIGHT_INPUTS(Max)

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Add_Float)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return AddInOrder(X, Y); });
}

// Functions with C linkage carry no parameter types in their names, so the float and double
// versions need different suffixes. The generic lambda takes whichever lane type the frame
// supplies for T.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Add_Double)(const double* A, const uint8 bConstantA, const double* B, const uint8 bConstantB, double* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return AddInOrder(X, Y); });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Multiply)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, float* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const auto X, const auto Y) VOXEL_LANE_LAMBDA { return MulInOrder(X, Y); });
}

// Strictly less, so equal values give false, and so does a NaN on either side. The lambda returns
// a lane mask and the uint8 output type tells the frame what to store.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Less)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, uint8* OutValues, const int32 Num)
{
	RunBinary(A, bConstantA, B, bConstantB, OutValues, Num, [](const FFloatV X, const FFloatV Y) VOXEL_LANE_LAMBDA { return FIntV(X < Y); });
}

// A test of the exponent bits, not a comparison: no floating-point exception, any NaN payload counts.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_IsFinite)(const float* Values, uint8* OutValues, const int32 Num)
{
	// This kernel has no constant flag to pass on: the 0 says that Values holds one float for each
	// element.
	const FVoxelInputBuffer Inputs[] = {{Values, 0}};
	void* const Outputs[] = {OutValues};
	RunComputeNode<TNodeOutputs<uint8>, TNodeInputs<float>>(Inputs, Outputs, Num, [](const FFloatV Value) VOXEL_LANE_LAMBDA { return FiniteMask(Value); });
}

// Linear interpolation from A to B. Alpha is not clamped, so values outside 0 to 1 extrapolate.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Alpha)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, const float* Alpha, const uint8 bConstantAlpha, float* OutValues, const int32 Num)
{
	const FVoxelInputBuffer Inputs[] = {{A, bConstantA}, {B, bConstantB}, {Alpha, bConstantAlpha}};
	void* const Outputs[] = {OutValues};
	const FFloatV One = Splat(1.0f);
	RunComputeNode<TNodeOutputs<float>, TNodeInputs<float, float, float>>(Inputs, Outputs, Num, [&](const FFloatV X, const FFloatV Y, const FFloatV Weight) VOXEL_LANE_LAMBDA
	{
		// With A = 10, B = 20 and a weight of 0.25 this is 20 * 0.25 + 10 * 0.75 = 12.5; a weight
		// of 2 gives 40 - 10 = 30. In this form weights 0 and 1 return finite inputs exactly,
		// which X + (Y - X) * Weight does not promise.
		return MulAdd(Y, Weight, X * (One - Weight));
	});
}

// Defines six kernels for one component type: length, squared length and normalize, each in 2D and
// 3D. Suffix goes into the exported name and Type is the element type, kept apart so that the name
// can say int while the buffers are int32. The 2D versions fill the unused Z places with nullptr,
// which the helpers do not read or write when NumComponents is 2.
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

// Outputs are float for both types, so the integer vector (3, 4) normalizes to about (0.6, 0.8)
// instead of being truncated.
VOXEL_LENGTH_KERNELS(float, float)
VOXEL_LENGTH_KERNELS(int, int32)

// The Hamilton product A B (B first, then A): the first product of each line rounded, the others folded in.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_Combine)(
	const float* AX, const uint8 bConstantAX, const float* AY, const uint8 bConstantAY, const float* AZ, const uint8 bConstantAZ, const float* AW, const uint8 bConstantAW,
	const float* BX, const uint8 bConstantBX, const float* BY, const uint8 bConstantBY, const float* BZ, const uint8 bConstantBZ, const float* BW, const uint8 bConstantBW,
	float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
{
	// The left factor A comes first, then B. The product does not commute, so exchanging the two
	// groups gives a different rotation.
	const FVoxelInputBuffer Inputs[] = {{AX, bConstantAX}, {AY, bConstantAY}, {AZ, bConstantAZ}, {AW, bConstantAW}, {BX, bConstantBX}, {BY, bConstantBY}, {BZ, bConstantBZ}, {BW, bConstantBW}};
	void* const Outputs[] = {OutX, OutY, OutZ, OutW};
	RunComputeNode<FFourFloats, TNodeInputs<float, float, float, float, float, float, float, float>>(Inputs, Outputs, Num,
		[](const FFloatV Ax, const FFloatV Ay, const FFloatV Az, const FFloatV Aw, const FFloatV Bx, const FFloatV By, const FFloatV Bz, const FFloatV Bw) VOXEL_LANE_LAMBDA
	{
		// Two quarter turns about Z, both (0, 0, 0.7071, 0.7071), give Z = 0.5 + 0.5 = 1 and W =
		// 0.5 - 0.5 = 0, a half turn. The result is not normalized: its length is the product of
		// the two lengths, so repeated combining can drift. Reordering the terms keeps the formula
		// but can change the last bits.
		return std::tuple(
			NegMulAdd(Az, By, MulAdd(Ay, Bz, MulAdd(Aw, Bx, Ax * Bw))),
			MulAdd(Az, Bx, MulAdd(Ay, Bw, MulAdd(Aw, By, -(Ax * Bz)))),
			MulAdd(Az, Bw, NegMulAdd(Ay, Bx, MulAdd(Ax, By, Aw * Bz))),
			NegMulAdd(Az, Bz, NegMulAdd(Ay, By, MulAdd(Aw, Bw, -(Ax * Bx)))));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_RotateVector)(
	const float* QX, const uint8 bConstantQX, const float* QY, const uint8 bConstantQY, const float* QZ, const uint8 bConstantQZ, const float* QW, const uint8 bConstantQW,
	const float* VX, const uint8 bConstantVX, const float* VY, const uint8 bConstantVY, const float* VZ, const uint8 bConstantVZ,
	float* OutX, float* OutY, float* OutZ, const int32 Num)
{
	RotateVectors<false>(QX, bConstantQX, QY, bConstantQY, QZ, bConstantQZ, QW, bConstantQW, VX, bConstantVX, VY, bConstantVY, VZ, bConstantVZ, OutX, OutY, OutZ, Num);
}

// Takes the same arguments as RotateVector and differs only in the template flag, which selects
// the inverse rotation.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_UnrotateVector)(
	const float* QX, const uint8 bConstantQX, const float* QY, const uint8 bConstantQY, const float* QZ, const uint8 bConstantQZ, const float* QW, const uint8 bConstantQW,
	const float* VX, const uint8 bConstantVX, const float* VY, const uint8 bConstantVY, const float* VZ, const uint8 bConstantVZ,
	float* OutX, float* OutY, float* OutZ, const int32 Num)
{
	RotateVectors<true>(QX, bConstantQX, QY, bConstantQY, QZ, bConstantQZ, QW, bConstantQW, VX, bConstantVX, VY, bConstantVY, VZ, bConstantVZ, OutX, OutY, OutZ, Num);
}

// Rotates by an angle in degrees, from +X towards +Y for positive angles. The angle is an input
// like the others and may differ from element to element.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_RotateVector2D)(const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const float* AngleDeg, const uint8 bConstantAngleDeg, float* OutX, float* OutY, const int32 Num)
{
	const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}, {AngleDeg, bConstantAngleDeg}};
	void* const Outputs[] = {OutX, OutY};
	const FFloatV RadiansPerDegree = FloatFromBits(Trigonometry::RadiansPerDegreeBits);
	RunComputeNode<TNodeOutputs<float, float>, TNodeInputs<float, float, float>>(Inputs, Outputs, Num, [&](const FFloatV VX, const FFloatV VY, const FFloatV Degrees) VOXEL_LANE_LAMBDA
	{
		// One call gives both sine and cosine for the two output lines. At 90 degrees, (1, 0)
		// becomes (cos, sin), about (0, 1).
		const FSinCos Angle = SinCos(Degrees * RadiansPerDegree);
		return std::tuple(MulAdd(Angle.Cos, VX, -(Angle.Sin * VY)), MulAdd(Angle.Sin, VX, Angle.Cos * VY));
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
	const FVoxelInputBuffer Inputs[] = {{AX, bConstantAX}, {AY, bConstantAY}, {AZ, bConstantAZ}, {AW, bConstantAW}, {BX, bConstantBX}, {BY, bConstantBY}, {BZ, bConstantBZ}, {BW, bConstantBW}, {Alpha, bConstantAlpha}};
	void* const Outputs[] = {OutX, OutY, OutZ, OutW};
	const FFloatV Zero = {};
	const FFloatV One = Splat(1.0f);
	// The limit on the cosine between the two quaternions: below it the weights are spherical,
	// from it upwards they stay linear.
	const FFloatV NearlyEqual = FloatFromBits(0x3F7FF972);
	// Compared with the squared length of the blend, not with the length itself.
	const FFloatV ShortestNormalizable = FloatFromBits(0x322BCC77);
	RunComputeNode<FFourFloats, TNodeInputs<float, float, float, float, float, float, float, float, float>>(Inputs, Outputs, Num,
		[&](const FFloatV Ax, const FFloatV Ay, const FFloatV Az, const FFloatV Aw, const FFloatV Bx, const FFloatV By, const FFloatV Bz, const FFloatV Bw, const FFloatV T) VOXEL_LANE_LAMBDA
	{

		// The four-component dot product, which is the cosine of the angle between A and B only if
		// both have unit length; the inputs are not normalized here.
		const FFloatV Dot = MulAdd(Aw, Bw, MulAdd(Az, Bz, MulAdd(Ay, By, Ax * Bx)));
		// A quaternion and its negative are the same rotation. A negative dot means that B lies on
		// the far side, so B is negated, through its weight, to take the shorter arc.
		const FFloatV Sign = Select(Dot >= Zero, One, -One);
		const FFloatV Cosine = Dot * Sign;
		// These linear weights are the final ones for nearly equal rotations and the input of the
		// spherical formula for the others. T is not clamped.
		FFloatV WeightA = One - T;
		FFloatV WeightB = Sign * T;
		const FIntV Spherical = Cosine < NearlyEqual;
		// Skips the costly trigonometry when no lane needs it. This affects speed only, since the
		// selects below leave linear lanes as they are.
		if (AnyBits(Spherical))
		{
			const FFloatV Angle = Acos(Cosine);
			// In a mixed batch a linear lane can have an angle of 0 and so an infinite reciprocal
			// here. The selects discard what comes of it, so they must stay even though the block
			// is already conditional.
			const FFloatV InverseSine = One / SinCos(Angle).Sin;
			// The usual sin((1 - T) * Angle) / sin(Angle). For quaternions 90 degrees apart and T
			// = 0.5 both weights are sin 45 / sin 90, about 0.7071, where the linear ones would be
			// 0.5.
			WeightA = Select(Spherical, SinCos(Angle * WeightA).Sin * InverseSine, WeightA);
			// WeightB already carries Sign, and the sine is odd, so sin(Angle * -T) = -sin(Angle *
			// T) and the negation of B survives.
			WeightB = Select(Spherical, SinCos(Angle * WeightB).Sin * InverseSine, WeightB);
		}

		const FFloatV RX = MulAdd(Bx, WeightB, Ax * WeightA);
		const FFloatV RY = MulAdd(By, WeightB, Ay * WeightA);
		const FFloatV RZ = MulAdd(Bz, WeightB, Az * WeightA);
		const FFloatV RW = MulAdd(Bw, WeightB, Aw * WeightA);
		// Needed in both cases, since linear weights shorten the blend and inputs that are not of
		// unit length scale it.
		const FFloatV SquaredLength = MulAdd(RW, RW, MulAdd(RZ, RZ, MulAdd(RY, RY, RX * RX)));
		// Written as "at least" so that a NaN length compares false and takes the identity, like
		// one that is too short.
		const FIntV Normalizable = SquaredLength >= ShortestNormalizable;
		const FFloatV Scale = ReciprocalSqrt(SquaredLength);
		// A zero length makes Scale infinite, but those lanes are not Normalizable and take the
		// constants instead: 0, 0, 0 and One for W, the identity.
		return std::tuple(Select(Normalizable, RX * Scale, Zero), Select(Normalizable, RY * Scale, Zero), Select(Normalizable, RZ * Scale, Zero), Select(Normalizable, RW * Scale, One));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_MakeEulerFromQuaternion)(
	const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const float* Z, const uint8 bConstantZ, const float* W, const uint8 bConstantW,
	float* OutPitch, float* OutYaw, float* OutRoll, const int32 Num)
{
	const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}, {Z, bConstantZ}, {W, bConstantW}};
	void* const Outputs[] = {OutPitch, OutYaw, OutRoll};
	RunComputeNode<TNodeOutputs<float, float, float>, TNodeInputs<float, float, float, float>>(Inputs, Outputs, Num, [](const FFloatV QX, const FFloatV QY, const FFloatV QZ, const FFloatV QW) VOXEL_LANE_LAMBDA
	{
		const FEulerLanes Euler = MakeEulerFromQuaternion(QX, QY, QZ, QW);
		// Same order as Outputs: pitch, yaw, roll. All three are floats, so a swap here would
		// compile unnoticed.
		return std::tuple(Euler.Pitch, Euler.Yaw, Euler.Roll);
	});
}

// The angles come in the order pitch, yaw, roll, the order in which MakeEulerFromQuaternion writes
// them.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_MakeQuaternionFromEuler)(
	const float* Pitch, const uint8 bConstantPitch, const float* Yaw, const uint8 bConstantYaw, const float* Roll, const uint8 bConstantRoll,
	float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
{
	const FVoxelInputBuffer Inputs[] = {{Pitch, bConstantPitch}, {Yaw, bConstantYaw}, {Roll, bConstantRoll}};
	void* const Outputs[] = {OutX, OutY, OutZ, OutW};
	RunComputeNode<FFourFloats, TNodeInputs<float, float, float>>(Inputs, Outputs, Num, [](const FFloatV P, const FFloatV Y, const FFloatV R) VOXEL_LANE_LAMBDA
	{
		const FQuaternionLanes Q = MakeQuaternionFromEuler(P, Y, R);
		return std::tuple(Q.X, Q.Y, Q.Z, Q.W);
	});
}

// The frame with the direction as Z axis (a zero direction stands for +Z), X from a reference axis
// (+Z, or +X when the direction is within 0.9999 of the Z axis), then its rotation as a quaternion.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelBufferMathUtilities_MakeQuaternionFromZ)(
	const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const float* Z, const uint8 bConstantZ,
	float* OutX, float* OutY, float* OutZ, float* OutW, const int32 Num)
{
	const FVoxelInputBuffer Inputs[] = {{X, bConstantX}, {Y, bConstantY}, {Z, bConstantZ}};
	void* const Outputs[] = {OutX, OutY, OutZ, OutW};
	RunComputeNode<FFourFloats, TNodeInputs<float, float, float>>(Inputs, Outputs, Num, [](const FFloatV VX, const FFloatV VY, const FFloatV VZ) VOXEL_LANE_LAMBDA
	{
		// The template argument is the axis index, counting X as 0, so 2 makes the given direction
		// the Z axis.
		const FQuaternionLanes Q = MakeQuaternionFromAxis<2>(VX, VY, VZ);
		return std::tuple(Q.X, Q.Y, Q.Z, Q.W);
	});
}
