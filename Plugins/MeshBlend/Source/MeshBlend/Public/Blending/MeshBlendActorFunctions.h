#pragma once

#include "CoreMinimal.h"
#include "Blending/AutoBlendOption.h"
#include "HAL/MonotonicClock.h"
#include "MeshBlendActorFunctions.generated.h"

class AActor;
class UAutoBlendUserData;
class UInstancedStaticMeshComponent;
class UMeshBlendProcessor;
class UMeshComponent;

// What mesh blending asks of actors and their mesh components: bounds for ordering by camera
// distance, and the components to write. Game thread.
USTRUCT()
struct FActorBounds
{
	GENERATED_BODY()

	UPROPERTY()
	FVector Origin = FVector::ZeroVector;

	// Length of the bounds' half extent.
	UPROPERTY()
	float Radius = 0.0f;
};

// What mesh blending asks of an actor and its mesh components, around the processor's
// ProcessActor. Game thread; a null actor or component is answered with false or nothing.
//
// A component's size class comes from its own tags, else from the tags of its actor and the
// actor's owners, else from the user data of its mesh; a "AutoBlend_Disabled" tag on the
// component or actor goes straight to the user data.
namespace MeshBlend
{
	// Whether the actor or one of its meshes asks for blending (never a landscape).
	MESHBLEND_API bool ShouldBlendActor(const AActor* Actor);
	// Removes the blend tags of a blended actor; a hard reset also writes 0 into the blend slots.
	// The processor, when given, forgets the boxes of the reset components. True when the actor
	// had been blended.
	MESHBLEND_API bool ResetActor(AActor* Actor, bool bSoft, UMeshBlendProcessor* Processor = nullptr);
	MESHBLEND_API FActorBounds MakeActorBounds(const AActor* Actor);

	// The first size tag of the actor, else of its owners, nearest first.
	MESHBLEND_API bool GetActorBlendOption(const AActor* Actor, EAutoBlendOption& OutOption);
	MESHBLEND_API bool GetComponentBlendOption(const UMeshComponent* Component, EAutoBlendOption& OutOption);
	// The class the component blends with, Disabled when none.
	MESHBLEND_API EAutoBlendOption ResolveComponentBlendOption(const UMeshComponent* Component, EAutoBlendOption ActorOption);
	MESHBLEND_API UAutoBlendUserData* GetBlendUserData(const UMeshComponent* Component);
	// The mesh's box in its own space; an invalid all-zero box without a mesh.
	MESHBLEND_API FBox GetMeshLocalBox(const UMeshComponent* Component);

	// Widens the per-instance custom data of an instanced component to reach the slot (new floats
	// are zero); other components are left alone.
	MESHBLEND_API void EnsureInstanceCustomData(UMeshComponent* Component, int32 SlotIndex);
	// Sets one float of an instance's row without marking the render state dirty.
	MESHBLEND_API void SetInstanceCustomDataValue(UInstancedStaticMeshComponent* Component, int32 InstanceIndex, int32 SlotIndex, float Value);

	// Whether the monotonic clock (FMonotonicClock) has passed the deadline, in seconds. Inline: the
	// activator tests it before every entry it looks at.
	inline double GetCurrentTime()
	{
		return FMonotonicClock::Seconds();
	}
	inline bool IsBudgetExceeded(const double Deadline)
	{
		return GetCurrentTime() > Deadline;
	}
}
