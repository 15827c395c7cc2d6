/*
 * Turns the loaded layer stacks into a snapshot of layers for queries and replaces it when
 * something changes. Stamp changes, loaded stacks, global refreshes and a moved owner all bump one
 * atomic counter, which Update compares with the serial of the current snapshot. Stamp data lives
 * in LayerToStamps across snapshots, so an unchanged layer keeps its trees. The subsystem holds a
 * default tracker and one per actor, updates them on each tick and draws the debug boxes.
 */
#include "Layers/VoxelLayerTracker.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Stamps/VoxelStampTree.h"
#include "Startup/DizedConsoleVariables.h"
#include "Render/VoxelDebugDrawer.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Messages/VoxelMessage.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Startup/DizedNames.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"
#include "UObject/UObjectIterator.h"

namespace
{
	// A NaN on either side counts as equal, so a NaN transform does not rebuild on every update.
	bool NearlyEqual(const double A, const double B, const double Tolerance)
	{
		return FMath::IsNaN(A) || FMath::IsNaN(B) || FMath::Abs(A - B) <= Tolerance;
	}

	bool VectorsEqual(const FVector& A, const FVector& B, const double Tolerance)
	{
		return NearlyEqual(A.X, B.X, Tolerance) && NearlyEqual(A.Y, B.Y, Tolerance) && NearlyEqual(A.Z, B.Z, Tolerance);
	}

	bool QuatsEqual(const FQuat& A, const FQuat& B, const double Tolerance)
	{
		const auto Same = [&](const double Sign)
		{
			return NearlyEqual(A.X, Sign * B.X, Tolerance) && NearlyEqual(A.Y, Sign * B.Y, Tolerance) && NearlyEqual(A.Z, Sign * B.Z, Tolerance) && NearlyEqual(A.W, Sign * B.W, Tolerance);
		};
		// q and -q are the same rotation.
		return Same(1) || Same(-1);
	}
}

// The tolerance applies to each raw component, whether of translation, quaternion or scale. A
// tolerance of 0 asks for exact equality, apart from NaN and the sign of the quaternion.
bool FVoxelLayerTracker::TransformsEqual(const FTransform& A, const FTransform& B, const double Tolerance)
{
	return VectorsEqual(A.GetTranslation(), B.GetTranslation(), Tolerance)
		&& QuatsEqual(A.GetRotation(), B.GetRotation(), Tolerance)
		&& VectorsEqual(A.GetScale3D(), B.GetScale3D(), Tolerance);
}

// Binds no delegate and builds no layers; Create does both. InOwner is null for the default
// tracker.
FVoxelLayerTracker::FVoxelLayerTracker(UWorld* InWorld, AActor* InOwner)
	: WorldKey(InWorld)
	, World(InWorld)
	, Owner(InOwner)
	, ChangeCounter(MakeShared<std::atomic<uint64>>(0))
	, Dependency(FVoxelDependency::Create(TEXT("FVoxelLayerTracker ") + World.GetName() + TEXT(" ") + Owner.GetName()))
{
}

FVoxelLayerTracker::~FVoxelLayerTracker()
{
	GVoxelOnRefreshAll.Remove(RefreshAllHandle);
	UVoxelLayerStack::OnLayerStackLoaded.Remove(StackLoadedHandle);
	// The manager is held weakly and may be gone before the tracker. Without a world it was never
	// bound.
	if (const TSharedPtr<FVoxelStampManager> Manager = StampManager.Pin())
	{
		Manager->OnChanged.Remove(StampsChangedHandle);
	}
}

// Adds the world origin so the result does not jump when the origin is shifted: an actor at X 500
// in a world whose origin is at 10000 gives 10500. An actor without a root component counts as
// identity before that offset.
FTransform FVoxelLayerTracker::GetOwnerTransform(UWorld* World, const AActor& Owner)
{
	const USceneComponent* Root = Owner.GetRootComponent();
	FTransform Transform = Root ? Root->GetComponentTransform() : FTransform::Identity;
	if (World)
	{
		Transform.AddToTranslation(FVector(World->OriginLocation));
	}
	return Transform;
}

TSharedRef<FVoxelLayerTracker> FVoxelLayerTracker::Create(UWorld* World, AActor* Owner)
{
	const TSharedRef<FVoxelLayerTracker> Tracker = MakeShared<FVoxelLayerTracker>(World, Owner);
	if (Owner)
	{
		// Must be set before the Update below, because new layer stamps copy the transform.
		Tracker->LocalToWorld = GetOwnerTransform(World, *Owner);
	}

	// Captures the counter weakly and not the tracker, so a bound handler neither keeps the
	// tracker alive nor touches it after its destruction.
	const auto Bump = [WeakCounter = TWeakPtr<std::atomic<uint64>>(Tracker->ChangeCounter)]
	{
		if (const TSharedPtr<std::atomic<uint64>> Counter = WeakCounter.Pin())
		{
			++*Counter;
		}
	};
	Tracker->RefreshAllHandle = GVoxelOnRefreshAll.AddLambda(Bump);
	Tracker->StackLoadedHandle = UVoxelLayerStack::OnLayerStackLoaded.AddLambda(Bump);
	if (World)
	{
		const TSharedRef<FVoxelStampManager> Manager = FVoxelStampManager::GetShared(Tracker->WorldKey, World);
		Tracker->StampManager = Manager;
		Tracker->StampsChangedHandle = Manager->OnChanged.AddLambda(Bump);
	}

	// Leaves Layers set before anyone sees the tracker; the getters in FVoxelLayers rely on that
	// when they call ToSharedRef.
	Tracker->Update();
	return Tracker;
}

void FVoxelLayerTracker::Update()
{
	if (const TSharedPtr<FVoxelStampManager> Manager = StampManager.Pin())
	{
		// Flushed before the counter is read, so that a bump caused by the flush is handled in
		// this same pass.
		Manager->FlushPendingStamps();
	}

	// Read once: a change made while rebuilding moves the counter past it and rebuilds again.
	const uint64 Serial = ChangeCounter->load();
	if (Layers && Layers->Serial == Serial)
	{
		return;
	}

	bool bAnyStampsRebuilt = false;
	// Successive snapshots share the tracker's one dependency, so invalidating it also reaches
	// results computed from older snapshots.
	const TSharedRef<FVoxelLayers> NewLayers = MakeShared<FVoxelLayers>(Dependency);
	NewLayers->World = World;
	NewLayers->Serial = Serial;

	// Visits the loaded stack objects of the whole process. Templates such as class default
	// objects are not real stacks, and garbage ones are about to go away.
	for (TObjectIterator<UVoxelLayerStack> It; It; ++It)
	{
		const UVoxelLayerStack& Stack = **It;
		if (Stack.IsTemplate() || Stack.IsGarbage())
		{
			continue;
		}

		TSet<const UVoxelLayer*> Seen;
		// These two run on from the height layers into the volume layers without a reset: the
		// first volume layer is chained to the topmost height layer, and a rebuilt height layer
		// forces the volume layers to rebuild too.
		bool bBelowChanged = false;
		const FVoxelLayerStamps* PreviousStamps = nullptr;
		// Null entries are skipped silently, while a repeated layer is reported and only its first
		// use counts.
		const auto Admit = [&](const UVoxelLayer* Layer)
		{
			if (!Layer)
			{
				return false;
			}
			if (Seen.Contains(Layer))
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Layer {0} is used twice in stack {1}"), Layer, &Stack);
				return false;
			}
			Seen.Add(Layer);
			return true;
		};

		TSharedPtr<const FVoxelHeightLayerRuntime> LastHeight;
		for (const UVoxelHeightLayer* Layer : Stack.HeightLayers)
		{
			if (!Admit(Layer))
			{
				continue;
			}
			const TSharedRef<FVoxelLayerStamps> Stamps = GetLayerStamps(Stack, *Layer, bAnyStampsRebuilt, bBelowChanged, PreviousStamps);
			const FVoxelWeakStackLayer Key(EVoxelLayerType::Height, FVoxelObjectPtr(&Stack), FVoxelObjectPtr(Layer));

			const TSharedRef<FVoxelHeightLayerRuntime> Runtime = MakeShared<FVoxelHeightLayerRuntime>();
			Runtime->WeakStackLayer = Key;
			// These futures may still be building when the snapshot is published.
			Runtime->StampTrees = Stamps->StampTrees;
			Runtime->MaxDistance = Stack.MaxDistance;
			Runtime->LayerBelow = LastHeight;
			LastHeight = Runtime;
			if (!NewLayers->HeightLayers.Contains(Key))
			{
				NewLayers->HeightLayers.Add(Key, Runtime);
			}
		}

		TSharedPtr<const FVoxelVolumeLayerRuntime> LastVolume;
		for (const UVoxelVolumeLayer* Layer : Stack.VolumeLayers)
		{
			if (!Admit(Layer))
			{
				continue;
			}
			const TSharedRef<FVoxelLayerStamps> Stamps = GetLayerStamps(Stack, *Layer, bAnyStampsRebuilt, bBelowChanged, PreviousStamps);
			const FVoxelWeakStackLayer Key(EVoxelLayerType::Volume, FVoxelObjectPtr(&Stack), FVoxelObjectPtr(Layer));

			const TSharedRef<FVoxelVolumeLayerRuntime> Runtime = MakeShared<FVoxelVolumeLayerRuntime>();
			Runtime->WeakStackLayer = Key;
			Runtime->StampTrees = Stamps->StampTrees;
			Runtime->Bounds = Stamps->Bounds;
			// Only the lowest volume layer links to the height layers. With heights A, B and
			// volumes C, D, C gets B as HeightLayer, while D gets C as LayerBelow and no
			// HeightLayer.
			Runtime->HeightLayer = LastVolume ? nullptr : LastHeight;
			Runtime->LayerBelow = LastVolume;
			LastVolume = Runtime;
			if (!NewLayers->VolumeLayers.Contains(Key))
			{
				NewLayers->VolumeLayers.Add(Key, Runtime);
			}
		}
	}

	// Keeps the previous snapshot alive for the comparison after the swap.
	const TSharedPtr<FVoxelLayers> OldLayers = Layers;
	Layers = NewLayers;

	// Map keys are unique, so equal counts plus each new key being found in the old map prove the
	// key sets equal.
	const auto SameKeys = [](const auto& New, const auto& Old)
	{
		if (New.Num() != Old.Num())
		{
			return false;
		}
		for (const auto& It : New)
		{
			if (!Old.Contains(It.Key))
			{
				return false;
			}
		}
		return true;
	};
	// A stamp change within a known layer does not count here: the layer's own level dependencies
	// cover it. The first build has no old snapshot and therefore invalidates.
	const bool bUnchanged = OldLayers
		&& SameKeys(NewLayers->HeightLayers, OldLayers->HeightLayers)
		&& SameKeys(NewLayers->VolumeLayers, OldLayers->VolumeLayers)
		&& !bAnyStampsRebuilt;
	if (!bUnchanged)
	{
		Dependency->Invalidate();
	}
}

// Call this bottom to top within a stack: the reference parameters carry the state of the layer
// below to the next call.
TSharedRef<FVoxelLayerStamps> FVoxelLayerTracker::GetLayerStamps(const UVoxelLayerStack& Stack, const UVoxelLayer& Layer, bool& bAnyStampsRebuilt, bool& bBelowChanged, const FVoxelLayerStamps*& PreviousStamps)
{
	TSharedPtr<FVoxelLayerStamps>& Entry = LayerToStamps.FindOrAdd(FStackLayerKey{FVoxelObjectPtr(&Stack), FVoxelObjectPtr(&Layer)});
	// Distance and transform are fixed when the object is constructed, so a change needs a new
	// object. The comparison is exact because Tick has already filtered out tiny moves.
	if (!Entry || Entry->MaxDistance != Stack.MaxDistance || !TransformsEqual(Entry->LocalToWorld, LocalToWorld, 0))
	{
		Entry = MakeShared<FVoxelLayerStamps>(*this, Stack.MaxDistance, Layer);
		Entry->BindToStampList();
		bAnyStampsRebuilt = true;
	}
	if (bBelowChanged)
	{
		// The trees here are built on those below, so they must be rebuilt even if this layer's
		// own stamps did not change. Bumping the counter gets Update past its early return.
		++*Entry->ChangeCounter;
	}
	if (Entry->Update(PreviousStamps))
	{
		bBelowChanged = true;
	}
	// The raw pointer stays valid for the next call because LayerToStamps owns the object.
	PreviousStamps = Entry.Get();
	return Entry.ToSharedRef();
}

// Created on the first request for a world. The cast relies on this registry name being used for
// no other singleton type.
FVoxelLayerTrackerSubsystem& FVoxelLayerTrackerSubsystem::Get(UWorld& World)
{
	const TSharedPtr<FVoxelWorldSingleton> Object = FVoxelWorldSingletonRegistry::GetOrCreate(FObjectKey(&World), &World, DizedNames::LayerTrackerSubsystem, []
	{
		return TSharedPtr<FVoxelWorldSingleton>(MakeShared<FVoxelLayerTrackerSubsystem>());
	});
	return static_cast<FVoxelLayerTrackerSubsystem&>(*Object);
}

namespace
{
	// The engine's debug colours, picked by a layer's index.
	const FColor GLayerDebugColors[] = {
		FColor::Red, FColor::Green, FColor::Blue, FColor::Yellow, FColor::Cyan, FColor::Magenta,
		FColor::Orange, FColor::Purple, FColor::Turquoise, FColor::Silver, FColor::Emerald,
	};

	void PostLayerLabel(const FVoxelWeakStackLayer& Key, const FColor& Color)
	{
		if (!GEngine)
		{
			return;
		}
		const UObject* Layer = Key.Layer.Resolve();
		// The key's hash serves as the message id, so a layer replaces its own label instead of
		// adding lines. A duration of zero shows it for one frame.
		GEngine->AddOnScreenDebugMessage(uint64(GetTypeHash(Key)), 0.0f, Color, TEXT("Layer ") + (Layer ? Layer->GetName() : FString(TEXT("None"))));
	}

	// One level of each volume layer's level-0 tree, a new level every two seconds.
	void DrawStampTrees(UWorld* World, const FVoxelLayers& Layers)
	{
		// At 7.3 seconds this gives level 3.
		const int32 Level = FMath::FloorToInt32(FPlatformTime::Seconds() / 2.0);
		int32 LayerIndex = 0;
		for (const auto& It : Layers.VolumeLayers)
		{
			// The index advances even for a layer without a tree, so colours do not shift when a
			// tree appears. With eleven colours, the twelfth layer is red again.
			const FColor Color = GLayerDebugColors[LayerIndex++ % UE_ARRAY_COUNT(GLayerDebugColors)];
			const TSharedPtr<const FVoxelStampTree> Tree = It.Value->GetStampTree(0);
			if (!Tree)
			{
				continue;
			}
			FVoxelDebugDrawer Drawer(World);
			Drawer.OneFrame().OffsetByWorldOrigin().Color(Color.ReinterpretAsLinear());
			Tree->Tree.DrawDebugLevel([&](const FVoxelBox& Box)
			{
				Drawer.DrawBox(Box, FMatrix::Identity);
			}, Level);
			PostLayerLabel(It.Key, Color);
		}
	}

	// Every stamp's boxes over all levels, each distinct box once.
	void DrawStampBounds(UWorld* World, const FVoxelLayers& Layers)
	{
		// Levels can share one tree, and a stamp can appear in several, so without this set the
		// same box would be drawn repeatedly. The stamp is part of the key: two stamps with equal
		// boxes are both drawn.
		TSet<TPair<const FVoxelStampRuntime*, FVoxelBox>> Drawn;
		FVoxelDebugDrawer Drawer(World);
		Drawer.OneFrame().OffsetByWorldOrigin();
		const auto DrawTrees = [&](const FVoxelWeakStackLayer& Key, const TArray<TSharedRef<FVoxelStampTreeFuture>>& Trees)
		{
			for (const TSharedRef<FVoxelStampTreeFuture>& Future : Trees)
			{
				const TSharedPtr<const FVoxelStampTree> Tree = Future->Get();
				if (!Tree)
				{
					continue;
				}
				for (int32 Index = 0; Index < Tree->NumEntries(); Index++)
				{
					const FVoxelBox& Box = Tree->GetEntryBounds(Index);
					bool bAlreadyDrawn = false;
					Drawn.Add({&Tree->GetEntryRuntime(Index), Box}, &bAlreadyDrawn);
					if (!bAlreadyDrawn)
					{
						Drawer.DrawBox(Box, FMatrix::Identity);
					}
				}
			}
			PostLayerLabel(Key, FColor::Red);
		};
		for (const auto& It : Layers.HeightLayers)
		{
			DrawTrees(It.Key, It.Value->StampTrees);
		}
		for (const auto& It : Layers.VolumeLayers)
		{
			DrawTrees(It.Key, It.Value->StampTrees);
		}
	}
}

// Has no owner, so its transform is never taken from an actor. Tick updates this tracker but does
// not create it.
TSharedRef<FVoxelLayerTracker> FVoxelLayerTrackerSubsystem::GetDefaultTracker()
{
	if (!DefaultTracker)
	{
		DefaultTracker = FVoxelLayerTracker::Create(GetWorld(), nullptr);
	}
	return DefaultTracker.ToSharedRef();
}

// The tracker stays in the map until Tick finds that its owner no longer resolves.
TSharedRef<FVoxelLayerTracker> FVoxelLayerTrackerSubsystem::FindOrAddTracker(AActor& Owner)
{
	TSharedPtr<FVoxelLayerTracker>& Tracker = ActorTrackers.FindOrAdd(FVoxelObjectPtr(&Owner));
	if (!Tracker)
	{
		Tracker = FVoxelLayerTracker::Create(GetWorld(), &Owner);
	}
	return Tracker.ToSharedRef();
}

void FVoxelLayerTrackerSubsystem::Tick()
{
	if (DefaultTracker)
	{
		DefaultTracker->Update();
	}

	// Collected first and removed after the loop, since the map must not change while it is being
	// iterated.
	TArray<FVoxelObjectPtr> Gone;
	for (const auto& It : ActorTrackers)
	{
		const AActor* Owner = Cast<AActor>(It.Key.Resolve());
		if (!Owner || !It.Value)
		{
			Gone.Add(It.Key);
			continue;
		}
		FVoxelLayerTracker& Tracker = *It.Value;
		const FTransform Transform = FVoxelLayerTracker::GetOwnerTransform(GetWorld(), *Owner);
		// Compares with the last accepted transform, not with that of the previous tick, so slow
		// drift adds up: two steps of 0.00006 pass the tolerance together.
		if (!FVoxelLayerTracker::TransformsEqual(Transform, Tracker.LocalToWorld, 1e-4))
		{
			Tracker.LocalToWorld = Transform;
			// Update looks only at the counter, so a new transform without this bump would go
			// unnoticed.
			++*Tracker.ChangeCounter;
		}
		Tracker.Update();
	}
	for (const FVoxelObjectPtr& Key : Gone)
	{
		ActorTrackers.Remove(Key);
	}

	const bool bShowTree = GVoxelStampShowTree.load(std::memory_order_relaxed);
	// Nothing can be selected in this build: the selected stamps are all of them.
	const bool bShowBounds = GVoxelShowStampBounds.load(std::memory_order_relaxed) || GVoxelStampShowSelectedBounds.load(std::memory_order_relaxed);
	if (!bShowTree && !bShowBounds)
	{
		return;
	}
	UWorld* World = GetWorld();
	// Only the default tracker's layers are drawn, not those of the actor trackers.
	const TSharedPtr<FVoxelLayers> Layers = DefaultTracker ? DefaultTracker->Layers : nullptr;
	if (!World || !Layers)
	{
		return;
	}
	if (bShowTree)
	{
		DrawStampTrees(World, *Layers);
	}
	if (bShowBounds)
	{
		DrawStampBounds(World, *Layers);
	}
}
