// The plug-in's content, Plugins/Dized/Content/ (DIZED_CONTENT_DIR), mounted at "/Dized/" as the
// engine mounts a plug-in with content.

#include "Engine/Texture2D.h"
#include "TestContent.h"

#include <gtest/gtest.h>

TEST(VoxelContent, DefaultAssetsAreWhatTheirWriterWritesAndLoadByName)
{
	// The texture array the texture utilities fall back on.
	const FTestContentAsset Assets[] = {
		{TEXT("Default/DefaultTextureArray"), TEXT("DefaultTextureArray"), [] { return UTexture2DArray::StaticClass(); }},
	};
	CheckTestContent(TEXT("/Dized/"), TEXT(DIZED_CONTENT_DIR), Assets);
}
