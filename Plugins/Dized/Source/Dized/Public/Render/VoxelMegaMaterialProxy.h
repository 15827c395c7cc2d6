#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Render/VoxelMegaMaterial.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Surface/VoxelSurfaceType.h"

class UVoxelMegaMaterial;

// What the render side reads of a mega-material, shared and compared by identity: two
// configurations use the same material only when they hold the same proxy.
class FVoxelMegaMaterialProxy
{
public:
	// The material it was made from; null for the default proxy.
	const FVoxelObjectPtr MegaMaterial;

	explicit FVoxelMegaMaterialProxy(const UVoxelMegaMaterial* InMegaMaterial)
		: MegaMaterial(InMegaMaterial)
	{
	}

	// The render index of a surface type: 0 for raw values 0 and 1 and for types the material
	// does not list.
	uint8 GetRenderIndex(const FVoxelSurfaceType SurfaceType) const
	{
		(void)SurfaceType;
		return 0;
	}
	// The metadata channels a render index reads; none for index 0.
	TConstArrayView<FVoxelMetadataRef> GetUsedMetadatas(const uint8 RenderIndex) const
	{
		(void)RenderIndex;
		return {};
	}

	// The proxy used when a world sets no mega-material; one for the process.
	static TSharedRef<const FVoxelMegaMaterialProxy> Default();
};
