/*
 * Holds one layer's stamps for one tracker and builds its stamp trees, level by level. A change in
 * the stamp list bumps this layer's counter and the tracker's and invalidates dependencies; the
 * next Update sees the moved counter and rebuilds bounds and trees. Trees are futures filled by
 * queued builds, and a layer's build can wait for the tree of the layer below, so layers must be
 * updated bottom first.
 */
#include "Layers/VoxelLayerStamps.h"
#include "Layers/VoxelLayerTracker.h"
#include "Stamps/VoxelStampInvalidation.h"
#include "Stamps/VoxelStampTree.h"
#include "Utilities/VoxelThreadUtilities.h"

FVoxelLayerStamps::FVoxelLayerStamps(const FVoxelLayerTracker& Tracker, const float InMaxDistance, const UVoxelLayer& InLayer)
	: bIsHeight(InLayer.IsA<UVoxelHeightLayer>())
	, MaxDistance(InMaxDistance)
	, Layer(&InLayer)
	, StampList(FVoxelStampManager::GetShared(Tracker.WorldKey, Cast<UWorld>(Tracker.World.Resolve()))->FindOrAddLayerList(FVoxelObjectPtr(&InLayer)))
	, ChangeCounter(MakeShared<std::atomic<uint64>>(0))
	, TrackerCounter(Tracker.ChangeCounter)
	, LocalToWorld(Tracker.LocalToWorld)
	// The matrix inverse: a transform collapsing every axis inverts to the identity.
	, WorldToLocal(Tracker.LocalToWorld.ToMatrixWithScale().Inverse())
{
	const FString LayerName = Layer.GetName();
	for (int32 Level = 0; Level < NumLevels; Level++)
	{
		// A level's dependency sits at the index of that level.
		LevelDependencies.Add(FVoxelDependency::Create(FString::Printf(bIsHeight ? TEXT("HeightStamps %s LOD=%d") : TEXT("VolumeStamps %s LOD=%d"), *LayerName, Level)));
	}
}

// Call this once a shared pointer owns the object: AsWeak cannot work inside the constructor.
void FVoxelLayerStamps::BindToStampList()
{
	StampListHandle = StampList->OnChanged.AddLambda([WeakThis = AsWeak()](const TConstArrayView<FVoxelStampChange> Changes)
	{
		if (const TSharedPtr<FVoxelLayerStamps> This = WeakThis.Pin())
		{
			This->OnStampsChanged(Changes);
		}
	});
}

FVoxelLayerStamps::~FVoxelLayerStamps()
{
	// The list's delegate has no lock and belongs to the game thread, which binds the next layer's
	// handler while a worker may drop the last reference to this one (a stamp-tree build holds it):
	// a worker hands the unbinding over. The handler holds this weakly, so meanwhile it does nothing.
	FVoxelUtilities::RunOnGameThread([StampList = StampList, Handle = StampListHandle]
	{
		StampList->OnChanged.Remove(Handle);
	});
}

void FVoxelLayerStamps::OnStampsChanged(const TConstArrayView<FVoxelStampChange> Changes)
{
	// The first counter makes Update rebuild this layer; the second gets the tracker past its own
	// early return, without which Update would not be called.
	++*ChangeCounter;
	++*TrackerCounter;
	FVoxelStampInvalidator(bIsHeight, int32(MaxDistance), LocalToWorld, WorldToLocal, LevelDependencies, StampList->World).ProcessChanges(Changes);
}

// Starts from the inverted box so that the first union yields just that stamp box. A stamp without
// local bounds returns the inverted box unchanged. IsHeight decides which static cast is valid.
FVoxelBox FVoxelLayerStamps::GetStampBounds(const FVoxelStampRuntime& Runtime, const FTransform& WorldToLocal)
{
	FVoxelBox Bounds = FVoxelBox::InvertedInfinite;
	for (const FVoxelBox& LocalBounds : Runtime.GetAllLocalBounds())
	{
		if (Runtime.IsHeight())
		{
			const FVoxelHeightStamp& Stamp = static_cast<const FVoxelHeightStampRuntime&>(Runtime).GetHeightStamp();
			Bounds = Bounds.Union(FVoxelHeightTransform::Make(Runtime.GetTransform(), WorldToLocal, LocalBounds, Stamp.HeightPaddingMultiplier).TransformBounds(LocalBounds));
		}
		else
		{
			const FVoxelVolumeStamp& Stamp = static_cast<const FVoxelVolumeStampRuntime&>(Runtime).GetVolumeStamp();
			Bounds = Bounds.Union(FVoxelVolumeTransform::Make(Runtime.GetTransform(), WorldToLocal, LocalBounds, Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension).TransformBounds(LocalBounds));
		}
	}
	return Bounds;
}

// Returns true if the trees were replaced, which tells the caller to rebuild the layers above.
bool FVoxelLayerStamps::Update(const FVoxelLayerStamps* Below)
{
	// Read before the stamps are fetched: a change arriving during the rebuild leaves the counter
	// ahead, and the next Update runs again.
	const uint64 Counter = ChangeCounter->load();
	if (Counter == LastSeenCounter)
	{
		return false;
	}
	LastSeenCounter = Counter;

	const TArray<TSharedRef<const FVoxelStampRuntime>> Stamps = StampList->GetStamps();

	// Only intersecting volume stamps narrow the bounds. Two of them covering X 0 to 100 and 60 to
	// 200 leave 60 to 100; without one the layer stays infinite.
	Bounds = FVoxelBox::Infinite;
	if (!bIsHeight)
	{
		for (const TSharedRef<const FVoxelStampRuntime>& Runtime : Stamps)
		{
			if (Runtime->IsHeight() || static_cast<const FVoxelVolumeStampRuntime&>(*Runtime).GetVolumeStamp().BlendMode != EVoxelVolumeBlendMode::Intersect)
			{
				continue;
			}
			Bounds = Bounds.IntersectWith(GetStampBounds(*Runtime, WorldToLocal));
			if (!Bounds.IsValid())
			{
				Bounds = FVoxelBox();
			}
		}
	}

	// Marks the levels where the set of stamps can change. A stamp for LOD 2 to 4 marks 2 and 5,
	// so levels 2, 3 and 4 can share a tree. The extra last entry takes the end mark of stamps
	// reaching the highest level.
	LevelSplits.Init(0, NumLevels + 1);
	for (const TSharedRef<const FVoxelStampRuntime>& Runtime : Stamps)
	{
		LevelSplits[Runtime->GetLODMin()] = 1;
		LevelSplits[Runtime->GetLODMax() + 1] = 1;
	}
	const bool bChained = Below && Below->StampTrees.Num() == NumLevels;
	if (bChained)
	{
		for (int32 Index = 0; Index < LevelSplits.Num(); Index++)
		{
			// A tree here is built on one tree from below, so it must not span levels where the
			// layer below switches trees.
			LevelSplits[Index] |= Below->LevelSplits[Index];
		}
	}

	StampTrees.Reset();
	TSharedPtr<FVoxelStampTreeFuture> Current;
	for (int32 Level = 0; Level < NumLevels; Level++)
	{
		// Level 0 starts a tree even when no stamp begins there; an unmarked level reuses the
		// previous level's future.
		if (Level == 0 || LevelSplits[Level])
		{
			Current = MakeShared<FVoxelStampTreeFuture>();
			TArray<TSharedRef<const FVoxelStampRuntime>> LevelStamps;
			for (const TSharedRef<const FVoxelStampRuntime>& Runtime : Stamps)
			{
				if (Runtime->GetLODMin() <= Level && Level <= Runtime->GetLODMax())
				{
					LevelStamps.Add(Runtime);
				}
			}

			// Holds this layer's stamps alive until the build ran.
			auto Build = [This = AsShared(), Level, LevelStamps = MoveTemp(LevelStamps), Future = Current.ToSharedRef()](const TSharedPtr<const FVoxelStampTree>& BelowTree)
			{
				Future->SetValue(FVoxelStampTree::Build(*This, Level, LevelStamps, BelowTree));
			};
			if (bChained)
			{
				// Runs once the tree below is ready and receives it. Without a layer below, the
				// build is queued at once with null.
				Below->StampTrees[Level]->OnReady(MoveTemp(Build));
			}
			else
			{
				FVoxelStampTreeTaskQueue::Enqueue([Build = MoveTemp(Build)]
				{
					Build(nullptr);
				});
			}
		}
		// Shared futures are added again for each level, so the array can be indexed by level
		// directly.
		StampTrees.Add(Current.ToSharedRef());
	}
	return true;
}
