#pragma once

#include "CoreMinimal.h"
#include "MeshBlendPCGHelper.generated.h"

class AActor;
class UClass;

// Tells the actors of the procedural content plug-in (its volumes and partition actors) from the
// others, without linking the plug-in: the classes are looked up by name once, and without them
// no actor is one. Off while "r.MeshBlend.PCG" is false. Game thread.
USTRUCT()
struct MESHBLEND_API FMeshBlendPCGHelper
{
	GENERATED_BODY()

	bool IsPCGActor(const AActor* Actor);

private:
	bool ResolvePCGClasses();

	bool bClassesFound = false;
	bool bClassesResolved = false;
	UClass* PCGVolumeClass = nullptr;
	UClass* PCGPartitionActorClass = nullptr;
};
