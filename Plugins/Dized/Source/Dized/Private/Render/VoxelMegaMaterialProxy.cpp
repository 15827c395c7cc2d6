/*
 * Turns a mega material's generated data into lookup maps: surface type to render index, render
 * index to material instance and used metadatas, and target to material. Initialize fills the maps
 * once on the game thread, after checking the data as a whole, and the getters only read them. A
 * proxy whose asset or data is missing or inconsistent stays empty, and its getters then answer
 * with index 0, an empty view or a null pointer.
 */
#include "Render/VoxelMegaMaterialProxy.h"

#include "Materials/MaterialInstanceConstant.h"
#include "Materials/MaterialInterface.h"
#include "Metadata/VoxelMetadata.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const DefaultMegaMaterialPath = TEXT("/Dized/Default/DefaultMegaMaterial.DefaultMegaMaterial");

	TArray<FVoxelMetadataRef> MakeMetadataRefs(const TArray<TObjectPtr<UVoxelMetadata>>& Metadatas)
	{
		TArray<FVoxelMetadataRef> Result;
		Result.Reserve(Metadatas.Num());
		for (const TObjectPtr<UVoxelMetadata>& Metadata : Metadatas)
		{
			// A null entry keeps its place as -1: positions are slot numbers.
			Result.Add(FVoxelMetadataRef(Metadata.Get()));
		}
		return Result;
	}
}

// Only the asset pointer and one flag are taken here; the maps stay empty until Initialize runs.
// Without an asset, detection of new surfaces defaults to on.
FVoxelMegaMaterialProxy::FVoxelMegaMaterialProxy(const UVoxelMegaMaterial* InMegaMaterial)
	: MegaMaterial(InMegaMaterial)
	, bAutomaticallyDetectNewSurfaces(InMegaMaterial ? InMegaMaterial->bAutomaticallyDetectNewSurfaces : true)
{
}

TSharedRef<const FVoxelMegaMaterialProxy> FVoxelMegaMaterialProxy::GetDefault()
{
	check(IsInGameThread());
	// The asset is rooted once found, so the pointer stays good for the process.
	static UVoxelMegaMaterial* DefaultAsset = nullptr;
	if (!DefaultAsset)
	{
		// Headless runs have no content: a missing asset is expected, not worth a warning.
		DefaultAsset = LoadObject<UVoxelMegaMaterial>(nullptr, DefaultMegaMaterialPath, nullptr, LOAD_NoWarn);
		if (DefaultAsset)
		{
			DefaultAsset->AddToRoot();
		}
	}
	// When the asset is missing, the class default object stands in, so callers still get a proxy.
	// DefaultAsset stays null in that case, and the next call tries the load again.
	UVoxelMegaMaterial* Asset = DefaultAsset ? DefaultAsset : GetMutableDefault<UVoxelMegaMaterial>();
	return Asset->GetProxy();
}

uint8 FVoxelMegaMaterialProxy::GetRenderIndex(const FVoxelSurfaceType SurfaceType) const
{
	if (SurfaceType.IsNull())
	{
		// Index 0 means no known surface: null types and types absent from the map both give it,
		// and GetUsedMetadatas answers it with an empty view.
		return 0;
	}
	const FVoxelMaterialRenderIndex* Index = SurfaceTypeToIndex.Find(SurfaceType);
	return Index ? Index->Index : 0;
}

TConstArrayView<FVoxelMetadataRef> FVoxelMegaMaterialProxy::GetUsedMetadatas(const uint8 RenderIndex) const
{
	if (RenderIndex == 0)
	{
		return {};
	}
	const TArray<FVoxelMetadataRef>* Metadatas = IndexToUsedMetadatas.Find(FVoxelMaterialRenderIndex(RenderIndex));
	// The view points into the map's own array, so it must not outlive this proxy.
	return Metadatas ? TConstArrayView<FVoxelMetadataRef>(*Metadatas) : TConstArrayView<FVoxelMetadataRef>();
}

FVoxelObjectPtr FVoxelMegaMaterialProxy::GetTargetMaterial(const EVoxelMegaMaterialTarget Target) const
{
	const FVoxelObjectPtr* Material = TargetToMaterial.Find(Target);
	return Material ? *Material : FVoxelObjectPtr();
}

void FVoxelMegaMaterialProxy::Initialize()
{
	check(IsInGameThread());
	const UVoxelMegaMaterial* Asset = Cast<UVoxelMegaMaterial>(MegaMaterial.Resolve());
	if (!Asset)
	{
		return;
	}
	const UVoxelMegaMaterialGeneratedData* GeneratedData = Asset->GetGeneratedData();
	if (!GeneratedData)
	{
		return;
	}

	// Every render index needs its surface type and its generated material; data that breaks this
	// is stale or half written, and a partly filled proxy would draw surfaces with wrong slots.
	if (GeneratedData->IndexToSurfaceInfo.Num() != GeneratedData->IndexToGeneratedMaterial.Num())
	{
		return;
	}
	// Equal counts, plus each surface key being found among the materials, mean both maps have the
	// same keys, so FindChecked below cannot fail. The whole check runs before anything is filled,
	// so an early return leaves no partial maps.
	for (const auto& It : GeneratedData->IndexToSurfaceInfo)
	{
		if (!It.Value.SurfaceType || !GeneratedData->IndexToGeneratedMaterial.Contains(It.Key))
		{
			return;
		}
	}

	IndexToMaterialInstance.Reserve(GeneratedData->IndexToSurfaceInfo.Num());
	IndexToUsedMetadatas.Reserve(GeneratedData->IndexToSurfaceInfo.Num());
	SurfaceTypeToIndex.Reserve(GeneratedData->IndexToSurfaceInfo.Num());
	for (const auto& It : GeneratedData->IndexToSurfaceInfo)
	{
		const FVoxelMaterialRenderIndex RenderIndex = It.Key;
		const FVoxelMegaMaterialMaterialGeneratedMaterial& Generated = GeneratedData->IndexToGeneratedMaterial.FindChecked(RenderIndex);
		if (!IndexToMaterialInstance.Find(RenderIndex))
		{
			IndexToMaterialInstance.Add_CheckNew(RenderIndex, FVoxelObjectPtr(Generated.Instance.Get()));
		}
		if (!IndexToUsedMetadatas.Find(RenderIndex))
		{
			IndexToUsedMetadatas.Add_CheckNew(RenderIndex, MakeMetadataRefs(It.Value.UsedMetadatas));
		}
		const FVoxelSurfaceType SurfaceType(It.Value.SurfaceType.Get());
		// Two render indices may name the same surface type. The first one met in map order keeps
		// it: if 3 comes before 7, GetRenderIndex returns 3, while 7 still has its own instance
		// and metadatas.
		if (!SurfaceTypeToIndex.Find(SurfaceType))
		{
			SurfaceTypeToIndex.Add_CheckNew(SurfaceType, RenderIndex);
		}
	}

	MetadataIndexToMetadata = MakeMetadataRefs(GeneratedData->MetadataIndexToMetadata);

	TargetToMaterial.Reserve(GeneratedData->TargetToMaterial.Num());
	for (const auto& It : GeneratedData->TargetToMaterial)
	{
		TargetToMaterial.Add(It.Key, FVoxelObjectPtr(It.Value.Get()));
	}
}
