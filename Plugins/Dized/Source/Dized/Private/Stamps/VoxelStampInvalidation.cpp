/*
 * Turns a batch of stamp changes into invalidated regions on a layer's dependencies, one
 * dependency per LOD. Process queues world boxes for the old and new state of each stamp, or only
 * the parts whose data changed when placement and blending are the same. InvalidateQueuedBounds
 * then sends the queue out as box trees. Some changes, such as a stamp becoming infinite,
 * invalidate the whole layer instead. QueuedBounds carries the boxes between these steps and is
 * empty again when a batch ends.
 */
#include "Stamps/VoxelStampInvalidation.h"
#include "Dependencies/VoxelDependency.h"
#include "Math/VoxelFloatBox.h"
#include "Render/VoxelDebugDrawer.h"
#include "Startup/DizedConsoleVariables.h"
#include "Startup/DizedDiagnostics.h"
#include "Trees/VoxelAABBTree.h"

namespace
{
	bool IsIntersect(const FVoxelStampRuntime* Runtime)
	{
		return Runtime && !Runtime->IsHeight() && static_cast<const FVoxelVolumeStampRuntime&>(*Runtime).GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Intersect;
	}

	// Equal with no tolerance; q and -q are one rotation.
	bool IsSameRotation(const FQuat& A, const FQuat& B)
	{
		return (A.X == B.X && A.Y == B.Y && A.Z == B.Z && A.W == B.W)
			|| (A.X == -B.X && A.Y == -B.Y && A.Z == -B.Z && A.W == -B.W);
	}

	// Bit for bit, as a cached box was made from: -0 and +0 differ, NaN equals itself.
	bool IsSameTransform(const FTransform& A, const FTransform& B)
	{
		return FMemory::Memcmp(&A, &B, sizeof(FTransform)) == 0;
	}

	// True only if the two runtimes differ in nothing but their data, as far as placement, bounds,
	// blending and LOD range go. A false result is the cautious one: the caller then queues the
	// whole stamp.
	bool IsSamePlacementAndBlending(const FVoxelStampRuntime& Old, const FVoxelStampRuntime& New)
	{
		const FVoxelStamp& A = Old.GetStamp();
		const FVoxelStamp& B = New.GetStamp();
		// Must come first, as the casts below rely on both stamps being of the same kind.
		if (Old.IsHeight() != New.IsHeight())
		{
			return false;
		}
		if (Old.IsHeight())
		{
			const FVoxelHeightStamp& HeightA = static_cast<const FVoxelHeightStamp&>(A);
			const FVoxelHeightStamp& HeightB = static_cast<const FVoxelHeightStamp&>(B);
			if (!(HeightA.HeightPaddingMultiplier == HeightB.HeightPaddingMultiplier) || HeightA.BlendMode != HeightB.BlendMode)
			{
				return false;
			}
		}
		else
		{
			const FVoxelVolumeStamp& VolumeA = static_cast<const FVoxelVolumeStamp&>(A);
			const FVoxelVolumeStamp& VolumeB = static_cast<const FVoxelVolumeStamp&>(B);
			// NaN compares unequal to itself, so a NaN setting counts as changed.
			if (!(VolumeA.BoundsExtensionMultiplier == VolumeB.BoundsExtensionMultiplier)
				|| !(VolumeA.MaximumBoundsExtension == VolumeB.MaximumBoundsExtension)
				|| VolumeA.BlendMode != VolumeB.BlendMode)
			{
				return false;
			}
		}
		// A NaN smoothness never compares equal.
		if (A.Behavior != B.Behavior || A.Priority != B.Priority || !(A.Smoothness == B.Smoothness))
		{
			return false;
		}
		const FTransform& TransformA = Old.GetTransform();
		const FTransform& TransformB = New.GetTransform();
		return Old.GetLODMin() == New.GetLODMin()
			&& Old.GetLODMax() == New.GetLODMax()
			&& TransformA.GetTranslation() == TransformB.GetTranslation()
			&& IsSameRotation(TransformA.GetRotation(), TransformB.GetRotation())
			&& TransformA.GetScale3D() == TransformB.GetScale3D();
	}
}

FVoxelStampInvalidator::FVoxelStampInvalidator(const bool bInIsHeight, const int32 InMaxDistance, const FTransform& InLocalToWorld, const FTransform& InWorldTransform, const TConstArrayView<TSharedRef<FVoxelDependency>> InDependencies, const FVoxelObjectPtr& InWorld)
	: bIsHeight(bInIsHeight)
	, MaxDistance(InMaxDistance)
	, LocalToWorld(InLocalToWorld)
	, WorldTransform(InWorldTransform)
	, Dependencies(InDependencies)
	, World(InWorld)
{
}

void FVoxelStampInvalidator::ProcessChanges(const TConstArrayView<FVoxelStampChange> Changes)
{
	if (bIsHeight)
	{
		ProcessHeightStampChanges(Changes);
	}
	else
	{
		ProcessVolumeStampChanges(Changes);
	}
}

void FVoxelStampInvalidator::ProcessHeightStampChanges(const TConstArrayView<FVoxelStampChange> Changes)
{
	Process(Changes, false);
}

void FVoxelStampInvalidator::ProcessVolumeStampChanges(const TConstArrayView<FVoxelStampChange> Changes)
{
	Process(Changes, true);
}

void FVoxelStampInvalidator::Process(const TConstArrayView<FVoxelStampChange> Changes, const bool bVolume)
{
	// Most stamps file one box, old and new.
	QueuedBounds.Reserve(QueuedBounds.Num() + 2 * Changes.Num());
	for (const FVoxelStampChange& Change : Changes)
	{
		const FVoxelStampRuntime* Old = Change.OldRuntime.Get();
		const FVoxelStampRuntime* New = Change.NewRuntime.Get();
		const bool bWasInfinite = Old && Old->IsInfinite();
		// Covers a stamp that becomes infinite, stops being so, or is added or removed while
		// infinite, and volume stamps that intersect before or after the change. A stamp that
		// stays infinite does not trigger this by itself.
		if ((New && New->IsInfinite() != bWasInfinite)
			|| (!New && bWasInfinite)
			|| (bVolume && (IsIntersect(Old) || IsIntersect(New))))
		{
			// The rest of the batch is covered too.
			InvalidateEverything();
			QueuedBounds.Reset();
			return;
		}
		if (TryInvalidateChangedData(Change))
		{
			continue;
		}
		// Every box the stamp trees file it under.
		if (Old)
		{
			// The old boxes matter as much as the new: the place a stamp has left must be
			// evaluated again too. An added stamp has no old runtime and a removed one no new.
			QueueStampBounds(*Old, Old->GetAllLocalBounds());
		}
		if (New)
		{
			QueueStampBounds(*New, New->GetAllLocalBounds());
		}
	}
	InvalidateQueuedBounds();
}

// IsSameData fills Boxes with the local regions to refresh. Nothing is queued before both checks
// pass, so a false result leaves the caller free to queue the full bounds. True with no boxes
// means that nothing needs invalidating.
bool FVoxelStampInvalidator::TryInvalidateChangedData(const FVoxelStampChange& Change)
{
	const FVoxelStampRuntime* Old = Change.OldRuntime.Get();
	const FVoxelStampRuntime* New = Change.NewRuntime.Get();
	if (!Old || !New || !New->HasComparableData())
	{
		return false;
	}
	TArray<FVoxelBox> Boxes;
	if (!New->IsSameData(*Old, Boxes) || !IsSamePlacementAndBlending(*Old, *New))
	{
		return false;
	}
	// Both are queued even though they share a placement, because their overall bounds or query
	// dependencies can still differ.
	QueueStampBounds(*Old, Boxes);
	QueueStampBounds(*New, Boxes);
	return true;
}

void FVoxelStampInvalidator::QueueStampBounds(const FVoxelStampRuntime& Runtime, const TConstArrayView<FVoxelBox> LocalBounds)
{
	if (LocalBounds.IsEmpty())
	{
		return;
	}
	const FVoxelStampLocalBounds AllLocalBounds = Runtime.GetAllLocalBounds();
	// The inverted box is the neutral start for a union. The transforms below get the bounds of
	// the whole stamp even when only part of it is queued, so a partial box is transformed with
	// the same settings as the full one.
	FVoxelBox StampBounds = FVoxelBox::InvertedInfinite;
	for (const FVoxelBox& Box : AllLocalBounds)
	{
		StampBounds = StampBounds.Union(Box);
	}
	if (Runtime.IsHeight())
	{
		const FVoxelHeightStampRuntime& HeightRuntime = static_cast<const FVoxelHeightStampRuntime&>(Runtime);
		const FVoxelHeightTransform Transform = FVoxelHeightTransform::Make(Runtime.GetTransform(), WorldTransform, StampBounds, HeightRuntime.GetHeightStamp().HeightPaddingMultiplier);
		const bool bAnyHeight = HeightRuntime.HasQueryDependencies();
		for (const FVoxelBox& Box : LocalBounds)
		{
			FVoxelBox Bounds = Transform.TransformBounds(Box);
			if (bAnyHeight)
			{
				// It reads the layers below, which may be anywhere on Z.
				Bounds.Min.Z = FVoxelBox::Infinite.Min.Z;
				Bounds.Max.Z = FVoxelBox::Infinite.Max.Z;
			}
			QueuedBounds.Add({Bounds, Runtime.GetLODMin(), Runtime.GetLODMax()});
		}
		return;
	}

	// A stamp that entered the layer in an earlier batch had its box worked out then: the same
	// inputs give the same box, so it is read back rather than transformed again.
	FVoxelStampWorldBoundsCache& Cache = Runtime.CachedWorldBounds;
	const bool bDisableMaxDistance = GVoxelDisableMaxDistance.load(std::memory_order_relaxed);
	// Only a stamp with a single box, queued whole, may use the cache. Storing a partial box would
	// make later full invalidations too small.
	const bool bWholeStamp = AllLocalBounds.Num() == 1 && LocalBounds.Num() == 1 && LocalBounds[0] == AllLocalBounds[0];
	// The cache lives on the runtime, so the key holds only the inputs from outside it: the world
	// transform and the console setting. A change in either has the box worked out again.
	if (bWholeStamp && Cache.bValid && Cache.bDisableMaxDistance == bDisableMaxDistance && IsSameTransform(Cache.WorldTransform, WorldTransform))
	{
		QueuedBounds.Add({Cache.Bounds, Runtime.GetLODMin(), Runtime.GetLODMax()});
		return;
	}

	const FVoxelVolumeStamp& Stamp = static_cast<const FVoxelVolumeStampRuntime&>(Runtime).GetVolumeStamp();
	const FVoxelVolumeTransform Transform = FVoxelVolumeTransform::Make(Runtime.GetTransform(), WorldTransform, StampBounds, Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension);
	for (const FVoxelBox& Box : LocalBounds)
	{
		QueuedBounds.Add({Transform.TransformBounds(Box), Runtime.GetLODMin(), Runtime.GetLODMax()});
	}
	if (bWholeStamp)
	{
		Cache.WorldTransform = WorldTransform;
		// A whole stamp has exactly one box, so the last queued entry is the one just made.
		Cache.Bounds = QueuedBounds.Last().Bounds;
		Cache.bDisableMaxDistance = bDisableMaxDistance;
		Cache.bValid = true;
	}
}

void FVoxelStampInvalidator::InvalidateQueuedBounds()
{
	if (QueuedBounds.IsEmpty())
	{
		return;
	}
	if (bIsHeight)
	{
		// What a height layer evaluates reaches MaxDistance above and below its heights.
		for (FQueuedBounds& Queued : QueuedBounds)
		{
			// Heights from 100 to 300 with a MaxDistance of 50 invalidate 50 to 350. The boxes are
			// changed in place, which is sound because the queue is emptied after each batch.
			Queued.Bounds.Min.Z -= MaxDistance;
			Queued.Bounds.Max.Z += MaxDistance;
		}
	}
	// Drawn after the padding, so the boxes shown are those actually invalidated.
	if (GVoxelShowInvalidations.load(std::memory_order_relaxed))
	{
		FVoxelDebugDrawer Drawer(World);
		Drawer.LifeTime(1.f).Color(FLinearColor(0, 0, 1, 1)).OffsetByWorldOrigin();
		for (const FQueuedBounds& Queued : QueuedBounds)
		{
			Drawer.DrawBox(Queued.Bounds, LocalToWorld);
		}
	}

	// A new tree only where some range starts or ends; the levels in between share it.
	TArray<uint8, TInlineAllocator<32>> Splits;
	// One slot more than there are levels, so that a range ending at the last level can mark its
	// end. A range of 2 to 4 marks 2 and 5: trees are built at levels 0, 2 and 5, and levels 3 and
	// 4 reuse the one from 2.
	Splits.SetNumZeroed(NumLODs + 1);
	for (const FQueuedBounds& Queued : QueuedBounds)
	{
		Splits[FMath::Clamp(Queued.LODMin, 0, NumLODs)] = 1;
		Splits[FMath::Clamp(Queued.LODMax + 1, 0, NumLODs)] = 1;
	}

	TSharedPtr<const FVoxelAABBTree> Tree;
	for (int32 Level = 0; Level < NumLODs && Level < Dependencies.Num(); Level++)
	{
		// The first level builds a tree whatever Splits says, so there is one to pass on below.
		if (!Tree || Splits[Level])
		{
			FVoxelAABBTree::FElements Elements;
			Elements.Reserve(QueuedBounds.Num());
			for (int32 Index = 0; Index < QueuedBounds.Num(); Index++)
			{
				const FQueuedBounds& Queued = QueuedBounds[Index];
				// An entry whose LODMin exceeds its LODMax enters no tree.
				if (Queued.LODMin <= Queued.LODMax && Queued.LODMin <= Level && Level <= Queued.LODMax)
				{
					Elements.Add(FVoxelFloatBox::FromDouble(Queued.Bounds), Index);
				}
			}
			Tree = FVoxelAABBTree::Create(MoveTemp(Elements));
		}
		Dependencies[Level]->InvalidateBoxes(Tree.ToSharedRef());
	}
	QueuedBounds.Reset();
}

// Ignores the stamps' LOD ranges: each dependency gets the infinite box.
void FVoxelStampInvalidator::InvalidateEverything() const
{
	for (const TSharedRef<FVoxelDependency>& Dependency : Dependencies)
	{
		Dependency->InvalidateBox(FVoxelBox::Infinite);
	}
}
