#pragma once

#include "HeightmapKernelReference.h"

#include <cstdint>

// Scalar texture addressing written from the per-sample rules, shared by the scalar and the colour texture
// kernel tests: factors, wrap, filter taps and the bicubic stencil with its per-group choice of order. The
// Catmull-Rom forms themselves are the heightmap reference's (the same weights and coefficient form).
namespace TextureReference
{
	// Float to int32 of an integral value; NaN and anything outside the int32 range give -2^31.
	inline int32 ToInt(const float Value)
	{
		return Value >= -2147483648.0f && Value < 2147483648.0f ? int32(Value) : INT32_MIN;
	}

	inline int32 Wrap(const int32 C, const int32 Size, const bool bPowerOfTwo)
	{
		return bPowerOfTwo ? (C & (Size - 1)) : ((C % Size) + Size) % Size;
	}

	struct FSetup
	{
		int32 SizeX;
		int32 SizeY;
		float FactorX;
		float FactorY;
		bool bPowerOfTwo;
	};

	inline FSetup Setup(const float Scale, const int32 SizeX, const int32 SizeY)
	{
		return {SizeX, SizeY, float(SizeX) / Scale, float(SizeY) / Scale, ((SizeX & (SizeX - 1)) | (SizeY & (SizeY - 1))) == 0};
	}

	// Column and row of a nearest sample.
	inline void NearestTexel(const FSetup& S, const float U, const float V, int32& OutX, int32& OutY)
	{
		OutX = Wrap(ToInt(std::nearbyint(U)), S.SizeX, S.bPowerOfTwo);
		OutY = Wrap(ToInt(std::nearbyint(V)), S.SizeY, S.bPowerOfTwo);
	}

	inline void BilinearAxis(const float U, const int32 Size, const bool bPowerOfTwo, int32& Out0, int32& Out1, float& OutFraction)
	{
		const float Floored = std::floor(U);
		OutFraction = U - Floored;
		const int32 Cell = ToInt(Floored);
		if (bPowerOfTwo)
		{
			Out0 = Cell & (Size - 1);
			Out1 = (Cell + 1) & (Size - 1);
		}
		else
		{
			Out0 = Wrap(Cell, Size, false);
			Out1 = (Out0 + 1) % Size;
		}
	}

	struct FCubic
	{
		int32 Columns[4];
		int32 Rows[4];
		float FracX;
		float FracY;
		bool bInterior;
	};

	inline void CubicAxis(const float U, const int32 Size, const bool bPowerOfTwo, int32* OutTaps, float& OutFraction, bool& bOutInterior)
	{
		const float Floored = std::floor(U);
		OutFraction = U - Floored;
		const int32 Cell = ToInt(Floored);
		if (bPowerOfTwo)
		{
			const int32 Masked = Cell & (Size - 1);
			for (int32 K = 0; K < 4; K++)
			{
				OutTaps[K] = (Masked + K - 1) & (Size - 1);
			}
			bOutInterior = Masked >= 1 && Masked + 2 < Size;
		}
		else
		{
			const int32 First = Wrap(int32(uint32(Cell) - 1u), Size, false);
			for (int32 K = 0; K < 4; K++)
			{
				OutTaps[K] = (First + K) % Size;
			}
			bOutInterior = false;
		}
	}

	inline FCubic Cubic(const FSetup& S, const float U, const float V)
	{
		FCubic Result;
		bool bInteriorX;
		bool bInteriorY;
		CubicAxis(U, S.SizeX, S.bPowerOfTwo, Result.Columns, Result.FracX, bInteriorX);
		CubicAxis(V, S.SizeY, S.bPowerOfTwo, Result.Rows, Result.FracY, bInteriorY);
		Result.bInterior = bInteriorX && bInteriorY;
		return Result;
	}

	// Whether sample Index's group of Lanes samples takes the interior order: all its samples below Num are interior.
	inline bool GroupIsInterior(const std::vector<FCubic>& Stencils, const int32 Index, const int32 Lanes)
	{
		const int32 First = Index / Lanes * Lanes;
		const int32 End = std::min(First + Lanes, int32(Stencils.size()));
		for (int32 Other = First; Other < End; Other++)
		{
			if (!Stencils[size_t(Other)].bInterior)
			{
				return false;
			}
		}
		return true;
	}

	// Taps[column][row]: interior groups weigh columns by the nested row weights and combine them by the Horner
	// column weights; the others run the coefficient form along rows, then down the row results.
	template <bool bFused>
	float FilterCubic(const FCubic& Stencil, const bool bInteriorOrder, const float (&Taps)[4][4])
	{
		using namespace HeightmapReference;
		if (bInteriorOrder)
		{
			float WX[4];
			float WY[4];
			HornerWeights<bFused>(Stencil.FracX, WX);
			NestedWeights<bFused>(Stencil.FracY, WY);
			float Columns[4];
			for (int32 C = 0; C < 4; C++)
			{
				const float* R = Taps[C];
				Columns[C] = RefMulAdd<bFused>(R[3], WY[3], RefMulAdd<bFused>(R[2], WY[2], RefMulAdd<bFused>(R[0], WY[0], R[1] * WY[1])));
			}
			return (Columns[0] * WX[0] + Columns[1] * WX[1]) + (Columns[2] * WX[2] + Columns[3] * WX[3]);
		}
		float Rows[4];
		for (int32 Row = 0; Row < 4; Row++)
		{
			Rows[Row] = WeightmapCubic<bFused>(Taps[0][Row], Taps[1][Row], Taps[2][Row], Taps[3][Row], Stencil.FracX);
		}
		return WeightmapCubic<bFused>(Rows[0], Rows[1], Rows[2], Rows[3], Stencil.FracY);
	}

	// The texel coordinates of Num samples under the constant flags, and their bicubic stencils.
	struct FSamplePoints
	{
		std::vector<std::pair<float, float>> Coordinates;
		std::vector<FCubic> Stencils;
	};

	inline FSamplePoints SamplePoints(const FSetup& S, const float* PositionX, const float* PositionY, const bool bConstantX, const bool bConstantY, const int32 Num)
	{
		FSamplePoints Points;
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float U = (bConstantX ? PositionX[0] : PositionX[Index]) * S.FactorX;
			const float V = (bConstantY ? PositionY[0] : PositionY[Index]) * S.FactorY;
			Points.Coordinates.push_back({U, V});
			Points.Stencils.push_back(Cubic(S, U, V));
		}
		return Points;
	}

	enum class EFilter
	{
		Nearest,
		Bilinear,
		Bicubic,
	};

	// One sample at texel coordinates (U, V), its taps read by Tap(X, Y), before any normalisation. Stencil is
	// the sample's bicubic stencil and bInteriorGroup whether its group takes the interior order (bicubic only).
	template <bool bFused, typename TapType>
	float FilterSample(const EFilter Filter, const FSetup& S, const float U, const float V, const FCubic& Stencil, const bool bInteriorGroup, TapType&& Tap)
	{
		if (Filter == EFilter::Nearest)
		{
			int32 X;
			int32 Y;
			NearestTexel(S, U, V, X, Y);
			return Tap(X, Y);
		}
		if (Filter == EFilter::Bilinear)
		{
			int32 X0;
			int32 X1;
			int32 Y0;
			int32 Y1;
			float FX;
			float FY;
			BilinearAxis(U, S.SizeX, S.bPowerOfTwo, X0, X1, FX);
			BilinearAxis(V, S.SizeY, S.bPowerOfTwo, Y0, Y1, FY);
			// (1 - a) times the first texel fused onto the rounded a times the second.
			const float R0 = RefMulAdd<bFused>(1.0f - FX, Tap(X0, Y0), Tap(X1, Y0) * FX);
			const float R1 = RefMulAdd<bFused>(1.0f - FX, Tap(X0, Y1), Tap(X1, Y1) * FX);
			return RefMulAdd<bFused>(1.0f - FY, R0, R1 * FY);
		}
		float Taps[4][4];
		for (int32 Column = 0; Column < 4; Column++)
		{
			for (int32 Row = 0; Row < 4; Row++)
			{
				Taps[Column][Row] = Tap(Stencil.Columns[Column], Stencil.Rows[Row]);
			}
		}
		return FilterCubic<bFused>(Stencil, S.bPowerOfTwo && bInteriorGroup, Taps);
	}

	// Positions for the differential tests: mostly inside a few repeats, some special values, and in every
	// other batch a run of coordinates that keeps whole groups off the texture's edges.
	inline std::vector<float> TestPositions(std::mt19937& Random, const int32 Num, const float Scale, const bool bInteriorRun)
	{
		std::vector<float> Values = RandomFloats(Random, Num, -2.5f * Scale, 2.5f * Scale);
		if (bInteriorRun)
		{
			// Texel coordinates 1.25 to 1.75 repeats into the texture: interior on any power-of-two axis of 8 or more.
			std::uniform_real_distribution<float> Inside(0.2f * Scale, 0.6f * Scale);
			for (float& Value : Values)
			{
				Value = Inside(Random);
			}
			return Values;
		}
		const float Specials[] = {0.0f, -0.0f, std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
			3.0e9f, -3.0e9f, -1e-10f, Scale, -Scale * 0.5f, 1e-40f};
		for (int32 Index = 0; Index < Num; Index += 7)
		{
			Values[size_t(Index)] = Specials[size_t(Index / 7) % (sizeof(Specials) / sizeof(Specials[0]))];
		}
		return Values;
	}

	// The four constant-flag combinations of one count, each with fresh positions: Fn(Flags, bConstantX,
	// bConstantY, PX, PY). A constant array holds one element, flush against the guard page; every other
	// batch (counted by Batch across calls) keeps whole groups off the texture's edges.
	template <typename FnType>
	void ForEachPositionBatch(std::mt19937& Random, const int32 Num, const float Scale, int32& Batch, FnType&& Fn)
	{
		const int32 N = std::max(Num, 0);
		for (const int32 Flags : {0, 1, 2, 3})
		{
			const bool bConstantX = (Flags & 1) != 0;
			const bool bConstantY = (Flags & 2) != 0;
			const bool bInteriorRun = (Batch++ % 2) == 1;
			const auto PX = TVoxelGuardedArray<float>::From(TestPositions(Random, bConstantX ? std::min(N, 1) : N, Scale, bInteriorRun));
			const auto PY = TVoxelGuardedArray<float>::From(TestPositions(Random, bConstantY ? std::min(N, 1) : N, Scale, bInteriorRun));
			Fn(Flags, bConstantX, bConstantY, PX, PY);
		}
	}
}
