#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "Tasks/VoxelTicker.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldEvent.h"

class AVoxelWorld;
class FReferenceCollector;
class FVoxelLayers;
class FVoxelState;
class UPrimitiveComponent;
class USceneComponent;

// The live side of a voxel world actor: the state on screen (State), at most one state computing
// (NewState), the pool of generated components and the actor's event lists.
//
//     const TSharedRef<FVoxelWorldRuntime> Runtime = MakeShared<FVoxelWorldRuntime>(VoxelWorld);
//     Runtime->Initialize();                       // starts the first state
//     Runtime->Tick();                             // promotes a finished state, starts a new one when needed
//
// Ticked on the game thread at the start of its world's tick, by the kit's ticker and by the
// actor's begin-play wait, so possibly several times a frame. It never blocks on a state.
class FVoxelWorldRuntime : public FVoxelTicker, public TSharedFromThis<FVoxelWorldRuntime>
{
public:
	const FVoxelObjectPtr World;

	FVoxelWorldEventList OnInvalidated;
	TSharedPtr<FVoxelWorldEventList> PendingOnNextStateRendered;
	TSharedPtr<FVoxelState> NewState;
	TSharedPtr<FVoxelState> State;
	// Every component this runtime made; entries of destroyed ones stay.
	TArray<FVoxelObjectPtr> Components;

	// Broadcast on the game thread by every runtime right after a state rendered, whatever ticked
	// it: a world tick, or a wait of the game thread that renders several states in one frame.
	// What follows the states one by one sees each of them here, not only the last of a frame.
	static TMulticastDelegate<void(FVoxelWorldRuntime&, FVoxelState&)> OnStateRendered;

	explicit FVoxelWorldRuntime(AVoxelWorld& VoxelWorld);
	~FVoxelWorldRuntime() override;

	void Initialize();
	void Tick() override
	{
		TickImpl(true);
	}
	// The tick of the actor's begin-play wait: it does not wait for procedural generation, which
	// needs the game thread the wait is blocking.
	void TickWithoutPCGWait()
	{
		TickImpl(false);
	}

	// A component of that class attached to the actor's root: a pooled one when there is one
	// (last returned first), else a new registered one. Null when the actor or its root is gone.
	USceneComponent* CreateComponent(UClass* Class);
	template <typename T>
	T* CreateComponent()
	{
		return static_cast<T*>(CreateComponent(T::StaticClass()));
	}
	// Back to the pool with an identity relative transform; still registered, so clear it first.
	void RemoveComponent(USceneComponent* Component);
	void RemoveComponents(UClass* Class, TConstArrayView<USceneComponent*> InComponents);

	void AddReferencedObjects(FReferenceCollector& Collector);


private:
	TVoxelHashMap<UClass*, TArray<FVoxelObjectPtr>> ComponentPools;
	// Refilled every tick, so that a tick without change allocates nothing.
	FVoxelWorldConfig ScratchConfig;
	FDelegateHandle WorldTickStartHandle;

	void TickImpl(bool bAllowPCGWait);
	// Makes the state from ScratchConfig and the layers; stores it in NewState.
	void StartNewState(const TSharedRef<const FVoxelLayers>& Layers);
	bool IsPCGGenerating(const UWorld& InWorld) const;
};
