/*
 * Packs a registry index and a smart flag into one 16-bit value, and unpacks them again to look up
 * the name or asset.
 */
#include "Surface/VoxelSurfaceType.h"

#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Surface/VoxelSurfaceTypeTable.h"

FVoxelSurfaceType::FVoxelSurfaceType(const UVoxelSurfaceTypeInterface* Asset)
{
	bool bIsSmart = false;
	const uint16 Index = GVoxelSurfaceTypeRegistry->FindOrAddSurfaceType(Asset, bIsSmart);
	// Index 5 becomes 10, or 11 when smart; index 0 stays 0, the null type.
	RawValue = Index == 0 ? 0 : uint16((Index << 1) | (bIsSmart ? 1 : 0));
}

FString FVoxelSurfaceType::GetName() const
{
	if (IsNull())
	{
		return {};
	}
	return GVoxelSurfaceTypeRegistry->GetName(RawValue & 1, RawValue >> 1);
}

FVoxelObjectPtr FVoxelSurfaceType::GetSurfaceTypeInterface() const
{
	if (IsNull())
	{
		return {};
	}
	return GVoxelSurfaceTypeRegistry->GetObject(RawValue & 1, RawValue >> 1);
}
