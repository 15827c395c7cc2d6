#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "UObject/ObjectMacros.h"
#include "VoxelIntBox2D.generated.h"

// The 2D form of FVoxelIntBox: half-open, Min <= p < Max.
//
// 	TArray<FVoxelIntBox2D> Chunks;
// 	if (!Bounds.SplitIntoChunks(32, Chunks, true, MaxChunks)) { ... too many ... }
//
// Plain value type: no locks, any thread.
USTRUCT()
struct FVoxelIntBox2D
{
	GENERATED_BODY()

	UPROPERTY()
	FIntPoint Min = FIntPoint::ZeroValue;

	UPROPERTY()
	FIntPoint Max = FIntPoint::ZeroValue;

	static const FVoxelIntBox2D Infinite;
	static const FVoxelIntBox2D InvertedInfinite;

	FVoxelIntBox2D() = default;
	FVoxelIntBox2D(const FIntPoint& InMin, const FIntPoint& InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}

	[[nodiscard]] static FVoxelIntBox2D FromPositions(TConstArrayView<FIntPoint> Positions);

	[[nodiscard]] bool IsValid() const
	{
		return Min.X < Max.X && Min.Y < Max.Y;
	}
	[[nodiscard]] bool IsZero() const
	{
		return Min.X == 0 && Min.Y == 0 && Max.X == 0 && Max.Y == 0;
	}
	[[nodiscard]] bool Intersects(const FVoxelIntBox2D& Other) const
	{
		return Min.X < Other.Max.X && Other.Min.X < Max.X && Min.Y < Other.Max.Y && Other.Min.Y < Max.Y;
	}
	[[nodiscard]] bool Contains(const FIntPoint& Point) const
	{
		return Min.X <= Point.X && Point.X < Max.X && Min.Y <= Point.Y && Point.Y < Max.Y;
	}
	[[nodiscard]] FVoxelIntBox2D IntersectWith(const FVoxelIntBox2D& Other) const
	{
		return FVoxelIntBox2D(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
	}

	// Low X, high X, then within the X overlap low Y and high Y; never an empty box.
	void Difference(const FVoxelIntBox2D& Other, TArray<FVoxelIntBox2D>& OutBoxes) const;

	// Replaces OutChunks (keeping its allocation) by the ChunkSize-aligned boxes covering this box,
	// X outer, Y inner; with bClampToBox each is cut to this box. Returns false as soon as the array
	// holds more than MaxCount entries (-1: no limit), then holding MaxCount + 1.
	// A ChunkSize below 1, or an aligned range beyond int32, leaves the array empty and returns false.
	bool SplitIntoChunks(int32 ChunkSize, TArray<FVoxelIntBox2D>& OutChunks, bool bClampToBox, int32 MaxCount = -1) const;

	[[nodiscard]] bool operator==(const FVoxelIntBox2D& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
	[[nodiscard]] bool operator!=(const FVoxelIntBox2D& Other) const
	{
		return !(*this == Other);
	}
};
