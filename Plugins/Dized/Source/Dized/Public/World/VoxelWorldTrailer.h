#pragma once

#include "CoreMinimal.h"

class FArchive;
class FByteBulkData;
class UObject;

// The trailer that ends a voxel world actor's saved data: the eight bytes "VOXEL_LA" (the tag),
// an int32 version, and for versions 0 and 1 a legacy payload nothing reads any more.
//
//     FVoxelWorldTrailer::Serialize(Ar, this, LegacyBulkData);   // at the end of Serialize
//
// Loading data saved before the trailer existed (no tag) reads nothing and leaves the archive
// where it was. The loaded bytes are outside input: a truncated trailer or a payload larger than
// what is left sets the archive's error, and nothing is allocated beyond the input.
namespace FVoxelWorldTrailer
{
	constexpr uint64 Tag = 0x414C5F4C45584F56;
	constexpr int32 Version = 2;

	// LegacyBulkData holds the skipped payload only while it is read, and is empty after.
	void Serialize(FArchive& Ar, UObject* Owner, FByteBulkData& LegacyBulkData);
}
