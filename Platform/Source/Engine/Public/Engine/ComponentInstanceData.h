#pragma once

#include "CoreMinimal.h"
#include "Templates/UniquePtr.h"

class FReferenceCollector;
class UActorComponent;

// When a construction script reruns, the engine destroys an actor's components and makes them
// again; what a component wants to keep it hands over in a record of its own type, applied to the
// new component once after the simple construction script and once after the user one.
enum class ECacheApplyPhase : uint8
{
	PostSimpleConstructionScript,
	PostUserConstructionScript,
};

// The base of every component's record: it remembers which component it came from.
class FActorComponentInstanceData
{
public:
	FActorComponentInstanceData() = default;
	explicit FActorComponentInstanceData(const UActorComponent* SourceComponent);
	virtual ~FActorComponentInstanceData() = default;

	// Records that hold nothing are dropped before the rerun.
	virtual bool ContainsData() const
	{
		return false;
	}
	virtual void ApplyToComponent(UActorComponent* Component, const ECacheApplyPhase CacheApplyPhase)
	{
	}
	virtual void AddReferencedObjects(FReferenceCollector& Collector)
	{
	}

	FName GetSourceComponentName() const
	{
		return SourceComponentName;
	}
	const UClass* GetSourceComponentClass() const
	{
		return SourceComponentClass;
	}

private:
	FName SourceComponentName;
	const UClass* SourceComponentClass = nullptr;
};

// Stand-in only: what the engine does with a component's record across a construction-script
// rerun (the stand-in's components do not declare records themselves, so the caller hands it
// over): the record is applied to the new component after the simple and then after the user
// construction script. A record that holds nothing is not applied.
namespace FComponentInstanceDataCache
{
	void ApplyRerun(FActorComponentInstanceData& Data, UActorComponent& NewComponent);
}
