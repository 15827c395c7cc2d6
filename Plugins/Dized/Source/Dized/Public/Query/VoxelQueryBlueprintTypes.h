#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelAxis.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadata.h"
#include "PinValues/VoxelPinValue.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "VoxelQueryBlueprintTypes.generated.h"

class USceneComponent;

// The values Blueprint queries and exports take and give (Query/VoxelQueryBlueprintLibrary.h).
//
//     FVoxelColorQuery Query;
//     Query.R = UVoxelQueryBlueprintLibrary::QueryHeight();
//     Query.A = UVoxelQueryBlueprintLibrary::MakeConstant(1.f);
UENUM(BlueprintType)
enum class EVoxelFloatQueryType : uint8
{
	Constant = 0,
	Height = 1,
	Metadata = 2,
};

// One channel of an export: a constant, the height, or one component of a metadata channel.
USTRUCT(BlueprintType)
struct FVoxelFloatQuery
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	EVoxelFloatQueryType Type = EVoxelFloatQueryType::Constant;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Constant = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<UVoxelMetadata> Metadata;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	EVoxelTextureChannel ComponentToExtract = EVoxelTextureChannel::R;

	// The metadata's reference, resolved when an export starts; -1 when none.
	int32 MetadataIndex = -1;
};

USTRUCT(BlueprintType)
struct FVoxelColorQuery
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelFloatQuery R;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelFloatQuery G;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelFloatQuery B;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelFloatQuery A;
};

// What a layer holds at one position. Value is the height of a height layer or the signed distance
// of a volume layer (the all-ones NaN where nothing was written).
USTRUCT(BlueprintType)
struct FVoxelQueryResult
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Value = 0.f;

	// Normalised for height layers; the raw distance gradient for volume layers.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector Normal = FVector::ZeroVector;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<UVoxelSurfaceTypeInterface> UnresolvedSurfaceType;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceType;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TMap<TObjectPtr<UVoxelMetadata>, FVoxelPinValue> MetadataToValue;
};

// One stamp applied at a queried position, in application order.
USTRUCT(BlueprintType)
struct FVoxelQueryStampResult
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<USceneComponent> StampComponent;

	// The stamp's index in its instanced stamp component, -1 for other stamps.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 StampIndex = -1;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelStackLayer Layer;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float DistanceBeforeStamp = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float DistanceAfterStamp = 0.f;
};
