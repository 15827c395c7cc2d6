#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGElement.h"
#include "PCGObjectPropertyOverride.h"
#include "PCGSettings.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Stamps/VoxelStampRef.h"
#include "UObject/SoftObjectPtr.h"
#include "PCGVoxelStampSpawner.generated.h"

class AActor;
class UPCGComponent;

// A node that places one copy of a template stamp at every input point's transform, all on one
// instanced stamp component of the target actor, kept as a managed resource of the generating
// component (PCGManagedVoxelInstancedStampComponent.h).
//
//     Settings->NewTemplate = FVoxelStampRef(MyHeightStamp);
//     Node->Settings = Settings; // points in on "In"; passed through on "Out" when connected
//
// An execution whose checksum (inputs, settings, component) equals that of the component it made
// before keeps its stamps and adds none. Runs on the game thread only.
UCLASS()
class VOXELPCG_API UPCGVoxelStampSpawnerSettings : public UPCGSettings
{
	GENERATED_BODY()

public:
	UPCGVoxelStampSpawnerSettings();

	UPROPERTY()
	FVoxelStampRef NewTemplate;
	// Older data kept the stamp here; moved into NewTemplate on load.
	UPROPERTY()
	FVoxelInstancedStruct Template;
	// The actor to place the stamps on instead of the generating component's.
	UPROPERTY()
	TSoftObjectPtr<AActor> TargetActor;
	// Point attributes written into the stamp's properties before each copy.
	UPROPERTY()
	TArray<FPCGObjectPropertyOverrideDescription> SpawnedStampPropertyOverrideDescriptions;
	// Point attributes written into a graph stamp's graph parameters before each copy.
	UPROPERTY()
	TArray<FPCGObjectPropertyOverrideDescription> SpawnedGraphParameterOverrideDescriptions;
	// Functions without parameters of the target actor, called once the stamps are added.
	UPROPERTY()
	TArray<FName> PostProcessFunctionNames;

	void PostInitProperties() override;
	void PostLoad() override;
	void Serialize(FArchive& Ar) override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	FPCGElementPtr CreateElement() const override;

private:
	void FixupTemplate();
};

struct VOXELPCG_API FPCGVoxelStampSpawnerContext : public FPCGContext
{
	bool bPrepareDone = false;
	bool bReusedResources = false;
};

class VOXELPCG_API FPCGVoxelStampSpawnerElement : public IPCGElement
{
public:
	bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const override;
	// Its work is the stamps it leaves in the world, which a cached output would not bring back.
	bool IsCacheable(const UPCGSettings* Settings) const override
	{
		return false;
	}

protected:
	FPCGContext* CreateContext() override
	{
		return new FPCGVoxelStampSpawnerContext();
	}
	bool PrepareDataInternal(FPCGContext* Context) const override;
	bool ExecuteInternal(FPCGContext* Context) const override;
};
