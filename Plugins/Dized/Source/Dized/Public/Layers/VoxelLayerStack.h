#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "Layers/VoxelLayer.h"
#include "VoxelLayerStack.generated.h"

// An ordered set of layers forming one terrain: its height layers bottom to top, then its volume
// layers bottom to top, evaluated on top of the height layers. Every stack in memory is tracked by
// the layer trackers, not only the stacks a world uses; a stack finishing its load broadcasts
// OnLayerStackLoaded so that they rebuild.
//
//     UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();   // [default height], [default volume], 100000
UCLASS()
class UVoxelLayerStack : public UVoxelAsset
{
	GENERATED_BODY()

public:
	// Index 0 is the lowest layer. Null entries are skipped by the trackers.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TArray<TObjectPtr<UVoxelHeightLayer>> HeightLayers;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TArray<TObjectPtr<UVoxelVolumeLayer>> VolumeLayers;

	// The distance range of the stack: pads the ranges height layers test and cuts their
	// height-to-distance conversion.
	UPROPERTY(EditAnywhere, Category = "Config")
	float MaxDistance = 100000.f;

	UVoxelLayerStack();

	void PostLoad() override;

	// "/Dized/Default/DefaultStack.DefaultStack"
	static UVoxelLayerStack* GetDefaultStack();

	// Broadcast by every stack after it is loaded, on the thread that finished the load.
	static FSimpleMulticastDelegate OnLayerStackLoaded;
};
