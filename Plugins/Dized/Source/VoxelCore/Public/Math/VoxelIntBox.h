#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "UObject/ObjectMacros.h"
#include "VoxelIntBox.generated.h"

// A half-open integer box: it holds the points p with Min <= p < Max on every axis, so boxes that
// only touch do not overlap, and the parallel loops over a box visit Max - Min points per axis
// (Z outermost, then Y, then X). The infinite box stops 1024 short of the int32 limits so that
// a little arithmetic on it cannot overflow.
//
// 	TArray<FVoxelIntBox> Added;
// 	NewChunks.Difference(OldChunks, Added);
//
// Plain value type: no locks, any thread.
USTRUCT()
struct FVoxelIntBox
{
	GENERATED_BODY()

	UPROPERTY()
	FIntVector Min = FIntVector::ZeroValue;

	UPROPERTY()
	FIntVector Max = FIntVector::ZeroValue;

	static const FVoxelIntBox Infinite;
	static const FVoxelIntBox InvertedInfinite;

	FVoxelIntBox() = default;
	FVoxelIntBox(const FIntVector& InMin, const FIntVector& InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}

	// Min is the componentwise minimum, Max the maximum plus 1; no points give the zero box.
	[[nodiscard]] static FVoxelIntBox FromPositions(TConstArrayView<FIntVector> Positions);

	[[nodiscard]] bool IsValid() const
	{
		return Min.X < Max.X && Min.Y < Max.Y && Min.Z < Max.Z;
	}
	[[nodiscard]] bool IsZero() const
	{
		return Min.IsZero() && Max.IsZero();
	}
	[[nodiscard]] FIntVector Size() const
	{
		return Max - Min;
	}
	// 0 for an empty box; 64 bits because the infinite box holds about 2^96 points.
	[[nodiscard]] uint64 Count() const;

	// Strict, as the boxes are half-open: touching boxes do not overlap.
	[[nodiscard]] bool Intersects(const FVoxelIntBox& Other) const
	{
		return Min.X < Other.Max.X && Other.Min.X < Max.X
			&& Min.Y < Other.Max.Y && Other.Min.Y < Max.Y
			&& Min.Z < Other.Max.Z && Other.Min.Z < Max.Z;
	}
	[[nodiscard]] bool Contains(const FIntVector& Point) const
	{
		return Min.X <= Point.X && Point.X < Max.X
			&& Min.Y <= Point.Y && Point.Y < Max.Y
			&& Min.Z <= Point.Z && Point.Z < Max.Z;
	}
	// Empty (IsValid false) when the boxes do not overlap.
	[[nodiscard]] FVoxelIntBox IntersectWith(const FVoxelIntBox& Other) const
	{
		return FVoxelIntBox(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
	}
	[[nodiscard]] FVoxelIntBox Union(const FVoxelIntBox& Other) const
	{
		return FVoxelIntBox(Min.ComponentMin(Other.Min), Max.ComponentMax(Other.Max));
	}

	// Appends the parts of this box outside Other, never an empty one: low Z, high Z, low X,
	// high X, low Y, high Y. This box whole when the two do not overlap.
	void Difference(const FVoxelIntBox& Other, TArray<FVoxelIntBox>& OutBoxes) const;

	[[nodiscard]] bool operator==(const FVoxelIntBox& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
	[[nodiscard]] bool operator!=(const FVoxelIntBox& Other) const
	{
		return !(*this == Other);
	}
};
