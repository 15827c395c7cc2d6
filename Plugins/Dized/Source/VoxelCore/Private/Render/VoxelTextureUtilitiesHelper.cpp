/*
 * Looks up the default textures once, in the constructor because ConstructorHelpers works only
 * there, and keeps them in file-level pointers that the static getters return. Until a first
 * instance has been constructed, the getters give null.
 */
#include "Render/VoxelTextureUtilitiesHelper.h"
#include "Engine/Texture2D.h"
#include "Interfaces/IPluginManager.h"
#include "UObject/ConstructorHelpers.h"

namespace
{
	UTexture2D* GVoxelDefaultTexture = nullptr;
	UTexture2DArray* GVoxelDefaultTextureArray = nullptr;
	bool GVoxelLookedForDefaultTextureArray = false;
}

UVoxelTextureUtilitiesHelper::UVoxelTextureUtilitiesHelper()
{
	static bool bLoaded = false;
	if (bLoaded)
	{
		return;
	}
	bLoaded = true;

	static ConstructorHelpers::FObjectFinder<UTexture2D> DefaultTexture(TEXT("/Script/Engine.Texture2D'/Engine/EngineResources/DefaultTexture.DefaultTexture'"));
	GVoxelDefaultTexture = DefaultTexture.Object;

	// Without the plugin the flag stays false, so a null array can be told apart from one that was
	// looked for and not found. Later instances return early and do not retry.
	if (IPluginManager::Get().FindPlugin(TEXT("Dized")))
	{
		GVoxelLookedForDefaultTextureArray = true;
		static ConstructorHelpers::FObjectFinder<UTexture2DArray> DefaultTextureArray(TEXT("/Script/Engine.Texture2DArray'/Dized/Default/DefaultTextureArray.DefaultTextureArray'"));
		GVoxelDefaultTextureArray = DefaultTextureArray.Object;
	}
}

UTexture2D* UVoxelTextureUtilitiesHelper::GetDefaultTexture()
{
	return GVoxelDefaultTexture;
}

UTexture2DArray* UVoxelTextureUtilitiesHelper::GetDefaultTextureArray()
{
	return GVoxelDefaultTextureArray;
}

bool UVoxelTextureUtilitiesHelper::HasLookedForDefaultTextureArray()
{
	return GVoxelLookedForDefaultTextureArray;
}
