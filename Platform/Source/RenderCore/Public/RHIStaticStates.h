/*
 * Builds fixed-function state records from template arguments, so a state is chosen at compile
 * time. The enums supply the arguments, and the plain structs hold the result. In each template,
 * GetRHI() keeps its record in a function-local static: the first call builds it, under the
 * language's thread-safe initialization, and later calls return the same address. The pointer is
 * not const, so a write through it changes the state for every user of those arguments.
 */
#pragma once

#include "CoreTypes.h"

// Fixed-function states of a draw as plain records. A TStatic...State<...>::GetRHI() gives one
// shared record per set of template arguments; draws keep a pointer to it, so tests can compare
// pointers or read the fields.
//
// 	GraphicsPSOInit.BlendState = TStaticBlendStateWriteMask<CW_RGB, CW_RGBA>::GetRHI();
// 	GraphicsPSOInit.RasterizerState = TStaticRasterizerState<FM_Solid, CM_None>::GetRHI();
// 	GraphicsPSOInit.DepthStencilState = TStaticDepthStencilState<true, CF_DepthNearOrEqual>::GetRHI();
inline constexpr int32 MaxSimultaneousRenderTargets = 8;

enum EColorWriteMask : uint8
{
	CW_NONE = 0,
	CW_RED = 1 << 0,
	CW_GREEN = 1 << 1,
	CW_BLUE = 1 << 2,
	CW_ALPHA = 1 << 3,
	// The channels are separate bits, so masks combine with OR: red 1, green 2 and blue 4 give 7,
	// and adding alpha 8 gives 15.
	CW_RGB = CW_RED | CW_GREEN | CW_BLUE,
	CW_RGBA = CW_RGB | CW_ALPHA,
};

enum EBlendOperation : uint8
{
	BO_Add,
	BO_Subtract,
	BO_Min,
	BO_Max,
};

enum EBlendFactor : uint8
{
	BF_Zero,
	BF_One,
	BF_SourceColor,
	BF_InverseSourceColor,
	BF_SourceAlpha,
	BF_InverseSourceAlpha,
};

enum ERasterizerFillMode : uint8
{
	FM_Point,
	FM_Wireframe,
	FM_Solid,
};

enum ERasterizerCullMode : uint8
{
	CM_None,
	CM_CW,
	CM_CCW,
};

enum ECompareFunction : uint8
{
	CF_Less,
	CF_LessEqual,
	CF_Greater,
	CF_GreaterEqual,
	CF_Equal,
	CF_NotEqual,
	CF_Never,
	CF_Always,
};
// Depth is reversed (1 near, 0 far): "nearer" compares as greater.
inline constexpr ECompareFunction CF_DepthNearOrEqual = CF_GreaterEqual;
inline constexpr ECompareFunction CF_DepthNear = CF_Greater;
inline constexpr ECompareFunction CF_DepthFartherOrEqual = CF_LessEqual;
inline constexpr ECompareFunction CF_DepthFarther = CF_Less;

enum EPrimitiveType : uint8
{
	PT_TriangleList,
	PT_TriangleStrip,
	PT_LineList,
	PT_PointList,
};

// The defaults replace the destination with the source on all targets, with all channels written.
struct FRHIBlendState
{
	struct FRenderTarget
	{
		EBlendOperation ColorBlendOp = BO_Add;
		EBlendFactor ColorSrcBlend = BF_One;
		EBlendFactor ColorDestBlend = BF_Zero;
		EBlendOperation AlphaBlendOp = BO_Add;
		EBlendFactor AlphaSrcBlend = BF_One;
		EBlendFactor AlphaDestBlend = BF_Zero;
		EColorWriteMask ColorWriteMask = CW_RGBA;
	};
	FRenderTarget RenderTargets[MaxSimultaneousRenderTargets];
	bool bUseIndependentRenderTargetBlendStates = false;
};

struct FRHIRasterizerState
{
	ERasterizerFillMode FillMode = FM_Solid;
	ERasterizerCullMode CullMode = CM_None;
};

struct FRHIDepthStencilState
{
	bool bEnableDepthWrite = true;
	// With reversed depth, a buffer cleared to 0 lets any depth from 0 to 1 pass on first touch.
	ECompareFunction DepthTest = CF_DepthNearOrEqual;
	bool bEnableFrontFaceStencil = false;
	bool bEnableBackFaceStencil = false;
};

// Independent write masks per target, no blending (One x source + Zero x destination).
template<
	EColorWriteMask RT0 = CW_RGBA, EColorWriteMask RT1 = CW_NONE, EColorWriteMask RT2 = CW_NONE, EColorWriteMask RT3 = CW_NONE,
	EColorWriteMask RT4 = CW_NONE, EColorWriteMask RT5 = CW_NONE, EColorWriteMask RT6 = CW_NONE, EColorWriteMask RT7 = CW_NONE>
class TStaticBlendStateWriteMask
{
public:
	// Targets left out of the arguments get CW_NONE, unlike a default FRHIBlendState, which writes
	// them all. For <CW_RGB, CW_RGBA> the masks are 7, 15 and then six zeros.
	static FRHIBlendState* GetRHI()
	{
		static FRHIBlendState State = []
		{
			FRHIBlendState Result;
			Result.bUseIndependentRenderTargetBlendStates = true;
			// Listed in target order. If MaxSimultaneousRenderTargets grew, the extra entries
			// would be zero, which is CW_NONE; if it shrank, this would not compile.
			const EColorWriteMask Masks[MaxSimultaneousRenderTargets] = {RT0, RT1, RT2, RT3, RT4, RT5, RT6, RT7};
			for (int32 Index = 0; Index < MaxSimultaneousRenderTargets; ++Index)
			{
				Result.RenderTargets[Index].ColorWriteMask = Masks[Index];
			}
			return Result;
		}();
		return &State;
	}
};

template<ERasterizerFillMode FillMode = FM_Solid, ERasterizerCullMode CullMode = CM_None>
class TStaticRasterizerState
{
public:
	static FRHIRasterizerState* GetRHI()
	{
		static FRHIRasterizerState State{FillMode, CullMode};
		return &State;
	}
};

// Stencil stays off.
template<bool bEnableDepthWrite = true, ECompareFunction DepthTest = CF_DepthNearOrEqual>
class TStaticDepthStencilState
{
public:
	static FRHIDepthStencilState* GetRHI()
	{
		// Filled by position, so the arguments must follow the field order of
		// FRHIDepthStencilState; the last two are the front and back stencil switches.
		static FRHIDepthStencilState State{bEnableDepthWrite, DepthTest, false, false};
		return &State;
	}
};

enum ESamplerFilter : uint8
{
	SF_Point,
	SF_Bilinear,
	SF_Trilinear,
	SF_AnisotropicPoint,
	SF_AnisotropicLinear,
};

enum ESamplerAddressMode : uint8
{
	AM_Wrap,
	AM_Clamp,
	AM_Mirror,
	AM_Border,
};

struct FRHISamplerState
{
	ESamplerFilter Filter = SF_Point;
	ESamplerAddressMode AddressU = AM_Clamp;
	ESamplerAddressMode AddressV = AM_Clamp;
	ESamplerAddressMode AddressW = AM_Clamp;
};

template<ESamplerFilter Filter = SF_Point, ESamplerAddressMode AddressU = AM_Clamp, ESamplerAddressMode AddressV = AM_Clamp, ESamplerAddressMode AddressW = AM_Clamp>
class TStaticSamplerState
{
public:
	static FRHISamplerState* GetRHI()
	{
		// The three address modes share one type, so reordering those fields in FRHISamplerState
		// would still compile but swap the axes.
		static FRHISamplerState State{Filter, AddressU, AddressV, AddressW};
		return &State;
	}
};
