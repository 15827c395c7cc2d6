#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "Math/TransformCalculus2D.h"
#include "UObject/ObjectMacros.h"
#include "VoxelBox2D.generated.h"

struct FVoxelIntBox2D;

// The 2D form of FVoxelBox: closed, tested inclusively, the zero box meaning "no bounds".
// Plain value type: no locks, any thread.
USTRUCT(BlueprintType)
struct FVoxelBox2D
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector2D Min = FVector2D::ZeroVector;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector2D Max = FVector2D::ZeroVector;

	static const FVoxelBox2D Infinite;
	static const FVoxelBox2D InvertedInfinite;

	FVoxelBox2D() = default;
	FVoxelBox2D(const FVector2D& InMin, const FVector2D& InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}
	// The same four numbers: the exclusive integer Max is not adjusted.
	explicit FVoxelBox2D(const FVoxelIntBox2D& Box);

	[[nodiscard]] static FVoxelBox2D FromPositions(TConstArrayView<float> X, TConstArrayView<float> Y);
	[[nodiscard]] static FVoxelBox2D FromPositions(TConstArrayView<double> X, TConstArrayView<double> Y);

	// Every side at or beyond +-1e30 (the threshold is the constant itself; 1000 vanishes at that magnitude).
	[[nodiscard]] bool IsInfinite() const;
	[[nodiscard]] bool IsZero() const
	{
		return Min.IsZero() && Max.IsZero();
	}
	[[nodiscard]] bool IsValid() const
	{
		return Min.X <= Max.X && Min.Y <= Max.Y;
	}
	[[nodiscard]] bool Intersects(const FVoxelBox2D& Other) const
	{
		return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
	}
	[[nodiscard]] FVoxelBox2D Union(const FVoxelBox2D& Other) const
	{
		return FVoxelBox2D(FVector2D::Min(Min, Other.Min), FVector2D::Max(Max, Other.Max));
	}

	// The bounds of the up to four slabs of this box outside Other; the zero box when nothing remains.
	[[nodiscard]] FVoxelBox2D DifferenceBounds(const FVoxelBox2D& Other) const;

	// Bounds of the 4 transformed corners; an infinite box stays Infinite.
	[[nodiscard]] FVoxelBox2D TransformBy(const FTransform2d& Transform) const;

	[[nodiscard]] bool operator==(const FVoxelBox2D& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
	[[nodiscard]] bool operator!=(const FVoxelBox2D& Other) const
	{
		return !(*this == Other);
	}
};

// The engine's hash of the structure (table placement only): its 32 bytes.
[[nodiscard]] VOXELCORE_API uint32 GetTypeHash(const FVoxelBox2D& Box);
