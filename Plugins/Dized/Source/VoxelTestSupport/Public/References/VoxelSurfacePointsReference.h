#pragma once

#include "CoreTypes.h"

#include <cmath>

// Scalar references of the surface point kernels, one point at a time with the case branches
// written out, from the definitions and not from the kernels' code. bFused says whether the
// squared lengths and cross products are single roundings, as in the fused variants.
namespace VoxelSurfacePointsReference
{
	inline float MulAdd(const bool bFused, const float A, const float B, const float C)
	{
		return bFused ? std::fma(A, B, C) : A * B + C;
	}

	// A * B - C * D.
	inline float MulSub(const bool bFused, const float A, const float B, const float C, const float D)
	{
		return MulAdd(bFused, A, B, -(C * D));
	}

	struct FFloat3
	{
		float X, Y, Z;
	};

	inline FFloat3 Normalized(const bool bFused, const FFloat3 V)
	{
		const float SizeSquared = MulAdd(bFused, V.X, V.X, MulAdd(bFused, V.Y, V.Y, V.Z * V.Z));
		if (SizeSquared == 0.f)
		{
			return {0.f, 0.f, 1.f};
		}
		const float Size = std::sqrt(SizeSquared);
		return {V.X / Size, V.Y / Size, V.Z / Size};
	}

	inline FFloat3 Cross(const bool bFused, const FFloat3 A, const FFloat3 B)
	{
		return {MulSub(bFused, A.Y, B.Z, A.Z, B.Y), MulSub(bFused, A.Z, B.X, A.X, B.Z), MulSub(bFused, A.X, B.Y, A.Y, B.X)};
	}

	// The rotation whose Z axis is the normal of heights H0 (-X), H1 (+X), H2 (-Y), H3 (+Y).
	inline void Collapse(const bool bFused, const float* H, const float CellSize, float& OutX, float& OutY, float& OutZ, float& OutW)
	{
		const float DX = H[0] - H[1];
		const float DY = H[2] - H[3];
		const float L = MulAdd(bFused, DX, DX, MulAdd(bFused, DY, DY, CellSize * CellSize));
		FFloat3 N{0.f, 0.f, 1.f};
		if (L != 0.f)
		{
			const float Inv = 1.f / std::sqrt(L);
			N = {DX * Inv, DY * Inv, CellSize * Inv};
		}
		N = Normalized(bFused, N);
		const FFloat3 U = std::fabs(N.Z) < 0.9999f ? FFloat3{0.f, 0.f, 1.f} : FFloat3{1.f, 0.f, 0.f};
		const FFloat3 T = Normalized(bFused, Cross(bFused, U, N));
		const FFloat3 B = Cross(bFused, N, T);

		const float Trace = N.Z + (T.X + B.Y);
		float X, Y, Z, W;
		if (Trace > 0.f)
		{
			const float S = 1.f / std::sqrt(Trace + 1.f);
			const float Half = 0.5f * S;
			W = 0.5f * (1.f / S);
			X = (B.Z - N.Y) * Half;
			Y = (N.X - T.Z) * Half;
			Z = (T.Y - B.X) * Half;
		}
		else if (B.Y <= T.X && N.Z <= T.X)
		{
			const float S = 1.f / std::sqrt(T.X - B.Y - N.Z + 1.f);
			const float Half = 0.5f * S;
			X = 0.5f * (1.f / S);
			Y = (T.Y + B.X) * Half;
			Z = (T.Z + N.X) * Half;
			W = (B.Z - N.Y) * Half;
		}
		else if (N.Z <= B.Y)
		{
			const float S = 1.f / std::sqrt(B.Y - N.Z - T.X + 1.f);
			const float Half = 0.5f * S;
			Y = 0.5f * (1.f / S);
			X = (T.Y + B.X) * Half;
			Z = (B.Z + N.Y) * Half;
			W = (N.X - T.Z) * Half;
		}
		else
		{
			const float S = 1.f / std::sqrt(N.Z - T.X - B.Y + 1.f);
			const float Half = 0.5f * S;
			Z = 0.5f * (1.f / S);
			X = (N.X + T.Z) * Half;
			Y = (N.Y + B.Z) * Half;
			W = (T.Y - B.X) * Half;
		}
		OutX = X;
		OutY = Y;
		OutZ = Z;
		OutW = W;
	}
}
