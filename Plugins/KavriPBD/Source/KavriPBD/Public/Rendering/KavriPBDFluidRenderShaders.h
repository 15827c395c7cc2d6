#pragma once

#include "CoreMinimal.h"
#include "GlobalShader.h"
#include "RenderGraphResources.h"
#include "RHIStaticStates.h"
#include "SceneView.h"
#include "Shaders/KavriPBDShaders.h"
#include "UniformBuffer.h"

// The screen-space fluid's six global shaders ("/Plugin/KavriPBD/Private/KavriPBDFluidRender.usf")
// and their two parameter structures, members in the shaders' declaration order. Each shader has
// one permutation and is compiled for SM5 and above only; every member of its structure is bound.
// The two compute shaders run C++ bodies over 8 x 8 pixel tiles; the splat and composite shaders
// have none (raster passes are recorded, never rasterised):
//
//   const TShaderMapRef<FKavriPBDFluidBlurCS> Shader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
//   FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.FluidBlur"), Shader, Parameters,
//       FComputeShaderUtils::GetGroupCount(FIntVector(W, H, 1), FIntVector(8, 8, 1)));
//
// Linear depth is the view-space distance along the view axis; 0 marks a pixel without fluid.

// The splat and composite passes.
struct FKavriPBDFluidRenderParameters
{
	TUniformBufferRef<FViewUniformShaderParameters> View;
	FVector3f SimOriginTranslated = FVector3f(0.f, 0.f, 0.f);
	float Radius = 0.f;
	float ThicknessScale = 1.f;
	float Absorption = 0.f;
	float RefractionStrength = 0.f;
	float SpecularStrength = 0.f;
	float DepthFalloff = 0.5f;
	uint32 PoolSize = 0;
	uint32 BlurRadius = 6;
	FIntPoint ViewRectMin = FIntPoint(0, 0);
	FIntPoint ViewRectSize = FIntPoint(0, 0);
	FIntPoint BlurDir = FIntPoint(1, 0);
	FVector4f FluidColors[8];
	FRDGBufferSRVRef Positions = nullptr;
	FRDGBufferSRVRef Info = nullptr;
	FRDGBufferSRVRef ActiveList = nullptr;
	FRDGBufferSRVRef Counters = nullptr;
	FRDGTextureRef SceneDepthTexture = nullptr;
	FRDGTextureRef FluidDepthTexture = nullptr;
	FRDGTextureRef LinearDepthIn = nullptr;
	FRDGTextureUAVRef LinearDepthOut = nullptr;
	FRDGTextureRef LinearDepthTexture = nullptr;
	FRDGTextureRef ThicknessTexture = nullptr;
	FRDGTextureRef FluidColorTexture = nullptr;
	FRDGTextureRef SceneColorCopy = nullptr;
	FRHISamplerState* SceneColorSampler = nullptr;
	FRenderTargetBindingSlots RenderTargets;
};

// The linearize and blur passes.
struct FKavriPBDFluidComputeParameters
{
	TUniformBufferRef<FViewUniformShaderParameters> View;
	float DepthFalloff = 0.5f;
	uint32 BlurRadius = 6;
	FIntPoint ViewRectSize = FIntPoint(0, 0);
	FIntPoint BlurDir = FIntPoint(1, 0);
	FRDGTextureRef FluidDepthTexture = nullptr;
	FRDGTextureRef LinearDepthIn = nullptr;
	FRDGTextureUAVRef LinearDepthOut = nullptr;
};

class FKavriPBDFluidRenderShader : public FGlobalShader
{
public:
	static bool ShouldCompilePermutation(const ERHIFeatureLevel::Type MaxFeatureLevel)
	{
		return FKavriPBDShader::ShouldCompilePermutation(MaxFeatureLevel);
	}
};

// One instance per pool slot, six vertices per instance: a camera-facing sprite, degenerate for a dead slot.
class FKavriPBDFluidSplatVS : public FKavriPBDFluidRenderShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidSplatVS);

public:
	using FParameters = FKavriPBDFluidRenderParameters;
};

// Sphere depth of the sprite, and its fluid type's colour.
class FKavriPBDFluidSplatDepthPS : public FKavriPBDFluidRenderShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidSplatDepthPS);

public:
	using FParameters = FKavriPBDFluidRenderParameters;
};

// The sprite's thickness, added up in red.
class FKavriPBDFluidSplatThicknessPS : public FKavriPBDFluidRenderShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidSplatThicknessPS);

public:
	using FParameters = FKavriPBDFluidRenderParameters;
};

// The refracted, absorbed and lit fluid over the scene colour copy; pixels without fluid give the copy back.
class FKavriPBDFluidCompositePS : public FKavriPBDFluidRenderShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidCompositePS);

public:
	using FParameters = FKavriPBDFluidRenderParameters;
};

class FKavriPBDFluidTileShader : public FKavriPBDFluidRenderShader
{
public:
	static constexpr int32 TileSize = 8;
	// Each thread writes its own pixel and reads only the pass's input texture.
	static constexpr bool bGroupsRunInParallel = true;
};

// LinearDepthOut(p) = the linear depth of FluidDepthTexture(p) through the view's projection; 0 where no fluid was splat.
class FKavriPBDFluidLinearizeCS : public FKavriPBDFluidTileShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidLinearizeCS);

public:
	using FParameters = FKavriPBDFluidComputeParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

// LinearDepthOut(p) = the depth-aware Gaussian average of LinearDepthIn over BlurRadius pixels along BlurDir; 0 stays 0.
class FKavriPBDFluidBlurCS : public FKavriPBDFluidTileShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidBlurCS);

public:
	using FParameters = FKavriPBDFluidComputeParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

namespace KavriPBD
{
	// The linear depth of a reversed device depth through a view-to-clip matrix (row vectors); 0 for no fluid (0 or less).
	float LinearizeDeviceDepth(const FMatrix44f& ViewToClip, float DeviceZ);
}
