/*
 * Four reflected pairs of a lower and an upper end, usable as Blueprint properties. The double and
 * the first int32 pair can test a value, form a union and be hashed; the other two only carry
 * their ends and compare them. No constructor orders or checks the ends, so a caller that passes
 * Min above Max gets an interval that contains nothing.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "VoxelInterval.generated.h"

// Value ranges of range queries, both ends included.
// Plain values: copy them, use them on any thread.

USTRUCT(BlueprintType)
struct FVoxelInterval
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double Min = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double Max = 0;

	static const FVoxelInterval Infinite;

	FVoxelInterval() = default;
	FVoxelInterval(const double InMin, const double InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}

	[[nodiscard]] bool Contains(const double Value) const
	{
		return Min <= Value && Value <= Max;
	}
	// Touching ends count as overlap: for [0, 1] and [1, 2] neither 0 > 2 nor 1 > 1 holds, so the
	// answer is true. Because the test is negated, a NaN end also answers true.
	[[nodiscard]] bool Intersects(const FVoxelInterval& Other) const
	{
		return !(Min > Other.Max || Other.Min > Max);
	}
	// The smallest interval covering both, including any gap: [0, 1] and [4, 5] give [0, 5], which
	// contains 2 though neither input did.
	[[nodiscard]] FVoxelInterval Union(const FVoxelInterval& Other) const
	{
		return FVoxelInterval(FMath::Min(Min, Other.Min), FMath::Max(Max, Other.Max));
	}
	[[nodiscard]] bool operator==(const FVoxelInterval& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
};

// The engine's hash of the structure (table placement only): its 16 bytes.
[[nodiscard]] VOXELCORE_API uint32 GetTypeHash(const FVoxelInterval& Interval);

USTRUCT(BlueprintType)
struct FVoxelIntInterval
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 Min = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 Max = 0;

	static const FVoxelIntInterval Infinite;
	static const FVoxelIntInterval InvertedInfinite;

	FVoxelIntInterval() = default;
	FVoxelIntInterval(const int32 InMin, const int32 InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}

	[[nodiscard]] bool Contains(const int32 Value) const
	{
		return Min <= Value && Value <= Max;
	}
	// A default interval is the point 0, not an empty one: used as the start of a running union,
	// it turns [4, 5] into [0, 5].
	[[nodiscard]] FVoxelIntInterval Union(const FVoxelIntInterval& Other) const
	{
		return FVoxelIntInterval(FMath::Min(Min, Other.Min), FMath::Max(Max, Other.Max));
	}
	[[nodiscard]] bool operator==(const FVoxelIntInterval& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
};

// The engine's hash of the structure (table placement only): its two ends as one 64-bit key.
[[nodiscard]] VOXELCORE_API uint32 GetTypeHash(const FVoxelIntInterval& Interval);

USTRUCT(BlueprintType)
struct FVoxelFloatRange
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Min = 0.f;

	// Defaults to the range 0 to 1, where a default FVoxelInterval is the single value 0.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Max = 1.f;

	FVoxelFloatRange() = default;
	FVoxelFloatRange(const float InMin, const float InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}

	[[nodiscard]] bool operator==(const FVoxelFloatRange& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
};

USTRUCT(BlueprintType)
struct FVoxelInt32Range
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 Min = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 Max = 1;

	FVoxelInt32Range() = default;
	FVoxelInt32Range(const int32 InMin, const int32 InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}

	// Compares the ends only, so two ranges with Min above Max are equal only when both ends
	// match.
	[[nodiscard]] bool operator==(const FVoxelInt32Range& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
};
