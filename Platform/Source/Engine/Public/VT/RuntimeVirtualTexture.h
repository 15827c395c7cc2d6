#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "RuntimeVirtualTexture.generated.h"

// A virtual texture that primitives render into at run time. The stand-in has the class only:
// components name the textures they write to, and nothing is rendered headless.
enum class ERuntimeVirtualTextureMaterialType : uint8
{
	BaseColor,
	BaseColor_Normal_Roughness,
	BaseColor_Normal_Specular,
	WorldHeight,
};

UCLASS()
class URuntimeVirtualTexture : public UObject
{
	GENERATED_BODY()

public:
	// What primitives write into the texture.
	ERuntimeVirtualTextureMaterialType MaterialType = ERuntimeVirtualTextureMaterialType::BaseColor;

	ERuntimeVirtualTextureMaterialType GetMaterialType() const
	{
		return MaterialType;
	}
};
