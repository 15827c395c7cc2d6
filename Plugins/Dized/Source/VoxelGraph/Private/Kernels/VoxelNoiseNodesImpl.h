#pragma once

// The noise lattice and the noise bases, one step of lanes at a time, for one target. Every noise kernel
// (the compute-node noises, the layered noise, the domain warp) places its positions on this one lattice:
//
//     const FFloatV N = Noise::GetPerlin2D<Noise::LayeredNoiseFusing>(Seed, X / FeatureScale, Y / FeatureScale);
//
// Seeds, primed coordinates, keys and hashes are 32-bit words that wrap; a float becomes a lattice index by
// flooring, NaN and out-of-range floors giving -2147483648. Every lane is independent and branch-free; a NaN
// or infinite coordinate gives NaN (never a fault). On the unfused targets every product and sum rounds on
// its own, in the order written here, so the SSE4 and AVX variants agree bit for bit. On the fused targets
// the multiply-adds marked MulAdd are single roundings; where the kernels fuse differently from each other
// (which lerp or which simplex corner keeps its product rounded) the caller says so with an FNoiseFusing.

#include "Kernels/VoxelKernelStreams.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace Noise
{
	constexpr uint32 PrimeX = 501125321;
	constexpr uint32 PrimeY = 1136930381;
	constexpr uint32 PrimeZ = 1720413743;
	constexpr uint32 HashMultiplier = 668265261;

	// Added to the position by the Perlin and value bases before anything else, so that lattice points do
	// not sit on integer positions.
	constexpr uint32 PositionOffsetXBits = 0x3D48CE05;
	constexpr uint32 PositionOffsetYBits = 0x3CAD10A8;
	constexpr uint32 PositionOffsetZBits = 0x3D832317;

	// The placements in which the fused variants of the kernels differ. Without fused multiply-add both are
	// ignored: every product is rounded.
	struct FNoiseFusing
	{
		// Perlin and value noise: the X lerp of the first corner pair is fma(1 - t, a, t * b) (t * b rounded)
		// when set, fma(t, b, (1 - t) * a) like every other lerp otherwise.
		bool bFirstLerpRoundsFar;
		// Simplex noise: the first addition of the sum fuses the base corner onto the rounded second corner
		// when set, the second corner onto the rounded base corner otherwise.
		bool bSimplexFusesBaseCorner;
	};
	// The layered noise (and the AVX2 compute-node noises).
	constexpr FNoiseFusing LayeredNoiseFusing{true, true};
	// The AVX-512 compute-node noises: one lerp form throughout, the second simplex corner fused first.
	constexpr FNoiseFusing UniformFusing{false, false};

	// ---------------------------------------------------------------------------------------------------------
	// Lattice

	VOXEL_LANE_INLINE FFloatV PositionOffsetX() { return FloatFromBits(PositionOffsetXBits); }
	VOXEL_LANE_INLINE FFloatV PositionOffsetY() { return FloatFromBits(PositionOffsetYBits); }
	VOXEL_LANE_INLINE FFloatV PositionOffsetZ() { return FloatFromBits(PositionOffsetZBits); }

	// floor(C) as an index: NaN and floors beyond the int32 range give -2147483648.
	VOXEL_LANE_INLINE FUIntV LatticeIndex(const FFloatV Floored)
	{
		return (FUIntV)TruncToInt(Floored);
	}

	// A coordinate's cell, as its floor (a float) and its primed coordinate.
	struct FLatticeCell
	{
		FFloatV Floor;
		FUIntV Primed;
	};

	VOXEL_LANE_INLINE FLatticeCell LatticeCell(const FFloatV C, const uint32 Prime)
	{
		const FFloatV Floored = Floor(C);
		return {Floored, LatticeIndex(Floored) * Prime};
	}

	VOXEL_LANE_INLINE FUIntV LatticeHash2D(const FUIntV Seed, const FUIntV XP, const FUIntV YP)
	{
		return (Seed ^ XP ^ YP) * HashMultiplier;
	}

	VOXEL_LANE_INLINE FUIntV LatticeHash3D(const FUIntV Seed, const FUIntV XP, const FUIntV YP, const FUIntV ZP)
	{
		return (Seed ^ XP ^ YP ^ ZP) * HashMultiplier;
	}

	// The key squared, not the hash: keys k, -k and k ^ 0x80000000 share a value. The conversion rounds to
	// nearest, so both ends of [-1, 1] are reached; the scale 2^-31 is exact.
	VOXEL_LANE_INLINE FFloatV LatticeValueFromKey(const FUIntV Key)
	{
		const FUIntV Squared = Key * Key * HashMultiplier;
		return __builtin_convertvector((FIntV)Squared, FFloatV) * FloatFromBits(0x30000000);
	}

	VOXEL_LANE_INLINE FFloatV LatticeValue2D(const FUIntV Seed, const FUIntV XP, const FUIntV YP)
	{
		return LatticeValueFromKey(Seed ^ XP ^ YP);
	}

	VOXEL_LANE_INLINE FFloatV LatticeValue3D(const FUIntV Seed, const FUIntV XP, const FUIntV YP, const FUIntV ZP)
	{
		return LatticeValueFromKey(Seed ^ XP ^ YP ^ ZP);
	}

	// Bits 0 to 2 (2D) or 0 to 3 (3D) pick the gradient; they mix bits 0-3 and 15-18 of the hash.
	VOXEL_LANE_INLINE FUIntV GradientSelector(const FUIntV Hash)
	{
		return Hash ^ (Hash >> 15);
	}

	// Mask ? A : B on primed coordinates.
	VOXEL_LANE_INLINE FUIntV SelectWord(const FIntV Mask, const FUIntV A, const FUIntV B)
	{
		return (FUIntV)Select(Mask, (FIntV)A, (FIntV)B);
	}

	// Lane mask (all ones or zeros) from bit Bit of each lane.
	VOXEL_LANE_INLINE FIntV BitMask(const FUIntV Value, const int32 Bit)
	{
		return (FIntV)(Value << (31 - Bit)) >> 31;
	}

	// The eight gradients (+-R, +-1) and (+-1, +-R), R = 1 + sqrt(2) in single precision: bit 2 puts R on y,
	// bits 0 and 1 negate x and y. Fused: dy * gy rounded, dx * gx fused onto it.
	VOXEL_LANE_INLINE FFloatV GradientDot2D(const FUIntV Hash, const FFloatV DX, const FFloatV DY)
	{
		const FUIntV G = GradientSelector(Hash);
		const FIntV bLongY = BitMask(G, 2);
		const FFloatV R = FloatFromBits(0x401A827A);
		const FFloatV One = Splat(1.0f);
		const FFloatV GX = FlipSign(Select(bLongY, One, R), (FIntV)(G << 31));
		const FFloatV GY = FlipSign(Select(bLongY, R, One), (FIntV)((G << 30) & 0x80000000u));
		return MulAdd(DX, GX, DY * GY);
	}

	// The twelve cube edges (four twice) as a sum of two signed offsets: no product, so the offset that is
	// not picked cannot bring its NaN in.
	VOXEL_LANE_INLINE FFloatV GradientDot3D(const FUIntV Hash, const FFloatV DX, const FFloatV DY, const FFloatV DZ)
	{
		// Bits above 3 of the selector are never looked at, so it is not masked.
		const FUIntV G = GradientSelector(Hash);
		const FFloatV U = Select(BitMask(G, 3), DY, DX);
		const FIntV bVIsY = CompareEqual((FIntV)(G & 12u), 0);
		const FIntV bVIsX = CompareEqual((FIntV)(G & 13u), 12);
		const FFloatV V = Select(bVIsY, DY, Select(bVIsX, DX, DZ));
		return FlipSign(U, (FIntV)(G << 31)) + FlipSign(V, (FIntV)((G << 30) & 0x80000000u));
	}

	// 6t^5 - 15t^4 + 10t^3 as ((6t - 15)t + 10) * t^3, the bracket's two steps fused where the target fuses.
	VOXEL_LANE_INLINE FFloatV QuinticCurve(const FFloatV T)
	{
		return MulAdd(MulAdd(T, Splat(6.0f), Splat(-15.0f)), T, Splat(10.0f)) * ((T * T) * T);
	}

	// 3t^2 - 2t^3 as (t * t) * (3 - 2t); 2t is exact.
	VOXEL_LANE_INLINE FFloatV HermiteCurve(const FFloatV T)
	{
		return (T * T) * (Splat(3.0f) - (T + T));
	}

	// (1 - t) * a + t * b, never a + t * (b - a): t = 0 and t = 1 give a and b exactly. OneMinusT is 1 - t,
	// rounded once and shared by the lerps of one axis.
	template <bool bRoundFar = false>
	VOXEL_LANE_INLINE FFloatV LatticeLerp(const FFloatV A, const FFloatV B, const FFloatV T, const FFloatV OneMinusT)
	{
		if constexpr (bRoundFar)
		{
			return MulAdd(OneMinusT, A, T * B);
		}
		else
		{
			return MulAdd(T, B, OneMinusT * A);
		}
	}

	// The 2D (16-bit) and 3D (10-bit) fields of a hash, as floats centred on zero (never zero themselves).
	VOXEL_LANE_INLINE FFloatV HashField16(const FUIntV Field)
	{
		return __builtin_convertvector((FIntV)Field, FFloatV) + Splat(-32767.5f);
	}

	VOXEL_LANE_INLINE FFloatV HashField10(const FUIntV Field)
	{
		return __builtin_convertvector((FIntV)(Field & 1023u), FFloatV) + Splat(-511.5f);
	}

	struct FFloatV2
	{
		FFloatV X;
		FFloatV Y;
	};

	struct FFloatV3
	{
		FFloatV X;
		FFloatV Y;
		FFloatV Z;
	};

	// The centred hash field vector of a lattice hash: bits 0-15 and 16-31 in 2D, bits 0-9, 10-19 and 20-29 in 3D.
	VOXEL_LANE_INLINE FFloatV2 HashFieldVector2D(const FUIntV Hash)
	{
		return {HashField16(Hash & 0xFFFFu), HashField16(Hash >> 16)};
	}

	VOXEL_LANE_INLINE FFloatV3 HashFieldVector3D(const FUIntV Hash)
	{
		return {HashField10(Hash), HashField10(Hash >> 10), HashField10(Hash >> 20)};
	}

	// The unit direction of a cellular feature point: a true square root and a true division, never an estimate.
	VOXEL_LANE_INLINE FFloatV2 FeatureDirection2D(const FUIntV Hash)
	{
		const FFloatV2 G = HashFieldVector2D(Hash);
		const FFloatV Inverse = Splat(1.0f) / Sqrt(MulAdd(G.X, G.X, G.Y * G.Y));
		return {G.X * Inverse, G.Y * Inverse};
	}

	VOXEL_LANE_INLINE FFloatV3 FeatureDirection3D(const FUIntV Hash)
	{
		const FFloatV3 G = HashFieldVector3D(Hash);
		const FFloatV Inverse = Splat(1.0f) / Sqrt(MulAdd(G.Z, G.Z, MulAdd(G.X, G.X, G.Y * G.Y)));
		return {G.X * Inverse, G.Y * Inverse, G.Z * Inverse};
	}

	// ---------------------------------------------------------------------------------------------------------
	// Bases: pure per-lane functions of the seed and the (already scaled) position

	// Gradient noise on the square lattice, scaled so that its largest magnitude is 1.
	template <FNoiseFusing Fusing>
	VOXEL_LANE_INLINE FFloatV GetPerlin2D(const FUIntV Seed, FFloatV X, FFloatV Y)
	{
		X = X + PositionOffsetX();
		Y = Y + PositionOffsetY();
		const FLatticeCell CX = LatticeCell(X, PrimeX);
		const FLatticeCell CY = LatticeCell(Y, PrimeY);
		const FFloatV DX0 = X - CX.Floor;
		const FFloatV DY0 = Y - CY.Floor;
		const FFloatV DX1 = DX0 - 1.0f;
		const FFloatV DY1 = DY0 - 1.0f;
		const FUIntV XP1 = CX.Primed + PrimeX;
		const FUIntV YP1 = CY.Primed + PrimeY;

		const FFloatV D00 = GradientDot2D(LatticeHash2D(Seed, CX.Primed, CY.Primed), DX0, DY0);
		const FFloatV D10 = GradientDot2D(LatticeHash2D(Seed, XP1, CY.Primed), DX1, DY0);
		const FFloatV D01 = GradientDot2D(LatticeHash2D(Seed, CX.Primed, YP1), DX0, DY1);
		const FFloatV D11 = GradientDot2D(LatticeHash2D(Seed, XP1, YP1), DX1, DY1);

		const FFloatV SX = QuinticCurve(DX0);
		const FFloatV SY = QuinticCurve(DY0);
		const FFloatV OneMinusSX = Splat(1.0f) - SX;
		const FFloatV E0 = LatticeLerp<Fusing.bFirstLerpRoundsFar>(D00, D10, SX, OneMinusSX);
		const FFloatV E1 = LatticeLerp(D01, D11, SX, OneMinusSX);
		return LatticeLerp(E0, E1, SY, Splat(1.0f) - SY) * FloatFromBits(0x3F14405B);
	}

	template <FNoiseFusing Fusing>
	VOXEL_LANE_INLINE FFloatV GetPerlin3D(const FUIntV Seed, FFloatV X, FFloatV Y, FFloatV Z)
	{
		X = X + PositionOffsetX();
		Y = Y + PositionOffsetY();
		Z = Z + PositionOffsetZ();
		const FLatticeCell CX = LatticeCell(X, PrimeX);
		const FLatticeCell CY = LatticeCell(Y, PrimeY);
		const FLatticeCell CZ = LatticeCell(Z, PrimeZ);
		const FFloatV DX0 = X - CX.Floor;
		const FFloatV DY0 = Y - CY.Floor;
		const FFloatV DZ0 = Z - CZ.Floor;
		const FFloatV DX1 = DX0 - 1.0f;
		const FFloatV DY1 = DY0 - 1.0f;
		const FFloatV DZ1 = DZ0 - 1.0f;
		const FUIntV XP0 = CX.Primed;
		const FUIntV XP1 = XP0 + PrimeX;
		const FUIntV YP0 = CY.Primed;
		const FUIntV YP1 = YP0 + PrimeY;
		const FUIntV ZP0 = CZ.Primed;
		const FUIntV ZP1 = ZP0 + PrimeZ;

		const FFloatV G000 = GradientDot3D(LatticeHash3D(Seed, XP0, YP0, ZP0), DX0, DY0, DZ0);
		const FFloatV G100 = GradientDot3D(LatticeHash3D(Seed, XP1, YP0, ZP0), DX1, DY0, DZ0);
		const FFloatV G010 = GradientDot3D(LatticeHash3D(Seed, XP0, YP1, ZP0), DX0, DY1, DZ0);
		const FFloatV G110 = GradientDot3D(LatticeHash3D(Seed, XP1, YP1, ZP0), DX1, DY1, DZ0);
		const FFloatV G001 = GradientDot3D(LatticeHash3D(Seed, XP0, YP0, ZP1), DX0, DY0, DZ1);
		const FFloatV G101 = GradientDot3D(LatticeHash3D(Seed, XP1, YP0, ZP1), DX1, DY0, DZ1);
		const FFloatV G011 = GradientDot3D(LatticeHash3D(Seed, XP0, YP1, ZP1), DX0, DY1, DZ1);
		const FFloatV G111 = GradientDot3D(LatticeHash3D(Seed, XP1, YP1, ZP1), DX1, DY1, DZ1);

		const FFloatV SX = QuinticCurve(DX0);
		const FFloatV SY = QuinticCurve(DY0);
		const FFloatV SZ = QuinticCurve(DZ0);
		const FFloatV OneMinusSX = Splat(1.0f) - SX;
		const FFloatV OneMinusSY = Splat(1.0f) - SY;
		const FFloatV E00 = LatticeLerp<Fusing.bFirstLerpRoundsFar>(G000, G100, SX, OneMinusSX);
		const FFloatV E10 = LatticeLerp(G010, G110, SX, OneMinusSX);
		const FFloatV E01 = LatticeLerp(G001, G101, SX, OneMinusSX);
		const FFloatV E11 = LatticeLerp(G011, G111, SX, OneMinusSX);
		const FFloatV F0 = LatticeLerp(E00, E10, SY, OneMinusSY);
		const FFloatV F1 = LatticeLerp(E01, E11, SY, OneMinusSY);
		return LatticeLerp(F0, F1, SZ, Splat(1.0f) - SZ) * FloatFromBits(0x3F770517);
	}

	// Corner values in [-1, 1] blended with the Hermite curve; no further scale.
	template <FNoiseFusing Fusing>
	VOXEL_LANE_INLINE FFloatV GetValue2D(const FUIntV Seed, FFloatV X, FFloatV Y)
	{
		X = X + PositionOffsetX();
		Y = Y + PositionOffsetY();
		const FLatticeCell CX = LatticeCell(X, PrimeX);
		const FLatticeCell CY = LatticeCell(Y, PrimeY);
		const FUIntV XP1 = CX.Primed + PrimeX;
		const FUIntV YP1 = CY.Primed + PrimeY;
		const FFloatV SX = HermiteCurve(X - CX.Floor);
		const FFloatV SY = HermiteCurve(Y - CY.Floor);

		const FFloatV C00 = LatticeValue2D(Seed, CX.Primed, CY.Primed);
		const FFloatV C10 = LatticeValue2D(Seed, XP1, CY.Primed);
		const FFloatV C01 = LatticeValue2D(Seed, CX.Primed, YP1);
		const FFloatV C11 = LatticeValue2D(Seed, XP1, YP1);

		const FFloatV OneMinusSX = Splat(1.0f) - SX;
		const FFloatV A = LatticeLerp<Fusing.bFirstLerpRoundsFar>(C00, C10, SX, OneMinusSX);
		const FFloatV B = LatticeLerp(C01, C11, SX, OneMinusSX);
		return LatticeLerp(A, B, SY, Splat(1.0f) - SY);
	}

	template <FNoiseFusing Fusing>
	VOXEL_LANE_INLINE FFloatV GetValue3D(const FUIntV Seed, FFloatV X, FFloatV Y, FFloatV Z)
	{
		X = X + PositionOffsetX();
		Y = Y + PositionOffsetY();
		Z = Z + PositionOffsetZ();
		const FLatticeCell CX = LatticeCell(X, PrimeX);
		const FLatticeCell CY = LatticeCell(Y, PrimeY);
		const FLatticeCell CZ = LatticeCell(Z, PrimeZ);
		const FUIntV XP0 = CX.Primed;
		const FUIntV XP1 = XP0 + PrimeX;
		const FUIntV YP0 = CY.Primed;
		const FUIntV YP1 = YP0 + PrimeY;
		const FUIntV ZP0 = CZ.Primed;
		const FUIntV ZP1 = ZP0 + PrimeZ;
		const FFloatV SX = HermiteCurve(X - CX.Floor);
		const FFloatV SY = HermiteCurve(Y - CY.Floor);
		const FFloatV SZ = HermiteCurve(Z - CZ.Floor);

		const FFloatV OneMinusSX = Splat(1.0f) - SX;
		const FFloatV OneMinusSY = Splat(1.0f) - SY;
		const FFloatV A00 = LatticeLerp<Fusing.bFirstLerpRoundsFar>(LatticeValue3D(Seed, XP0, YP0, ZP0), LatticeValue3D(Seed, XP1, YP0, ZP0), SX, OneMinusSX);
		const FFloatV A10 = LatticeLerp(LatticeValue3D(Seed, XP0, YP1, ZP0), LatticeValue3D(Seed, XP1, YP1, ZP0), SX, OneMinusSX);
		const FFloatV A01 = LatticeLerp(LatticeValue3D(Seed, XP0, YP0, ZP1), LatticeValue3D(Seed, XP1, YP0, ZP1), SX, OneMinusSX);
		const FFloatV A11 = LatticeLerp(LatticeValue3D(Seed, XP0, YP1, ZP1), LatticeValue3D(Seed, XP1, YP1, ZP1), SX, OneMinusSX);
		const FFloatV B0 = LatticeLerp(A00, A10, SY, OneMinusSY);
		const FFloatV B1 = LatticeLerp(A01, A11, SY, OneMinusSY);
		return LatticeLerp(B0, B1, SZ, Splat(1.0f) - SZ);
	}

	// (0.5 - dy^2) - dx^2 (3D: z first, then y, then x), each step fused where the target fuses; below zero
	// and NaN give 0. Then the cube a * (a * a).
	VOXEL_LANE_INLINE FFloatV SimplexFalloffCube2D(const FFloatV DX, const FFloatV DY)
	{
		const FFloatV A = Max(MulAdd(-DX, DX, MulAdd(-DY, DY, Splat(0.5f))), FFloatV{});
		return A * (A * A);
	}

	VOXEL_LANE_INLINE FFloatV SimplexFalloffCube3D(const FFloatV DX, const FFloatV DY, const FFloatV DZ)
	{
		const FFloatV A = Max(MulAdd(-DX, DX, MulAdd(-DY, DY, MulAdd(-DZ, DZ, Splat(0.5f)))), FFloatV{});
		return A * (A * A);
	}

	// The first two corners' sum, with the corner the kernel names fused onto the other's rounded contribution.
	template <FNoiseFusing Fusing>
	VOXEL_LANE_INLINE FFloatV SimplexFirstSum(const FFloatV Cube0, const FFloatV Dot0, const FFloatV Cube1, const FFloatV Dot1)
	{
		if constexpr (Fusing.bSimplexFusesBaseCorner)
		{
			return MulAdd(Cube0, Dot0, Cube1 * Dot1);
		}
		else
		{
			return MulAdd(Cube1, Dot1, Cube0 * Dot0);
		}
	}

	// Simplex noise on the triangular lattice: three corners with a cubic radial falloff. The skew factor is
	// deliberately one unit in the last place below the nearest float to (sqrt(3) - 1) / 2.
	template <FNoiseFusing Fusing>
	VOXEL_LANE_INLINE FFloatV GetSimplex2D(const FUIntV Seed, const FFloatV X, const FFloatV Y)
	{
		const FFloatV Unskew = FloatFromBits(0x3E58658C);
		const FFloatV S = (X + Y) * FloatFromBits(0x3EBB67AE);
		const FLatticeCell CI = LatticeCell(X + S, PrimeX);
		const FLatticeCell CJ = LatticeCell(Y + S, PrimeY);
		const FFloatV T = (CI.Floor + CJ.Floor) * Unskew;
		const FFloatV X0 = X - (CI.Floor - T);
		const FFloatV Y0 = Y - (CJ.Floor - T);

		// The middle corner steps along x when y0 < x0 (false for NaN), else along y, ties included.
		const FIntV bStepX = Y0 < X0;
		const FFloatV X1 = Select(bStepX, X0 + (-1.0f), X0) + Unskew;
		const FFloatV Y1 = Select(bStepX, Y0, Y0 + (-1.0f)) + Unskew;
		const FFloatV X2 = X0 + FloatFromBits(0xBF13CD3A);
		const FFloatV Y2 = Y0 + FloatFromBits(0xBF13CD3A);
		const FUIntV XPStep = CI.Primed + PrimeX;
		const FUIntV YPStep = CJ.Primed + PrimeY;

		const FFloatV Dot0 = GradientDot2D(LatticeHash2D(Seed, CI.Primed, CJ.Primed), X0, Y0);
		const FFloatV Dot1 = GradientDot2D(LatticeHash2D(Seed, SelectWord(bStepX, XPStep, CI.Primed), SelectWord(bStepX, CJ.Primed, YPStep)), X1, Y1);
		const FFloatV Dot2 = GradientDot2D(LatticeHash2D(Seed, XPStep, YPStep), X2, Y2);

		const FFloatV Sum01 = SimplexFirstSum<Fusing>(SimplexFalloffCube2D(X0, Y0), Dot0, SimplexFalloffCube2D(X1, Y1), Dot1);
		const FFloatV Sum = MulAdd(SimplexFalloffCube2D(X2, Y2), Dot2, Sum01);
		return (Sum * FloatFromBits(0x4219227F)) / 3.0f;
	}

	// Simplex noise on the tetrahedral lattice. The unskew is 0.5, not 1/6, with corner offsets 0.5, 1 and 0.5
	// to match: every offset is the mirror image of the standard lattice's, so the falloffs are the same.
	template <FNoiseFusing Fusing>
	VOXEL_LANE_INLINE FFloatV GetSimplex3D(const FUIntV Seed, const FFloatV X, const FFloatV Y, const FFloatV Z)
	{
		const FFloatV S = ((X + Y) + Z) * FloatFromBits(0x3EAAAAAB);
		const FFloatV SkewedX = X + S;
		const FFloatV SkewedY = Y + S;
		const FFloatV SkewedZ = Z + S;
		const FLatticeCell CI = LatticeCell(SkewedX, PrimeX);
		const FLatticeCell CJ = LatticeCell(SkewedY, PrimeY);
		const FLatticeCell CK = LatticeCell(SkewedZ, PrimeZ);
		const FFloatV FX = SkewedX - CI.Floor;
		const FFloatV FY = SkewedY - CJ.Floor;
		const FFloatV FZ = SkewedZ - CK.Floor;
		const FFloatV T = ((FX + FY) + FZ) * 0.5f;
		const FFloatV X0 = FX - T;
		const FFloatV Y0 = FY - T;
		const FFloatV Z0 = FZ - T;

		// Axes ranked by fraction, ties in the order x, y, z; comparisons with NaN are false.
		const FIntV bYLeX = FY <= FX;
		const FIntV bZLeY = FZ <= FY;
		const FIntV bZLeX = FZ <= FX;
		const FIntV bStep1X = bZLeX & bYLeX;
		const FIntV bStep1Y = bZLeY & ~bYLeX;
		const FIntV bStep1Z = ~(bZLeY | bZLeX);
		const FIntV bStep2X = bZLeX | bYLeX;
		const FIntV bStep2Y = bZLeY | ~bYLeX;
		const FIntV bStep2Z = ~(bZLeY & bZLeX);

		const FFloatV XM = X0 + (-1.0f);
		const FFloatV YM = Y0 + (-1.0f);
		const FFloatV ZM = Z0 + (-1.0f);
		const FFloatV X1 = Select(bStep1X, XM, X0) + 0.5f;
		const FFloatV Y1 = Select(bStep1Y, YM, Y0) + 0.5f;
		const FFloatV Z1 = Select(bStep1Z, ZM, Z0) + 0.5f;
		const FFloatV X2 = Select(bStep2X, XM, X0) + 1.0f;
		const FFloatV Y2 = Select(bStep2Y, YM, Y0) + 1.0f;
		const FFloatV Z2 = Select(bStep2Z, ZM, Z0) + 1.0f;
		const FFloatV X3 = X0 + 0.5f;
		const FFloatV Y3 = Y0 + 0.5f;
		const FFloatV Z3 = Z0 + 0.5f;

		const FUIntV XP1 = CI.Primed + PrimeX;
		const FUIntV YP1 = CJ.Primed + PrimeY;
		const FUIntV ZP1 = CK.Primed + PrimeZ;
		const FFloatV Dot0 = GradientDot3D(LatticeHash3D(Seed, CI.Primed, CJ.Primed, CK.Primed), X0, Y0, Z0);
		const FFloatV Dot1 = GradientDot3D(LatticeHash3D(Seed,
			SelectWord(bStep1X, XP1, CI.Primed), SelectWord(bStep1Y, YP1, CJ.Primed), SelectWord(bStep1Z, ZP1, CK.Primed)), X1, Y1, Z1);
		const FFloatV Dot2 = GradientDot3D(LatticeHash3D(Seed,
			SelectWord(bStep2X, XP1, CI.Primed), SelectWord(bStep2Y, YP1, CJ.Primed), SelectWord(bStep2Z, ZP1, CK.Primed)), X2, Y2, Z2);
		const FFloatV Dot3 = GradientDot3D(LatticeHash3D(Seed, XP1, YP1, ZP1), X3, Y3, Z3);

		FFloatV Sum = SimplexFirstSum<Fusing>(SimplexFalloffCube3D(X0, Y0, Z0), Dot0, SimplexFalloffCube3D(X1, Y1, Z1), Dot1);
		Sum = MulAdd(SimplexFalloffCube3D(X2, Y2, Z2), Dot2, Sum);
		Sum = MulAdd(SimplexFalloffCube3D(X3, Y3, Z3), Dot3, Sum);
		return (Sum * FloatFromBits(0x4202C6F2)) / 3.0f;
	}

	// Distance to the nearest feature point among the 3 x 3 lattice points around the position's cell; each
	// lattice point's feature point lies Jitter / 4 away from it, in the direction of its hash. Only the
	// smallest squared distance is carried, so ties need no rule. Lattice points farther out are not searched,
	// whatever the jitter.
	VOXEL_LANE_INLINE FFloatV GetCellularNoise2D(const FUIntV Seed, const FFloatV X, const FFloatV Y, const FFloatV Jitter)
	{
		const FFloatV J = Jitter * 0.25f;
		const FLatticeCell CX = LatticeCell(X, PrimeX);
		const FLatticeCell CY = LatticeCell(Y, PrimeY);
		const FFloatV RX = CX.Floor - X;
		const FFloatV RY = CY.Floor - Y;
		FFloatV Nearest = {};
#pragma GCC unroll 3
		for (int32 A = -1; A <= 1; A++)
		{
			const FUIntV SeedX = Seed ^ (CX.Primed + uint32(A) * PrimeX);
#pragma GCC unroll 3
			for (int32 B = -1; B <= 1; B++)
			{
				const FFloatV2 U = FeatureDirection2D((SeedX ^ (CY.Primed + uint32(B) * PrimeY)) * HashMultiplier);
				const FFloatV VX = MulAdd(U.X, J, Splat(float(A))) + RX;
				const FFloatV VY = MulAdd(U.Y, J, Splat(float(B))) + RY;
				const FFloatV Distance = MulAdd(VX, VX, VY * VY);
				Nearest = A == -1 && B == -1 ? Distance : Min(Nearest, Distance);
			}
		}
		return Sqrt(Nearest);
	}

	// The same over the 27 lattice points around the position's cell.
	VOXEL_LANE_INLINE FFloatV GetCellularNoise3D(const FUIntV Seed, const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV Jitter)
	{
		const FFloatV J = Jitter * 0.25f;
		const FLatticeCell CX = LatticeCell(X, PrimeX);
		const FLatticeCell CY = LatticeCell(Y, PrimeY);
		const FLatticeCell CZ = LatticeCell(Z, PrimeZ);
		const FFloatV RX = CX.Floor - X;
		const FFloatV RY = CY.Floor - Y;
		const FFloatV RZ = CZ.Floor - Z;
		FFloatV Nearest = {};
		for (int32 A = -1; A <= 1; A++)
		{
			const FUIntV SeedX = Seed ^ (CX.Primed + uint32(A) * PrimeX);
			const FFloatV OffsetX = Splat(float(A));
			for (int32 B = -1; B <= 1; B++)
			{
				const FUIntV SeedXY = SeedX ^ (CY.Primed + uint32(B) * PrimeY);
				const FFloatV OffsetY = Splat(float(B));
				FUIntV ZP = CZ.Primed - PrimeZ;
#pragma GCC unroll 3
				for (int32 C = -1; C <= 1; C++)
				{
					const FFloatV3 U = FeatureDirection3D((SeedXY ^ ZP) * HashMultiplier);
					const FFloatV DX = MulAdd(U.X, J, OffsetX) + RX;
					const FFloatV DY = MulAdd(U.Y, J, OffsetY) + RY;
					const FFloatV DZ = MulAdd(U.Z, J, Splat(float(C))) + RZ;
					const FFloatV Distance = MulAdd(DZ, DZ, MulAdd(DY, DY, DX * DX));
					Nearest = A == -1 && B == -1 && C == -1 ? Distance : Min(Nearest, Distance);
					ZP += PrimeZ;
				}
			}
		}
		return Sqrt(Nearest);
	}
	// ---------------------------------------------------------------------------------------------------------
	// True-distance cellular noise: the distance from the position to the border of its Voronoi cell

	// Lattice units: the kernels scale positions and distances back by the feature scale. A rank no candidate
	// took keeps the distance 1e9 (and offset 0 with a zero direction, so its position is the base point).
	struct FTrueDistanceCellular2D
	{
		FFloatV2 Cell;
		FFloatV2 Neighbors[3];
		FFloatV Distances[3];
	};

	struct FTrueDistanceCellular3D
	{
		FFloatV3 Cell;
		FFloatV3 Neighbors[3];
		FFloatV Distances[3];
	};

	// Keeps the three smallest distances, strictly: an equal distance ranks below the one already held, a NaN
	// takes no rank. Fields are the candidate's per-lane values that travel with its distance.
	template <int32 NumFields>
	struct TNeighborRanks
	{
		FFloatV Distances[3];
		FFloatV Fields[3][NumFields] = {};

		VOXEL_LANE_MEMBER_INLINE TNeighborRanks()
		{
			for (FFloatV& Distance : Distances)
			{
				Distance = Splat(1e9f);
			}
		}

		VOXEL_LANE_MEMBER_INLINE void Add(const FIntV Active, const FFloatV Distance, const FFloatV (&Candidate)[NumFields])
		{
			const FIntV bFirst = Active & (Distance < Distances[0]);
			const FIntV bSecond = Active & ~bFirst & (Distance < Distances[1]);
			const FIntV bThird = Active & ~bFirst & ~bSecond & (Distance < Distances[2]);
			const FIntV bShiftToThird = bFirst | bSecond;
			Distances[2] = Select(bShiftToThird, Distances[1], Select(bThird, Distance, Distances[2]));
			Distances[1] = Select(bFirst, Distances[0], Select(bSecond, Distance, Distances[1]));
			Distances[0] = Select(bFirst, Distance, Distances[0]);
			for (int32 Field = 0; Field < NumFields; Field++)
			{
				Fields[2][Field] = Select(bShiftToThird, Fields[1][Field], Select(bThird, Candidate[Field], Fields[2][Field]));
				Fields[1][Field] = Select(bFirst, Fields[0][Field], Select(bSecond, Candidate[Field], Fields[1][Field]));
				Fields[0][Field] = Select(bFirst, Candidate[Field], Fields[0][Field]);
			}
		}
	};

	// float(Base + Offset) + R * U: the lattice point's coordinate in 32 bits, wrapping, then its feature point.
	VOXEL_LANE_INLINE FFloatV FeaturePosition(const FUIntV Base, const FFloatV Offset, const FFloatV R, const FFloatV U)
	{
		const FFloatV Lattice = __builtin_convertvector((FIntV)(Base + (FUIntV)TruncToInt(Offset)), FFloatV);
		return MulAdd(R, U, Lattice);
	}

	// The nearest of the feature points of the 4 x 4 lattice points from the base point - 1 to + 2 (ties: the
	// first visited, x outermost), then the three bisector lines of that point and the 15 others that lie
	// nearest to the position. Feature points coinciding with the nearest one have no bisector and take no rank.
	VOXEL_LANE_INLINE FTrueDistanceCellular2D GetTrueDistanceCellularNoise2D(const FUIntV Seed, const FFloatV X, const FFloatV Y, const FFloatV Jitter)
	{
		const FFloatV R = Jitter * 0.25f;
		const FFloatV BX = Floor(X);
		const FFloatV BY = Floor(Y);
		const FUIntV IX = LatticeIndex(BX);
		const FUIntV IY = LatticeIndex(BY);
		const FFloatV FX = X - BX;
		const FFloatV FY = Y - BY;
		const FUIntV XP = IX * PrimeX;
		const FUIntV YP = IY * PrimeY;

		const auto Feature = [&](const int32 OX, const int32 OY, FFloatV2& OutU, FFloatV2& OutPoint) VOXEL_LANE_LAMBDA
		{
			OutU = FeatureDirection2D(LatticeHash2D(Seed, XP + uint32(OX) * PrimeX, YP + uint32(OY) * PrimeY));
			OutPoint = {MulAdd(OutU.X, R, Splat(float(OX))), MulAdd(OutU.Y, R, Splat(float(OY)))};
		};

		FFloatV BestDistance = {};
		FFloatV2 Nearest = {};
		FFloatV2 NearestU = {};
		FFloatV NearestOX = {};
		FFloatV NearestOY = {};
		for (int32 OX = -1; OX <= 2; OX++)
		{
			for (int32 OY = -1; OY <= 2; OY++)
			{
				FFloatV2 U;
				FFloatV2 Point;
				Feature(OX, OY, U, Point);
				const FFloatV EX = Point.X - FX;
				const FFloatV EY = Point.Y - FY;
				const FFloatV Distance = MulAdd(EX, EX, EY * EY);
				const FIntV bCloser = OX == -1 && OY == -1 ? ~FIntV{} : Distance < BestDistance;
				BestDistance = Select(bCloser, Distance, BestDistance);
				Nearest = {Select(bCloser, Point.X, Nearest.X), Select(bCloser, Point.Y, Nearest.Y)};
				NearestU = {Select(bCloser, U.X, NearestU.X), Select(bCloser, U.Y, NearestU.Y)};
				NearestOX = Select(bCloser, Splat(float(OX)), NearestOX);
				NearestOY = Select(bCloser, Splat(float(OY)), NearestOY);
			}
		}

		TNeighborRanks<4> Ranks;
		for (int32 OX = -1; OX <= 2; OX++)
		{
			for (int32 OY = -1; OY <= 2; OY++)
			{
				const FIntV Active = ~((NearestOX == float(OX)) & (NearestOY == float(OY)));
				if (!AnyBits(Active))
				{
					continue;
				}
				FFloatV2 U;
				FFloatV2 G;
				Feature(OX, OY, U, G);
				const FFloatV DX = G.X - Nearest.X;
				const FFloatV DY = G.Y - Nearest.Y;
				const FFloatV Inverse = Splat(1.0f) / Sqrt(MulAdd(DX, DX, DY * DY));
				const FFloatV MX = MulAdd(Splat(0.5f), Nearest.X + G.X, -FX);
				const FFloatV MY = MulAdd(Splat(0.5f), Nearest.Y + G.Y, -FY);
				const FFloatV Distance = MulAdd(MX, DX * Inverse, MY * (DY * Inverse));
				Ranks.Add(Active, Distance, {Splat(float(OX)), Splat(float(OY)), U.X, U.Y});
			}
		}

		FTrueDistanceCellular2D Result;
		Result.Cell = {FeaturePosition(IX, NearestOX, R, NearestU.X), FeaturePosition(IY, NearestOY, R, NearestU.Y)};
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			const FFloatV(&Fields)[4] = Ranks.Fields[Rank];
			Result.Neighbors[Rank] = {FeaturePosition(IX, Fields[0], R, Fields[2]), FeaturePosition(IY, Fields[1], R, Fields[3])};
			Result.Distances[Rank] = Ranks.Distances[Rank];
		}
		return Result;
	}

	// V / |V|, or (0, 0, 1) for a zero vector.
	VOXEL_LANE_INLINE FFloatV3 NormalizeOrUp(const FFloatV3 V)
	{
		const FFloatV LengthSquared = MulAdd(V.Z, V.Z, MulAdd(V.X, V.X, V.Y * V.Y));
		const FFloatV Inverse = Splat(1.0f) / Sqrt(LengthSquared);
		const FIntV bZero = LengthSquared == 0.0f;
		return {Select(bZero, FFloatV{}, V.X * Inverse), Select(bZero, FFloatV{}, V.Y * Inverse), Select(bZero, Splat(1.0f), V.Z * Inverse)};
	}

	// The same in space: the 4 x 4 x 4 lattice points, z innermost, and the bisector planes.
	VOXEL_LANE_INLINE FTrueDistanceCellular3D GetTrueDistanceCellularNoise3D(const FUIntV Seed, const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV Jitter)
	{
		const FFloatV R = Jitter * 0.25f;
		const FFloatV BX = Floor(X);
		const FFloatV BY = Floor(Y);
		const FFloatV BZ = Floor(Z);
		const FUIntV IX = LatticeIndex(BX);
		const FUIntV IY = LatticeIndex(BY);
		const FUIntV IZ = LatticeIndex(BZ);
		const FFloatV FX = X - BX;
		const FFloatV FY = Y - BY;
		const FFloatV FZ = Z - BZ;
		const FUIntV XP = IX * PrimeX;
		const FUIntV YP = IY * PrimeY;
		const FUIntV ZP = IZ * PrimeZ;

		const auto Feature = [&](const int32 OX, const int32 OY, const int32 OZ, FFloatV3& OutU, FFloatV3& OutPoint) VOXEL_LANE_LAMBDA
		{
			OutU = FeatureDirection3D(LatticeHash3D(Seed, XP + uint32(OX) * PrimeX, YP + uint32(OY) * PrimeY, ZP + uint32(OZ) * PrimeZ));
			OutPoint = {MulAdd(OutU.X, R, Splat(float(OX))), MulAdd(OutU.Y, R, Splat(float(OY))), MulAdd(OutU.Z, R, Splat(float(OZ)))};
		};

		FFloatV BestDistance = {};
		FFloatV3 Nearest = {};
		FFloatV3 NearestU = {};
		FFloatV NearestOX = {};
		FFloatV NearestOY = {};
		FFloatV NearestOZ = {};
		for (int32 OX = -1; OX <= 2; OX++)
		{
			for (int32 OY = -1; OY <= 2; OY++)
			{
				for (int32 OZ = -1; OZ <= 2; OZ++)
				{
					FFloatV3 U;
					FFloatV3 Point;
					Feature(OX, OY, OZ, U, Point);
					const FFloatV EX = Point.X - FX;
					const FFloatV EY = Point.Y - FY;
					const FFloatV EZ = Point.Z - FZ;
					const FFloatV Distance = MulAdd(EZ, EZ, MulAdd(EY, EY, EX * EX));
					const FIntV bCloser = OX == -1 && OY == -1 && OZ == -1 ? ~FIntV{} : Distance < BestDistance;
					BestDistance = Select(bCloser, Distance, BestDistance);
					Nearest = {Select(bCloser, Point.X, Nearest.X), Select(bCloser, Point.Y, Nearest.Y), Select(bCloser, Point.Z, Nearest.Z)};
					NearestU = {Select(bCloser, U.X, NearestU.X), Select(bCloser, U.Y, NearestU.Y), Select(bCloser, U.Z, NearestU.Z)};
					NearestOX = Select(bCloser, Splat(float(OX)), NearestOX);
					NearestOY = Select(bCloser, Splat(float(OY)), NearestOY);
					NearestOZ = Select(bCloser, Splat(float(OZ)), NearestOZ);
				}
			}
		}

		TNeighborRanks<6> Ranks;
		for (int32 OX = -1; OX <= 2; OX++)
		{
			for (int32 OY = -1; OY <= 2; OY++)
			{
				for (int32 OZ = -1; OZ <= 2; OZ++)
				{
					const FIntV Active = ~((NearestOX == float(OX)) & (NearestOY == float(OY)) & (NearestOZ == float(OZ)));
					if (!AnyBits(Active))
					{
						continue;
					}
					FFloatV3 U;
					FFloatV3 G;
					Feature(OX, OY, OZ, U, G);
					const FFloatV3 Normal = NormalizeOrUp({G.X - Nearest.X, G.Y - Nearest.Y, G.Z - Nearest.Z});
					const FFloatV MX = MulAdd(Splat(0.5f), Nearest.X + G.X, -FX);
					const FFloatV MY = MulAdd(Splat(0.5f), Nearest.Y + G.Y, -FY);
					const FFloatV MZ = MulAdd(Splat(0.5f), Nearest.Z + G.Z, -FZ);
					const FFloatV Distance = MulAdd(MZ, Normal.Z, MulAdd(MY, Normal.Y, MX * Normal.X));
					Ranks.Add(Active, Distance, {Splat(float(OX)), Splat(float(OY)), Splat(float(OZ)), U.X, U.Y, U.Z});
				}
			}
		}

		FTrueDistanceCellular3D Result;
		Result.Cell = {FeaturePosition(IX, NearestOX, R, NearestU.X), FeaturePosition(IY, NearestOY, R, NearestU.Y), FeaturePosition(IZ, NearestOZ, R, NearestU.Z)};
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			const FFloatV(&Fields)[6] = Ranks.Fields[Rank];
			Result.Neighbors[Rank] = {FeaturePosition(IX, Fields[0], R, Fields[3]), FeaturePosition(IY, Fields[1], R, Fields[4]), FeaturePosition(IZ, Fields[2], R, Fields[5])};
			Result.Distances[Rank] = Ranks.Distances[Rank];
		}
		return Result;
	}
}
}
