#pragma once

#include "CoreMinimal.h"
#include "GlobalShader.h"
#include "RenderGraphBuilder.h"
#include "SceneRenderTargetParameters.h"
#include "SceneView.h"

class FVoxelDebugDrawerWorldManager;

// The passes that draw each world's debug points and lines into its views: after the deferred
// base pass, one instanced quad per point and one per line, into the scene colour with the scene
// depth. The shaders are content ("/Plugin/Dized/VoxelDebugDraw.usf"); here they are identifiers
// and their parameters.
//
// 	// render thread, for a view of the manager's world
// 	FVoxelDebugDrawPasses::AddPointsPass(GraphBuilder, View, Manager, SceneTextures);
// 	FVoxelDebugDrawPasses::AddLinesPass(GraphBuilder, View, Manager, SceneTextures);
//
// Render thread only: the manager's render-side slots (pooled buffer, uploaded and current array)
// are touched nowhere else. A buffer only grows; it is re-uploaded only when the array changed,
// and released when the array is empty (no pass then).
struct FVoxelDebugPointParameters
{
	TUniformBufferRef<FViewUniformShaderParameters> View;
	// "Buffer<float4>": x, y, z, then Size, R, G, B as the bytes of w.
	FRDGBufferSRVRef PointDataBuffer = nullptr;
};

struct FVoxelDebugLineParameters
{
	TUniformBufferRef<FViewUniformShaderParameters> View;
	// "Buffer<float4>": start, 0; end, then R, G, B, 0 as the bytes of w.
	FRDGBufferSRVRef LineDataBuffer = nullptr;
	// Left, right, top, bottom side planes of the view, normals pointing out, w = 1.
	FVector4f FrustumPlanes[4];
};

class FVoxelDebugPointVS : public FGlobalShader
{
	DECLARE_GLOBAL_SHADER(FVoxelDebugPointVS);

public:
	using FParameters = FVoxelDebugPointParameters;
};

class FVoxelDebugPointPS : public FGlobalShader
{
	DECLARE_GLOBAL_SHADER(FVoxelDebugPointPS);

public:
	struct FParameters
	{
		FVoxelDebugPointParameters Common;
		FRenderTargetBindingSlots RenderTargets;
	};
};

class FVoxelDebugLineVS : public FGlobalShader
{
	DECLARE_GLOBAL_SHADER(FVoxelDebugLineVS);

public:
	using FParameters = FVoxelDebugLineParameters;
};

class FVoxelDebugLinePS : public FGlobalShader
{
	DECLARE_GLOBAL_SHADER(FVoxelDebugLinePS);

public:
	struct FParameters
	{
		FVoxelDebugLineParameters Common;
		FRenderTargetBindingSlots RenderTargets;
	};
};

namespace FVoxelDebugDrawPasses
{
	void AddPointsPass(FRDGBuilder& GraphBuilder, const FSceneView& View, FVoxelDebugDrawerWorldManager& Manager, TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures);
	// No pass for a view whose frustum has other than 4 planes (a near or far plane in it).
	void AddLinesPass(FRDGBuilder& GraphBuilder, const FSceneView& View, FVoxelDebugDrawerWorldManager& Manager, TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures);

	// The side planes the line shader clips against, from a view-to-clip matrix.
	void GetFrustumSidePlanes(const FMatrix& ProjectionMatrix, FVector4f OutPlanes[4]);
}
