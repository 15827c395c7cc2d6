#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "PCGComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "PCGPartitionActor.generated.h"

// The actor a partitioned procedural graph places its output of one grid cell in. Each local
// component it holds runs the graph of an original component for this cell; the original's owner
// is the actor the cell's output stands for.
UCLASS()
class APCGPartitionActor : public AActor
{
	GENERATED_BODY()

public:
	// Records that LocalComponent runs OriginalComponent's graph here; a second call for the same
	// local component replaces the first.
	void AddGraphInstance(UPCGComponent* OriginalComponent, UPCGComponent* LocalComponent)
	{
		for (FGraphInstance& Instance : GraphInstances)
		{
			if (Instance.Local.Get() == LocalComponent)
			{
				Instance.Original = OriginalComponent;
				return;
			}
		}
		GraphInstances.Add({OriginalComponent, LocalComponent});
	}
	// The original component LocalComponent stands for; null when it is none of this actor's.
	UPCGComponent* GetOriginalComponent(const UPCGComponent* LocalComponent) const
	{
		for (const FGraphInstance& Instance : GraphInstances)
		{
			if (LocalComponent && Instance.Local.Get() == LocalComponent)
			{
				return Instance.Original.Get();
			}
		}
		return nullptr;
	}

private:
	struct FGraphInstance
	{
		TWeakObjectPtr<UPCGComponent> Original;
		TWeakObjectPtr<UPCGComponent> Local;
	};
	TArray<FGraphInstance> GraphInstances;
};
