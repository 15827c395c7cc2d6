/*
 * Polls weakly held actors for mesh components that are new and untagged or whose instance count
 * changed, and reports their actors through OnActorChanged. TickWatchedActors can spread one scan
 * over several calls by keeping its place in WatchedCursor, and idles between scans.
 * BoundMeshComponents holds the last count seen for each component, which the next scan compares
 * against.
 */
#include "Activator/MeshBlendPooledActors.h"

#include "Blending/AutoBlendOption.h"
#include "Blending/MeshBlendActorFunctions.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "GameFramework/Actor.h"
#include "Templates/Casts.h"

void FMeshBlendPooledActors::AddWatchedActor(AActor* Actor)
{
	if (Actor && !WatchedActors.Contains(TWeakObjectPtr<AActor>(Actor)))
	{
		WatchedActors.Add(Actor);
	}
}

bool FMeshBlendPooledActors::TickWatchedActors(const double Deadline)
{
	bJustFinishedScan = false;
	if (ScanCountdown != 0)
	{
		// With an interval of 4 the value runs 1, 2, 3, 0 after a finished scan, so the fourth
		// call scans again.
		ScanCountdown = (ScanCountdown + 1) % ScanInterval;
		return true;
	}
	while (WatchedCursor < WatchedActors.Num())
	{
		const int32 Index = WatchedCursor++;
		if (MeshBlend::IsBudgetExceeded(Deadline))
		{
			// This actor was not examined yet, so the next call resumes with it.
			WatchedCursor = Index;
			return false;
		}
		if (AActor* Actor = WatchedActors[Index].Get())
		{
			if (HaveComponentsChanged(Actor))
			{
				OnActorChanged.ExecuteIfBound(Actor);
			}
		}
		else
		{
			// The last actor moves into this index, so the cursor steps back to examine it too.
			WatchedActors.RemoveAtSwap(Index);
			WatchedCursor = Index;
		}
	}
	// Components destroyed since the last scan can never match again; dropping them keeps the map
	// as large as the watched meshes.
	for (auto It = BoundMeshComponents.CreateIterator(); It; ++It)
	{
		if (!It->Key.IsValid())
		{
			It.RemoveCurrent();
		}
	}
	WatchedCursor = 0;
	ScanCountdown = 1;
	bJustFinishedScan = true;
	return true;
}

bool FMeshBlendPooledActors::HaveComponentsChanged(AActor* Actor)
{
	TArray<UMeshComponent*, TInlineAllocator<8>> Components;
	Actor->GetComponents(Components);
	bool bChanged = false;
	for (UMeshComponent* Component : Components)
	{
		// No early exit: each component's count must be recorded now, or a later scan would report
		// the actor again.
		bChanged |= HasComponentChanged(Component);
	}
	return bChanged;
}

bool FMeshBlendPooledActors::HasComponentChanged(UMeshComponent* Component)
{
	const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component);
	const int32 Count = Instanced ? Instanced->GetInstanceCount() : 1;
	const FName HasDataTag = MeshBlendNames::HasPrimitiveDataTag();
	if (int32* Known = BoundMeshComponents.Find(TWeakObjectPtr<UMeshComponent>(Component)))
	{
		if (*Known == Count)
		{
			return false;
		}
		*Known = Count;
		Component->ComponentTags.Remove(HasDataTag);
		return true;
	}
	BoundMeshComponents.Add(TWeakObjectPtr<UMeshComponent>(Component), Count);
	// At first sight a component that already carries the tag is only recorded, not reported.
	return !Component->ComponentHasTag(HasDataTag);
}
