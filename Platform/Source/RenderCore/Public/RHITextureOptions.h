#pragma once

#include "CoreTypes.h"
#include "Math/Color.h"
#include "Misc/EnumClassFlags.h"

// What a texture is made for and the value its fast clear fills it with. Textures are memory here:
// the flags and clear value are kept with the description for passes and tests to read.
//
// 	const FRDGTextureDesc Desc = FRDGTextureDesc::Create2D(Extent, PF_R32_FLOAT, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource);
enum ETextureCreateFlags : uint32
{
	TexCreate_None = 0,
	TexCreate_RenderTargetable = 1 << 0,
	TexCreate_DepthStencilTargetable = 1 << 1,
	TexCreate_ShaderResource = 1 << 2,
	TexCreate_UAV = 1 << 3,
};
ENUM_CLASS_FLAGS(ETextureCreateFlags)

enum class EClearBinding : uint8
{
	ENoneBound,
	EColorBound,
	EDepthStencilBound,
};

struct FClearValueBinding
{
	EClearBinding ColorBinding = EClearBinding::ENoneBound;
	FLinearColor Color = FLinearColor(0.f, 0.f, 0.f, 0.f);
	float Depth = 0.f;
	uint32 Stencil = 0;

	FClearValueBinding() = default;
	explicit FClearValueBinding(const FLinearColor& InColor)
		: ColorBinding(EClearBinding::EColorBound)
		, Color(InColor)
	{
	}
	FClearValueBinding(const float InDepth, const uint32 InStencil)
		: ColorBinding(EClearBinding::EDepthStencilBound)
		, Depth(InDepth)
		, Stencil(InStencil)
	{
	}

	bool operator==(const FClearValueBinding& Other) const = default;

	static const FClearValueBinding Black;
	static const FClearValueBinding Transparent;
	// The far plane of the reversed depth range (0) with stencil 0.
	static const FClearValueBinding DepthFar;
};
