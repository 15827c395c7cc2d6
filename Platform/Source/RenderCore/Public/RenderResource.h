#pragma once

#include "CoreTypes.h"
#include "GlobalShader.h"

class FRHICommandListBase;

// A GPU object owned by the render thread: its RHI side is made by InitResource and dropped by
// ReleaseResource, both on the render thread (or inline where render commands run inline).
//
// 	Resource.InitResource(RHICmdList);   // calls InitRHI once
// 	...
// 	Resource.ReleaseResource();          // calls ReleaseRHI once
//
// Initialising an initialised resource does nothing, so an owner may initialise on every update;
// releasing a released one does nothing either. Nothing here locks.
class FRenderResource
{
public:
	explicit FRenderResource(ERHIFeatureLevel::Type InFeatureLevel = GMaxRHIFeatureLevel)
		: FeatureLevel(InFeatureLevel)
	{
	}
	virtual ~FRenderResource() = default;

	FRenderResource(const FRenderResource&) = delete;
	FRenderResource& operator=(const FRenderResource&) = delete;

	virtual void InitRHI(FRHICommandListBase& RHICmdList)
	{
	}
	virtual void ReleaseRHI()
	{
	}

	void InitResource(FRHICommandListBase& RHICmdList);
	void ReleaseResource();

	bool IsInitialized() const
	{
		return bInitialized;
	}
	ERHIFeatureLevel::Type GetFeatureLevel() const
	{
		return FeatureLevel;
	}

private:
	ERHIFeatureLevel::Type FeatureLevel;
	bool bInitialized = false;
};
