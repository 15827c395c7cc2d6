#pragma once

// The per-sample formulas of stamp blending, shared by the bulk and sparse paths.

#include "CoreMinimal.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"

namespace VoxelStampBlendMath
{
	// min(max(X, 0), 1) with NaN giving 1.
	FORCEINLINE float Clamp01(const float X)
	{
		const float Upper = X < 1.f ? X : 1.f;
		return Upper > 0.f ? Upper : 0.f;
	}

	// A buffer read for Num points holds one constant or at least Num values; a shorter one
	// (a stamp that computed too few) is not read at all.
	FORCEINLINE bool CanRead(const int32 BufferNum, const int32 Num)
	{
		return BufferNum == 1 || (BufferNum > 0 && BufferNum >= Num);
	}

	// All 32 bits set: no value written yet.
	FORCEINLINE bool IsVoid(const float Value)
	{
		uint32 Bits;
		FMemory::Memcpy(&Bits, &Value, sizeof(Bits));
		return Bits == 0xFFFFFFFFu;
	}

	FORCEINLINE float ClampHeight(const float Height, const float MinHeight, const float MaxHeight)
	{
		if (FMath::IsNaN(Height))
		{
			return Height;
		}
		// MinHeight wins should the two cross.
		const float Upper = Height < MaxHeight ? Height : MaxHeight;
		return Upper > MinHeight ? Upper : MinHeight;
	}

	struct FHeightBlend
	{
		EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;
		bool bApplyOnVoid = true;
		float Smoothness = 100.f;
		float MinHeight = -3.4028235e38f;
		float MaxHeight = 3.4028235e38f;

		// The value to write over Old; OutWeight carries surface types and metadata.
		FORCEINLINE float Blend(const float Old, const float New, float& OutWeight) const
		{
			OutWeight = 1.f;
			if (BlendMode == EVoxelHeightBlendMode::Override)
			{
				return ClampHeight(New, MinHeight, MaxHeight);
			}
			if (FMath::IsNaN(New))
			{
				OutWeight = 0.f;
				return Old;
			}
			if (IsVoid(Old))
			{
				if (bApplyOnVoid)
				{
					return ClampHeight(New, MinHeight, MaxHeight);
				}
				OutWeight = 0.f;
				return Old;
			}
			const float K = Smoothness;
			if (BlendMode == EVoxelHeightBlendMode::Max)
			{
				const float T = Clamp01(0.5f + (New - Old) * 0.5f / K);
				const float U = Old + (New - Old) * T + (1.f - T) * (K * T);
				OutWeight = T;
				return FMath::Max(Old, ClampHeight(U, MinHeight, MaxHeight));
			}
			const float T = Clamp01(0.5f - (New - Old) * 0.5f / K);
			const float U = Old + (New - Old) * T - (1.f - T) * (K * T);
			OutWeight = T;
			return FMath::Min(Old, ClampHeight(U, MinHeight, MaxHeight));
		}
	};

	struct FDistanceBlend
	{
		EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive;
		bool bApplyOnVoid = true;
		float Smoothness = 100.f;
		float MaxDistance = 0.f;

		// D is the world distance; the bulk Override skips this and writes D.
		FORCEINLINE float Blend(const float Old, const float D, float& OutWeight) const
		{
			switch (BlendMode)
			{
			case EVoxelVolumeBlendMode::Override: return Blend<EVoxelVolumeBlendMode::Override>(Old, D, OutWeight);
			case EVoxelVolumeBlendMode::Subtractive: return Blend<EVoxelVolumeBlendMode::Subtractive>(Old, D, OutWeight);
			case EVoxelVolumeBlendMode::Intersect: return Blend<EVoxelVolumeBlendMode::Intersect>(Old, D, OutWeight);
			default: return Blend<EVoxelVolumeBlendMode::Additive>(Old, D, OutWeight);
			}
		}

		// The same for a mode known outside the caller's loop.
		template <EVoxelVolumeBlendMode Mode>
		FORCEINLINE float Blend(const float Old, float D, float& OutWeight) const
		{
			OutWeight = 0.f;
			// Only the positive side is cut: the stamp does not reach this sample.
			if (!(D <= MaxDistance))
			{
				return Old;
			}
			const float K = Smoothness;
			if constexpr (Mode == EVoxelVolumeBlendMode::Override)
			{
				OutWeight = 1.f;
				return D;
			}
			else if constexpr (Mode == EVoxelVolumeBlendMode::Subtractive || Mode == EVoxelVolumeBlendMode::Intersect)
			{
				if (IsVoid(Old))
				{
					if (Mode == EVoxelVolumeBlendMode::Subtractive && bApplyOnVoid)
					{
						OutWeight = 1.f;
						return -D;
					}
					return Old;
				}
				if constexpr (Mode == EVoxelVolumeBlendMode::Subtractive)
				{
					D = -D;
				}
				const float T = Clamp01(0.5f + (D - Old) * 0.5f / K);
				OutWeight = T;
				return Old + (D - Old) * T + (1.f - T) * (K * T);
			}
			else
			{
				if (IsVoid(Old))
				{
					if (bApplyOnVoid)
					{
						OutWeight = 1.f;
						return D;
					}
					return Old;
				}
				const float T = Clamp01(0.5f - (D - Old) * 0.5f / K);
				OutWeight = T;
				return Old + (D - Old) * T - (1.f - T) * (K * T);
			}
		}
	};
}
