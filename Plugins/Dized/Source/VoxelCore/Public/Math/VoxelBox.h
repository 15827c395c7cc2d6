#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "UObject/ObjectMacros.h"
#include "VoxelBox.generated.h"

struct FVoxelIntBox;

// A closed double-precision box: it covers Min..Max on every axis, both ends included, so two
// boxes that only share a face intersect. The zero box (all six values 0) stands for "no bounds":
// the builders below return it for empty input, and invalidation by box ignores it.
//
// 	const FVoxelBox Bounds = FVoxelBox::FromBoxes(ChildBounds);
// 	TArray<FVoxelBox> Remaining;
// 	OldBounds.Difference(NewBounds, Remaining); // the parts of OldBounds outside NewBounds
//
// Plain value type: no locks, any thread.
USTRUCT(BlueprintType)
struct FVoxelBox
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector Min = FVector::ZeroVector;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector Max = FVector::ZeroVector;

	// +-1e30 on every axis; IsInfinite accepts anything beyond +-1e20.
	static const FVoxelBox Infinite;
	// The neutral start of a running union.
	static const FVoxelBox InvertedInfinite;

	FVoxelBox() = default;
	FVoxelBox(const FVector& InMin, const FVector& InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}
	explicit FVoxelBox(const FVector& Point)
		: Min(Point)
		, Max(Point)
	{
	}
	// The region an integer box covers: its Max is exclusive, so it becomes the closed end.
	explicit FVoxelBox(const FVoxelIntBox& Box);

	[[nodiscard]] static FVoxelBox FromBoxes(TConstArrayView<FVoxelBox> Boxes);
	[[nodiscard]] static FVoxelBox FromPositions(TConstArrayView<FVector3f> Positions);
	[[nodiscard]] static FVoxelBox FromPositions(TConstArrayView<float> X, TConstArrayView<float> Y, TConstArrayView<float> Z);
	[[nodiscard]] static FVoxelBox FromPositions(TConstArrayView<double> X, TConstArrayView<double> Y, TConstArrayView<double> Z);

	[[nodiscard]] bool IsInfinite() const;
	[[nodiscard]] bool IsZero() const
	{
		return Min.IsZero() && Max.IsZero();
	}
	// Min <= Max on every axis (a NaN fails).
	[[nodiscard]] bool IsValid() const
	{
		return Min.X <= Max.X && Min.Y <= Max.Y && Min.Z <= Max.Z;
	}
	[[nodiscard]] bool IsFinite() const
	{
		return FMath::IsFinite(Min.X) && FMath::IsFinite(Min.Y) && FMath::IsFinite(Min.Z)
			&& FMath::IsFinite(Max.X) && FMath::IsFinite(Max.Y) && FMath::IsFinite(Max.Z);
	}

	[[nodiscard]] bool Intersects(const FVoxelBox& Other) const
	{
		return !(Min.X > Other.Max.X || Other.Min.X > Max.X
			|| Min.Y > Other.Max.Y || Other.Min.Y > Max.Y
			|| Min.Z > Other.Max.Z || Other.Min.Z > Max.Z);
	}
	[[nodiscard]] bool Contains(const FVector& Point) const
	{
		return Min.X <= Point.X && Point.X <= Max.X
			&& Min.Y <= Point.Y && Point.Y <= Max.Y
			&& Min.Z <= Point.Z && Point.Z <= Max.Z;
	}
	[[nodiscard]] bool Contains(const FVoxelBox& Other) const
	{
		return Contains(Other.Min) && Contains(Other.Max);
	}

	[[nodiscard]] FVoxelBox Union(const FVoxelBox& Other) const
	{
		return FVoxelBox(Min.ComponentMin(Other.Min), Max.ComponentMax(Other.Max));
	}
	// Empty on some axis (Min > Max there) when the boxes do not intersect.
	[[nodiscard]] FVoxelBox IntersectWith(const FVoxelBox& Other) const
	{
		return FVoxelBox(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
	}
	[[nodiscard]] FVoxelBox Extend(const double Amount) const
	{
		return FVoxelBox(Min - Amount, Max + Amount);
	}
	[[nodiscard]] FVector Size() const
	{
		return Max - Min;
	}
	[[nodiscard]] FVector GetCenter() const
	{
		return (Min + Max) / 2;
	}

	// Appends the parts of this box outside Other: at most six slabs, low Z, high Z, low X, high X,
	// low Y, high Y. This box whole when the two do not intersect, nothing when it lies inside Other.
	void Difference(const FVoxelBox& Other, TArray<FVoxelBox>& OutBoxes) const;
	// The bounds of what Difference appends; the zero box when nothing remains.
	[[nodiscard]] FVoxelBox DifferenceBounds(const FVoxelBox& Other) const;

	// Bounds of the 8 transformed corners; an infinite box stays Infinite.
	[[nodiscard]] FVoxelBox TransformBy(const FMatrix& Transform) const;
	[[nodiscard]] FVoxelBox TransformBy(const FTransform& Transform) const;
	// A scale component of at most 1e-8 collapses that axis to 0 instead of dividing by it.
	[[nodiscard]] FVoxelBox InverseTransformBy(const FTransform& Transform) const;

	[[nodiscard]] bool operator==(const FVoxelBox& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
	[[nodiscard]] bool operator!=(const FVoxelBox& Other) const
	{
		return !(*this == Other);
	}
};

// The engine's hash of the structure (table placement only): its 48 bytes.
[[nodiscard]] VOXELCORE_API uint32 GetTypeHash(const FVoxelBox& Box);
