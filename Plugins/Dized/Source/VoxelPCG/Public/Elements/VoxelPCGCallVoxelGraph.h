#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGElement.h"
#include "PCGSettings.h"
#include "PCGLoadObjectsContext.h"
#include "Metadata/PCGAttributePropertySelector.h"
#include "PinTypes/VoxelPinType.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Math/VoxelBox.h"
#include "Objects/VoxelObjectPtr.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "StructUtils/InstancedPropertyBag.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelPCGCallVoxelGraph.generated.h"

class UPCGPointData;
class UVoxelPCGGraph;
class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;

// A soft-path attribute of the input points whose objects are loaded before the graph runs and
// handed to it as values of Type. A Type of plain soft object paths leaves the attribute as paths.
USTRUCT()
struct VOXELPCG_API FVoxelPCGObjectAttributeType
{
	GENERATED_BODY()

	UPROPERTY()
	FPCGAttributePropertyInputSelector Attribute;

	UPROPERTY()
	FVoxelPinType Type;
};

// A procedural node that runs a voxel graph over its input points: each point data on "Points"
// goes through the graph's point output on a worker, and the graph's point sets come back on
// "Out" (the output's "Points") and on one pin per name the output declares.
//
//     UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
//     Settings->Graph = Graph;
//     Settings->OnParameterOverridesChanged();     // after the graph changed: pins follow
//
// The settings are edited on the game thread; the element runs there too, pausing its context
// while the workers compute. Results are never cached.
UCLASS()
class VOXELPCG_API UPCGCallVoxelGraphSettings : public UPCGSettings, public IVoxelParameterOverridesObjectOwner
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TObjectPtr<UVoxelPCGGraph> Graph;

	UPROPERTY()
	TArray<FVoxelPCGObjectAttributeType> ObjectAttributeToType;

	UPROPERTY()
	bool bSynchronousLoad = false;

	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	// One property per graph parameter a bag can hold, named after it (cleaned, made distinct)
	// and identified by its GUID; each is an override pin of the node. Saved with the settings.
	UPROPERTY()
	FInstancedPropertyBag ParameterPinOverrides;

	void PostInitProperties() override;
	void PostLoad() override;
	void Serialize(FArchive& Ar) override;

	UVoxelGraph* GetGraph() const override;
	FVoxelParameterOverrides& GetParameterOverrides() override
	{
		return ParameterOverrides;
	}
	bool ShouldForceEnableOverride(const FGuid& Guid) const override
	{
		return true;
	}

	FString GetAdditionalTitleInformation() const override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	// "Out", then one pin per PinNames entry of every point output of the graph, repeats kept.
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	FPCGElementPtr CreateElement() const override;

	// Rebuilds ParameterPinOverrides from the graph's parameters; a bag that already matches is
	// left as it is, values included.
	void OnParameterOverridesChanged();

protected:
	TArray<FPCGSettingsOverridableParam> GatherOverridableParams() const override;
	void FixingOverridableParamPropertyClass(FPCGSettingsOverridableParam& Param) const override;
};

// The state of one execution; the callbacks of its workers reach it only through LifetimeToken.
struct VOXELPCG_API FPCGCallVoxelGraphContext : public FPCGContext, public IPCGAsyncLoadingContext
{
	TSharedPtr<FVoxelDependencyCollector> DependencyCollector;
	FVoxelNodeEvaluator Evaluator;
	TSharedPtr<const FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	FVoxelBox Bounds = FVoxelBox(FVector::ZeroVector, FVector::ZeroVector);
	FVector WorldOrigin = FVector::ZeroVector;
	TArray<const UPCGPointData*> InputPointDatas;
	// One map per input, pin name to the data made for it.
	TArray<TVoxelHashMap<FName, FVoxelObjectPtr>> OutputPointDatas;
	TVoxelHashSet<FName> OutputPinNames;
	// One per started input; a future without state for an input whose callback already ran.
	TArray<FVoxelFuture> Futures;
	TSharedRef<int32> LifetimeToken = MakeShared<int32>(0);
	// The settings' bag with the graph's current values, then the values of override pins.
	FInstancedPropertyBag ParameterPinOverrides;

	const UPCGCallVoxelGraphSettings* GetSettings() const
	{
		return GetInputSettings<UPCGCallVoxelGraphSettings>();
	}

	void InitializeParameterPinOverrides();
	void* GetOverrideContainer(const FPCGSettingsOverridableParam& Param) override;
};

class VOXELPCG_API FPCGCallVoxelGraphElement : public IPCGElement
{
public:
	bool IsCacheable(const UPCGSettings* Settings) const override
	{
		return false;
	}
	bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const override
	{
		return true;
	}

	// Game thread. Un-pauses the context once every other input is in; nothing once it is gone.
	static void OnInputComputed(const TWeakPtr<int32>& WeakToken, FPCGCallVoxelGraphContext* Context, int32 InputIndex);

protected:
	FPCGContext* CreateContext() override
	{
		return new FPCGCallVoxelGraphContext();
	}
	void PostInitializeContext(FPCGContext* Context) const override;
	bool PrepareDataInternal(FPCGContext* Context) const override;
	bool ExecuteInternal(FPCGContext* Context) const override;
};
