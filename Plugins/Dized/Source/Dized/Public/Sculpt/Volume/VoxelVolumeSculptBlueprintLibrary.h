#pragma once

// Blueprint access to volume sculpts: edit, clear, save and load.
//
//     UVoxelVolumeSculptBlueprintLibrary::SculptSphere(Sculpt, Center, 500.f, EVoxelSculptMode::Add, 0.f)
//         .Then(EVoxelTaskThread::GameThread, [] { /* the edit is shown */ });
//     FVoxelVolumeSculptSave Save;
//     UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::GetSave(Save, Sculpt, true);   // Save is final on return
//
// Every edit builds one modifier from its arguments, unchecked, and hands it to the actor's data
// owner; edits of one sculpt are applied in call order. Positions are world positions as given:
// no world origin is added. A failing call reports why and returns its empty result (a null
// future, false, 0). Game thread.

#include "CoreMinimal.h"
#include "Engine/LatentActionManager.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Tasks/VoxelFuture.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Sculpt/VoxelToolBrush.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptSave.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "VoxelVolumeSculptBlueprintLibrary.generated.h"

class AVoxelSculptVolume;
class UVoxelSculptVolumeAsset;
class UVoxelSurfaceTypeInterface;

UCLASS()
class UVoxelVolumeSculptBlueprintLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// The functions that return a future are called from code; Blueprint graphs reach them through
	// the Blueprint-only library below.

	// A null Graph reports "Invalid sculpt graph" without looking at the actor.
	static FVoxelFuture ApplySculptGraph(AVoxelSculptVolume* SculptActor, const FVector& Center, float Radius, const FVoxelVolumeSculptGraphWrapper& Graph, const FRotator& Rotation);

	// Drops the cached distances of the layers below; the next edit computes them again.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void ClearSculptCache(AVoxelSculptVolume* SculptActor);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void ClearSculptData(AVoxelSculptVolume* SculptActor);

	static FVoxelFuture Flatten(AVoxelSculptVolume* SculptActor, FVector Center, FVector Normal, float Radius, float Height, float Falloff, EVoxelLevelToolType Type);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Volume")
	static int64 GetSaveSize(FVoxelVolumeSculptSave Save);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Volume")
	static bool IsCompressedSave(FVoxelVolumeSculptSave Save);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Volume")
	static bool IsValidSave(FVoxelVolumeSculptSave Save);

	// Save is reset, and written before return when the save is already made (on the game
	// thread). Otherwise Save stays empty and the save is the value of the returned future, which
	// owns it: nothing writes Save after return, so the caller need not keep it alive.
	static TVoxelFuture<FVoxelVolumeSculptSave> K2_GetSave(FVoxelVolumeSculptSave& Save, AVoxelSculptVolume* SculptActor, bool bCompress);

	static FVoxelFuture LoadFromSave(AVoxelSculptVolume* SculptActor, FVoxelVolumeSculptSave Save);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Volume")
	static FVoxelVolumeSculptGraphWrapper MakeVoxelVolumeSculptGraphWrapper(UVoxelVolumeSculptGraph* Graph);

	static FVoxelFuture PaintSurface(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, FVoxelMetadataOverrides MetadatasToPaint, FVoxelToolBrush Brush);

	// The plane passes through PlanePoint with normal PlaneNormal as given, not normalised.
	static FVoxelFuture SculptAngle(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, const FVector& PlanePoint, const FVector& PlaneNormal, EVoxelSDFMergeMode MergeMode, FVoxelToolBrush Brush);

	static FVoxelFuture SculptCube(AVoxelSculptVolume* SculptActor, FVector Center, FVector Size, FRotator Rotation, float Roundness, EVoxelSculptMode Mode, float Smoothness);

	static FVoxelFuture SculptSphere(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, EVoxelSculptMode Mode, float Smoothness);

	static FVoxelFuture SculptSurface(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, EVoxelSculptMode Mode, FVoxelToolBrush Brush);

	// Shares the asset's data and storage; the actor's own asset reference is left alone. A null
	// asset clears the data.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void SetSculptAsset(AVoxelSculptVolume* SculptActor, UVoxelSculptVolumeAsset* Asset);

	static FVoxelFuture Smooth(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, FVoxelToolBrush Brush);
};

// The Blueprint forms: plain calls whose voxel work runs inside the call, and latent nodes
// (Async) that continue once the work is done. A plain call gives up on an edit that its sculpt
// keeps pending (a client before the server's data arrived) after 10 seconds, reported: the edit
// stays queued. A latent call while the same node is pending starts nothing unless
// bExecuteIfAlreadyPending.
UCLASS()
class UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void ApplySculptGraph(AVoxelSculptVolume* SculptActor, const FVector& Center, float Radius, const FVoxelVolumeSculptGraphWrapper& Graph, const FRotator& Rotation);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void Flatten(AVoxelSculptVolume* SculptActor, FVector Center, FVector Normal, float Radius, float Height, float Falloff, EVoxelLevelToolType Type);

	// Save is written when the call returns (empty when the save did not finish in time).
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void GetSave(FVoxelVolumeSculptSave& Save, AVoxelSculptVolume* SculptActor, bool bCompress);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void LoadFromSave(AVoxelSculptVolume* SculptActor, FVoxelVolumeSculptSave Save);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void PaintSurface(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, FVoxelMetadataOverrides MetadatasToPaint, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void SculptAngle(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, const FVector& PlanePoint, const FVector& PlaneNormal, EVoxelSDFMergeMode MergeMode, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void SculptCube(AVoxelSculptVolume* SculptActor, FVector Center, FVector Size, FRotator Rotation, float Roundness, EVoxelSculptMode Mode, float Smoothness);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void SculptSphere(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, EVoxelSculptMode Mode, float Smoothness);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void SculptSurface(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, EVoxelSculptMode Mode, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume")
	static void Smooth(AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, FVoxelToolBrush Brush);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void ApplySculptGraphAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector& Center, float Radius, const FVoxelVolumeSculptGraphWrapper& Graph, const FRotator& Rotation, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void FlattenAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVector Center, FVector Normal, float Radius, float Height, float Falloff, EVoxelLevelToolType Type, bool bExecuteIfAlreadyPending = false);

	// Save, the Blueprint's own variable, is written before the output fires.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void GetSaveAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, FVoxelVolumeSculptSave& Save, AVoxelSculptVolume* SculptActor, bool bCompress, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void LoadFromSaveAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVoxelVolumeSculptSave Save, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void PaintSurfaceAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, FVoxelMetadataOverrides MetadatasToPaint, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void SculptAngleAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, const FVector& PlanePoint, const FVector& PlaneNormal, EVoxelSDFMergeMode MergeMode, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void SculptCubeAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVector Center, FVector Size, FRotator Rotation, float Roundness, EVoxelSculptMode Mode, float Smoothness, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void SculptSphereAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVector Center, float Radius, EVoxelSculptMode Mode, float Smoothness, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void SculptSurfaceAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, EVoxelSculptMode Mode, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Sculpt|Volume", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo", AdvancedDisplay = "bExecuteIfAlreadyPending"))
	static void SmoothAsync(const UObject* WorldContextObject, FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, FVector Center, float Radius, float Strength, FVoxelToolBrush Brush, bool bExecuteIfAlreadyPending = false);
};
