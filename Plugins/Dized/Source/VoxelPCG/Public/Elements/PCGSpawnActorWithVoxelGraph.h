#pragma once

#include "CoreMinimal.h"
#include "PCGActorHelpers.h"
#include "PCGElement.h"
#include "PCGObjectPropertyOverride.h"
#include "PCGSettings.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"
#include "PCGSpawnActorWithVoxelGraph.generated.h"

class AActor;
class UPCGComponent;
class UPCGPointData;

// A node that spawns one actor per input point, of a fixed class (copied from TemplateActor when
// set) or of the class a point attribute names, tags them, attaches or files them relative to the
// target actor and records them as a managed resource of the generating component.
//
//     Settings->TemplateActorClass = AMyActor::StaticClass();
//     Node->Settings = Settings; // points in on "In"; with "Out" connected, "ActorReference" set
//
// Spawns are keyed by the checksum of their input, settings and component: while
// "pcg.Actor.AllowReuse" holds, a regeneration with the same checksum keeps the earlier actors
// instead of spawning; two identical spawns in one generation log "Identical actor spawn
// occurred. …". Runs on the game thread only.
UCLASS()
class VOXELPCG_API UPCGSpawnActorWithVoxelGraphSettings : public UPCGSettings
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TArray<FName> PostSpawnFunctionNames;
	UPROPERTY()
	bool bForceDisableActorParsing = true;
	UPROPERTY()
	EPCGSpawnActorGenerationTrigger GenerationTrigger = EPCGSpawnActorGenerationTrigger::Default;
	UPROPERTY()
	bool bInheritActorTags = false;
	UPROPERTY()
	TArray<FName> TagsToAddOnActors;
	UPROPERTY()
	TObjectPtr<AActor> TemplateActor;
	// Point attributes written into the template's properties before each spawn.
	UPROPERTY()
	TArray<FPCGObjectPropertyOverrideDescription> SpawnedActorPropertyOverrideDescriptions;
	// Point attributes written into the graph parameters of each spawned actor that has them.
	UPROPERTY()
	TArray<FPCGObjectPropertyOverrideDescription> SpawnedGraphParameterOverrideDescriptions;
	// Not editable: set by code to spawn for another actor than the component's.
	UPROPERTY()
	TSoftObjectPtr<AActor> RootActor;
	UPROPERTY()
	EPCGAttachOptions AttachOptions = EPCGAttachOptions::InFolder;
	UPROPERTY()
	bool bSpawnByAttribute = false;
	UPROPERTY()
	FName SpawnAttribute;

	UPROPERTY()
	TSubclassOf<AActor> TemplateActorClass;
	// An editing aid; execution does not read it.
	UPROPERTY()
	bool bAllowTemplateActorEditing = false;

	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	FPCGElementPtr CreateElement() const override;
};

class VOXELPCG_API FPCGSpawnActorWithVoxelGraphElement : public IPCGElement
{
public:
	bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const override
	{
		return true;
	}
	// Its work is the actors it leaves in the world, which a cached output would not bring back.
	bool IsCacheable(const UPCGSettings* Settings) const override
	{
		return false;
	}

protected:
	bool ExecuteInternal(FPCGContext* Context) const override;

private:
	struct FSpawnTarget
	{
		UPCGComponent* Component = nullptr;
		AActor* TargetActor = nullptr;
		const UPCGSpawnActorWithVoxelGraphSettings* Settings = nullptr;
	};
	void SpawnActors(FPCGContext& Context, const FSpawnTarget& Target, UClass* Class, AActor* Template, const UPCGPointData& Points, const FPCGTaggedData& OutputEntry, UPCGPointData* OutputPoints, TArray<AActor*>& ProcessedActors) const;
};
