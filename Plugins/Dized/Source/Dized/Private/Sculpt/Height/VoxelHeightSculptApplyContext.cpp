/*
 * Prepares and starts height edits on a sculpt actor. A context is first built from the actor's
 * transform and stamp; it carries the cell-to-world mapping, the height scale and offset, and
 * access to previous heights through a cache kept on the actor. That context and a modifier's
 * bounds then give a rectangle of near keys, 16 cells to a key, and the edit of that rectangle
 * goes through a function pointer. An edit whose rectangle does not fit the 32-bit limits hands
 * back the root it was given.
 */
#include "Sculpt/Height/VoxelHeightSculptApplyContext.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelHeightSculptPreviousChunkCache.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Render/VoxelDebugDrawer.h"
#include "Surface/VoxelSurfaceTypeTable.h"

// Starts as null; ApplyModifierToData tests it before the call and returns the root unchanged
// while it is null.
TVoxelFuture<FVoxelBulkData> (*GVoxelHeightSculptApplyInRange)(
	const TSharedRef<const FVoxelSculptHeightData>& Root,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelHeightSculptApplyContext& Context,
	const FVoxelBulkHash& RootHash,
	const FIntPoint& MinNearKey,
	const FIntPoint& MaxNearKey,
	const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime) = nullptr;

namespace
{
	bool GVoxelHeightShowSculptBounds = false;
	FAutoConsoleVariableRef CVarHeightShowSculptBounds(TEXT("voxel.height.ShowSculptBounds"), GVoxelHeightShowSculptBounds, TEXT("Show bounds being sculpted"));

	// Within this, a cached sculpt-to-world matrix is the same one.
	constexpr double CacheMatrixTolerance = double(0.0001f);

	// Rounds toward minus infinity, where plain division rounds toward zero: -1 gives -((1 + 15) /
	// 16) = -1 instead of 0, and -17 gives -2.
	int64 FloorDiv16(const int64 Value)
	{
		return Value >= 0 ? Value / 16 : -((-Value + 15) / 16);
	}
}

// bValid is set as the last step, so callers must test it: the early returns leave a context that
// is empty or partly filled.
FVoxelHeightSculptApplyContext FVoxelHeightSculptUtilities::MakeApplyContext(AVoxelSculptHeight& Actor)
{
	FVoxelHeightSculptApplyContext Context;

	UWorld* World = Actor.GetWorld();
	if (!World || !Actor.Component)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: {0} is not in a world"), &Actor);
		return Context;
	}

	const FVoxelStampRef StampRef = Actor.Component->GetSculptStamp();
	const FVoxelHeightSculptStamp* Stamp = StampRef.GetStamp<FVoxelHeightSculptStamp>();
	if (!Stamp)
	{
		return Context;
	}

	const USceneComponent* Root = Actor.GetRootComponent();
	const FTransform ActorTransform = Root ? Root->GetComponentTransform() : FTransform::Identity;
	// Origin rebasing shifts actor positions; adding the origin back gives a translation that
	// stays the same when the origin moves. With the origin at 100000, an actor at 500 maps to
	// 100500.
	const FVector Origin(World->OriginLocation);
	const FVector Translation = ActorTransform.GetTranslation() + Origin;
	const FVector Scale = ActorTransform.GetScale3D();

	const double ScaleX = Scale.X * Stamp->ScaleXY;
	const double ScaleY = Scale.Y * Stamp->ScaleXY;
	if (ScaleX == 0. || ScaleY == 0. || Scale.Z == 0.)
	{
		// The cell transform could not be inverted, nor heights divided by the scale.
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: {0} has a scale of zero"), &Actor);
		return Context;
	}

	// The twist of the rotation about Z, as a yaw.
	const FQuat Rotation = ActorTransform.GetRotation();
	// Pitch and roll are dropped, as cells lie in the XY plane. With Z = W = 0.7071 the half angle
	// is 45 degrees and the yaw 90.
	const double Yaw = 2. * FMath::Atan2(Rotation.Z, Rotation.W);
	const double Cos = FMath::Cos(Yaw);
	const double Sin = FMath::Sin(Yaw);
	// The rows are the world steps of one cell along X and Y: at a yaw of 90 degrees and a ScaleX
	// of 2, cell (1, 0) lands 2 units along world Y.
	Context.CellToWorld = FTransform2d(
		FMatrix2x2d(Cos * ScaleX, Sin * ScaleX, -Sin * ScaleY, Cos * ScaleY),
		FVector2D(Translation.X, Translation.Y));
	Context.HeightScale = float(Scale.Z);
	Context.HeightOffset = float(Translation.Z);

	const TOptional<FVoxelWeakStackLayer> StackLayer = Stamp->FindStackLayer(&Actor);
	if (!StackLayer)
	{
		return Context;
	}

	double A, B, C, D;
	Context.CellToWorld.GetMatrix().GetMatrix(A, B, C, D);
	const FVector2D T = Context.CellToWorld.GetTranslation();
	const TSharedPtr<FVoxelHeightSculptPreviousChunkCache>& Cached = Actor.PreviousChunkCache;
	// The matrix may drift within the tolerance, but translation, height scale and offset must
	// match exactly, so even a tiny move of the actor starts a new cache.
	const bool bReuse =
		Cached &&
		Cached->Owner == FVoxelObjectPtr(&Actor) &&
		FMath::Abs(Cached->Ax - A) <= CacheMatrixTolerance &&
		FMath::Abs(Cached->Ay - B) <= CacheMatrixTolerance &&
		FMath::Abs(Cached->Bx - C) <= CacheMatrixTolerance &&
		FMath::Abs(Cached->By - D) <= CacheMatrixTolerance &&
		Cached->Tx == T.X &&
		Cached->Ty == T.Y &&
		Cached->HeightScale == Context.HeightScale &&
		Cached->HeightOffset == Context.HeightOffset;
	if (!bReuse)
	{
		// A new object replaces the old one instead of refilling it, so whoever still shares the
		// old cache keeps values that belong together.
		const TSharedRef<FVoxelHeightSculptPreviousChunkCache> Cache = MakeShared<FVoxelHeightSculptPreviousChunkCache>();
		Cache->Ax = A;
		Cache->Ay = B;
		Cache->Bx = C;
		Cache->By = D;
		Cache->Tx = T.X;
		Cache->Ty = T.Y;
		Cache->HeightScale = Context.HeightScale;
		Cache->HeightOffset = Context.HeightOffset;
		Cache->Owner = FVoxelObjectPtr(&Actor);
		// Must come before PreviousHeights is made, which turns this pointer into a shared
		// reference and so needs it non-null.
		Actor.PreviousChunkCache = Cache;
	}

	Context.PreviousHeights = MakeShared<FVoxelHeightSculptLayerPreviousHeights>(
		Actor.PreviousChunkCache.ToSharedRef(),
		FVoxelLayers::Get(World),
		FVoxelSurfaceTypeTable::Get(),
		*StackLayer);
	Context.bRelative = Stamp->bStoreRelativeHeights;
	Context.Precision = Stamp->TargetPrecision;
	Context.bValid = true;
	return Context;
}

// The out keys are written only on success. The context must have an invertible transform, which
// MakeApplyContext ensures by refusing zero scales.
bool FVoxelHeightSculptUtilities::GetEditNearKeys(const FVoxelHeightSculptApplyContext& Context, const FVoxelBox2D& WorldBounds, FIntPoint& OutMinNearKey, FIntPoint& OutMaxNearKey)
{
	const FTransform2d WorldToCell = Context.CellToWorld.Inverse();
	FVector2D Min(TNumericLimits<double>::Max(), TNumericLimits<double>::Max());
	FVector2D Max(-TNumericLimits<double>::Max(), -TNumericLimits<double>::Max());
	for (const FVector2D& Corner : {
		WorldBounds.Min,
		FVector2D(WorldBounds.Max.X, WorldBounds.Min.Y),
		FVector2D(WorldBounds.Min.X, WorldBounds.Max.Y),
		WorldBounds.Max})
	{
		// Under rotation the extremes can come from any corner, so all four are transformed.
		const FVector2D Cell = WorldToCell.TransformPoint(Corner);
		Min = FVector2D::Min(Min, Cell);
		Max = FVector2D::Max(Max, Cell);
	}
	// Far outside int64 (or NaN) cannot be an edit of 32-bit cell counts.
	constexpr double Limit = 1e15;
	if (!(Min.X > -Limit && Min.Y > -Limit && Max.X < Limit && Max.Y < Limit))
	{
		return false;
	}

	// Two cells of margin, then a whole tile more on both sides. Cells 0 to 10 grow to -2 and 12,
	// snap down to -16 and 0, and end as -32 and 32, which are keys -2 and 2.
	const int64 MinX = FloorDiv16(int64(FMath::FloorToDouble(Min.X - 2.))) * 16 - 16;
	const int64 MinY = FloorDiv16(int64(FMath::FloorToDouble(Min.Y - 2.))) * 16 - 16;
	const int64 MaxX = FloorDiv16(int64(FMath::CeilToDouble(Max.X + 2.))) * 16 + 32;
	const int64 MaxY = FloorDiv16(int64(FMath::CeilToDouble(Max.Y + 2.))) * 16 + 32;
	// Keeps the cell count of the rectangle within int32; the product is taken in double, where it
	// cannot wrap.
	if (double(MaxX - MinX) * double(MaxY - MinY) >= 2147483647.)
	{
		return false;
	}
	// Near keys of 32-bit cells.
	if (MinX < MIN_int32 || MinY < MIN_int32 || MaxX > MAX_int32 || MaxY > MAX_int32)
	{
		return false;
	}
	// These bounds are multiples of 16, so plain division is exact for negative values too.
	OutMinNearKey = FIntPoint(int32(MinX / 16), int32(MinY / 16));
	OutMaxNearKey = FIntPoint(int32(MaxX / 16), int32(MaxY / 16));
	return true;
}

TVoxelFuture<FVoxelBulkData> FVoxelHeightSculptUtilities::ApplyModifierToData(
	const TSharedRef<const FVoxelSculptHeightData>& Root,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelHeightSculptApplyContext& Context,
	const FVoxelBulkHash& RootHash,
	const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime)
{
	// The cast drops const to fit the return type; nothing here writes through it.
	const TSharedRef<FVoxelBulkData> Unchanged = ConstCastSharedRef<FVoxelSculptHeightData>(Root);

	FIntPoint MinNearKey;
	FIntPoint MaxNearKey;
	if (!GetEditNearKeys(Context, ModifierRuntime->GetBounds(), MinNearKey, MaxNearKey))
	{
		return Unchanged;
	}

	if (GVoxelHeightShowSculptBounds && IsInGameThread())
	{
		const FVector2D CellMin(MinNearKey.X * 16., MinNearKey.Y * 16.);
		const FVector2D CellMax(MaxNearKey.X * 16., MaxNearKey.Y * 16.);
		double A, B, C, D;
		Context.CellToWorld.GetMatrix().GetMatrix(A, B, C, D);
		const FVector2D T = Context.CellToWorld.GetTranslation();
		// The Z row is the identity, so the box spans world heights -1e6 to 1e6 whatever the
		// actor's own height.
		const FMatrix CellToWorld(
			FPlane(A, B, 0., 0.),
			FPlane(C, D, 0., 0.),
			FPlane(0., 0., 1., 0.),
			FPlane(T.X, T.Y, 0., 1.));
		FVoxelDebugDrawer()
			.LifeTime(1.f)
			.DrawBox(FVoxelBox(FVector(CellMin.X, CellMin.Y, -1e6), FVector(CellMax.X, CellMax.Y, 1e6)), CellToWorld);
	}

	if (!GVoxelHeightSculptApplyInRange)
	{
		return Unchanged;
	}
	return GVoxelHeightSculptApplyInRange(Root, Loader, Context, RootHash, MinNearKey, MaxNearKey, ModifierRuntime);
}
