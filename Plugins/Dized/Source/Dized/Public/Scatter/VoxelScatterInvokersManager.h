#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashSet.h"
#include "Objects/VoxelObjectPtr.h"
#include "Singletons/VoxelWorldSingleton.h"
#include "Tasks/VoxelSpinLock.h"

class FVoxelDependency;
class UVoxelScatterInvokerComponent;
struct FVoxelSubsystem;
struct FVoxelWorldConfig;

// The snapped invoker positions one world state scatters around. Every frame the world's
// FVoxelScatterInvokersManager recomputes them; a new list is published (and Dependency
// invalidated) only when a snapped position changed:
//
//     const TSharedRef<FVoxelScatterInvokersView> View = FVoxelScatterInvokersManager::Get(*World)->CreateView(Subsystem);
//     Collector.AddDependency(*View->Dependency);
//     const TSharedRef<const TArray<FVector>> Positions = View->GetPositions();   // any thread
//
// Update runs on the game thread; published arrays are never modified and may be kept by any
// thread.
class DIZED_API FVoxelScatterInvokersView : public TSharedFromThis<FVoxelScatterInvokersView>
{
public:
	bool bUseCamera = false;
	float CameraPositionPrecision = 0.f;
	// Named "FVoxelScatterInvokersView".
	const TSharedRef<FVoxelDependency> Dependency;
	// Game thread: the list of the last update.
	TArray<FVector> LastPositions;

	explicit FVoxelScatterInvokersView(const FVoxelWorldConfig& Config);

	// The published list; empty before the first publication.
	[[nodiscard]] TSharedRef<const TArray<FVector>> GetPositions() const;
	// Null before the first update.
	[[nodiscard]] TSharedPtr<const TArray<FVector>> GetPublishedPositions() const;

	// Game thread: snaps the enabled invokers (and the camera) and publishes a changed list.
	void Update(const FVoxelObjectPtr& World, const TVoxelHashSet<UVoxelScatterInvokerComponent*>& InvokerComponents);

private:
	mutable FVoxelSpinLock Lock;
	TSharedPtr<const TArray<FVector>> Positions;
};

// Per world ("FVoxelScatterInvokersManager"): the registered invoker components and the views to
// update each tick. Game thread.
class DIZED_API FVoxelScatterInvokersManager : public FVoxelWorldSingleton
{
public:
	TVoxelHashSet<UVoxelScatterInvokerComponent*> InvokerComponents;
	TArray<TWeakPtr<FVoxelScatterInvokersView>> Views;

	[[nodiscard]] static TSharedRef<FVoxelScatterInvokersManager> Get(UWorld& World);

	// A view of the subsystem's world configuration, updated once before it is returned.
	[[nodiscard]] TSharedRef<FVoxelScatterInvokersView> CreateView(const FVoxelSubsystem& Subsystem);
	[[nodiscard]] TSharedRef<FVoxelScatterInvokersView> CreateView(const FVoxelWorldConfig& Config);

	void AddInvoker(UVoxelScatterInvokerComponent& Component);
	void RemoveInvoker(UVoxelScatterInvokerComponent& Component);

	//~ Begin FVoxelWorldSingleton
	void Tick() override;
	// Drops invokers the collector cleared (destroyed).
	void AddReferencedObjects(FReferenceCollector& Collector) override;
	//~ End FVoxelWorldSingleton
};
