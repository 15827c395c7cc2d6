#pragma once

#include "WorldKernelTestUtilities.h"

// Scalar heightmap sampling written from the per-position rules, shared by the heightmap stamp and the
// sampling node tests. bFused: the variant under test fuses its multiply-adds.
namespace HeightmapReference
{
	template <bool bFused>
	float Lerp(const float A, const float B, const float F)
	{
		return RefMulAdd<bFused>(A, 1.0f - F, B * F);
	}

	// ((a t + b) t + c) t + d.
	template <bool bFused>
	void HornerWeights(const float T, float* W)
	{
		const float Coefficients[4][4] = {{-0.5f, 1.0f, -0.5f, 0.0f}, {1.5f, -2.5f, 0.0f, 1.0f}, {-1.5f, 2.0f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f, 0.0f}};
		for (int32 K = 0; K < 4; K++)
		{
			const float* C = Coefficients[K];
			W[K] = RefMulAdd<bFused>(RefMulAdd<bFused>(RefMulAdd<bFused>(C[0], T, C[1]), T, C[2]), T, C[3]);
		}
	}

	// The nested forms, fused only after the middle product (w0, w2) or at the + 1 (w1).
	template <bool bFused>
	void NestedWeights(const float T, float* W)
	{
		W[0] = RefMulAdd<bFused>(1.0f - 0.5f * T, T, -0.5f) * T;
		W[1] = RefMulAdd<bFused>((1.5f * T - 2.5f) * T, T, 1.0f);
		W[2] = RefMulAdd<bFused>(2.0f - 1.5f * T, T, 0.5f) * T;
		W[3] = ((0.5f * T - 0.5f) * T) * T;
	}

	template <typename T>
	float Texel(const T* Texels, const int32 SizeX, const int32 X, const int32 Y)
	{
		return float(Texels[Y * SizeX + X]);
	}

	template <bool bFused, typename T>
	float Bicubic(const T* Texels, const int32 SizeX, const int32 X0, const int32 Y0, const float FX, const float FY, const bool bNestedRowWeights)
	{
		float WX[4];
		float WY[4];
		HornerWeights<bFused>(FX, WX);
		if (bNestedRowWeights)
		{
			NestedWeights<bFused>(FY, WY);
		}
		else
		{
			HornerWeights<bFused>(FY, WY);
		}
		float Columns[4];
		for (int32 C = 0; C < 4; C++)
		{
			float R[4];
			for (int32 Row = 0; Row < 4; Row++)
			{
				R[Row] = Texel(Texels, SizeX, X0 - 1 + C, Y0 - 1 + Row);
			}
			Columns[C] = RefMulAdd<bFused>(R[3], WY[3], RefMulAdd<bFused>(R[2], WY[2], RefMulAdd<bFused>(R[0], WY[0], R[1] * WY[1])));
		}
		return (Columns[0] * WX[0] + Columns[1] * WX[1]) + (Columns[2] * WX[2] + Columns[3] * WX[3]);
	}

	template <bool bFused, typename T>
	float Bilinear(const T* Texels, const int32 SizeX, const int32 X0, const int32 Y0, const float FX, const float FY)
	{
		const float Top = Lerp<bFused>(Texel(Texels, SizeX, X0, Y0), Texel(Texels, SizeX, X0 + 1, Y0), FX);
		const float Bottom = Lerp<bFused>(Texel(Texels, SizeX, X0, Y0 + 1), Texel(Texels, SizeX, X0 + 1, Y0 + 1), FX);
		return Lerp<bFused>(Top, Bottom, FY);
	}

	inline float Clamp01(const float Value)
	{
		const float Low = Value > 0.0f ? Value : 0.0f;
		return Low < 1.0f ? Low : 1.0f;
	}

	// L t + P1, then Q t², then K t³, with the coefficients of the coefficient form.
	template <bool bFused>
	float WeightmapCubic(const float P0, const float P1, const float P2, const float P3, const float T)
	{
		const float M = -0.5f * P0;
		const float L = RefMulAdd<bFused>(0.5f, P2, M);
		const float K = RefMulAdd<bFused>(-1.5f, P2, RefMulAdd<bFused>(1.5f, P1, M)) + 0.5f * P3;
		const float Q = RefMulAdd<bFused>(2.0f, P2, RefMulAdd<bFused>(-2.5f, P1, P0)) - 0.5f * P3;
		const float T2 = T * T;
		const float T3 = T2 * T;
		return RefMulAdd<bFused>(T3, K, RefMulAdd<bFused>(T2, Q, RefMulAdd<bFused>(T, L, P1)));
	}

	// The weight at a clamped texel coordinate; taps past the map read its last column or row.
	template <bool bFused>
	float Weight(const uint8* Texels, const int32 SizeX, const int32 SizeY, const float U, const float V, const bool bBicubic, const float Strength)
	{
		const int32 X0 = int32(std::floor(U));
		const int32 Y0 = int32(std::floor(V));
		const float FX = Clamp01(U - std::floor(U));
		const float FY = Clamp01(V - std::floor(V));
		float S;
		if (bBicubic)
		{
			float Rows[4];
			for (int32 Row = 0; Row < 4; Row++)
			{
				const int32 Y = std::min(Y0 - 1 + Row, SizeY - 1);
				float P[4];
				for (int32 C = 0; C < 4; C++)
				{
					P[C] = float(Texels[Y * SizeX + std::min(X0 - 1 + C, SizeX - 1)]);
				}
				Rows[Row] = WeightmapCubic<bFused>(P[0], P[1], P[2], P[3], FX);
			}
			S = WeightmapCubic<bFused>(Rows[0], Rows[1], Rows[2], Rows[3], FY);
		}
		else
		{
			S = Bilinear<bFused>(Texels, SizeX, X0, Y0, FX, FY);
		}
		return Clamp01((S * Strength) / 255.0f);
	}
}
