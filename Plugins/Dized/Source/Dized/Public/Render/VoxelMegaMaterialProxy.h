#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Surface/VoxelSurfaceType.h"
#include "Render/VoxelMaterialRenderIndex.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialTarget.h"

class UVoxelMegaMaterial;

// The run-time form of a mega-material: which render index each surface type draws with, the
// metadata channels each index reads, the world's metadata slots and the material of each render
// target. Shared by the world configuration, the mesher and the render side, and compared by
// identity: two configurations use the same material only when they hold the same proxy.
//
//     const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = FVoxelMegaMaterialProxy::GetDefault();
//     const uint8 RenderIndex = Proxy->GetRenderIndex(SurfaceType);
//     for (const FVoxelMetadataRef& Metadata : Proxy->GetUsedMetadatas(RenderIndex)) {...}
//
// Filled once on the game thread when its asset first hands it out, then never changed: any
// thread reads it without locks. The object handles inside go stale when their assets unload;
// resolve them each time. Inconsistent or missing generated data leaves it empty: every surface
// type gets index 0, there is no metadata slot and no target material.
class FVoxelMegaMaterialProxy
{
public:
	// The asset it was made from.
	const FVoxelObjectPtr MegaMaterial;
	const bool bAutomaticallyDetectNewSurfaces = true;

	explicit FVoxelMegaMaterialProxy(const UVoxelMegaMaterial* InMegaMaterial);

	// The proxy of the default mega-material, or the class default's empty one when that asset
	// is not there. Game thread.
	static TSharedRef<const FVoxelMegaMaterialProxy> GetDefault();
	// Old name of GetDefault.
	static TSharedRef<const FVoxelMegaMaterialProxy> Default()
	{
		return GetDefault();
	}

	// 0 for the null surface types (raw 0 and 1) and for those the material does not list.
	uint8 GetRenderIndex(FVoxelSurfaceType SurfaceType) const;
	// Empty for index 0 and for an index the proxy does not have.
	TConstArrayView<FVoxelMetadataRef> GetUsedMetadatas(uint8 RenderIndex) const;

	const TVoxelHashMap<FVoxelMaterialRenderIndex, FVoxelObjectPtr>& GetIndexToMaterialInstance() const
	{
		return IndexToMaterialInstance;
	}
	const TVoxelHashMap<FVoxelMaterialRenderIndex, TArray<FVoxelMetadataRef>>& GetIndexToUsedMetadatas() const
	{
		return IndexToUsedMetadatas;
	}
	const TVoxelHashMap<FVoxelSurfaceType, FVoxelMaterialRenderIndex>& GetSurfaceTypeToIndex() const
	{
		return SurfaceTypeToIndex;
	}
	// Slot k is the world's metadata slot k; -1 where the generated data has a null entry.
	TConstArrayView<FVoxelMetadataRef> GetMetadataIndexToMetadata() const
	{
		return MetadataIndexToMetadata;
	}
	const TVoxelHashMap<EVoxelMegaMaterialTarget, FVoxelObjectPtr>& GetTargetToMaterial() const
	{
		return TargetToMaterial;
	}
	// The material of a render target; null when the proxy has none for it.
	FVoxelObjectPtr GetTargetMaterial(EVoxelMegaMaterialTarget Target) const;

private:
	TVoxelHashMap<FVoxelMaterialRenderIndex, FVoxelObjectPtr> IndexToMaterialInstance;
	TVoxelHashMap<FVoxelMaterialRenderIndex, TArray<FVoxelMetadataRef>> IndexToUsedMetadatas;
	TVoxelHashMap<FVoxelSurfaceType, FVoxelMaterialRenderIndex> SurfaceTypeToIndex;
	TArray<FVoxelMetadataRef> MetadataIndexToMetadata;
	TVoxelHashMap<EVoxelMegaMaterialTarget, FVoxelObjectPtr> TargetToMaterial;

	// Fills the maps from the asset's generated data, once; any failed check leaves them empty.
	void Initialize();

	friend class UVoxelMegaMaterial;
};
