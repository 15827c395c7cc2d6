#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "VoxelMegaMaterial.generated.h"

class FVoxelMegaMaterialProxy;

// The material set a voxel world draws its surface types with. The render side that compiles it
// is not built: the asset only hands out its proxy.
UCLASS()
class UVoxelMegaMaterial : public UVoxelAsset
{
	GENERATED_BODY()

public:
	// Made on first use and kept: configurations compare it by identity.
	TSharedRef<const FVoxelMegaMaterialProxy> GetProxy();

private:
	TSharedPtr<const FVoxelMegaMaterialProxy> Proxy;
};
