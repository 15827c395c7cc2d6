#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "Singletons/VoxelWorldSingleton.h"
#include "Layers/VoxelLayers.h"
#include "Layers/VoxelLayerStamps.h"

class AActor;

// Produces a world's layers snapshot and keeps it current. A tracker belongs to one world and,
// optionally, one owner actor whose root component places the layers in the world. Update flushes
// the world's pending stamps and rebuilds only when the change counter moved (stamps, any stack
// loading, "voxel.RefreshAll", the owner moving, a layer's stamps changing); a rebuild reuses the
// stamp data of unchanged layers and invalidates Dependency when the snapshot's content changed.
//
//     const TSharedRef<FVoxelLayerTracker> Tracker = FVoxelLayerTracker::Create(World, Owner);
//     Tracker->Update();
//     const TSharedPtr<FVoxelLayers> Layers = Tracker->Layers;
//
// Game thread only; the counter is atomic so callbacks may bump it from anywhere.
class FVoxelLayerTracker : public TSharedFromThis<FVoxelLayerTracker>
{
public:
	const FObjectKey WorldKey;
	const FVoxelObjectPtr World;
	const FVoxelObjectPtr Owner;
	const TSharedRef<std::atomic<uint64>> ChangeCounter;
	FTransform LocalToWorld = FTransform::Identity;
	const TSharedRef<FVoxelDependency> Dependency;
	TSharedPtr<FVoxelLayers> Layers;

	static TSharedRef<FVoxelLayerTracker> Create(UWorld* World, AActor* Owner);

	void Update();

	// The owner's root transform plus the world origin; identity without a root component.
	static FTransform GetOwnerTransform(UWorld* World, const AActor& Owner);
	// Per component within Tolerance (translation, rotation, scale), q and -q being one rotation and
	// a NaN component equal to anything.
	static bool TransformsEqual(const FTransform& A, const FTransform& B, double Tolerance);

	FVoxelLayerTracker(UWorld* InWorld, AActor* InOwner);
	~FVoxelLayerTracker();

private:
	TWeakPtr<FVoxelStampManager> StampManager;
	FDelegateHandle RefreshAllHandle;
	FDelegateHandle StackLoadedHandle;
	FDelegateHandle StampsChangedHandle;

	struct FStackLayerKey
	{
		FVoxelObjectPtr Stack;
		FVoxelObjectPtr Layer;

		bool operator==(const FStackLayerKey& Other) const = default;
		friend uint32 GetTypeHash(const FStackLayerKey& Key)
		{
			return GetTypeHash(Key.Stack) ^ (GetTypeHash(Key.Layer) * 31u);
		}
	};

	// Keyed by stack and layer: the trees of a layer chain onto the layer below in its own stack,
	// so a layer listed by two stacks needs stamp data per stack.
	TVoxelHashMap<FStackLayerKey, TSharedPtr<FVoxelLayerStamps>> LayerToStamps;

	TSharedRef<FVoxelLayerStamps> GetLayerStamps(const UVoxelLayerStack& Stack, const UVoxelLayer& Layer, bool& bAnyStampsRebuilt, bool& bBelowChanged, const FVoxelLayerStamps*& PreviousStamps);
};

// The trackers of one world: the default one, and one per owner actor, moved with their owners
// every tick. Made on demand under "FVoxelLayerTrackerSubsystem".
class FVoxelLayerTrackerSubsystem : public FVoxelWorldSingleton
{
public:
	static FVoxelLayerTrackerSubsystem& Get(UWorld& World);

	TSharedPtr<FVoxelLayerTracker> DefaultTracker;
	TVoxelHashMap<FVoxelObjectPtr, TSharedPtr<FVoxelLayerTracker>> ActorTrackers;

	TSharedRef<FVoxelLayerTracker> GetDefaultTracker();
	TSharedRef<FVoxelLayerTracker> FindOrAddTracker(AActor& Owner);

	void Tick() override;
};
