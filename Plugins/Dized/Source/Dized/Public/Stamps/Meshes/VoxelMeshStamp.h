#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Containers/VoxelHashMap.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Surface/VoxelSurfaceType.h"
#include "VoxelMeshStamp.generated.h"

class UStaticMesh;
class UVoxelStaticMesh;
class UVoxelSurfaceTypeInterface;
class FVoxelRuntimeMetadataOverrides;
struct FVoxelStaticMeshData;

// A volume stamp placing a voxelized mesh: its distance field blended into the stamp's layers like
// any volume stamp, and the mesh's metadata channels, the stamp's surface type and its metadata
// overrides carried along by the blend weight.
//
//     FVoxelMeshStamp Stamp;
//     Stamp.NewMesh = Rock;                       // a UVoxelStaticMesh with voxelized data
//     Stamp.BlendMode = EVoxelVolumeBlendMode::Additive;
//
// A stamp without mesh, or whose mesh has no data or data the kernels cannot read safely, has a
// failed runtime and is never applied.
USTRUCT()
struct FVoxelMeshStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelStaticMesh> NewMesh;

	// Legacy: saved, never edited or read.
	UPROPERTY()
	TObjectPtr<UStaticMesh> Mesh;

	UPROPERTY()
	TObjectPtr<UObject> Material;

	// Written where the stamp affects surface types.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceType;

	// Tricubic instead of trilinear sampling of the distance field.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	bool bUseTricubic = true;

	UObject* GetAsset() const override;
};

template <>
struct TStructOpsTypeTraits<FVoxelMeshStamp> : public TStructOpsTypeTraitsBase2<FVoxelMeshStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};

// Default-constructed, this and its instanced twin hold a stamp with no mesh, ready to edit.
USTRUCT()
struct FVoxelMeshStampRef : public FVoxelVolumeStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelMeshStamp;

	FVoxelMeshStampRef();
};

USTRUCT()
struct FVoxelMeshInstancedStampRef : public FVoxelVolumeInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelMeshStamp;

	FVoxelMeshInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelMeshStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelMeshInstancedStampRef)

// Shares the mesh's payload and the metadata buffers it applies; read-only after Initialize and
// applied by many workers at once. Bulk queries get distances in one kernel call; sparse ones also
// the surface type and metadata, by the weights the distance kernel computes.
USTRUCT()
struct FVoxelMeshStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	const FVoxelMeshStamp* MeshStamp = nullptr;
	TSharedPtr<const FVoxelStaticMeshData> Data;
	FVoxelSurfaceType SurfaceType;
	TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;
	// The mesh's channels the stamp applies, in the mesh's order; an overridden channel is left out.
	TVoxelHashMap<FVoxelMetadataRef, TSharedPtr<const FVoxelBuffer>> MetadataToBuffer;

	int32 GetDataOffset() const override
	{
		return int32(reinterpret_cast<const uint8*>(&MeshStamp) - reinterpret_cast<const uint8*>(this));
	}
	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override;
	FVoxelBox GetLocalBounds() const override;
	void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform) const override;
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform) const override;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelMeshStampRuntime)
