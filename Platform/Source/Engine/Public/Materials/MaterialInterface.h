#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Materials/DisplacementScaling.h"
#include "Materials/MaterialRenderProxy.h"
#include "MaterialShaderType.h"
#include "UObject/ObjectPtr.h"
#include "MaterialInterface.generated.h"

class UPhysicalMaterial;

class UTexture;

enum EMaterialDomain
{
	MD_Surface,
	MD_DeferredDecal,
	MD_LightFunction,
	MD_Volume,
	MD_PostProcess,
	MD_UI,
};

enum EBlendMode : int32
{
	BLEND_Opaque,
	BLEND_Masked,
	BLEND_Translucent,
	BLEND_Additive,
	BLEND_Modulate,
	BLEND_AlphaComposite,
	BLEND_AlphaHoldout,
};

// A material as game code sees it: the textures it samples, for texture streaming.
UCLASS(Abstract)
class UMaterialInterface : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TArray<TObjectPtr<UTexture>> UsedTextures;

	virtual void GetUsedTextures(TArray<UTexture*>& OutTextures) const;

	// What physics answers for surfaces drawn with this material.
	UPROPERTY()
	TObjectPtr<UPhysicalMaterial> PhysMaterial;
	// PhysMaterial, else the default physical material; never null.
	UPhysicalMaterial* GetPhysicalMaterial() const;

	// Scalar parameters that read a custom primitive data slot, by name, as the material's
	// author bound them.
	TMap<FName, int32> ScalarParameterPrimitiveDataIndices;
	// How many texels per world unit the material's UVs ask of its textures.
	virtual float GetTextureDensity(const UTexture* Texture) const
	{
		return 1.f;
	}

	// What its shaders compile with (the packed usage flags); an instance draws with the shaders of
	// its base material and so with the base material's flags.
	FMaterialShaderParameters MaterialShaderParameters;
	// Stand-in only: the base material's shaders are still compiling; until then the renderer draws
	// with the default surface material.
	bool bShaderMapPending = false;
	// The material whose shaders draw this one: itself; for an instance its parent's base (null
	// without a parent).
	virtual const UMaterialInterface* GetBaseMaterial() const
	{
		return this;
	}
	// How the material blends and displaces, as its author set them; an instance answers with its
	// parent's.
	virtual EBlendMode GetBlendMode() const
	{
		return BlendMode;
	}
	virtual FDisplacementScaling GetDisplacementScaling() const
	{
		return DisplacementScaling;
	}
	// A material displaces (and may be tessellated) when its displacement has a magnitude.
	bool HasDisplacement() const
	{
		return GetDisplacementScaling().Magnitude != 0.f;
	}
	EBlendMode BlendMode = BLEND_Opaque;
	FDisplacementScaling DisplacementScaling;

	// What the render thread draws this material with; lives as long as the material.
	FMaterialRenderProxy* GetRenderProxy() const
	{
		return &RenderProxy;
	}

private:
	mutable FMaterialRenderProxy RenderProxy{this};
};
