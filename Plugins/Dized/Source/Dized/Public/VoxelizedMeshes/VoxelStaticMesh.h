#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Containers/VoxelHashMap.h"
#include "Math/VoxelAxis.h"
#include "Math/VoxelBox.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Objects/VoxelAsset.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "UObject/SoftObjectPtr.h"
#include "VoxelizedMeshes/VoxelVoxelizedMeshDataValidation.h"
#include "VoxelStaticMesh.generated.h"

class UMaterialInterface;
class UStaticMesh;
class UVoxelMetadata;

// A triangle mesh voxelized for the voxel world: a signed distance field on a regular grid and,
// per metadata channel, values for the mesh's surface samples. Mesh stamps and the static-mesh
// sampling node read it, graphs carry it as an FVoxelStaticMeshRef.
//
//     UVoxelStaticMesh* Mesh = LoadObject<UVoxelStaticMesh>(nullptr, TEXT("/Game/Rock.Rock"));
//     if (Mesh->Data) { ... }                 // null without voxelized data
//
// Voxelizing is a build step: a cooking save writes the payload it made, a load reads it back and
// rebuilds nothing, and any other save writes none. A payload that loads is one the kernels can
// read (see ValidateVoxelizedMeshData); a damaged one fails the archive and leaves no data. The
// payload is immutable once an asset holds it and shared by pointer with every stamp runtime and
// graph value that uses it, so any thread may read it without a lock.

// How the voxelizer tells inside from outside; stored with the payload it steered.
USTRUCT()
struct FVoxelStaticMeshSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelAxis SweepDirection = EVoxelAxis::X;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bReverseSweep = true;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bWatertight = true;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bHideLeaks = true;
};

struct FVoxelStaticMeshData
{
	// The payload form this build reads; older ones are skipped and leave the asset without data.
	static constexpr int32 CurrentVersion = 9;

	// In voxels: multiply by VoxelSize for stamp-local units.
	FVoxelBox Bounds;
	int32 VoxelSize = 0;
	// Stored and loaded with the payload; nothing at run time reads it.
	float BoundsExtension = 0.f;
	FVoxelStaticMeshSettings VoxelizerSettings;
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

	// The payload's stored form (version, bounds, sizes, then the three arrays, each with its
	// element size and count). A loaded payload of an older version reads nothing more and stays
	// default; one whose sizes or counts are damaged, or which the kernels could not read safely,
	// sets the archive error. Arrays are allocated only for counts the archive's bytes can hold.
	void Serialize(FArchive& Ar);
};

// The values of one metadata channel, one per surface sample of the payload. Stored as a version
// and a size-prefixed buffer, so a reader that cannot make sense of the buffer skips it.
USTRUCT()
struct FVoxelStaticMeshMetadataData
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelBuffer> Buffer;

	bool Serialize(FArchive& Ar);
	// Without properties of its own it would always compare equal to its default, and saves that
	// leave out what did not change would drop it.
	bool Identical(const FVoxelStaticMeshMetadataData* Other, uint32 PortFlags) const;
};

template <>
struct TStructOpsTypeTraits<FVoxelStaticMeshMetadataData> : public TStructOpsTypeTraitsBase2<FVoxelStaticMeshMetadataData>
{
	enum
	{
		WithSerializer = true,
		WithIdentical = true,
	};
};

UENUM()
enum class EVoxelStaticMeshMetadataAttribute : uint8
{
	BaseColor = 0,
	EmissiveColor = 1,
	Normal = 2,
	Roughness = 3,
	Metallic = 4,
};

USTRUCT()
struct FVoxelStaticMeshMetadata
{
	GENERATED_BODY()

	// The material whose attribute the voxelizer evaluates.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UMaterialInterface> Material;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelStaticMeshMetadataAttribute Attribute = EVoxelStaticMeshMetadataAttribute::BaseColor;

	// The channel that receives the values.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelMetadata> Metadata;

	// Written by the voxelizer.
	UPROPERTY()
	FVoxelStaticMeshMetadataData Data;
};

UCLASS()
class UVoxelStaticMesh : public UVoxelAsset
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadOnly, AssetRegistrySearchable, Category = "Config")
	TSoftObjectPtr<UStaticMesh> Mesh;

	// Grid spacing in world units the mesh is voxelized with.
	UPROPERTY(EditAnywhere, Category = "Config")
	int32 VoxelSize = 20;

	// How far the voxelized region reaches around the mesh.
	UPROPERTY(EditAnywhere, Category = "Config")
	float BoundsExtension = 0.1f;

	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FVoxelStaticMeshMetadata> Metadatas;

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelStaticMeshSettings VoxelizerSettings;

	// Null without voxelized data.
	TSharedPtr<const FVoxelStaticMeshData> Data;

	virtual void Serialize(FArchive& Ar) override;
};

// What a graph pin holds of a voxelized mesh: a weak reference, the shared payload (may be null)
// and the metadata buffers that fit it, one per channel.
USTRUCT()
struct FVoxelStaticMeshRef
{
	GENERATED_BODY()

	FVoxelObjectPtr Mesh;
	TSharedPtr<const FVoxelStaticMeshData> Data;
	TVoxelHashMap<FVoxelMetadataRef, TSharedPtr<const FVoxelBuffer>> MetadataToBuffer;

	// The reference of a mesh: its payload and, when it has one, each channel's buffer whose
	// values match the payload's samples and the channel's type (the first such entry per channel).
	static FVoxelStaticMeshRef Make(const UVoxelStaticMesh& Mesh);
};

// Maps UVoxelStaticMesh to FVoxelStaticMeshRef; any other object gives an empty reference.
USTRUCT()
struct FVoxelStaticMeshRefPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
