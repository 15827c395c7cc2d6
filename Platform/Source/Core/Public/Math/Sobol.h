#pragma once

#include "CoreTypes.h"
#include "Math/IntPoint.h"
#include "Math/Vector2D.h"

// The two-dimensional Sobol sequence over a grid of cells, scrambled by a seed pair, with 24-bit
// direction numbers: dimension 1 is the van der Corput sequence in base 2, dimension 2 comes from
// the primitive polynomial x + 1 (m1 = 1). Points are taken in Gray-code order, so the next point
// is the previous one with a single direction number XORed in.
//
//     FVector2D Point = FSobol::RandomSobolCell2D(0, 1, FIntPoint(0, 0), FIntPoint(Seed0, Seed1));
//     for (int32 Index = 1; Index < Num; Index++) { Point = FSobol::NextSobolCell2D(Index, 1, Point); }
//
// The unit square holds 2^CellBits cells per axis (CellBits in [0, 23], clamped); a point is given
// in cell units and lies in [Cell, Cell + 1) on both axes, with 24 - CellBits bits of fraction.
// The seed scrambles the fraction bits only (an XOR, which keeps the sequence's stratification),
// so every point stays in its cell. Pure functions: any thread, no state. Indices past 2^24 - 1
// wrap onto the first 2^24 points.
struct CORE_API FSobol
{
	static constexpr int32 NumBits = 24;
	static constexpr int32 MaxCell2DBits = NumBits - 1;

	// The point of Index in Cell.
	[[nodiscard]] static FVector2D RandomSobolCell2D(int32 Index, int32 CellBits, FIntPoint Cell, FIntPoint Seed);

	// The point of Index from PreviousValue, the point of Index - 1 in the same cell with the same
	// seed; Index 0 gives PreviousValue back.
	[[nodiscard]] static FVector2D NextSobolCell2D(int32 Index, int32 CellBits, FVector2D PreviousValue);

	// The 24-bit direction number of bit Bit (in [0, 23]) of dimension Dimension (0 or 1).
	[[nodiscard]] static uint32 GetDirectionNumber(int32 Dimension, int32 Bit);
};
