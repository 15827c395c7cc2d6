#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Render/VoxelMegaMaterial.h"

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

	// The proxy used when a world sets no mega-material; one for the process.
	static TSharedRef<const FVoxelMegaMaterialProxy> Default();
};
