#pragma once

// Per-point values of a spline stamp's graph parameters, kept beside the spline and read by the
// stamp's graph. Fixup gives each parameter one value per spline point.

#include "CoreMinimal.h"
#include "Components/SplineComponent.h"
#include "Graph/VoxelParameter.h"
#include "Objects/VoxelInstancedStruct.h"
#include "PinValues/VoxelPinValue.h"
#include "VoxelSplineMetadata.generated.h"

class UVoxelGraph;

// The values of one spline parameter, one per spline point.
USTRUCT()
struct FVoxelSplineMetadataValues
{
	GENERATED_BODY()

	// The parameter's name and the type of one point's value.
	UPROPERTY()
	FVoxelParameter Parameter;

	// What Fixup puts into empty slots.
	UPROPERTY()
	FVoxelPinValue DefaultValue;

	// One FVoxelPinValue of Parameter.Type per point, in point order.
	UPROPERTY()
	TArray<FVoxelInstancedStruct> Values;
};

// The per-point values of a spline's parameters, keyed by parameter GUID: the metadata subobject
// of a voxel spline component, whose point edits call the operations below so that values
// follow their points. Point operations never add or remove entries and ignore indices outside
// a value list; a point they create holds its type's zero value, not the default. Entries come
// and go only through UpdateFromGraph.
//
//     Spline->Metadata->UpdateFromGraph(*Graph);   // one entry per spline parameter, one value per point
//     const FVoxelPinValue& Width = Metadata->GuidToValues[Guid].Values[2].Get<FVoxelPinValue>();
//
// Game thread only; spline stamps copy the values out once per runtime.
UCLASS()
class UVoxelSplineMetadata : public USplineMetadata
{
	GENERATED_BODY()

public:
	// In the graph's parameter order after UpdateFromGraph.
	UPROPERTY()
	TMap<FGuid, FVoxelSplineMetadataValues> GuidToValues;

	// One entry per spline parameter of Graph's hierarchy, base-most first, in that order; entries
	// of parameters it lacks are dropped. A renamed parameter keeps its values. When a default
	// changes, points still holding the old default take the new one. Then Fixup to the point
	// count of the owning spline component (the outer); without one the value lists stay as they are.
	void UpdateFromGraph(UVoxelGraph& Graph);

	// Index = the value count appends, 0 <= Index < count inserts; t and bClosedLoop are unused.
	void InsertPoint(int32 Index, float t, bool bClosedLoop) override;
	// Moving a point keeps its values.
	void UpdatePoint(int32 Index, float t, bool bClosedLoop) override;
	void AddPoint(float InputKey) override;
	void RemovePoint(int32 Index) override;
	// Inserts a copy of the value at Index before it.
	void DuplicatePoint(int32 Index) override;
	// From's value at FromIndex (same GUID) replaces the value at ToIndex.
	void CopyPoint(const USplineMetadata* FromSplineMetadata, int32 FromIndex, int32 ToIndex) override;
	// Drops every value, keeping room for NumPoints.
	void Reset(int32 NumPoints) override;
	// Per entry: the default fixed up to the type, NumPoints values (new or foreign slots a copy
	// of the default), every value fixed up to the type.
	void Fixup(int32 NumPoints, USplineComponent* SplineComp) override;
};
