/*
 * Tells whether an actor is a PCG volume or partition actor, finding both classes by path at run
 * time so that no PCG header is needed here.
 */
#include "Activator/MeshBlendPCGHelper.h"

#include "GameFramework/Actor.h"
#include "Rendering/MeshBlendConsoleVariables.h"
#include "UObject/Class.h"

bool FMeshBlendPCGHelper::ResolvePCGClasses()
{
	if (!MeshBlendCVars::PCG.GetValueOnGameThread())
	{
		return false;
	}
	// Looked up once only; the outcome is kept, whether found or not.
	if (!bClassesResolved)
	{
		PCGVolumeClass = FindObject<UClass>(nullptr, TEXT("/Script/PCG.PCGVolume"));
		PCGPartitionActorClass = FindObject<UClass>(nullptr, TEXT("/Script/PCG.PCGPartitionActor"));
		bClassesFound = PCGVolumeClass && PCGPartitionActorClass;
		bClassesResolved = true;
	}
	return bClassesFound;
}

bool FMeshBlendPCGHelper::IsPCGActor(const AActor* Actor)
{
	if (!ResolvePCGClasses() || !Actor)
	{
		return false;
	}
	return Actor->IsA(PCGVolumeClass) || Actor->IsA(PCGPartitionActorClass);
}
