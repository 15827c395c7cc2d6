#pragma once

#include "CoreMinimal.h"
#include "Components/SplineCurves.h"
#include "Runtime/VoxelGraphParameterManager.h"
#include "Stamps/Splines/VoxelSplineSegments.h"

// What a spline graph reads of its spline: FSplineStamp, once per graph query, points at data
// that a spline stamp runtime (or, in an editor preview, the query's FSplineDataScope) owns and
// keeps alive for the whole evaluation.
//
//     FVoxelGraphParameters::FSplineStamp& Spline = GraphQuery.AddParameter<FVoxelGraphParameters::FSplineStamp>();
//     Spline.bIs2D = true;
//     Spline.SplineCurves = &Runtime.SplineCurves;
//     Spline.Segments = Runtime.Segments.GetData();
//     Spline.NumSegments = Runtime.Segments.Num();
//
// A query without FSplineStamp has no spline data; spline functions then report and return
// their defaults.
namespace FVoxelGraphParameters
{
	struct FSplineStamp : FUniformParameter
	{
		// Positions are 2D (height spline stamps).
		bool bIs2D = false;
		bool bClosedLoop = false;
		int32 ReparamStepsPerSegment = 0;
		float SplineLength = 0.f;
		const FSplineCurves* SplineCurves = nullptr;
		const FVoxelSplineMetadataRuntime* Metadata = nullptr;
		const FVoxelSplineSegment* Segments = nullptr;
		int32 NumSegments = 0;
	};

	// The spline an editor preview builds, owned by the graph context: constructed when added,
	// destroyed with the context.
	struct FSplineDataScope : FUniformParameter
	{
		FSplineCurves SplineCurves;
		FVoxelSplineMetadataRuntime Metadata;
		TArray<FVoxelSplineSegment> Segments;
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FSplineStamp)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FSplineDataScope)
