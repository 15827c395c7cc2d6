/*
 * Hashes a string frame by its text and an object source by the raw bytes of its Object field.
 */
#include "Dependencies/VoxelInvalidationFrame.h"
#include "Utilities/VoxelHashUtilities.h"

uint64 FVoxelInvalidationFrame_String::GetHash() const
{
	return FVoxelUtilities::HashString(String);
}

uint64 FVoxelInvalidationSource_Object::GetHash() const
{
	return FVoxelUtilities::MurmurHashBytes(&Object, sizeof(Object), 0);
}
