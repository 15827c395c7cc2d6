#pragma once

#include "CoreMinimal.h"
#include "AI/NavigationTiledMesh.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

#include <map>

#include "NavigationSystemBase.generated.h"

class AActor;
class UActorComponent;
class UWorld;

// A world's navigation system. Headless worlds have none unless one is set: code that builds
// navigation data asks for the world's system and must cope with its absence.
//
//     UNavigationSystemV1* System = NewObject<UNavigationSystemV1>();
//     FNavigationSystem::SetCurrent(World, System);
//     System->RegisterNavigationInvoker(*Walker, 3000.f, 3000.f);
//     System->UpdateComponentInNavOctree(*Component);      // after the component's geometry changed
//     const FPathFindingResult Result = System->FindPathSync(FPathFindingQuery(Start, End));
//
// Game thread only. Components' geometry is gathered when they ask (UpdateComponentInNavOctree),
// the navigation mesh's dirty tiles are rebuilt before each query or at Build.
UCLASS(Abstract)
class UNavigationSystemBase : public UObject
{
	GENERATED_BODY()
};

// An invoker as the navigation system sees it at one moment.
struct FNavigationInvokerRaw
{
	FVector Location = FVector::ZeroVector;
	float RadiusMin = 0.f;
	float RadiusMax = 0.f;
};

struct FNavLocation
{
	FVector Location = FVector::ZeroVector;
};

struct FPathFindingQuery
{
	FVector StartLocation = FVector::ZeroVector;
	FVector EndLocation = FVector::ZeroVector;

	FPathFindingQuery() = default;
	FPathFindingQuery(const FVector& InStart, const FVector& InEnd)
		: StartLocation(InStart)
		, EndLocation(InEnd)
	{
	}
};

namespace ENavigationQueryResult
{
	enum Type : uint8
	{
		Invalid,
		Error,
		Fail,
		Success,
	};
}

struct FNavigationPath
{
	TArray<FVector> PathPoints;
	const TArray<FVector>& GetPathPoints() const { return PathPoints; }
};

struct FPathFindingResult
{
	ENavigationQueryResult::Type Result = ENavigationQueryResult::Invalid;
	TSharedPtr<FNavigationPath> Path;

	bool IsSuccessful() const { return Result == ENavigationQueryResult::Success; }
};

UCLASS()
class UNavigationSystemV1 : public UNavigationSystemBase
{
	GENERATED_BODY()

public:
	UNavigationSystemV1();
	~UNavigationSystemV1() override;

	// Navigation is built only around navigation invokers, not over the whole navigable bounds.
	bool bGenerateNavigationOnlyAroundNavigationInvokers = false;

	// A disabled system ignores octree updates.
	bool IsEnabled() const { return bEnabled; }
	void SetEnabled(bool bInEnabled) { bEnabled = bInEnabled; }

	// Registering again changes the radii and keeps the invoker's place in the order.
	void RegisterNavigationInvoker(AActor& Invoker, float TileGenerationRadius, float TileRemovalRadius);
	void UnregisterNavigationInvoker(AActor& Invoker);
	// The live invokers in registration order, at their owners' current locations.
	TArray<FNavigationInvokerRaw> GetInvokerLocations() const;

	// Re-gathers the component's geometry when it is navigation-relevant and registered, else drops
	// it; the tiles under its old and new bounds become dirty.
	void UpdateComponentInNavOctree(UActorComponent& Component);
	// Components whose geometry is in the octree.
	int32 NumOctreeElements() const { return int32(Elements.size()); }

	// Rebuilds the dirty tiles now; returns how many.
	int32 Build();
	bool ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent = FVector(50, 50, 250));
	FPathFindingResult FindPathSync(const FPathFindingQuery& Query);

	FNavTiledMesh& GetNavMesh() { return NavMesh; }
	int64 GetNumTilesRebuilt() const { return NavMesh.NumTilesRebuilt; }

private:
	struct FInvoker
	{
		TWeakObjectPtr<AActor> Actor;
		float RadiusMin = 0.f;
		float RadiusMax = 0.f;
	};
	struct FElement
	{
		TWeakObjectPtr<UActorComponent> Component;
		uint64 SourceId = 0;
	};

	bool bEnabled = true;
	TArray<FInvoker> Invokers;
	std::map<const UActorComponent*, FElement> Elements;
	uint64 NextSourceId = 1;
	FNavTiledMesh NavMesh;
};

namespace FNavigationSystem
{
	// The world's navigation system, null when it has none (the headless default).
	UNavigationSystemBase* GetCurrent(const UWorld* World);
	template <typename T>
	T* GetCurrent(const UWorld* World)
	{
		UNavigationSystemBase* System = GetCurrent(World);
		return System && System->IsA(T::StaticClass()) ? static_cast<T*>(System) : nullptr;
	}
	// Stand-in only: gives the world a navigation system (null removes it). The world does not own it.
	void SetCurrent(const UWorld* World, UNavigationSystemBase* System);
}
