/*
 * Turns a render target into a voxel texture for Blueprint, either blocking or as a latent action;
 * both entry points run the same K2 function and differ in how they wait on its future.
 */
#include "Textures/VoxelTextureBlueprintLibrary.h"
#include "Textures/VoxelTexture.h"
#include "Objects/VoxelLatentAction.h"
#include "Tasks/VoxelTaskContext.h"

FVoxelFuture UVoxelTextureBlueprintLibrary::K2_CreateVoxelTextureFromRenderTarget(UVoxelTexture*& Texture, UTextureRenderTarget2D* RenderTarget)
{
	Texture = nullptr;
	const TVoxelFuture<UVoxelTexture*> Future = UVoxelTexture::CreateFromRenderTarget(RenderTarget);
	// A finished future on the game thread is answered at once, without a continuation or a
	// promise.
	if (Future.IsComplete() && IsInGameThread())
	{
		Texture = *Future.GetValueChecked();
		return FVoxelFuture();
	}
	const FVoxelPromise Promise;
	// Texture is captured by reference and written later, so the caller's variable must outlive
	// the returned future. It is written before the promise is set, so whoever waits finds the
	// result.
	Future.Then(EVoxelTaskThread::GameThread, [&Texture, Promise](const TSharedRef<UVoxelTexture*>& Result)
	{
		Texture = *Result;
		Promise.Set();
	});
	return Promise.GetFuture();
}

void UVoxelTextureBlueprintLibrary_BlueprintOnly::CreateVoxelTextureFromRenderTarget(UVoxelTexture*& Texture, UTextureRenderTarget2D* RenderTarget)
{
	FVoxelTaskContext::ExecuteSynchronously([&]
	{
		return UVoxelTextureBlueprintLibrary::K2_CreateVoxelTextureFromRenderTarget(Texture, RenderTarget);
	});
}

void UVoxelTextureBlueprintLibrary_BlueprintOnly::CreateVoxelTextureFromRenderTargetAsync(
	const UObject* WorldContextObject,
	const FLatentActionInfo LatentInfo,
	UVoxelTexture*& Texture,
	UTextureRenderTarget2D* RenderTarget,
	const bool bExecuteIfAlreadyPending)
{
	// Texture lives in the node's Blueprint frame as long as the action.
	FVoxelLatentAction::Execute(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&]
	{
		return UVoxelTextureBlueprintLibrary::K2_CreateVoxelTextureFromRenderTarget(Texture, RenderTarget);
	});
}
