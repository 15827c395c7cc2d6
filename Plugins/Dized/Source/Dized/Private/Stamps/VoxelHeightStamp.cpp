#include "Stamps/VoxelHeightStamp.h"

FVoxelHeightStamp::FVoxelHeightStamp()
	: Layer(UVoxelHeightLayer::GetDefaultLayer())
{
}
