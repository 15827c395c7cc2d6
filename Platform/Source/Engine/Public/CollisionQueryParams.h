#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionTypes.h"

class AActor;
class UPrimitiveComponent;

// How a query treats bodies: which to ignore, and whether it wants complex collision (bodies
// whose setup traces complex as simple answer both).
struct FCollisionQueryParams
{
	FName TraceTag;
	bool bTraceComplex = false;
	TArray<const UPrimitiveComponent*> IgnoredComponents;
	TArray<const AActor*> IgnoredActors;

	FCollisionQueryParams() = default;
	explicit FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, const AActor* IgnoreActor = nullptr)
		: TraceTag(InTraceTag)
		, bTraceComplex(bInTraceComplex)
	{
		if (IgnoreActor)
		{
			IgnoredActors.Add(IgnoreActor);
		}
	}

	void AddIgnoredComponent(const UPrimitiveComponent* Component) { IgnoredComponents.AddUnique(Component); }
	void AddIgnoredActor(const AActor* Actor) { IgnoredActors.AddUnique(Actor); }

	static ENGINE_API const FCollisionQueryParams DefaultQueryParam;
};

// What a channel query answers to: by default every channel is taken as blocking.
struct FCollisionResponseParams
{
	FCollisionResponseContainer CollisionResponse;

	static ENGINE_API const FCollisionResponseParams DefaultResponseParam;
};

// The object types an object query looks for.
struct FCollisionObjectQueryParams
{
	uint32 ObjectTypesToQuery = 0;

	FCollisionObjectQueryParams() = default;
	explicit FCollisionObjectQueryParams(ECollisionChannel Channel) { AddObjectTypesToQuery(Channel); }

	void AddObjectTypesToQuery(ECollisionChannel Channel)
	{
		if (Channel >= 0 && Channel < 32)
		{
			ObjectTypesToQuery |= 1u << uint32(Channel);
		}
	}
	bool IsQueried(ECollisionChannel Channel) const
	{
		return Channel >= 0 && Channel < 32 && (ObjectTypesToQuery & (1u << uint32(Channel)));
	}
	bool IsValid() const { return ObjectTypesToQuery != 0; }
};
