#pragma once

// Height sculpt modifiers: plain reflected values that describe one edit (flatten, sculpt, smooth,
// paint, graph), and the immutable runtimes they turn into for one application.
//
//     TSharedRef<FVoxelFlattenHeightModifier> Modifier = MakeShared<FVoxelFlattenHeightModifier>();
//     Modifier->Center = FVector2D(0, 0);
//     Modifier->Radius = 500.f;
//     const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = Modifier->MakeRuntime(); // any thread
//     const FVoxelBox2D Bounds = Runtime->GetBounds();                               // world XY
//
// A modifier is read once, by MakeRuntime; the runtime is shared between threads and never changes.
// Apply runs on a worker of the edit's task context and writes only the writable box it is given.

#include "CoreMinimal.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelIntBox2D.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Sculpt/VoxelToolBrush.h"
#include "VoxelHeightModifier.generated.h"

struct FVoxelHeightSculptApplyState;

UENUM(BlueprintType)
enum class EVoxelLevelToolType : uint8
{
	Additive,
	Subtractive,
	Both
};

UENUM(BlueprintType)
enum class EVoxelSculptMode : uint8
{
	Add,
	Remove
};

// The 2D affine map from grid sample (x, y) to world XY: Origin + AxisX * x + AxisY * y, in doubles.
struct FVoxelHeightSculptTransform2D
{
	FVector2D AxisX = FVector2D(1, 0);
	FVector2D AxisY = FVector2D(0, 1);
	FVector2D Origin = FVector2D(0, 0);

	FVector2D TransformPoint(const double X, const double Y) const
	{
		return Origin + AxisX * X + AxisY * Y;
	}
	// The inverse map, world XY to grid coordinates; the axes must not be parallel.
	FVector2D InverseTransformPoint(const FVector2D& World) const;
};

class FVoxelHeightModifierRuntime
{
public:
	virtual ~FVoxelHeightModifierRuntime() = default;

	// Centre +- radius in world XY; a negative radius gives an inverted box.
	virtual FVoxelBox2D GetBounds() const = 0;

	// Changes the grids of State inside WritableBox (grid samples, max exclusive) and sets its
	// modified flags. Grid heights are world heights, NaN where void.
	virtual void Apply(
		FVoxelHeightSculptApplyState& State,
		const FIntPoint& SizeInSamples,
		const FVoxelHeightSculptTransform2D& SampleToWorld,
		float HeightScale,
		float HeightOffset,
		const FVoxelIntBox2D& WritableBox) const = 0;
};

USTRUCT()
struct FVoxelHeightModifier : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Null in the base, and for a modifier that cannot run (a graph modifier without graph).
	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const
	{
		return nullptr;
	}

	// The structure derived from this one (base excluded) whose name is Name, or null. The map is
	// built once, on first use, from every loaded structure; any thread.
	static UScriptStruct* FindStructByName(FName Name);
};
