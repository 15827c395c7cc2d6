#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Serialization/VoxelBulkData.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelVolumeSculptStamp.generated.h"

class FVoxelBulkLoader;
class FVoxelDependency;
class UVoxelLayerStack;
struct FVoxelSculptVolumeData;

// The stamp through which a volume sculpt enters a layer stack. It carries no terrain: its runtime
// follows SculptActor to the sculpt's current data and samples near chunks up to NearMaxLOD, mid
// chunks up to MidMaxLOD and far chunks above.
//
//     FVoxelVolumeSculptStampRef Ref;                           // never empty
//     FVoxelVolumeSculptStamp& Stamp = *Ref.GetStamp<FVoxelVolumeSculptStamp>();
//     Stamp.Scale = 50.f;                                       // world units per data voxel
//
// Stamps are edited on the game thread; runtimes are read on any voxel task.
USTRUCT()
struct FVoxelVolumeSculptStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelVolumeSculptStamp();

	// Stamp-local units per data voxel.
	UPROPERTY(EditAnywhere, Category = "Config")
	float Scale = 100.f;

	// Edits keep add and remove distances relative to the layers below, so they follow when those change.
	UPROPERTY(EditAnywhere, Category = "Config")
	bool bStoreMovableDistances = true;

	// Packing error, in percent of a chunk's largest absolute distance.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	float MaxErrorPercentage = 0.5f;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bIsInfinite = false;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 NearMaxLOD = 3;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 MidMaxLOD = 6;

	// Sculpt in this stack instead of the stack of a voxel world.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TObjectPtr<UVoxelLayerStack> StackOverride;

	// The sculpt actor whose data the stamp shows; written by the sculpt component each time it
	// hands the stamp out, carried along by copies.
	FVoxelObjectPtr SculptActor;

	// 2 near, 1 mid or 0 far for a query at LOD.
	int32 GetLevel(const int32 LOD) const
	{
		return LOD <= NearMaxLOD ? 2 : LOD <= MidMaxLOD ? 1 : 0;
	}
};

USTRUCT()
struct FVoxelVolumeSculptStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Sculpt runtimes name the subsystems' body macro, not the virtual structures' one, to
	// whatever reads the macro name through reflection.
	virtual FString Internal_GetMacroName() const override
	{
		return TEXT("GENERATED_VOXEL_SUBSYSTEM_BODY");
	}

	const FVoxelVolumeSculptStamp* Stamp = nullptr;

	FVoxelObjectPtr SculptActor;
	TSharedPtr<FVoxelDependency> Dependency;
	TSharedPtr<FVoxelBulkLoader> BulkLoader;
	// The data current at initialization; a runtime never sees a later version.
	TSharedPtr<const FVoxelSculptVolumeData> Data;
	FVoxelBulkHash RootHash;

	// The filter that stops a layer's evaluation at Actor's own sculpt stamp: true for a volume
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
	// Never: even in Override its distances unite with, and carve, what the layers below hold.
	bool IsOverride() const override;
	void AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const override;
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const override;

	// Takes the actor's dependency, loader and current root: what Initialize does once it has
	// resolved SculptActor. True when the stamp takes part in evaluation (infinite, or data with
	// bounds).
	bool InitializeFrom(const FVoxelObjectPtr& InActor, const TSharedPtr<FVoxelDependency>& InDependency, const TSharedPtr<FVoxelBulkLoader>& InLoader, const FVoxelBulkPtr& Root);
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelVolumeSculptStampRuntime)

// Default construction holds a new default sculpt stamp: a default ref is never empty.
USTRUCT()
struct FVoxelVolumeSculptStampRef : public FVoxelVolumeStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeSculptStamp;

	FVoxelVolumeSculptStampRef();

	FVoxelVolumeSculptStamp* GetSculptStamp() const;
};

// Holds a new default sculpt stamp as well.
USTRUCT()
struct FVoxelVolumeSculptInstancedStampRef : public FVoxelVolumeInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeSculptStamp;

	FVoxelVolumeSculptInstancedStampRef();
};
