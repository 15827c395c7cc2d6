/*
 * Drops the built triangle meshes and marks them as not created.
 */
#include "PhysicsEngine/BodySetup.h"

void UBodySetup::ClearPhysicsMeshes()
{
	TriMeshGeometries.Empty();
	bCreatedPhysicsMeshes = false;
}
