#pragma once

#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Containers/UnrealString.h"

#include <cstring>

// A deterministic random sequence: a 32-bit linear congruential generator,
// Seed = Seed * 196314165 + 907633515 (mod 2^32), advanced before every draw.
struct FRandomStream
{
	FRandomStream() = default;
	explicit FRandomStream(int32 InSeed) { Initialize(InSeed); }

	void Initialize(int32 InSeed)
	{
		InitialSeed = InSeed;
		Seed = uint32(InSeed);
	}

	// Back to the state Initialize left.
	void Reset() const { Seed = uint32(InitialSeed); }

	[[nodiscard]] int32 GetInitialSeed() const { return InitialSeed; }
	[[nodiscard]] int32 GetCurrentSeed() const { return int32(Seed); }

	// Initialises from the process generator.
	void GenerateNewSeed() { Initialize(FMath::Rand()); }

	// In [0, 1): the float with exponent 0 and the state's top 23 bits as mantissa, minus 1.
	[[nodiscard]] float GetFraction() const
	{
		MutateSeed();
		const uint32 Bits = 0x3F800000U | (Seed >> 9);
		float Result;
		std::memcpy(&Result, &Bits, sizeof(Result));
		return Result - 1.0f;
	}

	[[nodiscard]] uint32 GetUnsignedInt() const
	{
		MutateSeed();
		return Seed;
	}

	[[nodiscard]] float FRand() const { return GetFraction(); }

	// In [0, A), 0 when A is not positive.
	[[nodiscard]] int32 RandHelper(int32 A) const
	{
		return A > 0 ? FMath::Min(FMath::TruncToInt(GetFraction() * float(A)), A - 1) : 0;
	}

	// Inclusive on both ends.
	[[nodiscard]] int32 RandRange(int32 Min, int32 Max) const
	{
		const int32 Range = (Max - Min) + 1;
		return Min + RandHelper(Range);
	}

	[[nodiscard]] float FRandRange(float InMin, float InMax) const { return InMin + (InMax - InMin) * FRand(); }
	[[nodiscard]] double FRandRange(double InMin, double InMax) const { return InMin + (InMax - InMin) * double(FRand()); }
	[[nodiscard]] float RandRange(float InMin, float InMax) const { return FRandRange(InMin, InMax); }
	[[nodiscard]] double RandRange(double InMin, double InMax) const { return FRandRange(InMin, InMax); }

	// Uniform on the unit sphere: points of the cube are drawn until one lies inside the unit ball
	// (and not too close to its centre), then normalised.
	[[nodiscard]] FVector GetUnitVector() const
	{
		FVector Result;
		double L;
		do
		{
			Result.X = GetFraction() * 2.f - 1.f;
			Result.Y = GetFraction() * 2.f - 1.f;
			Result.Z = GetFraction() * 2.f - 1.f;
			L = Result.SizeSquared();
		} while (L > 1.0 || L < UE_KINDA_SMALL_NUMBER);
		return Result.GetUnsafeNormal();
	}

	[[nodiscard]] FVector VRand() const { return GetUnitVector(); }

	// A unit vector within ConeHalfAngleRad of Dir.
	[[nodiscard]] FVector VRandCone(const FVector& Dir, float ConeHalfAngleRad) const;
	[[nodiscard]] FVector VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad) const;

	// "FRandomStream(InitialSeed=1, Seed=1)"
	[[nodiscard]] FString ToString() const
	{
		return FString::Printf(TEXT("FRandomStream(InitialSeed=%i, Seed=%u)"), int(InitialSeed), unsigned(Seed));
	}

protected:
	void MutateSeed() const { Seed = (Seed * 196314165U) + 907633515U; }

private:
	int32 InitialSeed = 0;
	mutable uint32 Seed = 0;
};
