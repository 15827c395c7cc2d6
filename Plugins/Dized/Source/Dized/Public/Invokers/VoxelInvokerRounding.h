#pragma once

#include "CoreMinimal.h"
#include <cmath>

// Snaps invoker positions to the nearest multiple of a precision, so that movements smaller than
// half of it publish nothing. The level-of-detail and scatter invokers snap alike:
//
//     const FVector Snapped = FVoxelInvokerRounding(Component->PositionPrecision)(Position);
//
// A precision of 0, NaN or infinity would give NaN (0 x inf), which never compares equal, so every
// tick would republish: such precisions leave positions as they are.
struct FVoxelInvokerRounding
{
	double Precision = 0.0;
	double InversePrecision = 0.0;
	bool bRound = false;

	explicit FVoxelInvokerRounding(const double InPrecision)
		: Precision(InPrecision)
	{
		bRound = InPrecision != 0.0 && std::isfinite(InPrecision);
		InversePrecision = bRound ? 1.0 / InPrecision : 0.0;
	}

	[[nodiscard]] double operator()(const double Value) const
	{
		return bRound ? std::floor(Value * InversePrecision + 0.5) * Precision : Value;
	}
	[[nodiscard]] FVector operator()(const FVector& Value) const
	{
		return FVector((*this)(Value.X), (*this)(Value.Y), (*this)(Value.Z));
	}
};
