#pragma once

// Procedural points to voxel point sets and back, column by column: the reading side runs on any
// thread, the prepared attribute writers on the game thread against the output data's table.

#include "CoreMinimal.h"
#include "PCGPoint.h"
#include "Metadata/PCGMetadata.h"
#include "Metadata/VoxelPCGUtilities.h"

struct FVoxelBuffer;
struct FVoxelPinType;
struct FVoxelPointSet;

// One prepared metadata column, run on the game thread against the output data's table.
using FVoxelPCGAttributeWriter = TFunction<void(UPCGMetadata& Metadata, TConstArrayView<FPCGPoint> Points)>;

// Procedural points to voxel point sets and back, by columns:
//
//     Points->SetNum(PCGPoints.Num());
//     FVoxelPCGUtilities::AddPointProperties(*Points, PCGPoints, WorldOrigin);       // any thread
//     ... evaluate ...
//     FVoxelPCGUtilities::ApplyPointProperties(*Result, OutPoints, WorldOrigin);
//     FVoxelPCGUtilities::MakeAttributeWriter(Name, Buffer, OutPoints, InputTypes, Writers);  // any thread
//     for (const FVoxelPCGAttributeWriter& Writer : Writers) { Writer(*Metadata, OutPoints); }   // game thread
//
// The nine point properties travel as "Position" (double, plus the offset), "Rotation", "Scale",
// "Density", "BoundsMin", "BoundsMax", "Color", "Steepness" and "Id" (the seed sign-extended);
// coming back, each is written only when its attribute has exactly that buffer type. Other
// attributes become metadata under a sanitised name; a buffer type with no metadata type is
// reported ("Unsupported type for PCG attributes: {0} {1}") and skipped.
namespace FVoxelPCGUtilities
{
	VOXELPCG_API void AddPointProperties(FVoxelPointSet& PointSet, TConstArrayView<FPCGPoint> Points, const FVector& Offset);
	VOXELPCG_API void ApplyPointProperties(const FVoxelPointSet& PointSet, TArrayView<FPCGPoint> Points, const FVector& Offset);

	// Adds the attribute's column for the points under Name, unless Name is already in the map;
	// types without a buffer form are not read.
	VOXELPCG_API void ReadAttribute(
		const FPCGMetadataAttributeBase& Attribute,
		TConstArrayView<FPCGPoint> Points,
		FName Name,
		TMap<FName, TSharedRef<const FVoxelBuffer>>& OutAttributes);
	// As above; a soft-path attribute named in ObjectTypes becomes a buffer of objects of that pin
	// type, each path resolved without loading (null when not in memory).
	VOXELPCG_API void ReadAttribute(
		const FPCGMetadataAttributeBase& Attribute,
		TConstArrayView<FPCGPoint> Points,
		const TMap<FName, FVoxelPinType>& ObjectTypes,
		FName Name,
		TMap<FName, TSharedRef<const FVoxelBuffer>>& OutAttributes);

	// Appends at most one writer. InputTypes: the types of the input's attributes by name, which
	// bring rotators and strings back as such.
	VOXELPCG_API void MakeAttributeWriter(
		FName Name,
		const TSharedRef<const FVoxelBuffer>& Buffer,
		TConstArrayView<FPCGPoint> Points,
		const TMap<FName, EPCGMetadataTypes>& InputTypes,
		TArray<FVoxelPCGAttributeWriter>& OutWriters);
}
