#pragma once

#include "CoreMinimal.h"
#include "Elements/VoxelPCGSettings.h"
#include "Elements/VoxelPCGLayerNode.h"
#include "Buffers/VoxelStructBuffers.h"
#include "VoxelPCGProjection.generated.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class UVoxelMetadata;

// A procedural node that moves the points it is given onto the surface of one voxel layer: on a
// height layer each point takes the height at its X and Y; on a volume layer it walks along the
// distance field until it is within Tolerance of the surface, for at most MaxSteps steps. Points
// that find no surface, or end further than KillDistance from it, keep their place with density 0.
//
//     UPCGVoxelProjectionSettings* Settings = NewObject<UPCGVoxelProjectionSettings>();
//     Settings->Layer = FVoxelStackLayer(Stack, VolumeLayer);
//     Settings->bUpdateRotation = true;     // Z axis along the surface normal
//
// Every point data on "In" leaves on "Out" as a projected duplicate (its metadata parented to the
// input's); other data is dropped. Sampling runs on workers of the execution's task context;
// point data are touched on the game thread only. A layer that does not resolve reports
// "Invalid layer" and the node outputs nothing.
UCLASS()
class VOXELPCG_API UPCGVoxelProjectionSettings : public UVoxelPCGSettings
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelStackLayer Layer;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float KillDistance = 1000.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bUpdateRotation = false;

	// Walk along each point's own up axis rather than down the gradient.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bForceDirection = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	int32 LOD = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	int32 MaxSteps = 10;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	float Tolerance = 10.f;

	// The fraction of the remaining distance one step covers.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	float Speed = 0.8f;

	// The distance between the two samples of each central difference.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	float GradientStep = 100.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	bool bDebugSteps = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bQuerySurfaceTypes = false;

	// Kept so that older saves load; nothing reads it.
	UPROPERTY()
	TArray<FName> MetadatasToQuery;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TArray<TObjectPtr<UVoxelMetadata>> NewMetadatasToQuery;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	bool bResolveSmartSurfaceTypes = true;

	void Serialize(FArchive& Ar) override;
	FString GetAdditionalTitleInformation() const override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	TSharedPtr<FVoxelPCGOutput> CreateOutput(FPCGContext& Context) const override;
};

// One execution of the projection; read-only once made.
class VOXELPCG_API FPCGVoxelProjectionOutput : public FVoxelPCGOutput
{
public:
	TSharedPtr<const FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	FVoxelWeakStackLayer WeakLayer;
	int32 LOD = 0;
	float KillDistance = 0.f;
	bool bUpdateRotation = false;
	bool bForceDirection = false;
	int32 MaxSteps = 0;
	float Tolerance = 0.f;
	float Speed = 0.f;
	float GradientStep = 0.f;
	bool bDebugSteps = false;
	bool bQuerySurfaceTypes = false;
	bool bResolveSmartSurfaceTypes = false;
	TArray<FVoxelMetadataRef> Metadatas;
	FVoxelPCGLayerNode::FOutputMap InputToOutputs;

	FVoxelFuture Run() const override;

	// Workers: project Points and write them into every data of Outputs on the game thread. The
	// future completes after that write; no state when it already ran.
	FVoxelFuture ProjectPointsOnHeightLayer(TArray<FPCGPoint> Points, const TArray<FVoxelObjectPtr>& Outputs) const;
	FVoxelFuture ProjectPointsOnVolumeLayer(TArray<FPCGPoint> Points, const TArray<FVoxelObjectPtr>& Outputs) const;

	// The rotation whose Z axis is Normal and whose X axis is Rotation's, made perpendicular.
	static FQuat AlignRotation(const FQuat& Rotation, const FVector& Normal);

private:
	FVoxelFuture WriteAttributes(TArray<FPCGPoint> Points, const FVoxelVectorBuffer& Normals, const TArray<FVoxelObjectPtr>& Outputs) const;
};

// What one input's projection gives, written into its duplicates on the game thread.
struct VOXELPCG_API FPCGVoxelProjectionWriteBack
{
	const FPCGVoxelProjectionOutput* Output = nullptr;
	TSharedPtr<TArray<FPCGPoint>> Points;
	FVoxelPCGLayerNode::FSurfaceWeights SurfaceWeights;
	FVoxelPCGLayerNode::FMetadataValues MetadataValues;
	TArray<FVoxelObjectPtr> OutputDatas;

	// Game thread; duplicates already gone are skipped.
	void Apply() const;
};
