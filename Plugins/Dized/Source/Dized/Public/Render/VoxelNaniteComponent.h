#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "Containers/VoxelHashMap.h"
#include "Engine/DisplacementFadeRange.h"
#include "NaniteSceneProxy.h"
#include "VoxelNaniteComponent.generated.h"

class FVoxelChunkNaniteBuildTask;
class FVoxelMaterialRef;
class FVoxelNaniteMaterialBinding;
struct FVoxelWorldConfig;

// The component of a render chunk drawn with Nanite: it shows the transient static mesh of the
// chunk's Nanite build with the mega-material's Nanite material in slot 0, the world's default
// material in slot 1 and one material per surface type of the chunk after it. Pooled by the world
// runtime and filled by the render component updater; it never collides.
//
//     Component->SetNaniteMaterial(Subsystem.Materials[NaniteDisplacement]);
//     Component->SetBuildTask(Record.NaniteBuildTask, Config, *Selection->Binding);
//     ...
//     Component->ClearBuildTask();              // before the component goes back to the pool
//
// Game thread. Every proxy holds the build task, so the static mesh outlives what draws it.
UCLASS(Config = Engine)
class UVoxelNaniteComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	UVoxelNaniteComponent();

	const TSharedPtr<FVoxelChunkNaniteBuildTask>& GetBuildTask() const
	{
		return BuildTask;
	}
	const TSharedPtr<FVoxelMaterialRef>& GetNaniteMaterial() const
	{
		return NaniteMaterial;
	}
	const FDisplacementFadeRange& GetDisplacementFade() const
	{
		return DisplacementFade;
	}

	// Slot 0: the Nanite target of the mega-material chosen for the chunk's level of detail.
	void SetNaniteMaterial(const TSharedPtr<FVoxelMaterialRef>& NewNaniteMaterial);

	// Shows the task's static mesh. MaterialSet supplies the default material and the material of
	// each render index; a surface type without a usable material takes no slot, and translucent
	// materials are set as none (Nanite draws no translucency).
	void SetBuildTask(const TSharedPtr<FVoxelChunkNaniteBuildTask>& NewBuildTask, const FVoxelWorldConfig& Config, const FVoxelNaniteMaterialBinding& MaterialSet);
	// The same from the binding's two members: what a world without a selection pass draws with.
	void SetBuildTask(
		const TSharedPtr<FVoxelChunkNaniteBuildTask>& NewBuildTask,
		const FVoxelWorldConfig& Config,
		const TSharedPtr<FVoxelMaterialRef>& DefaultMaterial,
		const TVoxelHashMap<uint8, TSharedPtr<FVoxelMaterialRef>>& IndexToMaterial);
	void ClearBuildTask();

	//~ UStaticMeshComponent
	FPrimitiveSceneProxy* CreateStaticMeshSceneProxy(Nanite::FMaterialAudit& NaniteMaterials, bool bCreateNanite) override;
	void GetStreamingRenderAssetInfo(FStreamingTextureLevelContext& LevelContext, TArray<FStreamingRenderAssetPrimitiveInfo>& OutStreamingRenderAssets) const override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

private:
	TSharedPtr<FVoxelChunkNaniteBuildTask> BuildTask;
	TSharedPtr<FVoxelMaterialRef> NaniteMaterial;
	FDisplacementFadeRange DisplacementFade;
	bool bCacheTextureStreaming = false;
};

// The engine's Nanite proxy, holding the component's build task so that the static mesh it draws
// stays alive until the proxy is deleted on the render thread.
class FVoxelNaniteSceneProxy : public Nanite::FSceneProxy
{
public:
	FVoxelNaniteSceneProxy(const Nanite::FMaterialAudit& MaterialAudit, const UVoxelNaniteComponent& Component);
	~FVoxelNaniteSceneProxy() override;

	// Fades every displacing section over DisplacementFade (both sizes above 0, tessellation on),
	// and scales each section's displacement from world units into the chunk's cell units.
	void AdjustDisplacement(const FDisplacementFadeRange& DisplacementFade, double RelativeScaleX, bool bTessellation);

private:
	TSharedPtr<FVoxelChunkNaniteBuildTask> BuildTask;
};
