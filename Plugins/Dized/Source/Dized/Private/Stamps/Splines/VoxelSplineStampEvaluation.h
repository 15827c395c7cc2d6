#pragma once

// What the height and the volume spline stamp runtimes share: taking the spline from the stamp's
// owner, handing it to every graph query, the changed-segment comparison and the graph's layer
// and blend-mode overrides. The runtimes are twins with the same member names, so these are
// templates on the runtime.

#include "CoreMinimal.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/Splines/VoxelSplineSegmentsParameters.h"
#include "Stamps/Graphs/VoxelGraphStampEvaluation.h"
#include "Stamps/VoxelStampBlend.h"
#include "Stamps/VoxelStampComponentInterface.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampRuntime.h"

class UVoxelGraph;

namespace VoxelSplineStamp
{
	// The UVoxelSplineComponent next to the runtime's stamp component, or null.
	UVoxelSplineComponent* FindSplineComponent(const FVoxelStampRuntime& Runtime);

	// Brings the metadata of the spline next to the stamp's component in line with Graph's
	// spline parameters; nothing without a graph, a spline component or its metadata.
	void FixupSplineMetadata(UVoxelGraph* Graph, const IVoxelStampComponentInterface& Interface);

	// Copies the spline of the owner into the runtime and cuts it into segments. False without a
	// spline component, with fewer than 2 points or without metadata. Game thread.
	template <typename RuntimeType>
	bool CaptureSpline(RuntimeType& Runtime)
	{
		const UVoxelSplineComponent* Spline = FindSplineComponent(Runtime);
		if (!Spline || Spline->GetNumberOfSplinePoints() < 2 || !Spline->Metadata)
		{
			return false;
		}
		Runtime.Metadata = FVoxelSplineMetadataRuntime::Create(*Spline->Metadata);
		Runtime.bClosedLoop = Spline->IsClosedLoop();
		Runtime.ReparamStepsPerSegment = Spline->ReparamStepsPerSegment;
		Runtime.SplineLength = Spline->GetSplineLength();
		Runtime.SplineCurves = Spline->SplineCurves;
		Runtime.Segments = BuildSplineSegments(Runtime.SplineCurves, *Runtime.Metadata);
		return true;
	}

	// The runtime's spline, for the spline functions the graph calls.
	template <typename RuntimeType>
	void AddSplineParameter(FVoxelGraphQuery& GraphQuery, const RuntimeType& Runtime, const bool bIs2D)
	{
		FVoxelGraphParameters::FSplineStamp& Spline = GraphQuery.AddParameter<FVoxelGraphParameters::FSplineStamp>();
		Spline.bIs2D = bIs2D;
		Spline.bClosedLoop = Runtime.bClosedLoop;
		Spline.ReparamStepsPerSegment = Runtime.ReparamStepsPerSegment;
		Spline.SplineLength = Runtime.SplineLength;
		Spline.SplineCurves = &Runtime.SplineCurves;
		Spline.Metadata = Runtime.Metadata.Get();
		Spline.Segments = Runtime.Segments.GetData();
		Spline.NumSegments = Runtime.Segments.Num();
	}

	template <typename RuntimeType>
	FVoxelStampLocalBounds GetAllLocalBounds(const RuntimeType& Runtime)
	{
		FVoxelStampLocalBounds Bounds;
		Bounds.Reserve(Runtime.Segments.Num());
		for (const FVoxelSplineSegment& Segment : Runtime.Segments)
		{
			Bounds.Add(Segment.Bounds);
		}
		return Bounds;
	}

	template <typename RuntimeType>
	FVoxelBox GetLocalBounds(const RuntimeType& Runtime)
	{
		FVoxelBox Bounds = FVoxelBox::InvertedInfinite;
		for (const FVoxelSplineSegment& Segment : Runtime.Segments)
		{
			Bounds = Bounds.Union(Segment.Bounds);
		}
		return Bounds;
	}

	// Comparable when only the spline moved: same output node of the same compiled graph, same
	// stamp (its hash covers the parameter overrides and the seed, which initialization empties
	// from the copy), same width and metadata overrides. Then the boxes of the segments only one
	// of the two has (Other's first) are what changed.
	template <typename RuntimeType>
	bool IsSameData(const RuntimeType& Runtime, const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds)
	{
		if (Other.GetStruct() != Runtime.GetStruct())
		{
			return false;
		}
		const RuntimeType& OtherRuntime = static_cast<const RuntimeType&>(Other);
		if (Runtime.Evaluator.Node != OtherRuntime.Evaluator.Node
			|| Runtime.Evaluator.CompiledTerminalGraph != OtherRuntime.Evaluator.CompiledTerminalGraph
			|| Runtime.GetStampHash() != OtherRuntime.GetStampHash()
			|| !(Runtime.MaxWidth == OtherRuntime.MaxWidth)
			|| !Runtime.MetadataOverrides
			|| !OtherRuntime.MetadataOverrides
			|| !Runtime.MetadataOverrides->Identical(*OtherRuntime.MetadataOverrides))
		{
			return false;
		}
		CollectChangedSegmentBounds(OtherRuntime.Segments, Runtime.Segments, OutLocalBounds);
		return true;
	}

	// The graph's layer and blend-mode overrides written into the runtime's stamp copy.
	template <typename LayerType, typename LayerObjectType, typename BlendModeType, typename StampType, typename OutputType>
	void ApplyStampOverrides(StampType& Stamp, const OutputType& Output, FVoxelGraphQuery& Query)
	{
		Stamp.bDisableEditingLayers = Output.EnableLayerOverridePin.GetSynchronous(Query).template Get<bool>();
		Stamp.bDisableEditingBlendMode = Output.EnableBlendModeOverridePin.GetSynchronous(Query).template Get<bool>();
		if (Stamp.bDisableEditingLayers)
		{
			Stamp.Layer = Cast<LayerType>(Output.LayerOverridePin.GetSynchronous(Query).template Get<LayerObjectType>().Layer.Resolve());
			Stamp.AdditionalLayers.Empty();
		}
		if (Stamp.bDisableEditingBlendMode)
		{
			Stamp.BlendMode = BlendModeType(Output.BlendModeOverridePin.GetSynchronous(Query).template Get<uint8>());
		}
	}

	// A graph query over the part's stamp-local positions, with the layer query's and the
	// spline's parameters. The query lives in OutContext.
	template <typename StampQueryType, typename PositionType, typename RuntimeType, typename QueryType, typename TransformType, typename PositionsType>
	FVoxelGraphQuery& MakeGraphQuery(const RuntimeType& Runtime, const QueryType& Query, const TransformType& Transform, const PositionsType& Positions, const bool bIs2D, TUniquePtr<FVoxelGraphContext>& OutContext)
	{
		OutContext = Runtime.Evaluator.MakeContext(Query.Query->DependencyCollector);
		FVoxelGraphQuery& GraphQuery = OutContext->MakeQuery();
		VoxelGraphStamp::AddQueryParameters<StampQueryType, TransformType, PositionType>(GraphQuery, *Query.Query, Transform, Query.PreviousStamps, Positions);
		AddSplineParameter(GraphQuery, Runtime, bIs2D);
		return GraphQuery;
	}

	// What a sparse application evaluates: the value pin, Alpha unless it is a constant, and the
	// metadata pins.
	inline FVoxelStampOutputs MakeSparseOutputs(const FVoxelOutputNode_MetadataBase& Output, const FVoxelInputPinRef& ValuePin, const FVoxelInputPinRef& AlphaPin, FVoxelGraphQuery& GraphQuery)
	{
		FVoxelStampOutputs Outputs;
		VoxelGraphStamp::SetMetadata(Outputs, Output, GraphQuery);
		Outputs.GetValues = [&ValuePin, &GraphQuery] { return ValuePin.GetSynchronous(GraphQuery).Get<FVoxelFloatBuffer>(); };
		if (const TOptional<float> Alpha = VoxelGraphStamp::GetUnconnectedFloat(AlphaPin))
		{
			Outputs.AlphaDefault = *Alpha;
		}
		else
		{
			Outputs.GetAlphas = [&AlphaPin, &GraphQuery] { return AlphaPin.GetSynchronous(GraphQuery).Get<FVoxelFloatBuffer>(); };
		}
		return Outputs;
	}

	// A bulk query on a stamp that does not shape: an override still hides what lies below, so
	// the stamps below write their values. True when the stamp has nothing more to do.
	template <typename RuntimeType, typename QueryType>
	bool SkipUnlessShaping(const RuntimeType& Runtime, const QueryType& Query)
	{
		if (Runtime.AffectsShape())
		{
			return false;
		}
		if (Runtime.IsOverride() && Query.PreviousStamps)
		{
			ApplyPreviousStamps(Query);
		}
		return true;
	}
}
