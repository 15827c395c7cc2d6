/*
 * Hands out group handles from a rising counter and remembers the registered ones, with one lock
 * around the access to both. The counter does not step back for a released handle, so
 * IsGroupRegistered stays false for it.
 */
#include "RayTracingGeometry.h"

FRayTracingGeometryManager& FRayTracingGeometryManager::Get()
{
	static FRayTracingGeometryManager Manager;
	return Manager;
}

int32 FRayTracingGeometryManager::RegisterRayTracingGeometryGroup(const uint32 NumGeometries, const uint32 Flags)
{
	FScopeLock ScopeLock(&Lock);
	const int32 Handle = NextHandle++;
	Groups.Add(Handle);
	return Handle;
}

void FRayTracingGeometryManager::ReleaseRayTracingGeometryGroup(const int32 Handle)
{
	FScopeLock ScopeLock(&Lock);
	Groups.Remove(Handle);
}

bool FRayTracingGeometryManager::IsGroupRegistered(const int32 Handle) const
{
	FScopeLock ScopeLock(&Lock);
	return Groups.Contains(Handle);
}

int32 FRayTracingGeometryManager::GetNumRegisteredGroups() const
{
	FScopeLock ScopeLock(&Lock);
	return Groups.Num();
}
