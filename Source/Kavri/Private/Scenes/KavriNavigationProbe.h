#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UNavigationSystemV1;
class UWorld;

// The navigation half of the walker run: it gives the world a navigation system that builds only
// around invokers, makes the walker a navigation invoker of radius 3000, and on request looks for
// a path from the walker to a point ahead of it on the voxel terrain's navigation mesh.
//
//     FKavriNavigationProbe Probe(*World, *Walker);   // before the voxel world's first state
//     if (Frame == 150) { Probe.FindPathTo(Walker->GetActorLocation() + FVector(2000, 0, 0)); }
//     Probe.PrintSummary();                          // "navigation: ..., tiles rebuilt N"
//
// Game thread. The system it made stays the world's until the probe is destroyed; a world that
// already has one keeps it and only gains the invoker.
class FKavriNavigationProbe
{
public:
	static constexpr float InvokerRadius = 3000.f;

	FKavriNavigationProbe(UWorld& InWorld, AActor& InWalker);
	~FKavriNavigationProbe();
	FKavriNavigationProbe(const FKavriNavigationProbe&) = delete;
	FKavriNavigationProbe& operator=(const FKavriNavigationProbe&) = delete;

	// A path from the walker's projection to Goal's; remembers and returns whether one was found.
	bool FindPathTo(const FVector& Goal);

	UNavigationSystemV1* GetNavigationSystem() const;
	int64 GetTilesRebuilt() const;
	int32 GetNumPathsFound() const { return NumPathsFound; }
	int32 GetNumPathsSearched() const { return NumPathsSearched; }
	// One line: paths found of searched, last path length and points, navigation components, tiles rebuilt.
	FString GetSummary() const;
	void PrintSummary() const;

private:
	TWeakObjectPtr<UWorld> World;
	TWeakObjectPtr<AActor> Walker;
	TWeakObjectPtr<UNavigationSystemV1> System;
	bool bOwnsSystem = false;
	int32 NumPathsFound = 0;
	int32 NumPathsSearched = 0;
	int32 LastNumPoints = 0;
	double LastLength = 0.0;
};
