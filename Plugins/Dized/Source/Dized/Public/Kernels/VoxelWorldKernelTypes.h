#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelTypes.h"
#include "Kernels/VoxelKernelVectorTypes.h"

#include <cstddef>

// Records the world kernels take, as they see them. Each call site fills one on its stack from the
// world-side query, transform or buffer of the same name, field by field, right before the call:
//
//	VoxelKernels::FVoxelHeightBulkQuery KernelQuery;
//	KernelQuery.Indices = {Query.Indices.Min.X, Query.Indices.Min.Y, Query.Indices.Max.X, Query.Indices.Max.Y};
//	KernelQuery.Start = {Query.Start.X, Query.Start.Y};
//	...
//	VoxelStampUtilities_ComputePositions_BulkHeight(KernelQuery, KernelTransform, OutX, OutY);
//
// The kernels only read the records; a record owns nothing and must not outlive the arrays it points
// to. The layouts are fixed (asserted below): the kernels are exported plain functions, and other
// callers fill the same bytes.
namespace VoxelKernels
{
	struct FIntBox2
	{
		int32 MinX;
		int32 MinY;
		int32 MaxX;
		int32 MaxY;
	};

	struct FIntBox3
	{
		int32 MinX;
		int32 MinY;
		int32 MinZ;
		int32 MaxX;
		int32 MaxY;
		int32 MaxZ;
	};

	// A dense grid of height points. Point (x, y) is element x + y * StrideY of Heights and lies at
	// Start + (x, y) * Step: a query clipped to a sub-box keeps the grid's Start and only narrows Indices.
	struct FVoxelHeightBulkQuery
	{
		FIntBox2 Indices;
		double2 Start;
		float Step;
		float* Heights;
		int32 StrideY;
	};

	// A dense grid of volume points; point (x, y, z) is element x + y * StrideY + z * StrideZ of Distances.
	struct FVoxelVolumeBulkQuery
	{
		FIntBox3 Indices;
		double3 Start;
		float Step;
		float* Distances;
		int32 StrideY;
		int32 StrideZ;
	};

	// A list of height points. Point i writes output element OutputIndices[i], or i when OutputIndices is
	// null; inputs that run parallel to the points are read at i.
	struct FVoxelHeightSparseQuery
	{
		float* Heights;
		int32 Num;
		const double* X;
		const double* Y;
		const int32* OutputIndices;
	};

	struct FVoxelVolumeSparseQuery
	{
		float* Distances;
		int32 Num;
		const double* X;
		const double* Y;
		const double* Z;
		const int32* OutputIndices;
	};

	// A height stamp's placement: query space to stamp space is a translation, a rotation about the
	// vertical axis and a scale per axis; heights carry the tilt (SlopeX, SlopeY), ScaleZ and TranslationZ.
	// A stamp's heights are held within [MinHeight, MaxHeight].
	struct FVoxelHeightTransform
	{
		float ScaleX;
		float ScaleY;
		float RotationCos;
		float RotationSin;
		double TranslationX;
		double TranslationY;
		float SlopeX;
		float SlopeY;
		float ScaleZ;
		float TranslationZ;
		float MinHeight;
		float MaxHeight;
	};

	// A volume stamp's placement: query space = Rotation * (Scale * stamp space) + Translation.
	struct FVoxelVolumeTransform
	{
		float3 Scale;
		float4 Rotation;
		double3 Translation;
		float BoundsExtension;
		float MaxScale;
	};

	// One value for every element when bIsConstant (bit 0) is set, else one value per element.
	struct FVoxelDoubleBuffer
	{
		bool bIsConstant;
		const double* Data;
	};

	struct FVoxelDoubleVectorBuffer
	{
		FVoxelDoubleBuffer X;
		FVoxelDoubleBuffer Y;
		FVoxelDoubleBuffer Z;
	};

	// One piece of a spline between two consecutive points.
	struct FSegment
	{
		float StartKey;
		float EndKey;
		float3 StartPosition;
		float3 EndPosition;
		float3 StartTangent;
		float3 EndTangent;
		// 0 constant (a step), 1 linear, anything else a cubic curve. Callers name it either way.
		union
		{
			int32 Type;
			int32 Mode;
		};
	};

	enum class EVoxelHeightBlendMode : int32
	{
		Max = 0,
		Min = 1,
		Override = 2,
	};

	static_assert(sizeof(FVoxelHeightBulkQuery) == 56 && offsetof(FVoxelHeightBulkQuery, Start) == 16
		&& offsetof(FVoxelHeightBulkQuery, Heights) == 40 && offsetof(FVoxelHeightBulkQuery, StrideY) == 48);
	static_assert(sizeof(FVoxelVolumeBulkQuery) == 72 && offsetof(FVoxelVolumeBulkQuery, Start) == 24
		&& offsetof(FVoxelVolumeBulkQuery, Distances) == 56 && offsetof(FVoxelVolumeBulkQuery, StrideZ) == 68);
	static_assert(sizeof(FVoxelHeightSparseQuery) == 40 && offsetof(FVoxelHeightSparseQuery, X) == 16);
	static_assert(sizeof(FVoxelVolumeSparseQuery) == 48 && offsetof(FVoxelVolumeSparseQuery, OutputIndices) == 40);
	static_assert(sizeof(FVoxelHeightTransform) == 56 && offsetof(FVoxelHeightTransform, TranslationX) == 16
		&& offsetof(FVoxelHeightTransform, SlopeX) == 32 && offsetof(FVoxelHeightTransform, MaxHeight) == 52);
	static_assert(sizeof(FVoxelVolumeTransform) == 64 && offsetof(FVoxelVolumeTransform, Translation) == 32
		&& offsetof(FVoxelVolumeTransform, MaxScale) == 60);
	static_assert(sizeof(FVoxelDoubleBuffer) == 16 && offsetof(FVoxelDoubleBuffer, Data) == 8);
	static_assert(sizeof(FVoxelDoubleVectorBuffer) == 48);
	static_assert(sizeof(FSegment) == 60 && offsetof(FSegment, Type) == 56);
	static_assert(sizeof(EVoxelHeightBlendMode) == 4);
}
