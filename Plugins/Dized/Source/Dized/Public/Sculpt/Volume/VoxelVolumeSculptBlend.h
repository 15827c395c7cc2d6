#pragma once

// How one sculpted distance enters a volume layer query. A stored sample is either one packed
// value or a pair of add and remove distances; both meet the distance P already in the query
// through the stamp's blend mode:
//
//     const float E = FVoxelVolumeSculptBlend::LimitToBoundsExtension(Stored * DistanceScale, BoundsExtension);
//     Output = FVoxelVolumeSculptBlend::BlendValue(EVoxelVolumeBlendMode::Additive, bApplyOnVoid, Output, E);
//
// A distance is void (no value) when its bits without the sign lie above those of +infinity;
// infinities are values. Every void these functions make has all 32 bits set, and a kept P keeps
// its own bits. Pure functions, callable from any thread.

#include "CoreMinimal.h"
#include <bit>
#include "Stamps/VoxelVolumeStamp.h"

namespace FVoxelVolumeSculptBlend
{
	FORCEINLINE bool IsVoid(const float Value)
	{
		return (std::bit_cast<uint32>(Value) & 0x7fffffffu) > 0x7f800000u;
	}
	FORCEINLINE float MakeVoid()
	{
		return std::bit_cast<float>(0xffffffffu);
	}

	// Void when void already or beyond the stamp's bounds extension; negative distances are kept.
	FORCEINLINE float LimitToBoundsExtension(const float Value, const float BoundsExtension)
	{
		return IsVoid(Value) || Value > BoundsExtension ? MakeVoid() : Value;
	}

	// A packed sample: the stored distance E against the query's P.
	float BlendValue(EVoxelVolumeBlendMode BlendMode, bool bApplyOnVoid, float P, float E);

	// A float pair: A the add distance, B the remove distance already negated (both scaled). Override
	// unites A with what lies below, then carves B out of it, ignoring a void operand.
	float BlendPair(EVoxelVolumeBlendMode BlendMode, bool bApplyOnVoid, float P, float A, float B);

	// Linear interpolation of 1, 2, 4 or 8 corners along the axes in Axes (bit 0 X, 1 Y, 2 Z), X first,
	// then Y, then Z. Corners are packed: corner i holds, in its bits from the lowest, the offsets
	// along the listed axes in X, Y, Z order.
	template <typename T>
	FORCEINLINE T Interpolate(T (&Corners)[8], const uint32 Axes, const FVector3f& Fractions)
	{
		int32 Num = 1 << FMath::CountBits(Axes & 7);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (!(Axes & (1u << Axis)))
			{
				continue;
			}
			const float Alpha = Fractions[Axis];
			Num /= 2;
			for (int32 Index = 0; Index < Num; Index++)
			{
				Corners[Index] = Corners[2 * Index] + (Corners[2 * Index + 1] - Corners[2 * Index]) * Alpha;
			}
		}
		return Corners[0];
	}
}
