#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VoxelTextureUtilitiesHelper.generated.h"

class UTexture2D;
class UTexture2DArray;

// Its constructor loads the default textures once per process and keeps them for its lifetime,
// so the engine keeps them loaded: the engine's default texture, and the voxel plug-in's default
// texture array when the plug-in is there.
UCLASS()
class UVoxelTextureUtilitiesHelper : public UObject
{
	GENERATED_BODY()

public:
	UVoxelTextureUtilitiesHelper();

	static UTexture2D* GetDefaultTexture();
	static UTexture2DArray* GetDefaultTextureArray();
	// Whether the texture array was looked for (only when the plug-in was found).
	static bool HasLookedForDefaultTextureArray();
};
