#pragma once

#include "CoreMinimal.h"
#include "PCGActorHelpers.generated.h"

class AActor;
class UClass;
class ULevel;
class UWorld;
struct FActorSpawnParameters;
struct FPCGContext;

// What to do with the procedural components of spawned actors.
UENUM()
enum class EPCGSpawnActorGenerationTrigger : uint8
{
	Default = 0,
	ForceGenerate = 1,
	DoNotGenerateInEditor = 2,
	DoNotGenerate = 3,
};

// How spawned actors relate to the actor they are spawned for.
UENUM()
enum class EPCGAttachOptions : uint32
{
	NotAttached = 0,
	Attached = 1,
	InFolder = 2,
	InGraphFolder = 3,
	InGeneratedFolder = 4,
};

// Placing spawned actors relative to their target actor (game thread):
//
//     AActor* Spawned = PCGActorHelpers::SpawnActor(World, nullptr, Class, Point.Transform, Parameters);
//     PCGActorHelpers::AttachToParent(Spawned, Target, EPCGAttachOptions::Attached, Context);
//
// Attached puts the spawned actor's root under the target's root, keeping its world placement.
// The folder options change nothing: folders are an editor aid and the game has no editor.
namespace PCGActorHelpers
{
	PCG_API void AttachToParent(AActor* Actor, AActor* Parent, EPCGAttachOptions Options, const FPCGContext* Context);
	// The same; a node's own sub-folder name changes nothing either.
	PCG_API void AttachToParent(AActor* Actor, AActor* Parent, EPCGAttachOptions Options, const FPCGContext* Context, const FString& SubFolderName);
	// An actor of Class in World, joining Level (the persistent level when null), placed at
	// Transform, scale included; null when the world refuses the class.
	PCG_API AActor* SpawnActor(UWorld* World, ULevel* Level, UClass* Class, const FTransform& Transform, const FActorSpawnParameters& Parameters);
}
