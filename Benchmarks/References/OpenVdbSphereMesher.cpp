/*
 * The constructor builds the sphere's grid, and each Mesh call extracts its zero surface again
 * into fresh vectors, so repeated calls do the same work.
 */
#include "OpenVdbSphereMesher.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetSphere.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

struct FOpenVdbSphereMesher::FImpl
{
	openvdb::FloatGrid::Ptr Grid;
	// The limit lasts as long as this object and holds for TBB work across the process.
	tbb::global_control OneThread{tbb::global_control::max_allowed_parallelism, 1};
};

FOpenVdbSphereMesher::FOpenVdbSphereMesher(const float Radius, const float CentreX, const float CentreY, const float CentreZ)
	: Impl(std::make_unique<FImpl>())
{
	openvdb::initialize();
	Impl->Grid = openvdb::tools::createLevelSetSphere<openvdb::FloatGrid>(Radius, openvdb::Vec3f(CentreX, CentreY, CentreZ), 1.f);
}

FOpenVdbSphereMesher::~FOpenVdbSphereMesher() = default;

int64_t FOpenVdbSphereMesher::Mesh()
{
	std::vector<openvdb::Vec3s> Points;
	std::vector<openvdb::Vec3I> Triangles;
	std::vector<openvdb::Vec4I> Quads;
	openvdb::tools::volumeToMesh(*Impl->Grid, Points, Triangles, Quads, 0.0);
	// 10 triangles and 20 quads give 50.
	return int64_t(Triangles.size()) + 2 * int64_t(Quads.size());
}
