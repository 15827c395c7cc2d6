// The plug-in's content, Plugins/MeshBlend/Content/ (MESHBLEND_CONTENT_DIR), mounted at "/MeshBlend/"
// as the engine mounts a plug-in with content.

#include "Engine/Texture2D.h"
#include "TestContent.h"

#include <gtest/gtest.h>

TEST(MeshBlendContent, DefaultAssetsAreWhatTheirWriterWritesAndLoadByName)
{
	// The tiling noise the blend pass dithers with.
	const FTestContentAsset Assets[] = {
		{TEXT("Materials/TilingNoise05"), TEXT("TilingNoise05"), [] { return UTexture2D::StaticClass(); }},
	};
	CheckTestContent(TEXT("/MeshBlend/"), TEXT(MESHBLEND_CONTENT_DIR), Assets);
}
