#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Serialization/VoxelBulkData.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Layers/VoxelStackLayer.h"
#include "VoxelHeightSculptStamp.generated.h"

class FVoxelBulkLoader;
class FVoxelDependency;
class UVoxelLayerStack;
struct FVoxelSculptHeightData;

// The stamp through which a height sculpt enters a layer stack. Its runtime samples the sculpt's
// chunks: near chunks up to NearMaxLOD, mid chunks up to MidMaxLOD, far chunks above, streaming
// the finer ones in over the following states.
USTRUCT()
struct FVoxelHeightSculptStamp : public FVoxelHeightStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelHeightSculptStamp();

	// World units per sculpt cell.
	UPROPERTY(EditAnywhere, Category = "Config")
	float ScaleXY = 100.f;

	// Edits store heights relative to the terrain under the sculpt.
	UPROPERTY(EditAnywhere, Category = "Config")
	bool bStoreRelativeHeights = true;

	// Quantisation step of stored heights, in local height units.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	float TargetPrecision = 1.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bIsInfinite = false;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 NearMaxLOD = 3;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 MidMaxLOD = 6;

	// Sculpt in this stack instead of the stack of a voxel world.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TObjectPtr<UVoxelLayerStack> StackOverride;

	// The sculpt actor whose data the stamp shows: set by its component whenever it hands the
	// stamp out, carried by copies. Not reflected.
	FVoxelObjectPtr SculptActor;

	// The stack and layer edits work in: StackOverride when set (it must hold Layer), else the first
	// voxel world of the context object's world, in actor order, whose stack holds Layer. Reports
	// why and returns nothing when there is none.
	TOptional<FVoxelWeakStackLayer> FindStackLayer(const UObject* WorldContextObject) const;

	// 2 near, 1 mid or 0 far for a query at LOD.
	int32 GetLevel(int32 LOD) const
	{
		return LOD <= NearMaxLOD ? 2 : LOD <= MidMaxLOD ? 1 : 0;
	}
};

USTRUCT()
struct FVoxelHeightSculptStampRuntime : public FVoxelHeightStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Sculpt runtimes name the subsystems' body macro, not the virtual structures' one, to
	// whatever reads the macro name through reflection.
	virtual FString Internal_GetMacroName() const override
	{
		return TEXT("GENERATED_VOXEL_SUBSYSTEM_BODY");
	}

	const FVoxelHeightSculptStamp* Stamp = nullptr;
	FVoxelObjectPtr SculptActor;
	TSharedPtr<FVoxelDependency> Dependency;
	TSharedPtr<FVoxelBulkLoader> BulkLoader;
	// The data current at initialization; a runtime never sees a later version.
	TSharedPtr<const FVoxelSculptHeightData> Data;
	FVoxelBulkHash RootHash;

	// The filter that stops a layer's evaluation at Actor's own sculpt stamp: true for a height
	// sculpt runtime with data whose SculptActor is Actor. Any thread.
	static bool IsRuntimeOfActor(const FVoxelObjectPtr& Actor, const FVoxelStampRuntime& Runtime);

	int32 GetDataOffset() const override
	{
		return int32(reinterpret_cast<const uint8*>(&Stamp) - reinterpret_cast<const uint8*>(this));
	}
	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override;
	bool PostInitialize(FVoxelDependencyCollector& DependencyCollector) override
	{
		return true;
	}
	FVoxelBox GetLocalBounds() const override;
	bool IsInfinite() const override;
	bool HasComparableData() const override
	{
		return true;
	}
	bool IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const override;
	bool HasQueryDependencies() const override;
	void AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const override;
	// As an override, the stamps below are evaluated first: where the sculpt holds no sample (an
	// unedited cell, or a void one in an edited tile) the ground below stays, and relative heights
	// add to it.
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const override;
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const override;

	// Fills SculptActor, Dependency, BulkLoader, Data and RootHash from a root: what Initialize does
	// once it has found the sculpt actor; true when the stamp takes part in evaluation.
	bool InitializeFrom(const FVoxelObjectPtr& InActor, const TSharedPtr<FVoxelDependency>& InDependency, const TSharedPtr<FVoxelBulkLoader>& InLoader, const FVoxelBulkPtr& Root);

	// The query's 2D bounds in sculpt cells.
	FVoxelBox2D GetCellBounds(const FVoxelBox2D& WorldBounds, const FVoxelHeightTransform& Payload) const;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelHeightSculptStampRuntime)

// Default construction holds a new default sculpt stamp: a default ref is never empty.
USTRUCT()
struct FVoxelHeightSculptStampRef : public FVoxelHeightStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightSculptStamp;

	FVoxelHeightSculptStampRef();

	FVoxelHeightSculptStamp* GetSculptStamp() const;
};

// Holds a new default sculpt stamp as well.
USTRUCT()
struct FVoxelHeightSculptInstancedStampRef : public FVoxelHeightInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightSculptStamp;

	FVoxelHeightSculptInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightSculptStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightSculptInstancedStampRef)
