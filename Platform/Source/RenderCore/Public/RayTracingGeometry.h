#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"
#include "RHIResources.h"

class FRHICommandListBase;

// Ray-tracing geometry as records: what a mesh hands the ray tracer, kept as the initializer it was
// made from so that it can be read back. Groups of geometries are registered with the manager,
// which hands out handles.
//
// 	const int32 Group = FRayTracingGeometryManager::Get().RegisterRayTracingGeometryGroup(1);
// 	FRayTracingGeometry Geometry;
// 	Geometry.SetInitializer(MoveTemp(Initializer));
// 	Geometry.InitResource(RHICmdList);
// 	FRayTracingGeometryManager::Get().ReleaseRayTracingGeometryGroup(Group);
//
// Render thread; the manager locks, so handles may be released from any thread.
struct FRayTracingGeometrySegment
{
	FBufferRHIRef VertexBuffer;
	EVertexElementType VertexBufferElementType = VET_Float3;
	uint32 VertexBufferStride = 12;
	uint32 VertexBufferOffset = 0;
	uint32 MaxVertices = 0;
	uint32 FirstPrimitive = 0;
	uint32 NumPrimitives = 0;
	bool bForceOpaque = false;
	bool bAllowDuplicateAnyHitShaderInvocation = true;
	bool bEnabled = true;
};

struct FRayTracingGeometryInitializer
{
	FBufferRHIRef IndexBuffer;
	uint32 TotalPrimitiveCount = 0;
	TArray<FRayTracingGeometrySegment> Segments;
	int32 GeometryGroupHandle = -1;
	FName DebugName;
};

class FRayTracingGeometry
{
public:
	FRayTracingGeometryInitializer Initializer;

	void SetInitializer(FRayTracingGeometryInitializer InInitializer)
	{
		Initializer = MoveTemp(InInitializer);
	}
	// Makes the geometry usable by the ray tracer; again does nothing.
	void InitResource(FRHICommandListBase& RHICmdList)
	{
		bInitialized = true;
	}
	void ReleaseResource()
	{
		bInitialized = false;
	}
	bool IsInitialized() const
	{
		return bInitialized;
	}

private:
	bool bInitialized = false;
};

class FRayTracingGeometryManager
{
public:
	static FRayTracingGeometryManager& Get();

	// A new handle (never -1) for a group of NumGeometries geometries.
	int32 RegisterRayTracingGeometryGroup(uint32 NumGeometries, uint32 Flags = 0);
	void ReleaseRayTracingGeometryGroup(int32 Handle);
	bool IsGroupRegistered(int32 Handle) const;
	int32 GetNumRegisteredGroups() const;

private:
	mutable FCriticalSection Lock;
	int32 NextHandle = 0;
	TSet<int32> Groups;
};
