#pragma once

// The octahedral normal codec of one target: a direction packed into two bytes and back. Every kernel
// that packs or unpacks normals uses these two functions, so packed bytes agree across kernel files.
//
//     const FUInt16V Packed = PackOctahedrons(X, Y, Z);   // byte 2i: X code, byte 2i + 1: Y code
//     const FUInt16V Direct = EncodeOctahedrons(X, Y, Z); // the same, without normalising first
//     FUInt16V Codes[4]; PackOctahedrons<4>(Xs, Ys, Zs, Codes); // four steps at once, the same codes
//     FFloatV X, Y, Z; UnpackOctahedrons(CodesX, CodesY, X, Y, Z);
//
// Packing normalizes first (a zero vector stands for +Z) and rounds each code down; a NaN or infinite
// component packs to (0, 0). The fused targets fuse the squared length and the 0.5 c + 0.5 step, so a
// code on a rounding boundary may differ by one between the two groups of targets.

#include "Kernels/VoxelKernelStreams.h"

namespace VOXEL_KERNEL_NAMESPACE
{
	// The float nearest to 255.999: the codes 0 to 255 split [-1, 1] into bins of equal width.
	constexpr uint32 OctahedronScaleBits = 0x437FFFBEu;

	// The codes of a direction of any length, not normalised first: a zero, NaN or infinite vector packs
	// to (0, 0). K steps at once, each exactly as on its own: their divisions stand side by side in the
	// code, so that the divider works on the next step while the previous one waits for its quotient (one
	// step at a time, the SSE4 loop waited on it between steps). The fold is skipped per step.
	template <int32 K>
	VOXEL_LANE_INLINE void EncodeOctahedrons(const FFloatV (&X)[K], const FFloatV (&Y)[K], const FFloatV (&Z)[K], FUInt16V (&Out)[K])
	{
		const FFloatV Zero = {};
		const FFloatV One = Zero + 1.0f;
		FFloatV PX[K];
		FFloatV PY[K];
#pragma GCC unroll 8
		for (int32 Step = 0; Step < K; Step++)
		{
			const FFloatV L1 = (Abs(X[Step]) + Abs(Y[Step])) + Abs(Z[Step]);
			PX[Step] = X[Step] / L1;
			PY[Step] = Y[Step] / L1;
		}

#pragma GCC unroll 8
		for (int32 Step = 0; Step < K; Step++)
		{
			const FIntV Fold = Z[Step] <= 0.0f;
			if (AnyBits(Fold))
			{
				const FFloatV SignX = Select(PX[Step] >= 0.0f, One, -One);
				const FFloatV SignY = Select(PY[Step] >= 0.0f, One, -One);
				const FFloatV FoldedX = (One - Abs(PY[Step])) * SignX;
				const FFloatV FoldedY = (One - Abs(PX[Step])) * SignY;
				PX[Step] = Select(Fold, FoldedX, PX[Step]);
				PY[Step] = Select(Fold, FoldedY, PY[Step]);
			}
		}

		const FFloatV Half = Zero + 0.5f;
		const FFloatV Scale = FloatFromBits(OctahedronScaleBits);
		const auto Quantize = [&](const FFloatV P) VOXEL_LANE_LAMBDA
		{
			// Clamped before the conversion, which is then exact; a NaN fails both tests and gives 0.
			FFloatV Code = Floor(MulAdd(P, Half, Half) * Scale);
			Code = Select(Code > 255.0f, Zero + 255.0f, Code);
			Code = Select(Code >= 0.0f, Code, Zero);
			return TruncToInt(Code);
		};
#pragma GCC unroll 8
		for (int32 Step = 0; Step < K; Step++)
		{
			Out[Step] = NarrowToUInt16(Quantize(PX[Step]) | (Quantize(PY[Step]) << 8));
		}
	}

	VOXEL_LANE_INLINE FUInt16V EncodeOctahedrons(const FFloatV X, const FFloatV Y, const FFloatV Z)
	{
		FUInt16V Packed[1];
		EncodeOctahedrons<1>({X}, {Y}, {Z}, Packed);
		return Packed[0];
	}

	// K steps at once, as EncodeOctahedrons.
	template <int32 K>
	VOXEL_LANE_INLINE void PackOctahedrons(const FFloatV (&X)[K], const FFloatV (&Y)[K], const FFloatV (&Z)[K], FUInt16V (&Out)[K])
	{
		const FFloatV Zero = {};
		const FFloatV One = Zero + 1.0f;
		FFloatV NX[K];
		FFloatV NY[K];
		FFloatV NZ[K];
#pragma GCC unroll 8
		for (int32 Step = 0; Step < K; Step++)
		{
			// y² first, then x² and z² added, each with one rounding where the target fuses
			const FFloatV SquaredLength = MulAdd(Z[Step], Z[Step], MulAdd(X[Step], X[Step], Y[Step] * Y[Step]));
			const FIntV IsZero = SquaredLength == 0.0f;
			const FFloatV InvLength = One / Sqrt(SquaredLength);
			NX[Step] = ClearWhere(IsZero, X[Step] * InvLength);
			NY[Step] = ClearWhere(IsZero, Y[Step] * InvLength);
			NZ[Step] = Select(IsZero, One, Z[Step] * InvLength);
		}
		EncodeOctahedrons<K>(NX, NY, NZ, Out);
	}

	VOXEL_LANE_INLINE FUInt16V PackOctahedrons(const FFloatV X, const FFloatV Y, const FFloatV Z)
	{
		FUInt16V Packed[1];
		PackOctahedrons<1>({X}, {Y}, {Z}, Packed);
		return Packed[0];
	}

	// Codes as floats (0 to 255); the result always has unit length up to rounding.
	VOXEL_LANE_INLINE void UnpackOctahedrons(const FFloatV CodeX, const FFloatV CodeY, FFloatV& OutX, FFloatV& OutY, FFloatV& OutZ)
	{
		const FFloatV Zero = {};
		const FFloatV One = Zero + 1.0f;
		const FFloatV PX = (CodeX / 255.0f) * 2.0f - One;
		const FFloatV PY = (CodeY / 255.0f) * 2.0f - One;
		const FFloatV Z = (One - Abs(PX)) - Abs(PY);
		const FFloatV Fold = Max(-Z, Zero);
		const FFloatV X = Select(PX >= 0.0f, PX - Fold, PX + Fold);
		const FFloatV Y = Select(PY >= 0.0f, PY - Fold, PY + Fold);
		const FFloatV InvLength = One / Sqrt(MulAdd(Z, Z, MulAdd(X, X, Y * Y)));
		OutX = X * InvLength;
		OutY = Y * InvLength;
		OutZ = Z * InvLength;
	}
}
