#pragma once

#include "CoreMinimal.h"
#include "Surface/VoxelSurfaceType.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Templates/RefCounting.h"

struct FVoxelBuffer;
struct FVoxelSculptTileList;
struct FVoxelSculptValueBlock;
struct FVoxelSculptVolumeData;

// Volume sculpt roots written in the old layout (version 6 or below): separate maps of
// distances, surfaces and metadata per near key, merged into near tile lists and rebuilt into
// far, mid and near chunks. Only read, never written.
//
//     Ar.Seek(Start);   // the old layout begins with the int32 that told it apart
//     FVoxelSculptVolumeLegacyRoot::Read(Ar, Root);
//
// Refuses (archive error, no far chunks) counts the input cannot hold, keys whose voxels
// overflow, weighted surface positions past a palette and metadata values that are not 512 of
// their channel's type. Repeated keys merge, the later entry winning. Only the far and mid
// chunks that hold keys are built, so scattered keys cost what they hold, not their box.
struct FVoxelSculptVolumeLegacyRoot
{
	// One legacy distance block, read but not yet packed.
	struct FDistances
	{
		// Absolute distances (packed at error 0 on conversion), else an add/remove pair.
		bool bFloatPair = false;
		TArray<float> Add;
		TArray<float> Remove;
	};
	struct FSurfaces
	{
		uint8 Alpha[512] = {};
		struct FLayer
		{
			uint8 Index[512];
			uint8 Weight[512];
		};
		TArray<FLayer> Layers;
		TArray<FVoxelSurfaceType> Palette;
	};
	struct FMetadata
	{
		uint8 Alpha[512] = {};
		TSharedPtr<FVoxelBuffer> Values;
	};
	// What the old maps held, merged per near key.
	struct FNearEntry
	{
		TOptional<FDistances> Distances;
		TSharedPtr<FSurfaces> Surfaces;
		TArray<TPair<FVoxelMetadataRef, TSharedPtr<FMetadata>>> Metadata;
	};

	static bool Read(FArchive& Ar, FVoxelSculptVolumeData& Data);

	// The distance block of a legacy stream or of a tile list of version 0 or 1; false (archive
	// error) when it cannot be read or its validity flag is false.
	static bool ReadDistances(FArchive& Ar, int32 ChunkVersion, uint8 Form, FDistances& OutDistances);

	// The maps of the stream, merged by near key. False on anything refused.
	static bool ReadMaps(FArchive& Ar, TMap<FIntVector, FNearEntry>& OutEntries);

	// Absolute distances packed at error 0 (null when all NaN), else the float pair.
	static TRefCountPtr<const FVoxelSculptValueBlock> MakeValues(const FDistances& Distances);
	// Empty blocks (no layer, no alpha) are left out, as a tile list never holds them.
	static FVoxelSculptTileList MakeTileList(const FNearEntry& Entry);
};
