// The engine's default content, Platform/Content/ (ENGINE_CONTENT_DIR), mounted at "/Engine/".

#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Materials/Material.h"
#include "TestContent.h"

#include <gtest/gtest.h>

TEST(EngineContent, DefaultAssetsAreWhatTheirWriterWritesAndLoadByName)
{
	// The texture that stands in for a missing one, the basic shape meshes and the invisible
	// material that selectable previews draw with.
	const FTestContentAsset Assets[] = {
		{TEXT("EngineResources/DefaultTexture"), TEXT("DefaultTexture"), [] { return UTexture2D::StaticClass(); }},
		{TEXT("BasicShapes/Cube"), TEXT("Cube"), [] { return UStaticMesh::StaticClass(); }},
		{TEXT("BasicShapes/Cylinder"), TEXT("Cylinder"), [] { return UStaticMesh::StaticClass(); }},
		{TEXT("BasicShapes/Sphere"), TEXT("Sphere"), [] { return UStaticMesh::StaticClass(); }},
		{TEXT("Engine_MI_Shaders/Instances/M_Shader_SimpleTranslucent_Invis"), TEXT("M_Shader_SimpleTranslucent_Invis"), [] { return UMaterial::StaticClass(); }},
	};
	CheckTestContent(TEXT("/Engine/"), TEXT(ENGINE_CONTENT_DIR), Assets);
}
