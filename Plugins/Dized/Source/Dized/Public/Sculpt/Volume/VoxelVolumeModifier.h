#pragma once

// Volume sculpt modifiers: plain reflected values that describe one edit, and the immutable
// runtimes they turn into for one application.
//
//     const TSharedRef<FVoxelSphereVolumeModifier> Modifier = MakeShared<FVoxelSphereVolumeModifier>();
//     Modifier->Center = FVector(0, 0, 0);
//     Modifier->Radius = 500.f;
//     const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Modifier->MakeRuntime(); // any thread
//     const FVoxelBox Bounds = Runtime->GetBounds();                                  // world space
//
// A modifier is read once, by MakeRuntime; the runtime is shared between threads and never
// changes. Apply runs on a worker of the application and writes only Context.Bounds.

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelIntBox.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Sculpt/VoxelSculptModes.h"
#include "VoxelVolumeModifier.generated.h"

struct FVoxelVolumeSculptGrid;

UENUM(BlueprintType)
enum class EVoxelSDFMergeMode : uint8
{
	Union,
	Intersection,
	Override
};

// What Apply edits: the application's working grid with its frame. Distances in the grid are
// world distances divided by Scale.
struct FVoxelVolumeModifierContext
{
	FIntVector Size = FIntVector::ZeroValue;
	// Length of the longest of VoxelToWorld's first three rows (a row of squared length at most
	// 1e-8 counts as 0).
	float Scale = 0.f;
	// Grid voxel (x, y, z) as a point to world.
	FMatrix IndexToWorld = FMatrix::Identity;
	// The voxels Apply may write, max exclusive: the grid without its one-chunk border.
	FVoxelIntBox Bounds;
	FVoxelVolumeSculptGrid& Grid;

	FVoxelVolumeModifierContext(FVoxelVolumeSculptGrid& Grid, const FMatrix& VoxelToWorld);

	int32 GetIndex(const int32 X, const int32 Y, const int32 Z) const
	{
		return X + (Y + Z * Size.Y) * Size.X;
	}
	FVector GetWorldPosition(const int32 X, const int32 Y, const int32 Z) const
	{
		return FVector(IndexToWorld.TransformPosition(FVector(X, Y, Z)));
	}
};

class FVoxelVolumeModifierRuntime
{
public:
	virtual ~FVoxelVolumeModifierRuntime() = default;

	// World space.
	virtual FVoxelBox GetBounds() const = 0;
	// Edits Context.Grid inside Context.Bounds and sets its modified flags.
	virtual void Apply(const FVoxelVolumeModifierContext& Context) const = 0;
};

USTRUCT()
struct FVoxelVolumeModifier : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Null in the base and for a modifier that cannot run.
	virtual TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const
	{
		return nullptr;
	}

	// The structure derived from this one (base excluded) whose name is Name, or null. The map is
	// built once, on first use, from every loaded structure; any thread.
	static UScriptStruct* FindStructByName(FName Name);
};

USTRUCT()
struct FVoxelSphereVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY()
	FVector Center = FVector::ZeroVector;

	UPROPERTY()
	float Radius = 0.f;

	// Relative to Radius.
	UPROPERTY()
	float Smoothness = 0.f;

	UPROPERTY()
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelSphereVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	float Radius = 0.f;
	float Smoothness = 0.f;
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	FVoxelBox GetBounds() const override;
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};

namespace FVoxelVolumeModifierUtilities
{
	// The smooth union (Add) or subtraction (Remove) of a shape distance Shape into Existing over
	// a smoothing distance K; K = 0 gives the hard minimum or maximum. NaN Existing takes the shape.
	inline float SmoothMerge(const float Existing, const float Shape, const float K, const EVoxelSculptMode Mode)
	{
		if (FMath::IsNaN(Existing))
		{
			return Mode == EVoxelSculptMode::Add ? Shape : -Shape;
		}
		const auto Clamp = [](float T)
		{
			// A NaN factor (K = 0 with Shape equal to Existing) takes the shape.
			T = FMath::IsNaN(T) ? 1.f : FMath::Min(T, 1.f);
			return FMath::Max(T, 0.f);
		};
		if (Mode == EVoxelSculptMode::Add)
		{
			const float T = Clamp(0.5f - 0.5f * (Shape - Existing) / K);
			return (Shape - Existing) * T + Existing - (1.f - T) * (K * T);
		}
		const float A = -Shape;
		const float T = Clamp(0.5f + 0.5f * (A - Existing) / K);
		return (A - Existing) * T + Existing + (1.f - T) * (K * T);
	}
}
