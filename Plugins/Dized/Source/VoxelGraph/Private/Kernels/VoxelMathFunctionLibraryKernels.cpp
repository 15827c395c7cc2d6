/*
 * Per-target kernels that pack vectors into two-byte octahedral normals and unpack them again, and
 * that blend two distance streams smoothly. Each kernel walks Num elements in steps of up to W
 * lanes: load a step from the inputs, compute, store. The three smooth kernels are one template
 * with a different operation, and each writes the blend weight of B next to the distance.
 */
#include "Kernels/VoxelKernelOctahedron.h"
#include "Kernels/VoxelMathFunctionLibraryKernels.h"

using VoxelKernels::FVoxelOctahedron;

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	enum class ESmooth
	{
		Min,
		Max,
		Subtraction,
	};

	// T is A's share of the blend and Alpha is B's; the smoothness K sets how wide the blended
	// band is. Subtraction is the Max blend of A and -B. For Min with A = 1, B = 2, K = 4: H =
	// 0.25, T = 0.625, Alpha = 0.375, Mix = 1.375, and the distance is 1.375 - 0.625 * 4 * 0.375 =
	// 0.4375.
	template <ESmooth Operation>
	VOXEL_LANE_INLINE void Smooth(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, const float* Smoothness, const uint8 bConstantSmoothness, const int32 Num, float* OutAlpha, float* OutDistance)
	{
		const TInputStream<float> InA(A, bConstantA, Num), InB(B, bConstantB, Num), InK(Smoothness, bConstantSmoothness, Num);
		const FFloatV Zero = {};
		const FFloatV One = Splat(1.0f);
		const FFloatV Half = Splat(0.5f);
		ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			const FFloatV VA = InA.Load<FFloatV>(Index, Count);
			const FFloatV VB = InB.Load<FFloatV>(Index, Count);
			const FFloatV K = InK.Load<FFloatV>(Index, Count);
			const FFloatV SignedB = Operation == ESmooth::Subtraction ? -VB : VB;
			const FFloatV D = SignedB - VA;

			// k = 0 (either sign) is a step; a NaN k divides like any other.
			const FIntV Divides = ~(K == Zero);
			// The values for k = 0: they push T to exactly 0 or 1, so one input wins outright. A
			// tie counts as positive, so Min reports Alpha 0 and Max reports Alpha 1.
			FFloatV H = Select(D < Zero, -One, One);
			if (AnyBits(Divides))
			{
				H = Select(Divides, D / K, H);
			}
			FFloatV T = Operation == ESmooth::Min ? MulAdd(Half, H, Half) : MulAdd(-Half, H, Half);
			// Outside the band T saturates and T * Alpha is 0, so for a finite K the distance is
			// plain A or plain (signed) B.
			T = Min(Max(T, Zero), One);
			const FFloatV Alpha = One - T;
			// Taken back from the rounded Alpha, so it can differ from T: T = 2^-30 gives Alpha =
			// 1 and Weight = 0.
			const FFloatV Weight = One - Alpha;
			const FFloatV Mix = Operation == ESmooth::Subtraction ? MulAdd(VA, Weight, -(Alpha * VB)) : MulAdd(VB, Alpha, VA * Weight);
			const FFloatV Distance = MulAdd(Operation == ESmooth::Min ? -T : T, K * Alpha, Mix);

			// Voids first: a void A gives B (or -B), a void B gives A.
			const FIntV VoidA = VA != VA;
			// If both are void, A's rule wins: Alpha is 1 and the distance is B's NaN.
			const FIntV VoidB = ~VoidA & (VB != VB);
			StoreStep(OutAlpha, Index, Count, Select(VoidA, One, ClearWhere(VoidB, Alpha)));
			StoreStep(OutDistance, Index, Count, Select(VoidA, SignedB, Select(VoidB, VA, Distance)));
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMathFunctionLibrary_MakeNormal)(const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY, const float* Z, const uint8 bConstantZ, FVoxelOctahedron* OutNormals, const int32 Num)
{
	const TInputStream<float> InX(X, bConstantX, Num), InY(Y, bConstantY, Num), InZ(Z, bConstantZ, Num);
	// Not through an element: an empty output may be null.
	uint16* Out = reinterpret_cast<uint16*>(OutNormals);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		StoreStep(Out, Index, Count, PackOctahedrons(InX.Load<FFloatV>(Index, Count), InY.Load<FFloatV>(Index, Count), InZ.Load<FFloatV>(Index, Count)));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMathFunctionLibrary_BreakNormal)(const FVoxelOctahedron* Normals, float* OutX, float* OutY, float* OutZ, const int32 Num)
{
	// The 0 is the constant flag: normals are read per element, each as one 16-bit code.
	const TInputStream<uint16> In(reinterpret_cast<const uint16*>(Normals), 0, Num);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FIntV Codes = __builtin_convertvector(In.Load<FUInt16V>(Index, Count), FIntV);
		FFloatV X, Y, Z;
		// The low byte is the first octahedral coordinate and the high byte the second: 0x80FF
		// gives 255 and 128.
		UnpackOctahedrons(__builtin_convertvector(Codes & 0xFF, FFloatV), __builtin_convertvector((Codes >> 8) & 0xFF, FFloatV), X, Y, Z);
		StoreStep(OutX, Index, Count, X);
		StoreStep(OutY, Index, Count, Y);
		StoreStep(OutZ, Index, Count, Z);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMathFunctionLibrary_SmoothMin)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, const float* Smoothness, const uint8 bConstantSmoothness, const int32 Num, float* OutAlpha, float* OutDistance)
{
	Smooth<ESmooth::Min>(A, bConstantA, B, bConstantB, Smoothness, bConstantSmoothness, Num, OutAlpha, OutDistance);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMathFunctionLibrary_SmoothMax)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, const float* Smoothness, const uint8 bConstantSmoothness, const int32 Num, float* OutAlpha, float* OutDistance)
{
	Smooth<ESmooth::Max>(A, bConstantA, B, bConstantB, Smoothness, bConstantSmoothness, Num, OutAlpha, OutDistance);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMathFunctionLibrary_SmoothSubtraction)(const float* A, const uint8 bConstantA, const float* B, const uint8 bConstantB, const float* Smoothness, const uint8 bConstantSmoothness, const int32 Num, float* OutAlpha, float* OutDistance)
{
	Smooth<ESmooth::Subtraction>(A, bConstantA, B, bConstantB, Smoothness, bConstantSmoothness, Num, OutAlpha, OutDistance);
}
