/*
 * Registers surface type assets when they load, publishes their GUID as an asset registry tag so
 * that it can be read without loading the asset, and gives new or duplicated surface type assets a
 * random seed.
 */
#include "Surface/VoxelSurfaceTypeInterface.h"

#include "Surface/VoxelSurfaceType.h"
#include "AssetRegistry/AssetData.h"
#include "Utilities/VoxelThreadUtilities.h"
#include "UObject/WeakObjectPtr.h"

#include <cstdlib>

void UVoxelSurfaceTypeInterface::PostLoad()
{
	Super::PostLoad();
	(void)FVoxelSurfaceType(this);
}

void UVoxelSurfaceTypeInterface::GetAssetRegistryTags(TArray<FAssetRegistryTag>& OutTags) const
{
	Super::GetAssetRegistryTags(OutTags);
	OutTags.Add(FAssetRegistryTag(TEXT("VoxelSurfaceTypeGuid"), Guid.ToString(EGuidFormats::Digits), FAssetRegistryTag::TT_Hidden));
}

void UVoxelSurfaceTypeAsset::PostInitProperties()
{
	Super::PostInitProperties();
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}

	// Properties given right after construction (an editor factory, a copy) win: look once the
	// creator is done.
	FVoxelUtilities::RunOnGameThreadAfterDelay([WeakThis = TWeakObjectPtr<UVoxelSurfaceTypeAsset>(this)]
	{
		UVoxelSurfaceTypeAsset* This = WeakThis.Get();
		// The asset can be destroyed before the delayed call, hence the weak pointer; a seed set
		// in the meantime is kept.
		if (!This || !This->Seed.Seed.IsEmpty())
		{
			return;
		}
		FVoxelExposedSeed::Randomize(This->Seed, uint32(std::rand()));
		This->MarkPackageDirty();
	}, 0.0f);
}

void UVoxelSurfaceTypeAsset::PostDuplicate(const EDuplicateMode::Type DuplicateMode)
{
	Super::PostDuplicate(DuplicateMode);
	// Replaces even a seed that is set, as the copy would otherwise share its source's.
	FVoxelExposedSeed::Randomize(Seed, uint32(std::rand()));
}
