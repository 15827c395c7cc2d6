#pragma once

// Blueprint access to height sculpts: edit, clear, save and load.
//
//     UVoxelHeightSculptBlueprintLibrary::Flatten(Sculpt, Center, 500.f, 0.f, EVoxelLevelToolType::Both, 100.f, FVoxelToolBrush())
//         .Then(EVoxelTaskThread::GameThread, [] { /* the edit is shown */ });
//     FVoxelHeightSculptSave Save;
//     UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::GetSave(Save, Sculpt, true);   // Save is final on return
//
// Edits of one sculpt are applied in call order. A failing call reports why and returns its
// empty result (a null future, false, 0). Game thread.

#include "CoreMinimal.h"
#include "Engine/LatentActionManager.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Tasks/VoxelFuture.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "VoxelHeightSculptBlueprintLibrary.generated.h"

class AVoxelSculptHeight;
class UVoxelSculptHeightAsset;
class UVoxelSurfaceTypeInterface;

UCLASS()
class UVoxelHeightSculptBlueprintLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// The functions that return a future are called from code; Blueprint graphs reach them through
	// the Blueprint-only library below.
	// A null Graph reports "Invalid sculpt graph" without looking at the actor.
	static FVoxelFuture ApplySculptGraph(AVoxelSculptHeight* SculptActor, const FVector2D& Center, float Radius, const FVoxelHeightSculptGraphWrapper& Graph);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void ClearSculptCache(AVoxelSculptHeight* SculptActor);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void ClearSculptData(AVoxelSculptHeight* SculptActor);

	static FVoxelFuture Flatten(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Falloff, EVoxelLevelToolType Type, float TargetHeight, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Height")
	static int64 GetSaveSize(FVoxelHeightSculptSave Save);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Height")
	static bool IsCompressedSave(FVoxelHeightSculptSave Save);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Height")
	static bool IsValidSave(FVoxelHeightSculptSave Save);

	// Save is reset, and written before return when the save is already made (on the game
	// thread). Otherwise Save stays empty and the save is the value of the returned future, which
	// owns it: nothing writes Save after return, so the caller need not keep it alive.
	static TVoxelFuture<FVoxelHeightSculptSave> K2_GetSave(FVoxelHeightSculptSave& Save, AVoxelSculptHeight* SculptActor, bool bCompress);

	static FVoxelFuture LoadFromSave(AVoxelSculptHeight* SculptActor, FVoxelHeightSculptSave Save);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Height")
	static FVoxelHeightSculptGraphWrapper MakeVoxelHeightSculptGraphWrapper(UVoxelHeightSculptGraph* Graph);

	static FVoxelFuture PaintSurface(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, FVoxelMetadataOverrides MetadatasToPaint, FVoxelToolBrush Brush);

	static FVoxelFuture SculptHeight(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, EVoxelSculptMode Mode, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void SetSculptAsset(AVoxelSculptHeight* SculptActor, UVoxelSculptHeightAsset* Asset);

	static FVoxelFuture Smooth(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, FVoxelToolBrush Brush);

	// A null actor reports and gives a null future; otherwise the actor queues the modifier.
	static FVoxelFuture ApplyModifier(AVoxelSculptHeight* SculptActor, const TSharedRef<const FVoxelHeightModifier>& Modifier);
};

// The Blueprint forms: plain calls whose voxel work runs inside the call, and latent nodes
// (Async) that continue once the work is done. A plain call gives up on an edit that its sculpt
// keeps pending (a client before the server's data arrived) after 10 seconds, reported: the edit
// stays queued. A latent call while the same node is pending starts nothing unless
// bExecuteIfAlreadyPending.
UCLASS()
class UVoxelHeightSculptBlueprintLibrary_BlueprintOnly : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void ApplySculptGraph(AVoxelSculptHeight* SculptActor, const FVector2D& Center, float Radius, const FVoxelHeightSculptGraphWrapper& Graph);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void Flatten(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Falloff, EVoxelLevelToolType Type, float TargetHeight, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void PaintSurface(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, FVoxelMetadataOverrides MetadatasToPaint, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void SculptHeight(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, EVoxelSculptMode Mode, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void Smooth(AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, FVoxelToolBrush Brush);

	// Save is written when the call returns (empty when the save did not finish in time).
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void GetSave(FVoxelHeightSculptSave& Save, AVoxelSculptHeight* SculptActor, bool bCompress);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height")
	static void LoadFromSave(AVoxelSculptHeight* SculptActor, FVoxelHeightSculptSave Save);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void ApplySculptGraphAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, const FVector2D& Center, float Radius, const FVoxelHeightSculptGraphWrapper& Graph, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void FlattenAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Falloff, EVoxelLevelToolType Type, float TargetHeight, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void PaintSurfaceAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, FVoxelMetadataOverrides MetadatasToPaint, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void SculptHeightAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, EVoxelSculptMode Mode, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void SmoothAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, FVector2D Center, float Radius, float Strength, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);

	// Save, the Blueprint's own variable, is written before the output fires.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void GetSaveAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, FVoxelHeightSculptSave& Save, AVoxelSculptHeight* SculptActor, bool bCompress, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Height", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void LoadFromSaveAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, FVoxelHeightSculptSave Save, bool bExecuteIfAlreadyPending = false);
};
