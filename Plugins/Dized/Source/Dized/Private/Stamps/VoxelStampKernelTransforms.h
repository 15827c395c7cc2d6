/*
 * Copies the stamp transforms and the bulk volume query into the plain structures of the
 * VoxelKernels namespace, with one ToKernel overload for each type. Values are only renamed and
 * reordered, with no check or computation, so a field the kernels come to need must also be
 * assigned here. The results are independent values, except that the bulk query still points at
 * the caller's distances.
 */
#pragma once

// The stamp transforms and bulk volume queries as the world kernels read them, filled field by field
// right before a call.

#include "CoreMinimal.h"
#include "Kernels/VoxelWorldKernelTypes.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampTransforms.h"

namespace VoxelStampKernelTransforms
{
	inline VoxelKernels::FVoxelHeightTransform ToKernel(const FVoxelHeightTransform& Transform)
	{
		VoxelKernels::FVoxelHeightTransform Result;
		Result.ScaleX = Transform.Scale.X;
		Result.ScaleY = Transform.Scale.Y;
		// The rotation is a cosine and sine pair: a quarter turn is (0, 1).
		Result.RotationCos = Transform.Rotation.X;
		Result.RotationSin = Transform.Rotation.Y;
		Result.TranslationX = Transform.Translation.X;
		Result.TranslationY = Transform.Translation.Y;
		Result.SlopeX = Transform.Slope.X;
		Result.SlopeY = Transform.Slope.Y;
		Result.ScaleZ = Transform.ScaleZ;
		Result.TranslationZ = Transform.OffsetZ;
		Result.MinHeight = Transform.MinHeight;
		Result.MaxHeight = Transform.MaxHeight;
		return Result;
	}

	inline VoxelKernels::FVoxelVolumeTransform ToKernel(const FVoxelVolumeTransform& Transform)
	{
		VoxelKernels::FVoxelVolumeTransform Result;
		Result.Scale = {Transform.Scale.X, Transform.Scale.Y, Transform.Scale.Z};
		Result.Rotation = {Transform.Rotation.X, Transform.Rotation.Y, Transform.Rotation.Z, Transform.Rotation.W};
		Result.Translation = {Transform.Translation.X, Transform.Translation.Y, Transform.Translation.Z};
		Result.BoundsExtension = Transform.MaxDistance;
		Result.MaxScale = Transform.MaxScale;
		return Result;
	}

	// The query's index box, grid and distances; the kernel writes the distances in place.
	inline VoxelKernels::FVoxelVolumeBulkQuery ToKernel(const FVoxelVolumeBulkQuery& Query)
	{
		VoxelKernels::FVoxelVolumeBulkQuery Result;
		const FVoxelIntBox& Indices = Query.Indices;
		// The order is fixed: the whole minimum corner, then the whole maximum corner.
		Result.Indices = {Indices.Min.X, Indices.Min.Y, Indices.Min.Z, Indices.Max.X, Indices.Max.Y, Indices.Max.Z};
		Result.Start = {Query.Start.X, Query.Start.Y, Query.Start.Z};
		Result.Step = Query.Step;
		// A bare pointer without a count: the caller's array must outlive the kernel call and
		// cover the strides.
		Result.Distances = Query.Distances.GetData();
		Result.StrideY = Query.StrideY;
		Result.StrideZ = Query.StrideZ;
		return Result;
	}
}
