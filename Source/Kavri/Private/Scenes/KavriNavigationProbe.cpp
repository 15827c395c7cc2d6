/*
 * Gives one actor a navigation mesh to walk on and measures paths across it. The constructor picks
 * the navigation system and registers the walker as an invoker, and the destructor takes both
 * back. World, walker and system are held weakly, so a search or a tile count made after one of
 * them is gone yields false or zero.
 */
#include "Scenes/KavriNavigationProbe.h"

#include "AI/NavigationSystemBase.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriNavigation, Log, All);

FKavriNavigationProbe::FKavriNavigationProbe(UWorld& InWorld, AActor& InWalker)
	: World(&InWorld)
	, Walker(&InWalker)
{
	UNavigationSystemV1* Existing = FNavigationSystem::GetCurrent<UNavigationSystemV1>(&InWorld);
	if (!Existing)
	{
		Existing = NewObject<UNavigationSystemV1>();
		// System is a weak pointer and keeps nothing alive, so the root set guards the new object
		// from garbage collection until the destructor.
		Existing->AddToRoot();
		Existing->bGenerateNavigationOnlyAroundNavigationInvokers = true;
		FNavigationSystem::SetCurrent(&InWorld, Existing);
		bOwnsSystem = true;
	}
	System = Existing;
	Existing->RegisterNavigationInvoker(InWalker, InvokerRadius, InvokerRadius);
}

FKavriNavigationProbe::~FKavriNavigationProbe()
{
	UNavigationSystemV1* Current = System.Get();
	if (!Current)
	{
		return;
	}
	if (AActor* Actor = Walker.Get())
	{
		Current->UnregisterNavigationInvoker(*Actor);
	}
	if (bOwnsSystem)
	{
		// The world lets go of the system before it leaves the root set, so it is not left
		// pointing at a collectable object.
		if (UWorld* Owner = World.Get())
		{
			FNavigationSystem::SetCurrent(Owner, nullptr);
		}
		Current->RemoveFromRoot();
	}
}

UNavigationSystemV1* FKavriNavigationProbe::GetNavigationSystem() const
{
	return System.Get();
}

int64 FKavriNavigationProbe::GetTilesRebuilt() const
{
	const UNavigationSystemV1* Current = System.Get();
	return Current ? Current->GetNumTilesRebuilt() : 0;
}

bool FKavriNavigationProbe::FindPathTo(const FVector& Goal)
{
	UNavigationSystemV1* Current = System.Get();
	const AActor* Actor = Walker.Get();
	// Counted before the first check, so failed searches count too.
	NumPathsSearched++;
	if (!Current || !Actor)
	{
		return false;
	}
	const FVector Start = Actor->GetActorLocation();
	// Generous heights: the walker stands above the ground, the goal's ground is unknown.
	const FVector Extent(200, 200, 2000);
	FNavLocation StartOnMesh;
	FNavLocation EndOnMesh;
	if (!Current->ProjectPointToNavigation(Start, StartOnMesh, Extent) || !Current->ProjectPointToNavigation(Goal, EndOnMesh, Extent))
	{
		return false;
	}
	const FPathFindingResult Result = Current->FindPathSync(FPathFindingQuery(StartOnMesh.Location, EndOnMesh.Location));
	if (!Result.IsSuccessful())
	{
		return false;
	}
	const TArray<FVector>& Points = Result.Path->GetPathPoints();
	// Reached only on success: after a failed search the summary still shows the last path found.
	LastNumPoints = Points.Num();
	LastLength = 0.0;
	for (int32 Index = 1; Index < Points.Num(); Index++)
	{
		// Points (0, 0, 0), (300, 0, 0) and (300, 400, 0) add up to 700.
		LastLength += FVector::Distance(Points[Index - 1], Points[Index]);
	}
	NumPathsFound++;
	return true;
}

FString FKavriNavigationProbe::GetSummary() const
{
	const UNavigationSystemV1* Current = System.Get();
	return FString::Printf(TEXT("navigation: paths found %d of %d, last path %.0f units in %d points, navigation components %d, tiles rebuilt %lld"),
		NumPathsFound, NumPathsSearched, LastLength, LastNumPoints, Current ? Current->NumOctreeElements() : 0, (long long)GetTilesRebuilt());
}

void FKavriNavigationProbe::PrintSummary() const
{
	UE_LOG(LogKavriNavigation, Display, TEXT("%s"), *GetSummary());
}
