#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "VoxelLayer.generated.h"

// A layer is an identity asset: stamps name the layer they write into and a layer stack orders
// layers into one terrain. Height layers hold 2.5D height stamps, volume layers 3D distance stamps;
// which kind a layer is, is its class. A layer carries no data.
//
//     UVoxelHeightLayer* Layer = UVoxelHeightLayer::GetDefaultLayer();   // null when the asset is missing
//
// The default getters load their asset once, on the first call (expected on the game thread), and
// keep it referenced until the process ends; later calls from any thread return the cached pointer.
UENUM()
enum class EVoxelLayerType : uint8
{
	Height = 0,
	Volume = 1,
};

UCLASS(Abstract)
class UVoxelLayer : public UVoxelAsset
{
	GENERATED_BODY()
};

UCLASS()
class UVoxelHeightLayer : public UVoxelLayer
{
	GENERATED_BODY()

public:
	// "/Dized/Default/DefaultHeightLayer.DefaultHeightLayer"
	static UVoxelHeightLayer* GetDefaultLayer();
};

UCLASS()
class UVoxelVolumeLayer : public UVoxelLayer
{
	GENERATED_BODY()

public:
	// "/Dized/Default/DefaultVolumeLayer.DefaultVolumeLayer"
	static UVoxelVolumeLayer* GetDefaultLayer();
};
