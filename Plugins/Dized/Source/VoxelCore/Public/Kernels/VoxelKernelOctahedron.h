#pragma once

// The octahedral normal codec of one target: a direction packed into two bytes and back. Every kernel
// that packs or unpacks normals uses these two functions, so packed bytes agree across kernel files.
//
//     const FUInt16V Packed = PackOctahedrons(X, Y, Z);   // byte 2i: X code, byte 2i + 1: Y code
//     const FUInt16V Direct = EncodeOctahedrons(X, Y, Z); // the same, without normalising first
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
	// to (0, 0).
	VOXEL_LANE_INLINE FUInt16V EncodeOctahedrons(const FFloatV X, const FFloatV Y, const FFloatV Z)
	{
		const FFloatV Zero = {};
		const FFloatV One = Zero + 1.0f;
		const FFloatV L1 = (Abs(X) + Abs(Y)) + Abs(Z);
		FFloatV PX = X / L1;
		FFloatV PY = Y / L1;

		const FIntV Fold = Z <= 0.0f;
		if (AnyBits(Fold))
		{
			const FFloatV SignX = Select(PX >= 0.0f, One, -One);
			const FFloatV SignY = Select(PY >= 0.0f, One, -One);
			const FFloatV FoldedX = (One - Abs(PY)) * SignX;
			const FFloatV FoldedY = (One - Abs(PX)) * SignY;
			PX = Select(Fold, FoldedX, PX);
			PY = Select(Fold, FoldedY, PY);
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
		const FIntV Packed = Quantize(PX) | (Quantize(PY) << 8);
		return NarrowToUInt16(Packed);
	}

	VOXEL_LANE_INLINE FUInt16V PackOctahedrons(FFloatV X, FFloatV Y, FFloatV Z)
	{
		const FFloatV Zero = {};
		const FFloatV One = Zero + 1.0f;

		// y² first, then x² and z² added, each with one rounding where the target fuses
		const FFloatV SquaredLength = MulAdd(Z, Z, MulAdd(X, X, Y * Y));
		const FIntV IsZero = SquaredLength == 0.0f;
		const FFloatV InvLength = One / Sqrt(SquaredLength);
		const FFloatV NX = ClearWhere(IsZero, X * InvLength);
		const FFloatV NY = ClearWhere(IsZero, Y * InvLength);
		const FFloatV NZ = Select(IsZero, One, Z * InvLength);
		return EncodeOctahedrons(NX, NY, NZ);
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
