/*
 * Fixes up each override's value against its metadata's exposed type, skipping overrides without
 * metadata.
 */
#include "Metadata/VoxelMetadataOverrides.h"

void FVoxelMetadataOverrides::FixupValues()
{
	for (FVoxelMetadataOverride& Override : Overrides)
	{
		if (Override.Metadata)
		{
			Override.Value.Fixup(Override.Metadata->GetInnerType().GetExposedType());
		}
	}
}
