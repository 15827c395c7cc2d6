#pragma once

// Bullet's static triangle meshes, behind plain types so that its headers never meet the engine's:
// a quantized-BVH triangle-mesh shape per mesh, and a collision world of such bodies for rays.

#include <cstdint>
#include <memory>
#include <vector>

namespace BulletReference
{
	struct FMesh
	{
		// Three per triangle.
		std::vector<int32_t> Indices;
		// x, y, z per vertex, in mesh units.
		std::vector<float> Positions;
		// World placement: Offset + Scale * position.
		double Offset[3] = {0, 0, 0};
		double Scale = 1;
	};

	// Builds btBvhTriangleMeshShape (quantized, with its BVH) over each mesh and frees it again;
	// returns the number of BVH nodes built, so that the work cannot be dropped.
	int64_t BuildShapes(const std::vector<FMesh>& Meshes);

	class FWorld
	{
	public:
		explicit FWorld(const std::vector<FMesh>& Meshes);
		~FWorld();

		// Closest hit of each ray from Starts[i] to Ends[i] (x, y, z each); returns the hit count.
		int64_t Raycast(const std::vector<double>& Starts, const std::vector<double>& Ends) const;

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
}
