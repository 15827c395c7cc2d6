#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelOctahedron.h"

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

private:
	static FORCEINLINE uint8 EncodeComponent(const float Value)
	{
		const float Scaled = FMath::FloorToFloat((Value * 0.5f + 0.5f) * 255.999f);
		return uint8(FMath::Clamp(Scaled, 0.f, 255.f));
	}
};
