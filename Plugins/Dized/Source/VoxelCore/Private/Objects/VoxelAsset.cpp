/*
 * Identifies an asset by its class name and object name, with an empty id for the class default
 * object.
 */
#include "Objects/VoxelAsset.h"
#include "UObject/Class.h"
#include "UObject/PrimaryAssetId.h"

FPrimaryAssetId UVoxelAsset::GetPrimaryAssetId() const
{
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return {};
	}
	return FPrimaryAssetId(GetClass()->GetFName(), GetFName());
}
