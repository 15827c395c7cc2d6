#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "Surface/VoxelSurfaceType.h"

class FRDGBuilder;
class FRHIComputeCommandList;
class FSceneView;
class FVoxelChunkNaniteBuildTask;
class FVoxelMaterialRef;
class FVoxelMegaMaterialProxy;
class FVoxelNanitePrimitiveUniformBuffer;
struct FVoxelNaniteMaterialSelectionPassParameters;
struct FVoxelRenderSubsystem;

// Nanite shades each pixel with the material of the cluster covering it, but a voxel chunk blends
// up to eight layers per vertex, each with its own material. Once per view, before the base pass,
// a compute pass evaluates the mega-material's selection material over the world's Nanite pixels
// and rewrites their shading-mask entries so that each pixel is shaded by the layer chosen there.
//
//     const TSharedRef<FVoxelNaniteMaterialSelection> Selection = MakeShared<FVoxelNaniteMaterialSelection>(Proxy);
//     Selection->SetChunkMeshes(MoveTemp(DrawnTasks)); // after each render update, empty when nothing draws
//     Selection->Tick(RenderSubsystem, LocalToWorld);  // game thread, from the subsystem's Render
//     Component.SetBuildTask(Task, Config, *Selection->Binding); // draws with the binding's instances
//
// The game thread builds and ticks the selection; everything the pass reads lives on the render
// thread and changes only through render commands, at the start of the next pass. A view without
// Nanite resources, or a selection material whose shader is not compiled, skips the pass and the
// shading mask stays as the engine wrote it.

// What one game-thread tick hands to the render thread; never changed once made.
struct FVoxelNaniteMaterialSelectionUpdate
{
	TSharedPtr<FVoxelMaterialRef> SelectionMaterial;
	FTransform LocalToWorld;
	// Ascending, contains 0.
	TArray<FVoxelSurfaceType> SurfaceTypes;
	int32 WorldId = 0;
};

// Per world: the material instances the Nanite chunks draw with, one per render index of the
// mega-material plus a default one for index 0, and the render-thread state of the pass.
// Made shared on the game thread; the pass holds it weakly and does nothing once it is gone.
class FVoxelNaniteMaterialBinding : public TSharedFromThis<FVoxelNaniteMaterialBinding>
{
public:
	const TSharedRef<const FVoxelMegaMaterialProxy> Proxy;

	// An instance of the world grid material; draws render index 0 (surface types without a layer).
	TSharedPtr<FVoxelMaterialRef> DefaultMaterial;
	// Render index to an instance of the proxy's generated instance for that index.
	TVoxelHashMap<uint8, TSharedPtr<FVoxelMaterialRef>> IndexToMaterial;

	// Render thread only from here on.
	TSharedPtr<const FVoxelNaniteMaterialSelectionUpdate> PendingUpdate;
	// Rebuilt by the first pass after each update.
	TSharedPtr<FVoxelNanitePrimitiveUniformBuffer> PrimitiveUniformBuffer;
	TSharedPtr<FVoxelMaterialRef> SelectionMaterial;
	FTransform LocalToWorld;
	TArray<FVoxelSurfaceType> SurfaceTypes;
	int32 WorldId = 0;

	// Makes the instances and lists the binding with the registry that runs the pass. Game thread.
	static TSharedRef<FVoxelNaniteMaterialBinding> Create(const TSharedRef<const FVoxelMegaMaterialProxy>& Proxy);

	explicit FVoxelNaniteMaterialBinding(const TSharedRef<const FVoxelMegaMaterialProxy>& InProxy);
	~FVoxelNaniteMaterialBinding();

	// Render thread: takes the latest update and adds the pass to the view's graph.
	void RenderMaterialSelection(FRDGBuilder& GraphBuilder, const FSceneView& View);
	// Render thread, inside the pass: fills the shading-bin table and dispatches over the mask.
	void DispatchMaterialSelection(const FSceneView& View, FIntPoint ShadingMaskExtent,
		const FVoxelNaniteMaterialSelectionPassParameters& PassParameters, FRHIComputeCommandList& RHICmdList);
};

// The render subsystem's handle on the pass: owns the binding and follows the surface types of
// the chunks drawn with Nanite. Game thread.
class FVoxelNaniteMaterialSelection : public TSharedFromThis<FVoxelNaniteMaterialSelection>
{
public:
	// The build tasks of the chunks currently drawn, each once.
	using FChunkSet = TVoxelHashSet<TSharedPtr<FVoxelChunkNaniteBuildTask>>;

	const TSharedRef<FVoxelNaniteMaterialBinding> Binding;

	explicit FVoxelNaniteMaterialSelection(const TSharedRef<const FVoxelMegaMaterialProxy>& Proxy);
	~FVoxelNaniteMaterialSelection();

	// Replaces the chunk set; the surface types become the union of the chunks' meshes plus 0.
	void SetChunkMeshes(FChunkSet InChunkSet);
	// Binds the pools to the instances and sends the pass its next update.
	void Tick(const FVoxelRenderSubsystem& RenderSubsystem, const FTransform& LocalToWorld);

	const FChunkSet& GetChunkSet() const
	{
		return ChunkSet;
	}
	// Ascending, always containing 0.
	const TArray<FVoxelSurfaceType>& GetSurfaceTypes() const
	{
		return SurfaceTypes;
	}

private:
	FChunkSet ChunkSet;
	TArray<FVoxelSurfaceType> SurfaceTypes = {FVoxelSurfaceType()};
};
