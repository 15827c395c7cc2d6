/*
 * Turns the points a preview graph supplies into a spline on its query, so spline functions called
 * there find the same FSplineStamp parameter a stamp would give them. Pins are read first, sizes
 * are checked, and only then are parameters added, so rejected input leaves the query without a
 * spline from here. FSplineDataScope holds the curves, metadata and segments; FSplineStamp only
 * points into it.
 */
#include "Stamps/Splines/VoxelSplineSegmentsPreviewNode.h"

#include "Buffers/VoxelStructBuffers.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/Splines/VoxelSplineSegmentsParameters.h"

namespace
{
	// Null when the value carries no buffer or one of another type, so callers treat a mismatched
	// pin like an unset one. The result is not owned: AddPreviewData keeps the pin values in
	// locals while it reads the buffers.
	template <typename BufferType>
	const BufferType* FindBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	int32 NumOf(const FVoxelBuffer* Buffer)
	{
		return Buffer ? Buffer->Num() : 0;
	}

	// A one-value buffer applies to every point.
	template <typename BufferType>
	int32 ElementIndex(const BufferType& Buffer, const int32 Index)
	{
		return Buffer.Num() == 1 ? 0 : Index;
	}

	// Each channel picks its own index, so a constant X can sit beside a varying Y: with 1 and 4
	// values, Index 3 reads X[0] and Y[3].
	FVector ReadVector(const FVoxelVectorBuffer& Buffer, const int32 Index)
	{
		return FVector(Buffer.X[ElementIndex(Buffer.X, Index)], Buffer.Y[ElementIndex(Buffer.Y, Index)], Buffer.Z[ElementIndex(Buffer.Z, Index)]);
	}

	FQuat ReadQuat(const FVoxelQuaternionBuffer& Buffer, const int32 Index)
	{
		return FQuat(Buffer.X[ElementIndex(Buffer.X, Index)], Buffer.Y[ElementIndex(Buffer.Y, Index)], Buffer.Z[ElementIndex(Buffer.Z, Index)], Buffer.W[ElementIndex(Buffer.W, Index)]);
	}

	template <typename T>
	T ReadUniform(const FVoxelRuntimePinValue& Value)
	{
		// Only an exact type match is read; otherwise the result is false or 0.
		return Value.GetType() == FVoxelPinType::Make<T>() ? Value.Get<T>() : T();
	}

	// Height spline graphs preview in 2D; their class belongs to the spline stamps, so it is found
	// by path rather than linked.
	bool IsPreviewedIn2D(const FVoxelGraphQuery& Query)
	{
		const UObject* Graph = Query.Context.Environment.CompiledGraph->Graph.Resolve();
		if (!Graph)
		{
			return true;
		}
		// Null while that class is not loaded, which makes the preview 3D.
		const UClass* HeightSplineGraphClass = FindObject<UClass>(TEXT("/Script/Dized.VoxelHeightSplineGraph"));
		return HeightSplineGraphClass && Graph->IsA(HeightSplineGraphClass);
	}
}

void FVoxelPreviewDataNode_SplinePreviewData::AddPreviewData(FVoxelGraphQuery& Query) const
{
	const FVoxelRuntimePinValue PositionsValue = PositionsPin.GetSynchronous(Query);
	const FVoxelRuntimePinValue ArriveValue = ArriveTangentsPin.GetSynchronous(Query);
	const FVoxelRuntimePinValue LeaveValue = LeaveTangentsPin.GetSynchronous(Query);
	const FVoxelRuntimePinValue RotationsValue = RotationsPin.GetSynchronous(Query);
	const FVoxelRuntimePinValue ScalesValue = ScalesPin.GetSynchronous(Query);
	const FVoxelRuntimePinValue TypesValue = TypesPin.GetSynchronous(Query);

	const FVoxelVectorBuffer* Positions = FindBuffer<FVoxelVectorBuffer>(PositionsValue);
	const int32 Num = NumOf(Positions);
	// A single point makes no segment, and nothing has been added to the query yet.
	if (Num <= 1)
	{
		return;
	}

	const FVoxelVectorBuffer* ArriveTangents = FindBuffer<FVoxelVectorBuffer>(ArriveValue);
	const FVoxelVectorBuffer* LeaveTangents = FindBuffer<FVoxelVectorBuffer>(LeaveValue);
	const FVoxelQuaternionBuffer* Rotations = FindBuffer<FVoxelQuaternionBuffer>(RotationsValue);
	const FVoxelVectorBuffer* Scales = FindBuffer<FVoxelVectorBuffer>(ScalesValue);
	const FVoxelByteBuffer* Types = FindBuffer<FVoxelByteBuffer>(TypesValue);
	for (const FVoxelBuffer* Buffer : {static_cast<const FVoxelBuffer*>(ArriveTangents), static_cast<const FVoxelBuffer*>(LeaveTangents), static_cast<const FVoxelBuffer*>(Rotations), static_cast<const FVoxelBuffer*>(Scales), static_cast<const FVoxelBuffer*>(Types)})
	{
		const int32 BufferNum = NumOf(Buffer);
		// 0 values mean the default and 1 applies to every point; a longer buffer must match the
		// positions. With 4 positions, 3 scales raise the error.
		if (BufferNum > 1 && BufferNum != Num)
		{
			RaiseBufferSizeError();
			return;
		}
	}
	const auto IsSet = [](const FVoxelBuffer* Buffer) { return NumOf(Buffer) > 0; };

	FVoxelGraphParameters::FSplineDataScope& Scope = Query.AddParameter<FVoxelGraphParameters::FSplineDataScope>();
	FSplineCurves& Curves = Scope.SplineCurves;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		// Point indexes double as curve keys, which GetLastSplineKey and the parameter lookup rely
		// on.
		const float Key = float(Index);
		const FVector Position = ReadVector(*Positions, Index);
		const EInterpCurveMode Mode = IsSet(Types) ? EInterpCurveMode((*Types)[ElementIndex(*Types, Index)]) : CIM_CurveAuto;
		Curves.Position.Points.Emplace(Key, Position,
			IsSet(ArriveTangents) ? ReadVector(*ArriveTangents, Index) : Position,
			IsSet(LeaveTangents) ? ReadVector(*LeaveTangents, Index) : Position,
			Mode);
		// Linear points ignore their tangents, so the ones given here are only placeholders.
		Curves.Rotation.Points.Emplace(Key, IsSet(Rotations) ? ReadQuat(*Rotations, Index) : FQuat::Identity, FQuat(), FQuat(), CIM_Linear);
		Curves.Scale.Points.Emplace(Key, IsSet(Scales) ? ReadVector(*Scales, Index) : FVector::OneVector, FVector::ZeroVector, FVector::ZeroVector, CIM_Linear);
	}

	FVoxelGraphParameters::FSplineStamp& Spline = Query.AddParameter<FVoxelGraphParameters::FSplineStamp>();
	Spline.bIs2D = IsPreviewedIn2D(Query);
	Spline.bClosedLoop = ReadUniform<bool>(ClosedLoopPin.GetSynchronous(Query));
	Spline.ReparamStepsPerSegment = ReadUniform<int32>(ReparamStepsPerSegmentPin.GetSynchronous(Query));
	// Read from the curves' distance table, which this method does not fill, so it is 0.
	Spline.SplineLength = Curves.GetSplineLength();
	Spline.SplineCurves = &Curves;
	Spline.Metadata = &Scope.Metadata;

	// Segments are cut once all points are in, and the pointer is taken after the assignment
	// because it aims into the array's own memory.
	Scope.Segments = BuildSplineSegments(Curves, Scope.Metadata);
	Spline.Segments = Scope.Segments.GetData();
	Spline.NumSegments = Scope.Segments.Num();
}
