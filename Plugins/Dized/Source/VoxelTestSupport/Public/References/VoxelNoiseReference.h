/*
 * Evaluates Perlin, value, simplex and cellular noise one point at a time, with the exact order of
 * rounding spelled out. Each base floors its coordinates to a lattice cell, turns the cell into
 * per-axis keys, XORs them with the seed and hashes the result to pick a gradient, value or
 * feature point for each corner or neighbour. The FFusing argument passes down into the blends,
 * falloffs and sums to choose which products round separately. Nothing is kept between calls.
 * Since results are compared bit for bit, operand order, grouping and the split between fused and
 * plain products are part of the contract.
 */
#pragma once

#include "References/VoxelKernelReference.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Scalar references of the noise lattice and bases, one point at a time, written from their definitions
// (tables where the definitions give tables) and not from the kernels' lane code. Fused says whether the
// multiply-adds the definitions name round once; the two placement flags are those in which the fused
// kernels differ from each other.
namespace VoxelNoiseReference
{
	using VoxelKernelReference::Fma;
	using VoxelKernelReference::FromBits;

	// bFused is the master switch: Lerp and SimplexSum test it first, so the two placement flags
	// have no effect while it is false.
	struct FFusing
	{
		bool bFused = false;
		// The X lerp of the first corner pair is fma(1 - t, a, t * b) instead of fma(t, b, (1 - t) * a).
		bool bFirstLerpRoundsFar = false;
		// The simplex sum starts fma(cube0, dot0, c1) instead of fma(cube1, dot1, c0).
		bool bSimplexFusesBaseCorner = false;
	};
	constexpr FFusing Unfused{false, false, false};
	// LayeredReference passes this set when its bFused argument is true, and Unfused otherwise.
	constexpr FFusing LayeredFusing{true, true, true};
	constexpr FFusing UniformFusing{true, false, false};

	// All of these multipliers are odd, so multiplying by one is reversible modulo 2^32 and two
	// different cells on an axis never share a key. Changing one changes the noise everywhere.
	constexpr uint32 PrimeX = 0x1DDE90C9;
	constexpr uint32 PrimeY = 0x43C42E4D;
	constexpr uint32 PrimeZ = 0x668B6E2F;
	constexpr uint32 HashMultiplier = 0x27D4EB2D;

	// Converts an already floored coordinate to an integer. The negated range test also catches
	// NaN, which fails both comparisons; converting such values directly would be undefined in
	// C++. NaN and everything out of range land on the lowest int32.
	inline int32 LatticeIndex(const float Floored)
	{
		if (!(Floored >= -2147483648.0f && Floored < 2147483648.0f))
		{
			return int32(0x80000000u);
		}
		return int32(Floored);
	}

	// The product wraps modulo 2^32, so the next cell's key is this one plus Prime, also for
	// negative cells. Callers rely on that to step to neighbours without flooring again.
	inline uint32 Primed(const float Coordinate, const uint32 Prime)
	{
		return uint32(LatticeIndex(std::floor(Coordinate))) * Prime;
	}

	inline uint32 LatticeHash(const uint32 Key)
	{
		return Key * HashMultiplier;
	}

	// Squares the key before the multiply and reads the product as signed, so values fall on both
	// sides of zero.
	inline float LatticeValue(const uint32 Key)
	{
		return float(int32(Key * Key * HashMultiplier)) * FromBits(0x30000000);
	}

	// The low bits of a product depend only on the low bits of its factors. Folding the hash down
	// by 15 mixes higher bits into the few that the gradient lookups mask out.
	inline uint32 Selector(const uint32 Hash)
	{
		return Hash ^ (Hash >> 15);
	}

	inline float GradientDot2D(const FFusing& F, const uint32 Hash, const float DX, const float DY)
	{
		const float R = FromBits(0x401A827A);
		// Bit 0 of the index gives the sign of x, bit 1 the sign of y, and bit 2 says which
		// component has length R. Index 6, for example, gives DX - R * DY.
		static const float GX[8] = {R, -R, R, -R, 1, -1, 1, -1};
		const float GY[8] = {1, 1, -1, -1, R, R, -R, -R};
		const uint32 G = Selector(Hash) & 7;
		return Fma(F.bFused, DX, GX[G], DY * GY[G]);
	}

	// u and v of the sixteen cases: 0 x, 1 y, 2 z; bit 0 negates u, bit 1 negates v.
	inline float GradientDot3D(const uint32 Hash, const float DX, const float DY, const float DZ)
	{
		static const uint8 U[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
		// The last four cases repeat earlier ones, so sixteen indices cover twelve distinct
		// gradients: 12 equals 0 (x + y), 13 equals 9 (z - y), 14 equals 1 (y - x) and 15 equals
		// 11 (-y - z). The components are 0 or ±1, so there is no product to fuse and no FFusing
		// parameter.
		static const uint8 V[16] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 0, 2};
		const float D[3] = {DX, DY, DZ};
		const uint32 G = Selector(Hash) & 15;
		const float Uv = (G & 1) ? -D[U[G]] : D[U[G]];
		const float Vv = (G & 2) ? -D[V[G]] : D[V[G]];
		return Uv + Vv;
	}

	// Evaluates 6t^5 - 15t^4 + 10t^3 with the inner polynomial in Horner form, times a separately
	// rounded cube. For T = 0.5 the inner part is (3 - 15) * 0.5 + 10 = 4, and 4 * 0.125 = 0.5.
	inline float Quintic(const FFusing& F, const float T)
	{
		return Fma(F.bFused, Fma(F.bFused, T, 6.0f, -15.0f), T, 10.0f) * ((T * T) * T);
	}

	// Takes no FFusing: every step rounds on its own, in the fused variants too.
	inline float Hermite(const float T)
	{
		return (T * T) * (3.0f - 2.0f * T);
	}

	// Blends from A at T = 0 to B at T = 1. The three forms agree mathematically but can differ in
	// the last bit; bRoundFar matters only when fused, where it makes T * B the separately rounded
	// product.
	inline float Lerp(const FFusing& F, const float A, const float B, const float T, const bool bRoundFar = false)
	{
		const float OneMinusT = 1.0f - T;
		if (!F.bFused)
		{
			return OneMinusT * A + T * B;
		}
		return bRoundFar ? std::fma(OneMinusT, A, T * B) : std::fma(T, B, OneMinusT * A);
	}

	// Added to the coordinates by the Perlin and value bases, but not by simplex or cellular.
	// Without the shift Perlin would be zero at every integer coordinate, since the near corner's
	// offset and the blend weights would all be zero there.
	constexpr uint32 OffsetXBits = 0x3D48CE05;
	constexpr uint32 OffsetYBits = 0x3CAD10A8;
	constexpr uint32 OffsetZBits = 0x3D832317;

	// Dots each corner's gradient with the offset from that corner to the point, then blends along
	// X and then Y with quintic weights.
	inline float Perlin2D(const FFusing& F, const uint32 Seed, float X, float Y)
	{
		X += FromBits(OffsetXBits);
		Y += FromBits(OffsetYBits);
		// Index 0 is the floored cell and index 1 the next one. The far key is formed by integer
		// addition, because adding 1 to a large float coordinate may round away.
		const uint32 XP[2] = {Primed(X, PrimeX), Primed(X, PrimeX) + PrimeX};
		const uint32 YP[2] = {Primed(Y, PrimeY), Primed(Y, PrimeY) + PrimeY};
		const float DX[2] = {X - std::floor(X), (X - std::floor(X)) - 1.0f};
		const float DY[2] = {Y - std::floor(Y), (Y - std::floor(Y)) - 1.0f};
		float D[2][2];
		for (int32 A = 0; A < 2; A++)
		{
			for (int32 B = 0; B < 2; B++)
			{
				D[A][B] = GradientDot2D(F, LatticeHash(Seed ^ XP[A] ^ YP[B]), DX[A], DY[B]);
			}
		}
		const float SX = Quintic(F, DX[0]);
		const float SY = Quintic(F, DY[0]);
		// Only this first X blend honours the placement flag; the blends after it use the default
		// form. The same holds in the other Perlin and value functions.
		const float E0 = Lerp(F, D[0][0], D[1][0], SX, F.bFirstLerpRoundsFar);
		const float E1 = Lerp(F, D[0][1], D[1][1], SX);
		return Lerp(F, E0, E1, SY) * FromBits(0x3F14405B);
	}

	inline float Perlin3D(const FFusing& F, const uint32 Seed, float X, float Y, float Z)
	{
		X += FromBits(OffsetXBits);
		Y += FromBits(OffsetYBits);
		Z += FromBits(OffsetZBits);
		const uint32 XP[2] = {Primed(X, PrimeX), Primed(X, PrimeX) + PrimeX};
		const uint32 YP[2] = {Primed(Y, PrimeY), Primed(Y, PrimeY) + PrimeY};
		const uint32 ZP[2] = {Primed(Z, PrimeZ), Primed(Z, PrimeZ) + PrimeZ};
		const float DX[2] = {X - std::floor(X), (X - std::floor(X)) - 1.0f};
		const float DY[2] = {Y - std::floor(Y), (Y - std::floor(Y)) - 1.0f};
		const float DZ[2] = {Z - std::floor(Z), (Z - std::floor(Z)) - 1.0f};
		float G[2][2][2];
		for (int32 A = 0; A < 2; A++)
		{
			for (int32 B = 0; B < 2; B++)
			{
				for (int32 C = 0; C < 2; C++)
				{
					G[A][B][C] = GradientDot3D(LatticeHash(Seed ^ XP[A] ^ YP[B] ^ ZP[C]), DX[A], DY[B], DZ[C]);
				}
			}
		}
		const float SX = Quintic(F, DX[0]);
		const float SY = Quintic(F, DY[0]);
		const float SZ = Quintic(F, DZ[0]);
		// The digits in the E names are the Y and Z corners. X is blended first, then Y, then Z;
		// another order would round differently.
		const float E00 = Lerp(F, G[0][0][0], G[1][0][0], SX, F.bFirstLerpRoundsFar);
		const float E10 = Lerp(F, G[0][1][0], G[1][1][0], SX);
		const float E01 = Lerp(F, G[0][0][1], G[1][0][1], SX);
		const float E11 = Lerp(F, G[0][1][1], G[1][1][1], SX);
		const float F0 = Lerp(F, E00, E10, SY);
		const float F1 = Lerp(F, E01, E11, SY);
		return Lerp(F, F0, F1, SZ) * FromBits(0x3F770517);
	}

	// Blends hashed corner values instead of gradient dots, with Hermite weights and no final
	// scale.
	inline float Value2D(const FFusing& F, const uint32 Seed, float X, float Y)
	{
		X += FromBits(OffsetXBits);
		Y += FromBits(OffsetYBits);
		const uint32 XP[2] = {Primed(X, PrimeX), Primed(X, PrimeX) + PrimeX};
		const uint32 YP[2] = {Primed(Y, PrimeY), Primed(Y, PrimeY) + PrimeY};
		const float SX = Hermite(X - std::floor(X));
		const float SY = Hermite(Y - std::floor(Y));
		const float A = Lerp(F, LatticeValue(Seed ^ XP[0] ^ YP[0]), LatticeValue(Seed ^ XP[1] ^ YP[0]), SX, F.bFirstLerpRoundsFar);
		const float B = Lerp(F, LatticeValue(Seed ^ XP[0] ^ YP[1]), LatticeValue(Seed ^ XP[1] ^ YP[1]), SX);
		return Lerp(F, A, B, SY);
	}

	inline float Value3D(const FFusing& F, const uint32 Seed, float X, float Y, float Z)
	{
		X += FromBits(OffsetXBits);
		Y += FromBits(OffsetYBits);
		Z += FromBits(OffsetZBits);
		const uint32 XP[2] = {Primed(X, PrimeX), Primed(X, PrimeX) + PrimeX};
		const uint32 YP[2] = {Primed(Y, PrimeY), Primed(Y, PrimeY) + PrimeY};
		const uint32 ZP[2] = {Primed(Z, PrimeZ), Primed(Z, PrimeZ) + PrimeZ};
		const float SX = Hermite(X - std::floor(X));
		const float SY = Hermite(Y - std::floor(Y));
		const float SZ = Hermite(Z - std::floor(Z));
		// Arguments are corner indices 0 or 1 along X, Y and Z.
		const auto V = [&](int32 A, int32 B, int32 C) { return LatticeValue(Seed ^ XP[A] ^ YP[B] ^ ZP[C]); };
		const float A00 = Lerp(F, V(0, 0, 0), V(1, 0, 0), SX, F.bFirstLerpRoundsFar);
		const float A10 = Lerp(F, V(0, 1, 0), V(1, 1, 0), SX);
		const float A01 = Lerp(F, V(0, 0, 1), V(1, 0, 1), SX);
		const float A11 = Lerp(F, V(0, 1, 1), V(1, 1, 1), SX);
		return Lerp(F, Lerp(F, A00, A10, SY), Lerp(F, A01, A11, SY), SZ);
	}

	// Returns max(0.5 - squared distance, 0) cubed, so a corner stops contributing smoothly at its
	// edge. An offset of (0.5, 0) leaves 0.25 and gives 0.015625. The squares come off in the
	// order Z, Y, X, which fixes the rounding.
	inline float Falloff(const FFusing& F, const float DX, const float DY, const float DZ = 0.0f, const bool b3D = false)
	{
		float A = 0.5f;
		if (b3D)
		{
			A = Fma(F.bFused, -DZ, DZ, A);
		}
		A = Fma(F.bFused, -DY, DY, A);
		A = Fma(F.bFused, -DX, DX, A);
		A = A > 0.0f ? A : 0.0f;
		return A * (A * A);
	}

	// Num must be at least 2, as the first two corners are read unconditionally. Only that first
	// pair depends on the placement flag; later corners are accumulated in order.
	inline float SimplexSum(const FFusing& F, const float* Cubes, const float* Dots, const int32 Num)
	{
		float Sum;
		if (!F.bFused)
		{
			Sum = Cubes[0] * Dots[0] + Cubes[1] * Dots[1];
		}
		else if (F.bSimplexFusesBaseCorner)
		{
			Sum = std::fma(Cubes[0], Dots[0], Cubes[1] * Dots[1]);
		}
		else
		{
			Sum = std::fma(Cubes[1], Dots[1], Cubes[0] * Dots[0]);
		}
		for (int32 Corner = 2; Corner < Num; Corner++)
		{
			Sum = Fma(F.bFused, Cubes[Corner], Dots[Corner], Sum);
		}
		return Sum;
	}

	inline float Simplex2D(const FFusing& F, const uint32 Seed, const float X, const float Y)
	{
		const float Unskew = FromBits(0x3E58658C);
		const float S = (X + Y) * FromBits(0x3EBB67AE);
		const float I = std::floor(X + S);
		const float J = std::floor(Y + S);
		const uint32 XP = uint32(LatticeIndex(I)) * PrimeX;
		const uint32 YP = uint32(LatticeIndex(J)) * PrimeY;
		const float T = (I + J) * Unskew;
		// Offset from the unskewed base corner to the point. Stepping one lattice axis raises T by
		// Unskew, which is why the middle corner's offsets below add Unskew on both axes and -1 on
		// the stepped one.
		const float X0 = X - (I - T);
		const float Y0 = Y - (J - T);
		// Picks which of the cell's two triangles holds the point; a tie steps along Y. The
		// offsets and the corner keys must both follow this choice, or a corner would be weighted
		// with another corner's gradient.
		const bool bStepX = Y0 < X0;
		const float OX[3] = {X0, bStepX ? (X0 + -1.0f) + Unskew : X0 + Unskew, X0 + FromBits(0xBF13CD3A)};
		const float OY[3] = {Y0, bStepX ? Y0 + Unskew : (Y0 + -1.0f) + Unskew, Y0 + FromBits(0xBF13CD3A)};
		const uint32 CornerX[3] = {XP, bStepX ? XP + PrimeX : XP, XP + PrimeX};
		const uint32 CornerY[3] = {YP, bStepX ? YP : YP + PrimeY, YP + PrimeY};
		float Cubes[3];
		float Dots[3];
		for (int32 Corner = 0; Corner < 3; Corner++)
		{
			Cubes[Corner] = Falloff(F, OX[Corner], OY[Corner]);
			Dots[Corner] = GradientDot2D(F, LatticeHash(Seed ^ CornerX[Corner] ^ CornerY[Corner]), OX[Corner], OY[Corner]);
		}
		// The multiply and the divide round separately; folding them into one constant could
		// change the last bit.
		return (SimplexSum(F, Cubes, Dots, 3) * FromBits(0x4219227F)) / 3.0f;
	}

	inline float Simplex3D(const FFusing& F, const uint32 Seed, const float X, const float Y, const float Z)
	{
		const float S = ((X + Y) + Z) * FromBits(0x3EAAAAAB);
		const float P[3] = {X + S, Y + S, Z + S};
		const uint32 Primes[3] = {PrimeX, PrimeY, PrimeZ};
		float Fr[3];
		uint32 Cell[3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			Fr[Axis] = P[Axis] - std::floor(P[Axis]);
			Cell[Axis] = uint32(LatticeIndex(std::floor(P[Axis]))) * Primes[Axis];
		}
		const float T = ((Fr[0] + Fr[1]) + Fr[2]) * 0.5f;
		const float D0[3] = {Fr[0] - T, Fr[1] - T, Fr[2] - T};
		// Rank the axes, ties in the order x, y, z: the first step takes the largest fraction, the second the two largest.
		const bool YLeX = Fr[1] <= Fr[0];
		const bool ZLeY = Fr[2] <= Fr[1];
		const bool ZLeX = Fr[2] <= Fr[0];
		// With fractions (0.2, 0.7, 0.4) only ZLeY holds, so Step1 selects y and Step2 selects y
		// and z. With three equal fractions all the tests hold, giving x, then x and y.
		const bool Step1[3] = {ZLeX && YLeX, ZLeY && !YLeX, !(ZLeY || ZLeX)};
		const bool Step2[3] = {ZLeX || YLeX, ZLeY || !YLeX, !(ZLeY && ZLeX)};
		float Offsets[4][3];
		uint32 Corners[4][3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// Each axis step takes 1 from its own component and, through T, adds 0.5 to all three.
			// One step therefore adds 0.5 and two add 1.0, while the last corner has stepped on
			// every axis, for -1 + 1.5 = 0.5.
			Offsets[0][Axis] = D0[Axis];
			Offsets[1][Axis] = (Step1[Axis] ? D0[Axis] + -1.0f : D0[Axis]) + 0.5f;
			Offsets[2][Axis] = (Step2[Axis] ? D0[Axis] + -1.0f : D0[Axis]) + 1.0f;
			Offsets[3][Axis] = D0[Axis] + 0.5f;
			Corners[0][Axis] = Cell[Axis];
			Corners[1][Axis] = Step1[Axis] ? Cell[Axis] + Primes[Axis] : Cell[Axis];
			Corners[2][Axis] = Step2[Axis] ? Cell[Axis] + Primes[Axis] : Cell[Axis];
			Corners[3][Axis] = Cell[Axis] + Primes[Axis];
		}
		float Cubes[4];
		float Dots[4];
		for (int32 Corner = 0; Corner < 4; Corner++)
		{
			const float* O = Offsets[Corner];
			Cubes[Corner] = Falloff(F, O[0], O[1], O[2], true);
			Dots[Corner] = GradientDot3D(LatticeHash(Seed ^ Corners[Corner][0] ^ Corners[Corner][1] ^ Corners[Corner][2]), O[0], O[1], O[2]);
		}
		return (SimplexSum(F, Cubes, Dots, 4) * FromBits(0x4202C6F2)) / 3.0f;
	}

	// Returns the distance to the nearest feature point among the 3 by 3 cells around the point.
	// Each cell's feature point sits J away from its lattice point, in a hashed direction.
	inline float Cellular2D(const FFusing& F, const uint32 Seed, const float X, const float Y, const float Jitter)
	{
		const float J = Jitter * 0.25f;
		const float RX = std::floor(X) - X;
		const float RY = std::floor(Y) - Y;
		const uint32 XP = Primed(X, PrimeX);
		const uint32 YP = Primed(Y, PrimeY);
		float Nearest = 0.0f;
		for (int32 A = -1; A <= 1; A++)
		{
			for (int32 B = -1; B <= 1; B++)
			{
				// uint32(-1) * PrimeX wraps to minus PrimeX, so the same expression reaches the
				// cells on both sides.
				const uint32 H = LatticeHash(Seed ^ (XP + uint32(A) * PrimeX) ^ (YP + uint32(B) * PrimeY));
				// The half in the constant keeps a component from ever being zero, so the inverse
				// length below is finite.
				const float GX = float(H & 0xFFFF) - 32767.5f;
				const float GY = float(H >> 16) - 32767.5f;
				const float Inverse = 1.0f / std::sqrt(Fma(F.bFused, GX, GX, GY * GY));
				const float VX = Fma(F.bFused, GX * Inverse, J, float(A)) + RX;
				const float VY = Fma(F.bFused, GY * Inverse, J, float(B)) + RY;
				const float D = Fma(F.bFused, VX, VX, VY * VY);
				// The first candidate is taken unconditionally, since the initial 0 would
				// otherwise beat every positive distance. The negated comparison also lets a NaN
				// distance replace the current one, and the next candidate replace a NaN.
				Nearest = (A == -1 && B == -1) || !(Nearest < D) ? D : Nearest;
			}
		}
		return std::sqrt(Nearest);
	}

	inline float Cellular3D(const FFusing& F, const uint32 Seed, const float X, const float Y, const float Z, const float Jitter)
	{
		const float J = Jitter * 0.25f;
		const float R[3] = {std::floor(X) - X, std::floor(Y) - Y, std::floor(Z) - Z};
		const uint32 XP = Primed(X, PrimeX);
		const uint32 YP = Primed(Y, PrimeY);
		const uint32 ZP = Primed(Z, PrimeZ);
		float Nearest = 0.0f;
		bool bFirst = true;
		for (int32 A = -1; A <= 1; A++)
		{
			for (int32 B = -1; B <= 1; B++)
			{
				for (int32 C = -1; C <= 1; C++)
				{
					const uint32 H = LatticeHash(Seed ^ (XP + uint32(A) * PrimeX) ^ (YP + uint32(B) * PrimeY) ^ (ZP + uint32(C) * PrimeZ));
					const float G[3] = {float(H & 1023) - 511.5f, float((H >> 10) & 1023) - 511.5f, float((H >> 20) & 1023) - 511.5f};
					// Lengths fuse x and then z onto y * y, whereas the squared distance below
					// fuses y and then z onto x * x. The two orders are distinct and must not be
					// unified.
					const float Inverse = 1.0f / std::sqrt(Fma(F.bFused, G[2], G[2], Fma(F.bFused, G[0], G[0], G[1] * G[1])));
					const float Steps[3] = {float(A), float(B), float(C)};
					float Delta[3];
					for (int32 Axis = 0; Axis < 3; Axis++)
					{
						Delta[Axis] = Fma(F.bFused, G[Axis] * Inverse, J, Steps[Axis]) + R[Axis];
					}
					const float D = Fma(F.bFused, Delta[2], Delta[2], Fma(F.bFused, Delta[1], Delta[1], Delta[0] * Delta[0]));
					Nearest = bFirst || !(Nearest < D) ? D : Nearest;
					bFirst = false;
				}
			}
		}
		return std::sqrt(Nearest);
	}

	// True-distance cellular noise in D dimensions, the node's outputs in lattice units (not yet scaled back):
	// Cell[D], then per rank its position[D] and distance.
	template <int32 D>
	struct TTrueDistance
	{
		float Cell[D];
		// Feature points whose borders with the nearest point's cell lie closest to the sample, in
		// the order of Distances.
		float Neighbors[3][D];
		// Distances from the sample to those borders, ascending; 1e9 marks a rank that no
		// candidate filled.
		float Distances[3];
	};

	// Works in two passes over the same candidates: the first finds the feature point nearest to
	// the sample, the second ranks the others by the distance to the bisector between them and
	// that nearest point. P holds D coordinates already in lattice units. Distances are computed
	// relative to the base cell, and absolute positions only at the end.
	template <int32 D>
	inline TTrueDistance<D> TrueDistanceCellular(const FFusing& F, const uint32 Seed, const float* P, const float Jitter)
	{
		const uint32 Primes[3] = {PrimeX, PrimeY, PrimeZ};
		const float R = Jitter * 0.25f;
		int32 Base[D];
		float Fraction[D];
		for (int32 Axis = 0; Axis < D; Axis++)
		{
			Base[Axis] = LatticeIndex(std::floor(P[Axis]));
			Fraction[Axis] = P[Axis] - std::floor(P[Axis]);
		}
		// Sums of squares in the order the definitions give: 2D fma(x, x, y * y); 3D fma(z, z, fma(x, x, y * y))
		// for lengths and fma(z, z, fma(y, y, x * x)) for the squared distance.
		const auto Length2 = [&](const float* V)
		{
			return D == 2 ? Fma(F.bFused, V[0], V[0], V[1] * V[1]) : Fma(F.bFused, V[2], V[2], Fma(F.bFused, V[0], V[0], V[1] * V[1]));
		};
		const auto Distance2 = [&](const float* V)
		{
			return D == 2 ? Fma(F.bFused, V[0], V[0], V[1] * V[1]) : Fma(F.bFused, V[2], V[2], Fma(F.bFused, V[1], V[1], V[0] * V[0]));
		};
		// The unit vector of V: 2D has no fallback (a zero vector gives NaN), 3D gives (0, 0, 1).
		const auto Normalize = [&](const float* V, float* Out)
		{
			const float L2 = Length2(V);
			const float Inverse = 1.0f / std::sqrt(L2);
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				Out[Axis] = V[Axis] * Inverse;
			}
			if (D == 3 && L2 == 0.0f)
			{
				Out[0] = 0.0f;
				Out[1] = 0.0f;
				Out[2] = 1.0f;
			}
		};
		struct FFeature
		{
			// These arrays keep three entries in 2D as well, because the D == 3 branches are
			// ordinary conditions and still compile there.
			int32 Offset[3];
			float U[3];
			float Point[3];
		};
		const auto Feature = [&](const int32* Offset)
		{
			FFeature Result{};
			uint32 Key = Seed;
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				Key ^= (uint32(Base[Axis]) + uint32(Offset[Axis])) * Primes[Axis];
				Result.Offset[Axis] = Offset[Axis];
			}
			const uint32 H = LatticeHash(Key);
			float G[3];
			if (D == 2)
			{
				G[0] = float(H & 0xFFFF) - 32767.5f;
				G[1] = float(H >> 16) - 32767.5f;
			}
			else
			{
				G[0] = float(H & 1023) - 511.5f;
				G[1] = float((H >> 10) & 1023) - 511.5f;
				G[2] = float((H >> 20) & 1023) - 511.5f;
			}
			Normalize(G, Result.U);
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				Result.Point[Axis] = Fma(F.bFused, Result.U[Axis], R, float(Offset[Axis]));
			}
			return Result;
		};
		std::vector<FFeature> Candidates;
		int32 O[3] = {};
		for (O[0] = -1; O[0] <= 2; O[0]++)
		{
			for (O[1] = -1; O[1] <= 2; O[1]++)
			{
				// In 2D this loop runs once and the Z offset is forced to 0, giving 16 candidates;
				// 3D gives 64.
				for (O[2] = -1; O[2] <= (D == 3 ? 2 : -1); O[2]++)
				{
					int32 Offset[3] = {O[0], O[1], D == 3 ? O[2] : 0};
					Candidates.push_back(Feature(Offset));
				}
			}
		}
		size_t NearestIndex = 0;
		float Best = 0.0f;
		for (size_t Index = 0; Index < Candidates.size(); Index++)
		{
			float E[3];
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				E[Axis] = Candidates[Index].Point[Axis] - Fraction[Axis];
			}
			const float Distance = Distance2(E);
			// The strict comparison keeps the earliest candidate on a tie, so the nesting order of
			// the loops above, X outermost, decides which point wins.
			if (Index == 0 || Distance < Best)
			{
				Best = Distance;
				NearestIndex = Index;
			}
		}
		const FFeature& Nearest = Candidates[NearestIndex];
		float RankDistance[3] = {1e9f, 1e9f, 1e9f};
		// Points into Candidates, as Nearest does, so nothing may be added to the vector from here
		// on.
		const FFeature* Rank[3] = {nullptr, nullptr, nullptr};
		for (size_t Index = 0; Index < Candidates.size(); Index++)
		{
			if (Index == NearestIndex)
			{
				continue;
			}
			const FFeature& G = Candidates[Index];
			float Delta[3];
			float Mid[3];
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				Delta[Axis] = G.Point[Axis] - Nearest.Point[Axis];
				Mid[Axis] = Fma(F.bFused, 0.5f, Nearest.Point[Axis] + G.Point[Axis], -Fraction[Axis]);
			}
			float N[3];
			Normalize(Delta, N);
			// Projects the vector from the sample to the midpoint onto the unit direction between
			// the two points. With the sample at (0.2, 0), the nearest point at (0, 0) and the
			// other at (1, 0), Mid is 0.3 along X and the distance is 0.3.
			const float Distance = D == 2 ? Fma(F.bFused, Mid[0], N[0], Mid[1] * N[1]) : Fma(F.bFused, Mid[2], N[2], Fma(F.bFused, Mid[1], N[1], Mid[0] * N[0]));
			// Insertion into a sorted list of three, shifting from the last rank upwards so no
			// entry is overwritten before it moves. Ties keep the earlier candidate, and a NaN
			// distance, as from coinciding points in 2D, fails every test and is never ranked.
			if (Distance < RankDistance[0])
			{
				RankDistance[2] = RankDistance[1];
				Rank[2] = Rank[1];
				RankDistance[1] = RankDistance[0];
				Rank[1] = Rank[0];
				RankDistance[0] = Distance;
				Rank[0] = &G;
			}
			else if (Distance < RankDistance[1])
			{
				RankDistance[2] = RankDistance[1];
				Rank[2] = Rank[1];
				RankDistance[1] = Distance;
				Rank[1] = &G;
			}
			else if (Distance < RankDistance[2])
			{
				RankDistance[2] = Distance;
				Rank[2] = &G;
			}
		}
		const auto Position = [&](const FFeature& Feature, const int32 Axis)
		{
			// Unlike Point, which is relative to the base cell, this is the absolute position. The
			// cell and offset are added as unsigned so that the sum wraps at the ends of the int32
			// range.
			return Fma(F.bFused, R, Feature.U[Axis], float(int32(uint32(Base[Axis]) + uint32(Feature.Offset[Axis]))));
		};
		TTrueDistance<D> Result{};
		for (int32 Axis = 0; Axis < D; Axis++)
		{
			Result.Cell[Axis] = Position(Nearest, Axis);
		}
		for (int32 Index = 0; Index < 3; Index++)
		{
			Result.Distances[Index] = RankDistance[Index];
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				// A rank nobody took has no position of its own; the kernels write the base lattice point's.
				Result.Neighbors[Index][Axis] = Position(Rank[Index] ? *Rank[Index] : FFeature{}, Axis);
			}
		}
		return Result;
	}

	// The shapings of the layered noise, for the tables that list them: 2|n| - 1 and 2(1 - |n|) - 1.
	inline float Billowy(const float N)
	{
		const float A = std::fabs(N);
		return (A + A) + -1.0f;
	}

	// The mirror image of Billowy: for 0.25 this gives 0.75 + 0.75 - 1 = 0.5, where Billowy gives
	// -0.5. LayeredReference uses it when Type % 3 is 2.
	inline float Ridged(const float N)
	{
		const float A = 1.0f - std::fabs(N);
		return (A + A) + -1.0f;
	}

	using VoxelKernelReference::MurmurHash32;
}
