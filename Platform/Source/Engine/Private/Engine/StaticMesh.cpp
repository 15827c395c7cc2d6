/*
 * Marks a static mesh's render data ready or released, and gives its Nanite resources an
 * identifier on the render thread. Without render data both calls do nothing.
 */
#include "Engine/StaticMesh.h"

#include "DataDrivenShaderPlatformInfo.h"
#include "RenderingThread.h"
#include "RenderUtils.h"

#include <atomic>

namespace
{
	// Identifiers the renderer hands out, never reused within a run.
	std::atomic<uint32> GNextNaniteRuntimeResourceID{0};
}

void UStaticMesh::InitResources()
{
	if (!RenderData)
	{
		return;
	}
	for (FStaticMeshVertexFactories& Factories : RenderData->LODVertexFactories)
	{
		Factories.VertexFactory.bInitialized = true;
		Factories.VertexFactoryOverrideColorVertexBuffer.bInitialized = true;
	}
	RenderData->bIsInitialized = true;

	if (RenderData->HasValidNaniteData() && DoesPlatformSupportNanite(GetFeatureLevelShaderPlatform(GMaxRHIFeatureLevel)))
	{
		Nanite::FResources* Resources = RenderData->NaniteResourcesPtr.Get();
		// The ID is set when the render thread runs this, not when InitResources returns. The
		// command holds a bare pointer, so the render data must outlive it. Each further call
		// takes a new ID, starting from 0.
		ENQUEUE_RENDER_COMMAND(RegisterNaniteResources)([Resources](FRHICommandListImmediate&)
		{
			Resources->RuntimeResourceID = GNextNaniteRuntimeResourceID.fetch_add(1);
		});
	}
}

void UStaticMesh::ReleaseResources()
{
	if (!RenderData)
	{
		return;
	}
	RenderData->bIsInitialized = false;
	if (Nanite::FResources* Resources = RenderData->NaniteResourcesPtr.Get())
	{
		ENQUEUE_RENDER_COMMAND(ReleaseNaniteResources)([Resources](FRHICommandListImmediate&)
		{
			Resources->RuntimeResourceID = Nanite::InvalidRuntimeResourceID;
		});
	}
}
