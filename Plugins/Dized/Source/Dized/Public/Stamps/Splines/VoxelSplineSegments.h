#pragma once

#include "CoreMinimal.h"
#include "Components/SplineCurves.h"
#include "Containers/VoxelHashMap.h"
#include "Kernels/VoxelWorldKernelTypes.h"
#include "Math/VoxelBox.h"

class UVoxelSplineMetadata;

// A spline cut into spans between consecutive points, in the spline's local space, as spline
// stamps hand it to their graphs: each span's box, the record the nearest-point kernels read,
// the curve points at both ends and the per-parameter values at both ends.
//
//     const TSharedRef<const FVoxelSplineMetadataRuntime> Metadata = FVoxelSplineMetadataRuntime::Create(*Spline->Metadata);
//     const TArray<FVoxelSplineSegment> Segments = BuildSplineSegments(Spline->SplineCurves, *Metadata);
//     CollectChangedSegmentBounds(OldSegments, Segments, ChangedBounds);
//
// Built once per runtime and then read-only, shared by graph evaluations on any thread.

using FVoxelSplineSegmentRecord = VoxelKernels::FSegment;

// Per point of the spline, the values of its spline parameters; a closed loop's lists carry
// their first value once more at the end, so keys past the last point end at the first value.
struct DIZED_API FVoxelSplineMetadataRuntime
{
	TVoxelHashMap<FGuid, TArray<float>> FloatValues;
	TVoxelHashMap<FGuid, TArray<FVector2f>> Vector2DValues;
	TVoxelHashMap<FGuid, TArray<FVector3f>> VectorValues;

	// From the metadata's float, FVector2D and FVector entries (others skipped), in map order;
	// the closed-loop flag is its outer spline component's (open without one).
	[[nodiscard]] static TSharedRef<const FVoxelSplineMetadataRuntime> Create(const UVoxelSplineMetadata& SplineMetadata);
};

struct DIZED_API FVoxelSplineSegment
{
	FVoxelBox Bounds;
	FVoxelSplineSegmentRecord Segment;
	FInterpCurvePointQuat RotationStart;
	FInterpCurvePointQuat RotationEnd;
	FInterpCurvePointVector PositionStart;
	FInterpCurvePointVector PositionEnd;
	FInterpCurvePointVector ScaleStart;
	FInterpCurvePointVector ScaleEnd;
	// Parameter GUID to (start value, end value).
	TVoxelHashMap<FGuid, TPair<float, float>> FloatValues;
	TVoxelHashMap<FGuid, TPair<FVector2f, FVector2f>> Vector2DValues;
	TVoxelHashMap<FGuid, TPair<FVector3f, FVector3f>> VectorValues;

	// Exact: bounds, the six curve points and the value maps (NaN never equals).
	[[nodiscard]] bool operator==(const FVoxelSplineSegment& Other) const;
	// The CRC-32 of the start position's 24 bytes.
	friend DIZED_API uint32 GetTypeHash(const FVoxelSplineSegment& Segment);
};

// One segment per span: N - 1 for an open curve of N points, N for a looped one (the last from
// point N - 1 back to point 0). A parameter whose list is too short for a span has no entry in it.
[[nodiscard]] DIZED_API TArray<FVoxelSplineSegment> BuildSplineSegments(const FSplineCurves& SplineCurves, const FVoxelSplineMetadataRuntime& Metadata);

// Appends the bounds of A's segments that B lacks, then of B's segments that A lacks (each list
// taken as a set: equal segments count once).
DIZED_API void CollectChangedSegmentBounds(TConstArrayView<FVoxelSplineSegment> SegmentsA, TConstArrayView<FVoxelSplineSegment> SegmentsB, TArray<FVoxelBox>& OutBounds);
