#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "VoxelHeightmapFunctionLibrary.generated.h"

// What graphs ask of a heightmap reference besides sampling it:
//
//     const FIntPoint Size = Library->GetHeightmapSize(Heightmap); // samples on X and Y
//
// A reference without a height grid reports "{0}: Heightmap is null" for the calling node and
// gives (0, 0). Stateless: any thread.
UCLASS()
class UVoxelHeightmapFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FIntPoint GetHeightmapSize(const FVoxelHeightmapRef& Heightmap) const;
};
