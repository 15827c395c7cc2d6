#pragma once

#include "CoreMinimal.h"
#include "PCGElement.h"
#include "PCGSettings.h"
#include "PCGObjectPropertyOverride.h"
#include "PCGLoadObjectsContext.h"
#include "VoxelPCGApplyOnVoxelGraph.generated.h"

// A procedural node that sets voxel graph parameters on existing objects: the objects that
// ObjectReferenceAttribute of its "In" data names are loaded, and each one that owns parameter
// overrides gets the parameters of PropertyOverrideDescriptions from the "Property Overrides"
// data, entry i configuring the object of entry i. "In" passes to "Out" unchanged.
//
//     UPCGApplyOnVoxelGraphSettings* Settings = NewObject<UPCGApplyOnVoxelGraphSettings>();
//     Settings->ObjectReferenceAttribute.Update(TEXT("Actor"));
//     Settings->PropertyOverrideDescriptions.Add({Selector, TEXT("Height")});
//
// Game thread. Parameters set stay set; the node never restores them.
UCLASS()
class VOXELPCG_API UPCGApplyOnVoxelGraphSettings : public UPCGSettings
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FPCGAttributePropertyInputSelector ObjectReferenceAttribute;

	UPROPERTY()
	TArray<FPCGObjectPropertyOverrideDescription> PropertyOverrideDescriptions;

	// Stored only: empty paths are always reported.
	UPROPERTY()
	bool bSilenceErrorOnEmptyObjectPath = false;

	UPROPERTY()
	bool bSynchronousLoad = false;

	void Serialize(FArchive& Ar) override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	FPCGElementPtr CreateElement() const override;
};

class VOXELPCG_API FPCGApplyOnVoxelGraphElement : public IPCGElement
{
public:
	bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const override
	{
		return true;
	}

protected:
	FPCGContext* CreateContext() override
	{
		return new FPCGLoadObjectsContext();
	}
	bool PrepareDataInternal(FPCGContext* Context) const override;
	bool ExecuteInternal(FPCGContext* Context) const override;
};
