#pragma once

#include "CoreMinimal.h"
#include "Singletons/VoxelRenderSingleton.h"
#include "Tasks/VoxelSpinLock.h"

class FVoxelNaniteMaterialBinding;

// Finds the live Nanite material bindings once per frame and runs their selection pass for every
// view, before the base pass. Bindings register themselves on the game thread at creation and
// drop out at the first frame begin after they are gone.
//
//     FVoxelNaniteMaterialSelectionRegistry::Get().Add(Binding);   // game thread, from Create
//
// Bindings is shared with the game thread under its spin lock; FrameBindings is render thread only.
class FVoxelNaniteMaterialSelectionRegistry : public FVoxelRenderSingleton
{
public:
	static FVoxelNaniteMaterialSelectionRegistry& Get();

	void Add(const TSharedRef<FVoxelNaniteMaterialBinding>& Binding);

	//~ FVoxelRenderSingleton
	void BeginFrame() override;
	void EndFrame() override;
	// The pre-base-pass hook: once per view of the family.
	void ExtensionCallback9(FRDGBuilder& GraphBuilder, FSceneView& View, bool bDepthBufferIsPopulated) override;

	int32 NumRegistered_Debug() const;
	int32 NumFrameBindings_RenderThread() const
	{
		return FrameBindings.Num();
	}

private:
	mutable FVoxelSpinLock Lock;
	TArray<TWeakPtr<FVoxelNaniteMaterialBinding>> Bindings;
	TArray<TSharedPtr<FVoxelNaniteMaterialBinding>> FrameBindings;
};

// The on-screen message key of line Line (from 0) of the legend of "voxel.MegaMaterial.DebugMode"
// Mode: distinct per line and the same every tick, so each tick replaces its lines.
uint64 GetVoxelMegaMaterialDebugLegendKey(int32 Mode, int32 Line);
