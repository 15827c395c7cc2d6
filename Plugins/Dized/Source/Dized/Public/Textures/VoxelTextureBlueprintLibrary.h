#pragma once

#include "CoreMinimal.h"
#include "Engine/LatentActionManager.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelTextureBlueprintLibrary.generated.h"

class UTextureRenderTarget2D;
class UVoxelTexture;

// Making voxel textures from render targets in gameplay code. The readback runs on the render
// thread and the texture is made on the game thread:
//
//     UVoxelTexture* Texture = nullptr;
//     UVoxelTextureBlueprintLibrary_BlueprintOnly::CreateVoxelTextureFromRenderTarget(Texture, RenderTarget);   // done on return
//
// Texture is null when the creation fails (a message says why). Game thread.
UCLASS()
class UVoxelTextureBlueprintLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Texture is cleared, and set on the game thread when the creation completes: at once when
	// it already has, else by a continuation, which the returned future follows. The caller keeps
	// Texture alive until then.
	static FVoxelFuture K2_CreateVoxelTextureFromRenderTarget(UVoxelTexture*& Texture, UTextureRenderTarget2D* RenderTarget);
};

// The Blueprint forms: synchronous (Texture is final on return) and latent (the node's output
// fires once Texture is written; a call while the same node is pending starts nothing unless
// bExecuteIfAlreadyPending).
UCLASS()
class UVoxelTextureBlueprintLibrary_BlueprintOnly : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "Voxel|Texture")
	static void CreateVoxelTextureFromRenderTarget(UVoxelTexture*& Texture, UTextureRenderTarget2D* RenderTarget);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Texture", meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void CreateVoxelTextureFromRenderTargetAsync(
		const UObject* WorldContextObject,
		FLatentActionInfo LatentInfo,
		UVoxelTexture*& Texture,
		UTextureRenderTarget2D* RenderTarget,
		bool bExecuteIfAlreadyPending = false);
};
