#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelOctahedron.h"

#include <immintrin.h>

// The per-value steps of blending normal metadata: octahedron bytes to a unit vector and back,
// and the weighted mix between them. Pure functions, any thread.
struct FVoxelNormalMetadataMath
{
	// x = X / 255 * 2 - 1 (y the same), z = 1 - |x| - |y|, the lower half folded back, normalised.
	static FORCEINLINE FVector3f Decode(const FVoxelOctahedron Octahedron)
	{
		float X = Octahedron.X / 255.f * 2.f - 1.f;
		float Y = Octahedron.Y / 255.f * 2.f - 1.f;
		const float Z = 1.f - FMath::Abs(X) - FMath::Abs(Y);
		const float T = FMath::Max(-Z, 0.f);
		X += X >= 0.f ? -T : T;
		Y += Y >= 0.f ? -T : T;
		const float InvLength = 1.f / FMath::Sqrt(X * X + Y * Y + Z * Z);
		return FVector3f(X * InvLength, Y * InvLength, Z * InvLength);
	}

	// The zero vector encodes as (0, 0).
	static FORCEINLINE FVoxelOctahedron Encode(const FVector3f& Direction)
	{
		const float L1 = FMath::Abs(Direction.X) + FMath::Abs(Direction.Y) + FMath::Abs(Direction.Z);
		if (L1 == 0.f)
		{
			return {};
		}
		float X = Direction.X / L1;
		float Y = Direction.Y / L1;
		if (Direction.Z <= 0.f)
		{
			const float FoldedX = (1.f - FMath::Abs(Y)) * (X >= 0.f ? 1.f : -1.f);
			const float FoldedY = (1.f - FMath::Abs(X)) * (Y >= 0.f ? 1.f : -1.f);
			X = FoldedX;
			Y = FoldedY;
		}
		FVoxelOctahedron Result;
		Result.X = EncodeComponent(X);
		Result.Y = EncodeComponent(Y);
		return Result;
	}

	// A mixed vector back to unit length: kept when exactly unit, zero when its squared length is
	// below 1e-8 (no direction left), divided by its length otherwise.
	static FORCEINLINE FVector3f Renormalize(const FVector3f& Mixed)
	{
		const float SizeSquared = Mixed.X * Mixed.X + Mixed.Y * Mixed.Y + Mixed.Z * Mixed.Z;
		if (SizeSquared == 1.f)
		{
			return Mixed;
		}
		if (SizeSquared < 1e-8f)
		{
			return FVector3f(0.f, 0.f, 0.f);
		}
		const float InvLength = 1.f / FMath::Sqrt(SizeSquared);
		return FVector3f(Mixed.X * InvLength, Mixed.Y * InvLength, Mixed.Z * InvLength);
	}

	// Alpha already clamped to [0, 1]. Every value is decoded and encoded again, even at alpha 0:
	// the encoder's output is the one canonical form of a direction, so a stored value keeps its
	// direction and, once written, its bytes.
	static FORCEINLINE FVoxelOctahedron Mix(const FVoxelOctahedron Old, const FVoxelOctahedron New, const float Alpha)
	{
		const FVector3f A = Decode(Old);
		const FVector3f B = Decode(New);
		return Encode(Renormalize(FVector3f(
			(B.X - A.X) * Alpha + A.X,
			(B.Y - A.Y) * Alpha + A.Y,
			(B.Z - A.Z) * Alpha + A.Z)));
	}

	// Mix of four values at once, bit for bit what Mix gives each of them: OldRaw and NewRaw hold
	// four octahedra each (Load4, or LoadBroadcast for one value four times), Alpha four clamped
	// alphas. Out may be where OldRaw was loaded from.
	static FORCEINLINE void Mix4(const __m128i OldRaw, const __m128i NewRaw, const __m128 Alpha, FVoxelOctahedron* Out)
	{
		__m128 AX, AY, AZ, BX, BY, BZ;
		Decode4(OldRaw, AX, AY, AZ);
		Decode4(NewRaw, BX, BY, BZ);
		__m128 X = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(BX, AX), Alpha), AX);
		__m128 Y = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(BY, AY), Alpha), AY);
		__m128 Z = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(BZ, AZ), Alpha), AZ);

		const __m128 One = _mm_set1_ps(1.f);
		const __m128 SizeSquared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(X, X), _mm_mul_ps(Y, Y)), _mm_mul_ps(Z, Z));
		const __m128 IsUnit = _mm_cmpeq_ps(SizeSquared, One);
		const __m128 InvLength = _mm_div_ps(One, _mm_sqrt_ps(SizeSquared));
		X = Select(IsUnit, X, _mm_mul_ps(X, InvLength));
		Y = Select(IsUnit, Y, _mm_mul_ps(Y, InvLength));
		Z = Select(IsUnit, Z, _mm_mul_ps(Z, InvLength));
		const __m128 IsZero = _mm_cmplt_ps(SizeSquared, _mm_set1_ps(1e-8f));

		// Encode; lanes with no direction left become (0, 0) at the end.
		const __m128 L1 = _mm_add_ps(_mm_add_ps(Abs(X), Abs(Y)), Abs(Z));
		X = _mm_div_ps(X, L1);
		Y = _mm_div_ps(Y, L1);
		const __m128 Zero = _mm_setzero_ps();
		const __m128 MinusOne = _mm_set1_ps(-1.f);
		const __m128 FoldedX = _mm_mul_ps(_mm_sub_ps(One, Abs(Y)), Select(_mm_cmpge_ps(X, Zero), One, MinusOne));
		const __m128 FoldedY = _mm_mul_ps(_mm_sub_ps(One, Abs(X)), Select(_mm_cmpge_ps(Y, Zero), One, MinusOne));
		const __m128 Fold = _mm_cmple_ps(Z, Zero);
		X = Select(Fold, FoldedX, X);
		Y = Select(Fold, FoldedY, Y);

		const __m128i Keep = _mm_castps_si128(_mm_andnot_ps(IsZero, _mm_castsi128_ps(_mm_set1_epi32(-1))));
		const __m128i XBytes = _mm_and_si128(EncodeComponent4(X), Keep);
		const __m128i YBytes = _mm_and_si128(EncodeComponent4(Y), Keep);
		const __m128i X8 = _mm_packus_epi16(_mm_packs_epi32(XBytes, XBytes), _mm_setzero_si128());
		const __m128i Y8 = _mm_packus_epi16(_mm_packs_epi32(YBytes, YBytes), _mm_setzero_si128());
		_mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_unpacklo_epi8(X8, Y8));
	}
	static FORCEINLINE __m128i Load4(const FVoxelOctahedron* Octahedrons)
	{
		return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Octahedrons));
	}
	static FORCEINLINE __m128i LoadBroadcast(const FVoxelOctahedron Octahedron)
	{
		return _mm_set1_epi16(short(Octahedron.X | (Octahedron.Y << 8)));
	}

private:
	static FORCEINLINE __m128 Abs(const __m128 Value)
	{
		return _mm_andnot_ps(_mm_set1_ps(-0.f), Value);
	}
	static FORCEINLINE __m128 Select(const __m128 Mask, const __m128 IfTrue, const __m128 IfFalse)
	{
		return _mm_or_ps(_mm_and_ps(Mask, IfTrue), _mm_andnot_ps(Mask, IfFalse));
	}
	static FORCEINLINE void Decode4(const __m128i Raw, __m128& OutX, __m128& OutY, __m128& OutZ)
	{
		// Eight bytes X0 Y0 .. X3 Y3 to one 32-bit lane per value, X in the low half.
		const __m128i Lanes = _mm_unpacklo_epi8(Raw, _mm_setzero_si128());
		const __m128 One = _mm_set1_ps(1.f);
		const __m128 Two = _mm_set1_ps(2.f);
		const __m128 Max = _mm_set1_ps(255.f);
		__m128 X = _mm_sub_ps(_mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(Lanes, _mm_set1_epi32(0xFFFF))), Max), Two), One);
		__m128 Y = _mm_sub_ps(_mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(_mm_srli_epi32(Lanes, 16)), Max), Two), One);
		const __m128 Z = _mm_sub_ps(_mm_sub_ps(One, Abs(X)), Abs(Y));
		const __m128 Zero = _mm_setzero_ps();
		const __m128 T = _mm_max_ps(_mm_sub_ps(Zero, Z), Zero);
		const __m128 MinusT = _mm_sub_ps(Zero, T);
		X = _mm_add_ps(X, Select(_mm_cmpge_ps(X, Zero), MinusT, T));
		Y = _mm_add_ps(Y, Select(_mm_cmpge_ps(Y, Zero), MinusT, T));
		const __m128 InvLength = _mm_div_ps(One, _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(X, X), _mm_mul_ps(Y, Y)), _mm_mul_ps(Z, Z))));
		OutX = _mm_mul_ps(X, InvLength);
		OutY = _mm_mul_ps(Y, InvLength);
		OutZ = _mm_mul_ps(Z, InvLength);
	}
	// Clamp, then truncate, as EncodeComponent.
	static FORCEINLINE __m128i EncodeComponent4(const __m128 Value)
	{
		const __m128 Scaled = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(Value, _mm_set1_ps(0.5f)), _mm_set1_ps(0.5f)), _mm_set1_ps(255.999f));
		return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(Scaled, _mm_setzero_ps()), _mm_set1_ps(255.f)));
	}
	// clamp(floor(x), 0, 255) as clamp then truncate: the two agree for every finite x, and the
	// truncation needs no call to floor.
	static FORCEINLINE uint8 EncodeComponent(const float Value)
	{
		float Scaled = (Value * 0.5f + 0.5f) * 255.999f;
		Scaled = Scaled > 0.f ? Scaled : 0.f;
		Scaled = Scaled < 255.f ? Scaled : 255.f;
		return uint8(Scaled);
	}
};
