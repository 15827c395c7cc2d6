#pragma once

#include <cstdint>
#include <memory>

// OpenVDB's mesher on the narrow-band level set of a sphere, kept out of the engine headers' way
// in a translation unit of its own. The level set is built once; Mesh runs volumeToMesh on one
// thread and returns the number of triangles (quads count as two).
class FOpenVdbSphereMesher
{
public:
	// Radius and centre in voxels of one world unit.
	FOpenVdbSphereMesher(float Radius, float CentreX, float CentreY, float CentreZ);
	~FOpenVdbSphereMesher();

	int64_t Mesh();

private:
	struct FImpl;
	std::unique_ptr<FImpl> Impl;
};
