#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Math/VoxelBox.h"
#include "Objects/VoxelAsset.h"
#include "VoxelizedMeshes/VoxelVoxelizedMeshDataValidation.h"
#include "VoxelStaticMesh.generated.h"

class UVoxelMetadata;

// A triangle mesh voxelized for the voxel world: a signed distance field on a regular grid and,
// per metadata channel, values for the mesh's surface samples. Mesh stamps read it.
//
//     UVoxelStaticMesh* Mesh = NewObject<UVoxelStaticMesh>();
//     const TSharedRef<FVoxelStaticMeshData> Data = MakeShared<FVoxelStaticMeshData>();
//     ... fill Data ...
//     Mesh->Data = Data;                        // published: nobody edits it from now on
//
// The payload is immutable once an asset holds it and shared by pointer with every stamp runtime
// that uses it, so any thread may read it without a lock. Voxelizing a mesh, and saving or loading
// the payload, are not built: the payload is made in memory.
struct FVoxelStaticMeshData
{
	// In voxels: multiply by VoxelSize for stamp-local units.
	FVoxelBox Bounds;
	int32 VoxelSize = 0;
	// Grid coordinate = local position / VoxelSize - Origin.
	FVector3f Origin = FVector3f::ZeroVector;
	// (0, 0, 0): no data.
	FIntVector Size = FIntVector::ZeroValue;
	// Size.X * Size.Y * Size.Z signed distances in voxels (negative inside), X fastest.
	TArray<float> DistanceField;
	// One per grid voxel, same order: the surface sample whose metadata values that voxel takes.
	TArray<int32> MetadataIndices;
	// The surface samples metadata values exist for; only their count is read.
	TArray<uint64> MetadataSamples;

	// What the mesh kernels read; ChannelValueCounts are the value counts of the buffers used with it.
	FVoxelVoxelizedMeshDataView MakeView(TConstArrayView<int32> ChannelValueCounts) const;
};

// The values of one metadata channel, one per surface sample of the payload.
USTRUCT()
struct FVoxelStaticMeshMetadataData
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelBuffer> Buffer;
};

USTRUCT()
struct FVoxelStaticMeshMetadata
{
	GENERATED_BODY()

	// The channel that receives the values.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelMetadata> Metadata;

	FVoxelStaticMeshMetadataData Data;
};

UCLASS()
class UVoxelStaticMesh : public UVoxelAsset
{
	GENERATED_BODY()

public:
	// Grid spacing in world units the mesh is voxelized with.
	UPROPERTY(EditAnywhere, Category = "Config")
	int32 VoxelSize = 20;

	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FVoxelStaticMeshMetadata> Metadatas;

	// Null without voxelized data.
	TSharedPtr<const FVoxelStaticMeshData> Data;
};
