#pragma once

// Rotations from one direction, for one target: the frame that takes the X, Y or Z axis onto the
// normalized direction, its roll fixed by a reference axis, and that frame's rotation as a quaternion.
//
//     const FQuaternionLanes Q = MakeQuaternionFromAxis<2>(X, Y, Z); // Z axis onto (X, Y, Z)
//
// The direction is normalized first; a zero one (or one whose squared length underflows) stands for +Z,
// one whose squared length overflows becomes zero. The reference axis is +Z, or +X when |Nz| reaches
// 0.9999 (0x3F7FF972). Squared lengths and the third axis fuse on the fused targets; the quaternion
// conversion is the same on every target. NaN or infinite components give NaN in every output. The sign of
// the quaternion is never flipped, so W may be negative.

#include "Kernels/VoxelKernelTrigonometry.h"

namespace VOXEL_KERNEL_NAMESPACE
{
	// y² rounded, then x² and z² each added with one rounding where the target fuses.
	VOXEL_LANE_INLINE FFloatV SquaredLength3(const FFloatV X, const FFloatV Y, const FFloatV Z)
	{
		return MulAdd(Z, Z, MulAdd(X, X, Y * Y));
	}

namespace Rotation
{
	struct FLanes3
	{
		FFloatV X;
		FFloatV Y;
		FFloatV Z;
	};

	// A zero squared length gives (0, 0, 1), a NaN one NaN, an infinite one a zero vector.
	VOXEL_LANE_INLINE FLanes3 Normalize(const FFloatV X, const FFloatV Y, const FFloatV Z)
	{
		const FFloatV Zero = {};
		const FFloatV S = SquaredLength3(X, Y, Z);
		const FIntV IsZero = S == Zero;
		const FFloatV K = Splat(1.0f) / Sqrt(S);
		return {ClearWhere(IsZero, X * K), ClearWhere(IsZero, Y * K), Select(IsZero, Splat(1.0f), Z * K)};
	}
}

	// Axis 0, 1 or 2: the rows of the frame are (N, S, T), (T, N, S) or (S, T, N) for the direction N,
	// the side S = normalize(U x N) and T = N x S.
	template <int32 Axis>
	VOXEL_LANE_INLINE FQuaternionLanes MakeQuaternionFromAxis(const FFloatV DX, const FFloatV DY, const FFloatV DZ)
	{
		const FFloatV Zero = {};
		const FFloatV One = Splat(1.0f);
		const FFloatV Half = Splat(0.5f);
		const Rotation::FLanes3 N = Rotation::Normalize(DX, DY, DZ);

		// Reference (0, 0, 1) or (1, 0, 0), the cross product in its full form: the signs of its zeros count.
		const FIntV ReferenceZ = Abs(N.Z) < FloatFromBits(0x3F7FF972);
		const FFloatV Rx = ClearWhere(ReferenceZ, One);
		const FFloatV Rz = Select(ReferenceZ, One, Zero);
		const Rotation::FLanes3 S = Rotation::Normalize(Zero * N.Z - Rz * N.Y, Rz * N.X - Rx * N.Z, Rx * N.Y - Zero * N.X);
		const Rotation::FLanes3 T = {MulAdd(N.Y, S.Z, -(N.Z * S.Y)), MulAdd(N.Z, S.X, -(N.X * S.Z)), MulAdd(N.X, S.Y, -(N.Y * S.X))};

		const Rotation::FLanes3& Row0 = Axis == 0 ? N : Axis == 1 ? T : S;
		const Rotation::FLanes3& Row1 = Axis == 0 ? S : Axis == 1 ? N : T;
		const Rotation::FLanes3& Row2 = Axis == 0 ? T : Axis == 1 ? S : N;
		const FFloatV Xx = Row0.X, Xy = Row0.Y, Xz = Row0.Z;
		const FFloatV Yx = Row1.X, Yy = Row1.Y, Yz = Row1.Z;
		const FFloatV Zx = Row2.X, Zy = Row2.Y, Zz = Row2.Z;

		// Four cases in order, ties to the earlier one; NaN falls through to the last.
		const FFloatV Trace = (Xx + Yy) + Zz;
		const FIntV Case0 = Trace > Zero;
		const FIntV Case1 = ~Case0 & (Yy <= Xx) & (Zz <= Xx);
		const FIntV Case2 = ~(Case0 | Case1) & (Zz <= Yy);
		const FIntV Case3 = ~(Case0 | Case1 | Case2);

		FQuaternionLanes Q = {};
		const auto Merge = [&](const FIntV Case, const FFloatV Root, const auto& Components) VOXEL_LANE_LAMBDA
		{
			if (!AnyBits(Case))
			{
				return;
			}
			const FFloatV R = One / Sqrt(Root);
			const FFloatV H = Half * R;
			// The reciprocal of the rounded reciprocal, not half the square root: they differ in the last bit now and then.
			const FFloatV Diagonal = Half * (One / R);
			FFloatV CX, CY, CZ, CW;
			Components(H, Diagonal, CX, CY, CZ, CW);
			Q.X = Select(Case, CX, Q.X);
			Q.Y = Select(Case, CY, Q.Y);
			Q.Z = Select(Case, CZ, Q.Z);
			Q.W = Select(Case, CW, Q.W);
		};
		Merge(Case0, Trace + One, [&](const FFloatV H, const FFloatV D, FFloatV& CX, FFloatV& CY, FFloatV& CZ, FFloatV& CW) VOXEL_LANE_LAMBDA
		{
			CX = (Yz - Zy) * H;
			CY = (Zx - Xz) * H;
			CZ = (Xy - Yx) * H;
			CW = D;
		});
		Merge(Case1, ((Xx - Yy) - Zz) + One, [&](const FFloatV H, const FFloatV D, FFloatV& CX, FFloatV& CY, FFloatV& CZ, FFloatV& CW) VOXEL_LANE_LAMBDA
		{
			CX = D;
			CY = (Xy + Yx) * H;
			CZ = (Xz + Zx) * H;
			CW = (Yz - Zy) * H;
		});
		Merge(Case2, ((Yy - Zz) - Xx) + One, [&](const FFloatV H, const FFloatV D, FFloatV& CX, FFloatV& CY, FFloatV& CZ, FFloatV& CW) VOXEL_LANE_LAMBDA
		{
			CX = (Xy + Yx) * H;
			CY = D;
			CZ = (Yz + Zy) * H;
			CW = (Zx - Xz) * H;
		});
		Merge(Case3, ((Zz - Xx) - Yy) + One, [&](const FFloatV H, const FFloatV D, FFloatV& CX, FFloatV& CY, FFloatV& CZ, FFloatV& CW) VOXEL_LANE_LAMBDA
		{
			CX = (Xz + Zx) * H;
			CY = (Yz + Zy) * H;
			CZ = D;
			CW = (Xy - Yx) * H;
		});
		return Q;
	}

	// V rotated by the unit quaternion (Q, QW), or by its conjugate when bInverse: V + QW T + Q x T with
	// T = 2 (Q x V). The conjugate exchanges the products of every difference; in each difference the
	// second product is rounded, the first fused. Float or double lanes.
	template <bool bInverse, typename V>
	VOXEL_LANE_INLINE void RotateByQuaternion(const V QX, const V QY, const V QZ, const V QW, const V VX, const V VY, const V VZ, V& OutX, V& OutY, V& OutZ)
	{
		const auto Cross = [](const V A, const V B, const V C, const V D) VOXEL_LANE_LAMBDA
		{
			return bInverse ? MulAdd(C, D, -(A * B)) : MulAdd(A, B, -(C * D));
		};
		V TX = Cross(QY, VZ, QZ, VY);
		V TY = Cross(QZ, VX, QX, VZ);
		V TZ = Cross(QX, VY, QY, VX);
		TX = TX + TX;
		TY = TY + TY;
		TZ = TZ + TZ;
		OutX = MulAdd(QW, TX, VX) + Cross(QY, TZ, QZ, TY);
		OutY = MulAdd(QW, TY, VY) + Cross(QZ, TX, QX, TZ);
		OutZ = MulAdd(QW, TZ, VZ) + Cross(QX, TY, QY, TX);
	}
}
