#include "Math/Sobol.h"
#include "Math/UnrealMathUtility.h"

#include <array>

namespace
{
	constexpr uint32 BitsMask = (1u << FSobol::NumBits) - 1;

	struct FDirectionNumbers
	{
		std::array<uint32, FSobol::NumBits> X{};
		std::array<uint32, FSobol::NumBits> Y{};
	};

	// v_j = m_j / 2^(j + 1) held as 24-bit fixed point. The degree-one polynomial x + 1 gives the
	// recurrence m_j = 2 m_(j-1) XOR m_(j-1), that is the rows of Pascal's triangle modulo 2.
	constexpr FDirectionNumbers MakeDirectionNumbers()
	{
		FDirectionNumbers Numbers;
		uint32 M = 1;
		for (int32 Bit = 0; Bit < FSobol::NumBits; Bit++)
		{
			if (Bit > 0)
			{
				M = (M << 1) ^ M;
			}
			Numbers.X[Bit] = 1u << (FSobol::NumBits - 1 - Bit);
			Numbers.Y[Bit] = M << (FSobol::NumBits - 1 - Bit);
		}
		return Numbers;
	}

	constexpr FDirectionNumbers GDirectionNumbers = MakeDirectionNumbers();

	int32 ClampCellBits(const int32 CellBits)
	{
		return FMath::Clamp(CellBits, 0, FSobol::MaxCell2DBits);
	}

	// The fraction bits of a point, in units of 2^-(24 - CellBits) of a cell.
	double GetFractionScale(const int32 CellBits)
	{
		return 1.0 / double(1u << (FSobol::NumBits - CellBits));
	}
}

FVector2D FSobol::RandomSobolCell2D(const int32 Index, int32 CellBits, const FIntPoint Cell, const FIntPoint Seed)
{
	CellBits = ClampCellBits(CellBits);
	const uint32 Gray = (uint32(Index) ^ (uint32(Index) >> 1)) & BitsMask;
	uint32 X = uint32(Seed.X) & BitsMask;
	uint32 Y = uint32(Seed.Y) & BitsMask;
	for (int32 Bit = 0; Bit < NumBits; Bit++)
	{
		if (Gray & (1u << Bit))
		{
			X ^= GDirectionNumbers.X[Bit];
			Y ^= GDirectionNumbers.Y[Bit];
		}
	}
	// The leading bits of the sequence are its coarsest strata: they become the fraction, so the
	// first points of a cell already spread over the whole cell.
	const double Scale = GetFractionScale(CellBits);
	return FVector2D(double(Cell.X) + double(X >> CellBits) * Scale, double(Cell.Y) + double(Y >> CellBits) * Scale);
}

FVector2D FSobol::NextSobolCell2D(const int32 Index, int32 CellBits, const FVector2D PreviousValue)
{
	CellBits = ClampCellBits(CellBits);
	const uint32 Masked = uint32(Index) & BitsMask;
	if (Masked == 0)
	{
		return PreviousValue;
	}
	const int32 Bit = int32(FMath::CountTrailingZeros(Masked));
	const double Scale = GetFractionScale(CellBits);
	const double InverseScale = double(1u << (NumBits - CellBits));

	const auto Step = [&](const double Value, const uint32 Direction)
	{
		const double Cell = FMath::FloorToDouble(Value);
		const uint32 Fraction = uint32(FMath::RoundToDouble((Value - Cell) * InverseScale));
		return Cell + double(Fraction ^ (Direction >> CellBits)) * Scale;
	};
	return FVector2D(Step(PreviousValue.X, GDirectionNumbers.X[Bit]), Step(PreviousValue.Y, GDirectionNumbers.Y[Bit]));
}

uint32 FSobol::GetDirectionNumber(const int32 Dimension, const int32 Bit)
{
	if (Bit < 0 || Bit >= NumBits)
	{
		return 0;
	}
	return Dimension == 0 ? GDirectionNumbers.X[Bit] : GDirectionNumbers.Y[Bit];
}
