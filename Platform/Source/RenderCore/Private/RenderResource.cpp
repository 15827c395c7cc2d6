#include "RenderResource.h"

void FRenderResource::InitResource(FRHICommandListBase& RHICmdList)
{
	if (bInitialized)
	{
		return;
	}
	// Set first: an InitRHI that initialises its dependencies may come back here.
	bInitialized = true;
	InitRHI(RHICmdList);
}

void FRenderResource::ReleaseResource()
{
	if (!bInitialized)
	{
		return;
	}
	bInitialized = false;
	ReleaseRHI();
}
