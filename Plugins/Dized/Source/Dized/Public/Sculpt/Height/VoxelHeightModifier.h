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
#include "Sculpt/VoxelSculptModes.h"
#include "Sculpt/VoxelToolBrush.h"
#include "VoxelHeightModifier.generated.h"

struct FVoxelHeightSculptApplyState;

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

// One working tile of an edit, as the modifier application hands it to Apply. The tile keeps
// 16 samples of border on every side: read (smoothing neighbours), never written.
struct FVoxelHeightModifierContext
{
	// Sample (x, y) has the flat index y * SizeX + x.
	int32 SizeX = 0;
	int32 SizeY = 0;

	// World position of sample (x, y): Origin + AxisX * x + AxisY * y, in doubles. Origin already
	// includes the tile's position.
	FVector2D AxisX = FVector2D(1, 0);
	FVector2D AxisY = FVector2D(0, 1);
	FVector2D Origin = FVector2D(0, 0);

	// A stored height h is the world height h * HeightScale + HeightOffset; the grid already holds
	// world heights.
	float HeightScale = 1.f;
	float HeightOffset = 0.f;

	// The samples Apply may write, max exclusive: (16, 16) to (SizeX - 16, SizeY - 16).
	FVoxelIntBox2D Bounds;

	FVoxelHeightSculptApplyState& Grid;

	explicit FVoxelHeightModifierContext(FVoxelHeightSculptApplyState& InGrid)
		: Grid(InGrid)
	{
	}

	int32 GetIndex(const int32 X, const int32 Y) const
	{
		return X + SizeX * Y;
	}
	FVector2D GetWorldPosition(const int32 X, const int32 Y) const
	{
		return Origin + AxisX * double(X) + AxisY * double(Y);
	}
};

class FVoxelHeightModifierRuntime
{
public:
	virtual ~FVoxelHeightModifierRuntime() = default;

	// Centre +- radius in world XY; a negative radius gives an inverted box.
	virtual FVoxelBox2D GetBounds() const = 0;

	// Changes the tile of Context inside its Bounds and sets the grid's modified flags. Runs on a
	// worker of the edit and may run parallel loops of its own; nothing else touches the tile.
	virtual void Apply(const FVoxelHeightModifierContext& Context) const = 0;
};

USTRUCT()
struct FVoxelHeightModifier : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Null in the base, for a modifier that cannot run (a graph modifier without graph), and for
	// one whose centre, radius, strength or height is not finite or whose brush fails
	// FVoxelToolBrush::IsValid: modifiers arrive from clients.
	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const
	{
		return nullptr;
	}

	// The structure derived from this one (base excluded) whose name is Name, or null. The map is
	// built once, on first use, from every loaded structure; any thread.
	static UScriptStruct* FindStructByName(FName Name);
};
