/*
 * Blends one stamp's surface types and metadata into the outputs of a sparse query, point by
 * point, using weights the caller has already worked out. The public overloads for height and
 * volume queries forward to one template each, so both kinds follow the same rules. Surface types
 * are written slot by slot through ForEachWeightedSlot, while metadata is first evaluated per
 * graph pin and then lerped a whole buffer at a time. A call whose weights are too short for the
 * query leaves the outputs as they were.
 */
#include "Stamps/VoxelStampBlendSurface.h"

#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampBlendMath.h"

namespace
{
	using namespace VoxelStampBlendMath;

	// Visit(Target, Weight, Point) for each point whose clamped weight is above 0, with its
	// output blend.
	template <typename QueryType, typename LambdaType>
	void ForEachWeightedSlot(const QueryType& Query, const FVoxelFloatBuffer& Weights, LambdaType&& Visit)
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			// Clamp01 returns exactly 1 for a weight of 1 or more and for NaN, which is why the
			// visitors can test for full weight with ==.
			const float Weight = Clamp01(Weights[Index]);
			const int32 Slot = Query.GetOutputIndex(Index);
			// The output index is range-checked because the point number and the slot number may
			// differ; a point without a valid slot is skipped.
			if (Weight > 0.f && Query.SurfaceTypes.IsValidIndex(Slot))
			{
				Visit(Query.SurfaceTypes[Slot], Weight, Index);
			}
		}
	}

	template <typename QueryType>
	void BlendSurfaceTypesImpl(const QueryType& Query, const TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelFloatBuffer& Weights)
	{
		// With Query.Num at 8, a buffer of 1 or of 8 and more values passes, while one of 5 ends
		// the call before anything is written.
		if (!Query.bQuerySurfaceTypes || !CanRead(SurfaceTypes.Num(), Query.Num) || !CanRead(Weights.Num(), Query.Num))
		{
			return;
		}
		// A constant weight at or below 0 would leave each slot unchanged, so the loop is saved.
		if (Weights.IsConstant() && !(Weights[0] > 0.f))
		{
			return;
		}
		if (SurfaceTypes.Num() == 1)
		{
			if (SurfaceTypes[0].IsEmpty())
			{
				return;
			}
			if (SurfaceTypes[0].Num() == 1)
			{
				// One source with one layer has no mix to carry over, so the cheaper single-type
				// path takes it.
				FVoxelStampUtilities::BlendSurfaceType(Query, SurfaceTypes[0].GetLayers()[0].Type, Weights);
				return;
			}
		}
		// The mask picks the source without a branch per point: with one source, Index & 0 is 0
		// for each point; otherwise Index & -1 is Index itself.
		const int32 SourceMask = SurfaceTypes.Num() == 1 ? 0 : -1;
		ForEachWeightedSlot(Query, Weights, [&](FVoxelSurfaceTypeBlend& Target, const float Weight, const int32 Index)
		{
			const FVoxelSurfaceTypeBlend& Source = SurfaceTypes[Index & SourceMask];
			// An empty source keeps what lies below, even at full weight.
			if (Source.IsEmpty())
			{
				return;
			}
			if (Weight == 1.f)
			{
				Target = Source;
				return;
			}
			// Target is both an input and the result of the lerp, so its old value is copied
			// first; otherwise it could be overwritten while still being read.
			const FVoxelSurfaceTypeBlend Old = Target;
			FVoxelSurfaceTypeBlend::Lerp(Target, Old, Source, Weight);
		});
	}

	template <typename QueryType>
	void BlendSurfaceTypeImpl(const QueryType& Query, const FVoxelSurfaceType SurfaceType, const FVoxelFloatBuffer& Weights)
	{
		if (SurfaceType.IsNull() || !Query.bQuerySurfaceTypes || !CanRead(Weights.Num(), Query.Num))
		{
			return;
		}
		if (Weights.IsConstant() && !(Weights[0] > 0.f))
		{
			return;
		}
		FVoxelSurfaceTypeBlend Single;
		// Built once outside the loop, so a point at full weight costs only a copy.
		Single.AddLayer(SurfaceType, 65535);
		ForEachWeightedSlot(Query, Weights, [&](FVoxelSurfaceTypeBlend& Target, const float Weight, int32)
		{
			if (Weight == 1.f)
			{
				Target = Single;
				return;
			}
			const FVoxelSurfaceTypeBlend Old = Target;
			FVoxelSurfaceTypeBlend::LerpWithSurfaceType(Target, Old, SurfaceType, Weight);
		});
	}

	template <typename QueryType>
	void ApplyMetadataImpl(const QueryType& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FVoxelStampUtilities::FEvaluatedMetadata& Evaluated, const FVoxelFloatBuffer& Weights)
	{
		if (!Query.MetadataOutputs || !CanRead(Weights.Num(), Query.Num) || (Weights.IsConstant() && !(Weights[0] > 0.f)))
		{
			return;
		}
		// Null when the query has no indices; the pointer is passed on to Lerp in either case.
		const FVoxelInt32Buffer* Indices = Query.Indices ? &*Query.Indices : nullptr;
		for (const FVoxelMetadataRef& Metadata : Query.MetadatasToQuery)
		{
			const FVoxelRuntimeMetadataOverrides::FOverride* Override = Overrides.Find(Metadata);
			FVoxelBuffer* const* Output = Query.MetadataOutputs->Find(Metadata);
			// Metadata that this stamp does not override, or that has no output buffer, keeps its
			// old values.
			if (!Override || !Output || !*Output)
			{
				continue;
			}
			// A PinIndex of -1 marks a constant override; other values are looked up among the
			// evaluated pins. A pin absent from the map, or a source too short for the query,
			// skips this metadata only.
			const TSharedPtr<const FVoxelBuffer>* PinBuffer = Override->PinIndex == -1 ? nullptr : Evaluated.Find(Override->PinIndex);
			const FVoxelBuffer* Source = Override->PinIndex == -1 ? Override->Constant.Get() : (PinBuffer ? PinBuffer->Get() : nullptr);
			if (Source && CanRead(Source->Num(), Query.Num))
			{
				Metadata.Lerp(Indices, Query.Num, *Source, Weights, **Output);
			}
		}
	}

	template <typename QueryType>
	void BlendMetadataFromGraphImpl(const QueryType& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FVoxelStampUtilities::FEvaluateMetadataPin EvaluatePin, const FVoxelFloatBuffer& Weights)
	{
		// Pins are evaluated before any output is written. Several metadatas may share a pin, and
		// the Contains check keeps it to one evaluation: two overrides on pin 3 call
		// EvaluatePin(3) once and both read that buffer.
		FVoxelStampUtilities::FEvaluatedMetadata Evaluated;
		for (const FVoxelMetadataRef& Metadata : Query.MetadatasToQuery)
		{
			const FVoxelRuntimeMetadataOverrides::FOverride* Override = Overrides.Find(Metadata);
			if (Override && Override->PinIndex != -1 && !Evaluated.Contains(Override->PinIndex))
			{
				Evaluated.Add(Override->PinIndex, EvaluatePin(Override->PinIndex));
			}
		}
		ApplyMetadataImpl(Query, Overrides, Evaluated, Weights);
	}
}

void FVoxelStampUtilities::BlendSurfaceTypes(const FVoxelHeightSparseQuery& Query, const TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelFloatBuffer& Weights)
{
	BlendSurfaceTypesImpl(Query, SurfaceTypes, Weights);
}

void FVoxelStampUtilities::BlendSurfaceTypes(const FVoxelVolumeSparseQuery& Query, const TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelFloatBuffer& Weights)
{
	BlendSurfaceTypesImpl(Query, SurfaceTypes, Weights);
}

void FVoxelStampUtilities::BlendSurfaceType(const FVoxelHeightSparseQuery& Query, const FVoxelSurfaceType SurfaceType, const FVoxelFloatBuffer& Weights)
{
	BlendSurfaceTypeImpl(Query, SurfaceType, Weights);
}

void FVoxelStampUtilities::BlendSurfaceType(const FVoxelVolumeSparseQuery& Query, const FVoxelSurfaceType SurfaceType, const FVoxelFloatBuffer& Weights)
{
	BlendSurfaceTypeImpl(Query, SurfaceType, Weights);
}

void FVoxelStampUtilities::BlendMetadataFromGraph(const FVoxelHeightSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FEvaluateMetadataPin EvaluatePin, const FVoxelFloatBuffer& Weights)
{
	BlendMetadataFromGraphImpl(Query, Overrides, EvaluatePin, Weights);
}

void FVoxelStampUtilities::BlendMetadataFromGraph(const FVoxelVolumeSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FEvaluateMetadataPin EvaluatePin, const FVoxelFloatBuffer& Weights)
{
	BlendMetadataFromGraphImpl(Query, Overrides, EvaluatePin, Weights);
}

void FVoxelStampUtilities::ApplyMetadata(const FVoxelHeightSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FEvaluatedMetadata& Evaluated, const FVoxelFloatBuffer& Weights)
{
	ApplyMetadataImpl(Query, Overrides, Evaluated, Weights);
}

void FVoxelStampUtilities::ApplyMetadata(const FVoxelVolumeSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FEvaluatedMetadata& Evaluated, const FVoxelFloatBuffer& Weights)
{
	ApplyMetadataImpl(Query, Overrides, Evaluated, Weights);
}
