// The engine's default content, Platform/Content/ (ENGINE_CONTENT_DIR), mounted at "/Engine/".

#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "TestContent.h"

#include <gtest/gtest.h>

TEST(EngineContent, DefaultAssetsAreWhatTheirWriterWritesAndLoadByName)
{
	// The texture that stands in for a missing one, and the basic cube mesh.
	const FTestContentAsset Assets[] = {
		{TEXT("EngineResources/DefaultTexture"), TEXT("DefaultTexture"), [] { return UTexture2D::StaticClass(); }},
		{TEXT("BasicShapes/Cube"), TEXT("Cube"), [] { return UStaticMesh::StaticClass(); }},
	};
	CheckTestContent(TEXT("/Engine/"), TEXT(ENGINE_CONTENT_DIR), Assets);
}
