#pragma once

#include "CoreMinimal.h"
#include "Engine/LatentActionManager.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Math/VoxelBox2D.h"
#include "Tasks/VoxelFuture.h"
#include "Query/VoxelQueryBlueprintTypes.h"
#include "VoxelQueryBlueprintLibrary.generated.h"

class UTextureRenderTarget2D;
class UVoxelLinearColorMetadata;

// Reading the terrain from gameplay code: a layer's value, normal, surface types and metadata at
// positions, the stamps that shape one position, and the export of a height layer to a render
// target. Every operation checks its world and layer on the game thread, samples on a worker at
// level of detail 0 and converts its results back on the game thread.
//
//     const TVoxelFuture<FVoxelQueryLayerOutcome> Future = UVoxelQueryBlueprintLibrary::K2_QueryVoxelLayer(bSuccess, Result, World, Layer, Position, {}, 10.f);
//     Future.Then(EVoxelTaskThread::GameThread, [](const TSharedRef<FVoxelQueryLayerOutcome>& Outcome) { Use(Outcome->Result); });
//
// The K2_ functions clear their out parameters and fill them only when the work completed before
// they return (on the game thread, inside FVoxelTaskContext::ExecuteSynchronously): the out
// parameters may be gone once they return. Otherwise the results are in the operation's own
// outcome, the returned future's value. Blueprints use the synchronous and latent forms of
// UVoxelQueryBlueprintLibrary_BlueprintOnly, which copy the outcome into their out parameters.
struct FVoxelQueryLayerOutcome
{
	bool bSuccess = false;
	FVoxelQueryResult Result;
};

struct FVoxelMultiQueryLayerOutcome
{
	bool bSuccess = false;
	TArray<FVoxelQueryResult> Results;
};

struct FVoxelQueryStampsOutcome
{
	bool bSuccess = false;
	TArray<FVoxelQueryStampResult> Results;
};

UCLASS()
class UVoxelQueryBlueprintLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Game thread. The future's value is the export's success.
	static TVoxelFuture<bool> K2_ExportVoxelDataToRenderTarget(
		bool& bSuccess,
		UWorld* World,
		UTextureRenderTarget2D* RenderTarget,
		const FVoxelStackHeightLayer& Layer,
		const FVoxelBox2D& ZoneToQuery,
		const FVoxelColorQuery& Query);

	// Game thread. One result per position; GradientStep is the distance between the samples of
	// each central difference.
	static TVoxelFuture<FVoxelMultiQueryLayerOutcome> K2_MultiQueryVoxelLayer(
		bool& bSuccess,
		TArray<FVoxelQueryResult>& Results,
		UWorld* World,
		const FVoxelStackLayer& Layer,
		const TArray<FVector>& Positions,
		const TArray<UVoxelMetadata*>& MetadatasToQuery,
		float GradientStep = 100.f);

	static TVoxelFuture<FVoxelQueryLayerOutcome> K2_QueryVoxelLayer(
		bool& bSuccess,
		FVoxelQueryResult& Result,
		UWorld* World,
		const FVoxelStackLayer& Layer,
		const FVector& Position,
		const TArray<UVoxelMetadata*>& MetadatasToQuery,
		float GradientStep = 100.f);

	// The stamps applied at the position, the layers below first.
	static TVoxelFuture<FVoxelQueryStampsOutcome> K2_QueryVoxelStamps(
		bool& bSuccess,
		TArray<FVoxelQueryStampResult>& Results,
		UWorld* World,
		const FVoxelStackLayer& Layer,
		const FVector& Position);

	UFUNCTION(BlueprintPure, Category = "Voxel|Query")
	static FVoxelFloatQuery MakeConstant(float Constant);

	UFUNCTION(BlueprintPure, Category = "Voxel|Query")
	static FVoxelFloatQuery QueryHeight();

	UFUNCTION(BlueprintPure, Category = "Voxel|Query")
	static FVoxelFloatQuery QueryMetadata(UVoxelMetadata* Metadata, EVoxelTextureChannel ComponentToExtract);

	UFUNCTION(BlueprintPure, Category = "Voxel|Query")
	static FVoxelColorQuery QueryColorMetadata(UVoxelLinearColorMetadata* Metadata);
};

// The Blueprint forms: synchronous (the outputs are final on return) and latent (the node's output
// fires once the outputs are written; a call while the same node is pending starts nothing unless
// bExecuteIfAlreadyPending). Game thread.
UCLASS()
class UVoxelQueryBlueprintLibrary_BlueprintOnly : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject"))
	static void ExportVoxelDataToRenderTarget(
		bool& bSuccess,
		const UObject* WorldContextObject,
		UTextureRenderTarget2D* RenderTarget,
		FVoxelStackHeightLayer Layer,
		FVoxelBox2D ZoneToQuery,
		FVoxelColorQuery Query);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void ExportVoxelDataToRenderTargetAsync(
		const UObject* WorldContextObject,
		FLatentActionInfo LatentInfo,
		bool& bSuccess,
		UTextureRenderTarget2D* RenderTarget,
		FVoxelStackHeightLayer Layer,
		FVoxelBox2D ZoneToQuery,
		FVoxelColorQuery Query,
		bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject"))
	static void MultiQueryVoxelLayer(
		bool& bSuccess,
		TArray<FVoxelQueryResult>& Results,
		const UObject* WorldContextObject,
		FVoxelStackLayer Layer,
		TArray<FVector> Positions,
		TArray<UVoxelMetadata*> MetadatasToQuery,
		float GradientStep = 100.f);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void MultiQueryVoxelLayerAsync(
		const UObject* WorldContextObject,
		FLatentActionInfo LatentInfo,
		bool& bSuccess,
		TArray<FVoxelQueryResult>& Results,
		FVoxelStackLayer Layer,
		TArray<FVector> Positions,
		TArray<UVoxelMetadata*> MetadatasToQuery,
		float GradientStep = 100.f,
		bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject"))
	static void QueryVoxelLayer(
		bool& bSuccess,
		FVoxelQueryResult& Result,
		const UObject* WorldContextObject,
		FVoxelStackLayer Layer,
		FVector Position,
		TArray<UVoxelMetadata*> MetadatasToQuery,
		float GradientStep = 100.f);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void QueryVoxelLayerAsync(
		const UObject* WorldContextObject,
		FLatentActionInfo LatentInfo,
		bool& bSuccess,
		FVoxelQueryResult& Result,
		FVoxelStackLayer Layer,
		FVector Position,
		TArray<UVoxelMetadata*> MetadatasToQuery,
		float GradientStep = 100.f,
		bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject"))
	static void QueryVoxelStamps(
		bool& bSuccess,
		TArray<FVoxelQueryStampResult>& Results,
		const UObject* WorldContextObject,
		FVoxelStackLayer Layer,
		FVector Position);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Query", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void QueryVoxelStampsAsync(
		const UObject* WorldContextObject,
		FLatentActionInfo LatentInfo,
		bool& bSuccess,
		TArray<FVoxelQueryStampResult>& Results,
		FVoxelStackLayer Layer,
		FVector Position,
		bool bExecuteIfAlreadyPending = false);
};
