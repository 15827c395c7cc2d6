#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Stamps/Shapes/VoxelShape.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Surface/VoxelSurfaceType.h"
#include "VoxelShapeStamp.generated.h"

class UVoxelSurfaceTypeInterface;
class FVoxelRuntimeMetadataOverrides;

// A volume stamp whose distance field is an analytic shape (FVoxelSphereShape, FVoxelCubeShape,
// FVoxelPlaneShape) in the stamp's local space, blended into its layers like any volume stamp.
//
//     FVoxelShapeStamp Stamp;
//     Stamp.Shape.InitializeAs<FVoxelSphereShape>().Radius = 300;
//     Stamp.BlendMode = EVoxelVolumeBlendMode::Subtractive;
//
// Copying the stamp copies the shape (the copy owns a new instance). A stamp without a shape, or
// whose Shape holds a structure that is not a shape, has a failed runtime and is never applied.
USTRUCT()
struct FVoxelShapeStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelInstancedStruct Shape;

	// Written where the stamp affects surface types.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceType;
};

template <>
struct TStructOpsTypeTraits<FVoxelShapeStamp> : public TStructOpsTypeTraitsBase2<FVoxelShapeStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};

// Default-constructed, this and its instanced twin hold a stamp with no shape, ready to edit.
USTRUCT()
struct FVoxelShapeStampRef : public FVoxelVolumeStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelShapeStamp;

	FVoxelShapeStampRef();
};

USTRUCT()
struct FVoxelShapeInstancedStampRef : public FVoxelVolumeInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelShapeStamp;

	FVoxelShapeInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelShapeStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelShapeInstancedStampRef)

// Shares the stamp's shape; read-only after Initialize, applied by many workers at once, each
// application with its own buffers. Bulk queries get distances only (when the stamp affects the
// shape); sparse ones also the stamp's surface type and metadata overrides, where its Behavior
// affects them and the query asks for them, by the blend's weights (Override: in full).
USTRUCT()
struct FVoxelShapeStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	const FVoxelShapeStamp* ShapeStamp = nullptr;
	TSharedPtr<const FVoxelShape> Shape;
	FVoxelSurfaceType SurfaceType;
	TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;

	int32 GetDataOffset() const override
	{
		return int32(reinterpret_cast<const uint8*>(&ShapeStamp) - reinterpret_cast<const uint8*>(this));
	}
	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override;
	FVoxelBox GetLocalBounds() const override;
	void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform) const override;
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform) const override;

	// Distances at the local positions; void wherever the shape writes nothing.
	void ComputeDistances(float* OutDistances, int32 Num, const FVoxelDoubleVectorBuffer& LocalPositions) const;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelShapeStampRuntime)
