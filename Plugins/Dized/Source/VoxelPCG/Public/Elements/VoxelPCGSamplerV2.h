#pragma once

#include "CoreMinimal.h"
#include "Elements/VoxelPCGSettings.h"
#include "Layers/VoxelStackLayer.h"
#include "Math/VoxelBox.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Objects/VoxelObjectPtr.h"
#include "PCGPoint.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Surface/VoxelSurfaceType.h"
#include "VoxelPCGSamplerV2.generated.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class UVoxelMetadata;
class UPCGPointData;
struct FVoxelBuffer;

// A node making points on the surface of one voxel layer inside its bounds, through the scatter
// generators that scatter actors use: on a height layer the planar patterns, on a volume layer one
// point per crossed cube. Each point turns its Z axis to the surface normal, takes a random density
// from the execution's seed and the surface-type weights under it; MetadatasToQuery become
// attributes named after their channels.
//
//     Settings->Layer = FVoxelStackLayer(Stack, Height);
//     Settings->DistanceBetweenPoints = 200.f;
//     Settings->MetadatasToQuery = {Wetness};   // attribute "Wetness" (when the layer writes it)
//
// "Out" always carries one point data made before the work starts; it stays empty when the layer
// is missing, the bounds hold no grid step on some axis ("Invalid distance between points: {0}"),
// nothing is generated, or the execution is gone before the write-back. One background task per
// execution; the points are written on the game thread.
UCLASS()
class VOXELPCG_API UPCGVoxelSamplerV2Settings : public UVoxelPCGSettings
{
	GENERATED_BODY()

public:
	// Without a bounding shape, sample everywhere instead of within the component's bounds.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	bool bUnbounded = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	FVoxelStackLayer Layer;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	float DistanceBetweenPoints = 100.f;

	// Height layers only.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	EVoxelHeightScatterType HeightScatterType = EVoxelHeightScatterType::Grid;

	// Random offset from the regular positions, as a fraction of the distance between points.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	float Looseness = 1.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	TArray<TObjectPtr<UVoxelMetadata>> MetadatasToQuery;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings", AdvancedDisplay)
	int32 LOD = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings", AdvancedDisplay)
	bool bResolveSmartSurfaceTypes = true;

	// Volume layers only: cubes with less surface get no point.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings", AdvancedDisplay)
	float MinCellArea = 0.03f;

	bool UseSeed() const override
	{
		return true;
	}
	FString GetAdditionalTitleInformation() const override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	TSharedPtr<FVoxelPCGOutput> CreateOutput(FPCGContext& Context) const override;
};

class VOXELPCG_API FPCGVoxelSamplerV2Output : public FVoxelPCGOutput
{
public:
	TSharedPtr<FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	FVoxelBox Bounds;
	FVoxelWeakStackLayer WeakLayer;
	int32 LOD = 0;
	bool bResolveSmartSurfaceTypes = false;
	float DistanceBetweenPoints = 0.f;
	float Looseness = 0.f;
	EVoxelHeightScatterType HeightScatterType = EVoxelHeightScatterType::Grid;
	float MinCellArea = 0.f;
	FVoxelObjectPtr PointData;
	TArray<FVoxelMetadataRef> Metadatas;

	FVoxelFuture Run() const override;
	// On the calling thread; the future completes after the write-back, none when there is
	// nothing to write or it already ran (on the game thread).
	FVoxelFuture GeneratePoints(bool bIsHeightLayer) const;

	// The densities the points take, in point order: a 32-bit stream from the seed.
	static float NextDensity(uint32& State);
};

struct FPCGVoxelSamplerV2WriteBack
{
	TSharedPtr<const FPCGVoxelSamplerV2Output> Output;
	TSharedPtr<TArray<FPCGPoint>> Points;
	TVoxelHashMap<FName, TSharedRef<const FVoxelBuffer>> PointAttributes;
	int32 NumPoints = 0;
	// In order of first sight.
	TArray<TPair<FVoxelSurfaceType, TArray<float>>> SurfaceWeights;

	// Game thread: the points and their attributes into the output's point data, when it exists.
	void Apply() const;
};
