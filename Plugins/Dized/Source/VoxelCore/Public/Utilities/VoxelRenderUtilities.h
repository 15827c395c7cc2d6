#pragma once

#include "CoreMinimal.h"

class FMaterialRenderProxy;
class FMeshElementCollector;
class UMaterialInterface;
class UPrimitiveComponent;

// Small helpers of what the voxel world hands the renderer.
//
// 	Chunk->SetWorldLocation(NewOrigin);
// 	FVoxelUtilities::ResetPreviousLocalToWorld(*Chunk); // a re-based chunk is not drawn as moving
namespace FVoxelUtilities
{
	// For a component whose render state is in a scene: queues a render-thread task on the current task
	// context that writes its render transform, as read now, as both the current and the previous
	// local-to-world of its velocity entry, so that the next frame draws no motion from where it was.
	// Nothing for a component in no scene. Game thread.
	void ResetPreviousLocalToWorld(const UPrimitiveComponent& Component);

	// A proxy for this frame drawing Material (the engine's debug mesh material when null) in Color, set
	// as its "Color" parameter; the collector owns it. Null when there is no material to draw with.
	// Render thread.
	FMaterialRenderProxy* CreateColoredMaterialRenderProxy(FMeshElementCollector& Collector, const FLinearColor& Color, const UMaterialInterface* Material = nullptr);
}
