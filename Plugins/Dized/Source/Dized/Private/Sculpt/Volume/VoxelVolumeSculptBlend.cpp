/*
 * Combines stored distances with the value already there, where either side may be void.
 * BlendValue merges one sample, and BlendPair merges an additive value A and a subtractive value B
 * that are kept apart. Both handle void before they compare numbers, so a void never enters Min or
 * Max.
 */
#include "Sculpt/Volume/VoxelVolumeSculptBlend.h"

namespace
{
	using FVoxelVolumeSculptBlend::IsVoid;
	using FVoxelVolumeSculptBlend::MakeVoid;

	FORCEINLINE float Min(const float A, const float B)
	{
		return A < B ? A : B;
	}
	FORCEINLINE float Max(const float A, const float B)
	{
		return A > B ? A : B;
	}
}

// With P = 5 and E = -2, Additive gives -2 and Subtractive gives 5. E is used as it stands, with
// no change of sign. bApplyOnVoid matters only to Additive and Subtractive.
float FVoxelVolumeSculptBlend::BlendValue(const EVoxelVolumeBlendMode BlendMode, const bool bApplyOnVoid, const float P, const float E)
{
	const bool bVoidP = IsVoid(P);
	const bool bVoidE = IsVoid(E);
	switch (BlendMode)
	{
	case EVoxelVolumeBlendMode::Additive:
		if (bVoidP)
		{
			return bApplyOnVoid && !bVoidE ? E : P;
		}
		return bVoidE ? P : Min(P, E);
	case EVoxelVolumeBlendMode::Subtractive:
		if (bVoidP)
		{
			return bApplyOnVoid ? (bVoidE ? MakeVoid() : E) : P;
		}
		return bVoidE ? MakeVoid() : Max(P, E);
	case EVoxelVolumeBlendMode::Intersect:
		if (bVoidP)
		{
			return P;
		}
		return bVoidE ? MakeVoid() : Max(P, E);
	case EVoxelVolumeBlendMode::Override:
	default:
		// A packed sample owns its whole extent: void where it stored none.
		return bVoidE ? MakeVoid() : E;
	}
}

float FVoxelVolumeSculptBlend::BlendPair(const EVoxelVolumeBlendMode BlendMode, const bool bApplyOnVoid, const float P, const float A, const float B)
{
	const bool bVoidP = IsVoid(P);
	const bool bVoidA = IsVoid(A);
	const bool bVoidB = IsVoid(B);
	switch (BlendMode)
	{
	case EVoxelVolumeBlendMode::Additive:
		if (bVoidP)
		{
			return bApplyOnVoid && !bVoidA ? A : P;
		}
		return bVoidA ? P : Min(P, A);
	case EVoxelVolumeBlendMode::Subtractive:
		if (bVoidP)
		{
			return bApplyOnVoid && !bVoidB ? B : P;
		}
		return bVoidB ? P : Max(P, B);
	case EVoxelVolumeBlendMode::Intersect:
		if (bVoidP)
		{
			return P;
		}
		return bVoidA ? MakeVoid() : Max(P, A);
	case EVoxelVolumeBlendMode::Override:
	default:
		if (bVoidP)
		{
			if (bVoidB)
			{
				return bVoidA ? MakeVoid() : A;
			}
			return bVoidA ? B : Max(A, B);
		}
		{
			// Adds first, then carves: P = 5, A = -2 and B = 1 give -2, then 1. A void half leaves
			// its step out.
			const float United = bVoidA ? P : Min(P, A);
			return bVoidB ? United : Max(United, B);
		}
	}
}
