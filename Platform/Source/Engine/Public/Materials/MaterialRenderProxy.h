#pragma once

#include "CoreMinimal.h"

class FMaterial;
class UMaterialInterface;
namespace ERHIFeatureLevel
{
	enum Type : uint8;
}

// The render thread's side of a material: what a mesh batch is drawn with. A proxy may set
// parameters of the material it stands for.
class FMaterialRenderProxy
{
public:
	explicit FMaterialRenderProxy(const UMaterialInterface* InMaterial = nullptr)
		: Material(InMaterial)
	{
	}
	virtual ~FMaterialRenderProxy() = default;

	// The material whose shaders draw with this proxy.
	virtual const UMaterialInterface* GetMaterialInterface() const
	{
		return Material;
	}
	// The compiled material this proxy draws with at that feature level: its base material's, or
	// the default surface material's while that one is not ready (OutFallbackProxy then points at
	// the default material's proxy, else at this one). Render thread. Defined with FMaterial.
	const FMaterial& GetMaterialWithFallback(ERHIFeatureLevel::Type FeatureLevel, const FMaterialRenderProxy*& OutFallbackProxy) const;

	// False when the proxy sets no vector parameter of that name.
	virtual bool GetVectorValue(FName ParameterName, FLinearColor& OutValue) const
	{
		return false;
	}

private:
	const UMaterialInterface* Material;
};

// Draws with the parent's material, its colour parameter (ColorParamName) set to Color.
class FColoredMaterialRenderProxy : public FMaterialRenderProxy
{
public:
	const FMaterialRenderProxy* const Parent;
	const FLinearColor Color;
	const FName ColorParamName;

	FColoredMaterialRenderProxy(const FMaterialRenderProxy* InParent, const FLinearColor& InColor, FName InColorParamName = FName(TEXT("Color")))
		: Parent(InParent)
		, Color(InColor)
		, ColorParamName(InColorParamName)
	{
	}

	const UMaterialInterface* GetMaterialInterface() const override
	{
		return Parent->GetMaterialInterface();
	}
	bool GetVectorValue(FName ParameterName, FLinearColor& OutValue) const override
	{
		if (ParameterName == ColorParamName)
		{
			OutValue = Color;
			return true;
		}
		return Parent->GetVectorValue(ParameterName, OutValue);
	}
};
