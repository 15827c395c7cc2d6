#pragma once

#include "CoreMinimal.h"
#include "Elements/VoxelPCGSettings.h"
#include "Elements/VoxelPCGLayerNode.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "VoxelPCGQuery.generated.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class UVoxelMetadata;

// A procedural node that annotates the points it is given with what one voxel layer holds there:
// the height of a height layer at the point's X and Y (its Z plays no part), or the signed
// distance of a volume layer at the point; NaN where the layer has no data. Optionally also one
// weight attribute per surface type and the values of metadata channels.
//
//     UPCGVoxelQuerySettings* Settings = NewObject<UPCGVoxelQuerySettings>();
//     Settings->Layer = FVoxelStackLayer(Stack, HeightLayer);
//     Settings->HeightOrDistanceAttribute = TEXT("Height");
//
// Every point data on "In" leaves on "Out" as a duplicate (its metadata parented to the input's,
// so existing attributes keep their values); other data is dropped. Sampling runs on workers of
// the execution's task context; point data are touched on the game thread only. A layer that does
// not resolve reports "Invalid layer" and the node outputs nothing.
UCLASS()
class VOXELPCG_API UPCGVoxelQuerySettings : public UVoxelPCGSettings
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelStackLayer Layer;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FString HeightOrDistanceAttribute = TEXT("QueryValue");

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bQuerySurfaceTypes = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FString SurfaceAttributeSuffix = TEXT("_Query");

	// Kept so that older saves load; nothing reads it.
	UPROPERTY()
	TArray<FName> MetadatasToQuery;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TArray<TObjectPtr<UVoxelMetadata>> NewMetadatasToQuery;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FString MetadataAttributeSuffix = TEXT("_Query");

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	int32 LOD = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay, Category = "Config")
	bool bResolveSmartSurfaceTypes = true;

	void Serialize(FArchive& Ar) override;
	FString GetAdditionalTitleInformation() const override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	TSharedPtr<FVoxelPCGOutput> CreateOutput(FPCGContext& Context) const override;
};

// One execution of the query; read-only once made.
class VOXELPCG_API FPCGVoxelQueryOutput : public FVoxelPCGOutput
{
public:
	TSharedPtr<const FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	FVoxelWeakStackLayer WeakLayer;
	int32 LOD = 0;
	FString ValueAttribute;
	bool bQuerySurfaceTypes = false;
	bool bResolveSmartSurfaceTypes = false;
	FString SurfaceSuffix;
	TArray<FVoxelMetadataRef> Metadatas;
	FString MetadataSuffix;
	FVoxelPCGLayerNode::FOutputMap InputToOutputs;

	FVoxelFuture Run() const override;

	// Worker: samples Points and writes the results into every data of Outputs on the game
	// thread. The future completes after that write; no state when it already ran.
	FVoxelFuture QueryPoints(TArray<FPCGPoint> Points, const TArray<FVoxelObjectPtr>& Outputs) const;
};

// What one input's sampling gives, written into its duplicates on the game thread.
struct VOXELPCG_API FPCGVoxelQueryWriteBack
{
	const FPCGVoxelQueryOutput* Output = nullptr;
	TSharedPtr<TArray<FPCGPoint>> Points;
	// One value per point.
	FVoxelFloatBuffer Values;
	FVoxelPCGLayerNode::FSurfaceWeights SurfaceWeights;
	FVoxelPCGLayerNode::FMetadataValues MetadataValues;
	TArray<FVoxelObjectPtr> OutputDatas;

	// Game thread; duplicates already gone are skipped.
	void Apply() const;
};
