/*
 * Turns the local values of height and volume stamps into world values and combines them with what
 * a query already holds. ComputePositions gives the local position of each sample; the bulk
 * functions then blend values only, while the sparse entry points also handle surface types and
 * metadata. Those take one of two paths. Blending derives a weight per point from the values and
 * reuses it for the other outputs. Override settles what the stamps below must supply, runs them
 * or reuses their results, then writes on top with the stamp's alphas.
 */
#include "Stamps/VoxelStampBlend.h"
#include "Stamps/VoxelStampKernelTransforms.h"

#include "Kernels/VoxelStampUtilitiesKernels.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/VoxelStampBlendMath.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTransforms.h"
#include "Stamps/VoxelStampUtilities.h"

namespace
{
	using namespace VoxelStampBlendMath;
	using VoxelStampKernelTransforms::ToKernel;

	// Only makes room for Num values; the caller has to fill them through the returned pointer.
	double* AllocateAxis(FVoxelDoubleBuffer& Axis, const int32 Num)
	{
		Axis.Allocate(Num);
		return static_cast<double*>(Axis.GetRawData());
	}

	// Num plain values of one axis: a constant buffer is expanded into a copy.
	const double* GetDense(const FVoxelDoubleBuffer& Buffer, const int32 Num, FVoxelDoubleBuffer& Storage)
	{
		// The returned pointer leads into Storage, so the caller keeps Storage alive for as long
		// as it reads the values.
		Storage = Buffer;
		Storage.ExpandConstantIfNeeded(Num);
		return static_cast<const double*>(Storage.GetRawData());
	}

	// The world height of local sample (X, Y, Local): the slope product in double, the rest in float.
	FORCEINLINE float ToWorldHeight(const FVoxelHeightTransform& Transform, const double X, const double Y, const float Local)
	{
		// The slope is added in local units, before scale and offset. With Slope (0.5, 0), X 10,
		// Local 3, ScaleZ 2 and OffsetZ 100 the result is (5 + 3) * 2 + 100 = 116.
		return (float(X * Transform.Slope.X + Y * Transform.Slope.Y) + Local) * Transform.ScaleZ + Transform.OffsetZ;
	}

	// Without a slope the height does not depend on the position, so callers can leave the
	// position buffers unread.
	bool HasSlope(const FVoxelHeightTransform& Transform)
	{
		return Transform.Slope.X != 0.f || Transform.Slope.Y != 0.f;
	}

	// Mode, void handling and smoothness come from the stamp, but the height range comes from the
	// transform, because the blend works on world heights.
	FHeightBlend MakeHeightBlend(const FVoxelHeightStampRuntime& Runtime, const FVoxelHeightTransform& Transform)
	{
		const FVoxelHeightStamp& Stamp = Runtime.GetHeightStamp();
		FHeightBlend Blend;
		Blend.BlendMode = Stamp.BlendMode;
		Blend.bApplyOnVoid = Stamp.bApplyOnVoid;
		Blend.Smoothness = Stamp.Smoothness;
		Blend.MinHeight = Transform.MinHeight;
		Blend.MaxHeight = Transform.MaxHeight;
		return Blend;
	}

	// As for heights, the limit is taken from the transform so that it is in the same units as the
	// scaled distances.
	FDistanceBlend MakeDistanceBlend(const FVoxelVolumeStampRuntime& Runtime, const FVoxelVolumeTransform& Transform)
	{
		const FVoxelVolumeStamp& Stamp = Runtime.GetVolumeStamp();
		FDistanceBlend Blend;
		Blend.BlendMode = Stamp.BlendMode;
		Blend.bApplyOnVoid = Stamp.bApplyOnVoid;
		Blend.Smoothness = Stamp.Smoothness;
		Blend.MaxDistance = Transform.MaxDistance;
		return Blend;
	}

	// The world height of point Index of a sparse part.
	struct FSparseHeights
	{
		const FVoxelHeightTransform& Transform;
		const FVoxelFloatBuffer& Local;
		const FVoxelDoubleVector2DBuffer& Positions;
		bool bSlope;

		FORCEINLINE float operator()(const int32 Index) const
		{
			return bSlope
				? ToWorldHeight(Transform, Positions.X[Index], Positions.Y[Index], Local[Index])
				: Local[Index] * Transform.ScaleZ + Transform.OffsetZ;
		}
	};

	// The world distance of point Index. There is no offset as there is for heights: a local 0
	// stays 0, and with MaxScale 3 a local -2 becomes -6.
	struct FSparseDistances
	{
		const FVoxelFloatBuffer& Local;
		float MaxScale;

		FORCEINLINE float operator()(const int32 Index) const
		{
			return Local[Index] * MaxScale;
		}
	};

	// Blends point by point. Values are addressed by output slot, but weights by the point's place
	// in the list, so OutWeights has Query.Num entries whatever the slots are. With bWriteValues
	// false only the weights are produced, against the values as they stand.
	template <typename QueryType, typename BlendType, typename WorldValueType>
	void BlendSparse(const QueryType& Query, TArrayView<float> Values, const BlendType& Blend, const WorldValueType& WorldValue, const bool bWriteValues, FVoxelFloatBuffer* OutWeights)
	{
		float* Weights = nullptr;
		if (OutWeights)
		{
			OutWeights->Allocate(Query.Num);
			Weights = static_cast<float*>(OutWeights->GetRawData());
		}
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			const int32 Slot = Query.GetOutputIndex(Index);
			if (!Values.IsValidIndex(Slot))
			{
				if (Weights)
				{
					// A point without a valid slot still owns an entry in the weights; 0 gives it
					// no influence.
					Weights[Index] = 0.f;
				}
				continue;
			}
			float Weight;
			// Reads the slot before it is written below, so the weight is based on the value from
			// before this stamp.
			const float Value = Blend.Blend(Values[Slot], WorldValue(Index), Weight);
			if (bWriteValues)
			{
				Values[Slot] = Value;
			}
			if (Weights)
			{
				Weights[Index] = Weight;
			}
		}
	}

	// A buffer of one element stands for the same value at every point.
	FVoxelFloatBuffer MakeConstant(const float Value)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(1);
		static_cast<float*>(Buffer.GetRawData())[0] = Value;
		return Buffer;
	}

	// Without an alpha function nothing is evaluated and the default serves all points.
	FVoxelFloatBuffer EvaluateAlphas(const FVoxelStampOutputs& Outputs)
	{
		return Outputs.GetAlphas ? Outputs.GetAlphas() : MakeConstant(Outputs.AlphaDefault);
	}

	// The default is a single entry, which readers repeat for every point.
	TArray<FVoxelSurfaceTypeBlend> EvaluateSurfaceTypes(const FVoxelStampOutputs& Outputs)
	{
		return Outputs.GetSurfaceTypes ? Outputs.GetSurfaceTypes() : TArray<FVoxelSurfaceTypeBlend>{Outputs.SurfaceTypeDefault};
	}

	// Null means that this pin has no evaluated values.
	TSharedPtr<const FVoxelBuffer> EvaluateMetadata(const FVoxelStampOutputs& Outputs, const int32 PinIndex)
	{
		return Outputs.GetMetadata ? Outputs.GetMetadata(PinIndex) : nullptr;
	}

	// True only if the stamp may write metadata, the query has outputs for it, and at least one
	// override concerns something the query asks for. Otherwise callers skip the evaluation of
	// metadata altogether.
	template <typename QueryType>
	bool ShouldBlendMetadata(const FVoxelStampRuntime& Runtime, const QueryType& Query, const FVoxelRuntimeMetadataOverrides& Overrides)
	{
		return EnumHasAnyFlags(Runtime.GetStamp().Behavior, EVoxelStampBehavior::AffectMetadata) &&
			Query.MetadataOutputs &&
			Query.MetadatasToQuery.Num() > 0 &&
			Overrides.HasAnyQueriedMetadata(Query.MetadatasToQuery);
	}

	template <typename QueryType>
	bool ShouldBlendSurfaceTypes(const FVoxelStampRuntime& Runtime, const QueryType& Query)
	{
		return EnumHasAnyFlags(Runtime.GetStamp().Behavior, EVoxelStampBehavior::AffectSurfaceType) && Query.bQuerySurfaceTypes;
	}

	// The non-override sparse application, heights and distances alike.
	template <typename QueryType, typename BlendValuesType>
	void ApplyBlendSparse(const FVoxelStampRuntime& Runtime, const QueryType& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FVoxelStampOutputs& Outputs, BlendValuesType&& BlendValues)
	{
		// All three are decided up front, since they determine whether the stamp's values have to
		// be evaluated at all.
		const bool bMetadata = ShouldBlendMetadata(Runtime, Query, Overrides);
		const bool bSurface = ShouldBlendSurfaceTypes(Runtime, Query);
		const bool bShape = Runtime.AffectsShape();
		// Surface types and metadata follow the weight of the shape, so the values are evaluated
		// even if the stamp does not change the shape. Weights and values must come from one pass:
		// a second pass would compare the stamp with its own result.
		if (bMetadata || bSurface)
		{
			FVoxelFloatBuffer Weights;
			// Has to come first, as it fills the weights that both calls below read.
			BlendValues(Outputs.GetValues(), bShape, &Weights);
			if (bSurface)
			{
				FVoxelStampUtilities::BlendSurfaceTypes(Query, EvaluateSurfaceTypes(Outputs), Weights);
			}
			if (bMetadata)
			{
				FVoxelStampUtilities::BlendMetadataFromGraph(Query, Overrides, [&](const int32 PinIndex) { return EvaluateMetadata(Outputs, PinIndex); }, Weights);
			}
			return;
		}
		// Nobody needs weights here. A stamp that affects nothing the query wants gets past this
		// without evaluating anything.
		if (bShape)
		{
			BlendValues(Outputs.GetValues(), true, nullptr);
		}
	}

	// Finds or creates the record that describes what is wanted from the stamps below. With a
	// graph query the record lives among its parameters, where the graph can find it; without one
	// it lives in Local, which must then outlive the returned reference.
	template <typename RecordType>
	RecordType& GetOrAddRecord(FVoxelGraphQuery* GraphQuery, TOptional<RecordType>& Local)
	{
		if (GraphQuery)
		{
			if (RecordType* Existing = GraphQuery->FindParameter<RecordType>())
			{
				return *Existing;
			}
			if constexpr (std::is_same_v<RecordType, FVoxelGraphParameters::FHeightQueryPrevious>)
			{
				return InstallHeightQueryPrevious(*GraphQuery);
			}
			else
			{
				return InstallVolumeQueryPrevious(*GraphQuery);
			}
		}
		return Local.Emplace();
	}

	// These overloads hide the different field names of heights and distances, so that
	// ApplyOverrideSparse is written once. This one returns a reference because the flag is also
	// set through it.
	FORCEINLINE bool& QueryValue(FVoxelGraphParameters::FHeightQueryPrevious& Record)
	{
		return Record.bQueryHeight;
	}
	FORCEINLINE bool& QueryValue(FVoxelGraphParameters::FVolumeQueryPrevious& Record)
	{
		return Record.bQueryDistance;
	}
	FORCEINLINE const FVoxelFloatBuffer& RecordValues(const FVoxelGraphParameters::FHeightQueryPrevious& Record)
	{
		return Record.Heights;
	}
	FORCEINLINE const FVoxelFloatBuffer& RecordValues(const FVoxelGraphParameters::FVolumeQueryPrevious& Record)
	{
		return Record.Distances;
	}
	// The view refers to the query's output memory, so writing through it changes the outputs even
	// though the query is const.
	FORCEINLINE TArrayView<float> QueryValues(const FVoxelHeightSparseQuery& Query)
	{
		return Query.Heights;
	}
	FORCEINLINE TArrayView<float> QueryValues(const FVoxelVolumeSparseQuery& Query)
	{
		return Query.Distances;
	}
	// The override application, heights and distances alike. WorldValue(Values, Index) maps a
	// local value to the value written.
	template <typename QueryType, typename RecordType, typename PositionsType, typename WorldValueType>
	void ApplyOverrideSparse(
		const FVoxelStampRuntime& Runtime,
		const QueryType& Query,
		const FVoxelRuntimeMetadataOverrides& Overrides,
		FVoxelGraphQuery* GraphQuery,
		const FVoxelStampOutputs& Outputs,
		const PositionsType& LocalPositions,
		WorldValueType&& WorldValue)
	{
		// Without previous stamps nothing is written here, not even the stamp's own shape.
		if (!Query.PreviousStamps)
		{
			return;
		}
		const EVoxelStampBehavior Behavior = Runtime.GetStamp().Behavior;
		const bool bShape = EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectShape);

		TOptional<RecordType> LocalRecord;
		RecordType& Record = GetOrAddRecord<RecordType>(GraphQuery, LocalRecord);
		// Positions and flags are filled in before any output is evaluated, because the evaluation
		// may run the graph, which can use this record to sample the stamps below.
		Record.Positions = LocalPositions;
		// A stamp that affects the shape writes its own value at every point, so the values below
		// are needed only if it does not.
		QueryValue(Record) = !bShape;

		// Both flags start out true only where the defaults prove it without evaluating anything.
		// False is the cautious answer: at worst the stamps below are asked for more than gets
		// used.
		bool bAlphaIsOne = !Outputs.GetAlphas && Outputs.AlphaDefault == 1.f;
		bool bSurfaceComplete = !Outputs.GetSurfaceTypes && !Outputs.SurfaceTypeDefault.IsEmpty();

		TArray<FVoxelMetadataRef> Overridden;
		for (const auto& It : Overrides.Overrides)
		{
			Overridden.Add(It.Key);
		}
		// Captures the flags by reference, so calling it again after one of them has turned true
		// uses the new value.
		const auto Collect = [&]
		{
			FVoxelStampUtilities::CollectUnwrittenOutputs(Record, Query, Runtime, bAlphaIsOne, bSurfaceComplete, Overridden);
		};
		Collect();

		const bool bMetadata = ShouldBlendMetadata(Runtime, Query, Overrides);
		const bool bSurface = ShouldBlendSurfaceTypes(Runtime, Query);
		FVoxelFloatBuffer Alphas;
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		if (bMetadata || bSurface)
		{
			Alphas = EvaluateAlphas(Outputs);
			// Once the record is computed, its flags tell which results it holds, so it is not
			// collected again.
			if (!Record.bIsComputed && !bAlphaIsOne)
			{
				bool bAnyBelowOne = false;
				for (int32 Index = 0; Index < Alphas.Num() && !bAnyBelowOne; Index++)
				{
					// NaN is not below.
					bAnyBelowOne = Alphas[Index] < 1.f;
				}
				if (!bAnyBelowOne)
				{
					// Every alpha turned out to be 1, for example 1, 1, 1 but not 1, 0.99, 1.
					// Nothing from below would show through, so the request is collected again
					// with that knowledge.
					bAlphaIsOne = true;
					Collect();
				}
			}
			if (bSurface)
			{
				SurfaceTypes = EvaluateSurfaceTypes(Outputs);
				if (!Record.bIsComputed && !bSurfaceComplete)
				{
					// An empty list does not count as complete, hence the test on the count.
					bool bAllSet = SurfaceTypes.Num() > 0;
					for (int32 Index = 0; Index < SurfaceTypes.Num() && bAllSet; Index++)
					{
						bAllSet = !SurfaceTypes[Index].IsEmpty();
					}
					if (bAllSet)
					{
						// Each evaluated entry holds a surface type, so the request can be
						// narrowed once more.
						bSurfaceComplete = true;
						Collect();
					}
				}
			}
		}

		// This and the metadata below are evaluated before bIsComputed is read for the last time,
		// since either may still make the graph sample the stamps below.
		const FVoxelFloatBuffer LocalValues = Outputs.GetValues ? Outputs.GetValues() : FVoxelFloatBuffer();
		FVoxelStampUtilities::FEvaluatedMetadata EvaluatedMetadata;
		if (bMetadata)
		{
			for (const FVoxelMetadataRef& Metadata : Query.MetadatasToQuery)
			{
				const FVoxelRuntimeMetadataOverrides::FOverride* Override = Overrides.Find(Metadata);
				// Several metadata can share a pin, and the map keeps each pin from being
				// evaluated twice. An index of -1 means that no pin feeds the override.
				if (Override && Override->PinIndex != -1 && !EvaluatedMetadata.Contains(Override->PinIndex))
				{
					EvaluatedMetadata.Add(Override->PinIndex, EvaluateMetadata(Outputs, Override->PinIndex));
				}
			}
		}

		// What the stamps below must provide, as the record asks it.
		QueryType Below = Query;
		// Below is a copy, so narrowing its requests leaves Query as it is for the writes at the
		// end. Its value view still leads to the same memory, so the stamps below write straight
		// into the outputs.
		Below.bQuerySurfaceTypes = Record.bQuerySurfaceTypes;
		Below.MetadatasToQuery.Reset();
		for (const FVoxelMetadataRef& Metadata : Query.MetadatasToQuery)
		{
			// Keeps just the metadata the record still asks for; whatever the stamp fully replaces
			// itself is not computed below.
			if (Record.MetadataIndices.Contains(Metadata.Index))
			{
				Below.MetadatasToQuery.Add(Metadata);
			}
		}

		if (Record.bIsComputed)
		{
			// The graph sampled the stamps below at exactly these positions: reuse its results.
			const TArrayView<float> Values = QueryValues(Query);
			const FVoxelFloatBuffer& Previous = RecordValues(Record);
			// The flag is tested as well as the size, because the record holds values only if they
			// were asked for.
			if (QueryValue(Record) && CanRead(Previous.Num(), Query.Num))
			{
				for (int32 Index = 0; Index < Query.Num; Index++)
				{
					const int32 Slot = Query.GetOutputIndex(Index);
					if (Values.IsValidIndex(Slot))
					{
						Values[Slot] = Previous[Index];
					}
				}
			}
			if (Record.bQuerySurfaceTypes && CanRead(Record.SurfaceTypes.Num(), Query.Num))
			{
				// A single entry serves all points: Index & 0 is 0, while Index & -1 is Index
				// itself, so point 5 reads entry 0 or entry 5.
				const int32 SourceMask = Record.SurfaceTypes.Num() == 1 ? 0 : -1;
				for (int32 Index = 0; Index < Query.Num; Index++)
				{
					const int32 Slot = Query.GetOutputIndex(Index);
					if (Query.SurfaceTypes.IsValidIndex(Slot))
					{
						Query.SurfaceTypes[Slot] = Record.SurfaceTypes[Index & SourceMask];
					}
				}
			}
			if (Query.MetadataOutputs)
			{
				// A weight of 1 makes the Lerp below replace the output with the record's value
				// instead of mixing the two.
				const FVoxelFloatBuffer One = MakeConstant(1.f);
				const FVoxelInt32Buffer* Indices = Query.Indices ? &*Query.Indices : nullptr;
				for (const FVoxelMetadataRef& Metadata : Below.MetadatasToQuery)
				{
					const TSharedPtr<FVoxelBuffer>* Source = Record.Metadatas.Find(Metadata.Index);
					FVoxelBuffer* const* Output = Query.MetadataOutputs->Find(Metadata);
					if (Source && *Source && Output && *Output)
					{
						Metadata.Lerp(Indices, Query.Num, **Source, One, **Output);
					}
				}
			}
		}
		else if (QueryValue(Record) || Record.bQuerySurfaceTypes || Record.MetadataIndices.Num() > 0)
		{
			// Through the copy without PreviousStamps, so that a stamp below that samples its own
			// previous stamps cannot reach back into ours.
			ApplyPreviousStamps(Below);
		}

		// Runs after the stamps below, so that the stamp's own values replace whatever they left
		// in these slots.
		if (bShape && CanRead(LocalValues.Num(), Query.Num))
		{
			const TArrayView<float> Values = QueryValues(Query);
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				const int32 Slot = Query.GetOutputIndex(Index);
				if (Values.IsValidIndex(Slot))
				{
					Values[Slot] = WorldValue(LocalValues, Index);
				}
			}
		}
		// The types from below are in place by now, so an alpha under 1 mixes with them. An
		// override uses its alphas here, not weights derived from the shape.
		if (bSurface)
		{
			FVoxelStampUtilities::BlendSurfaceTypes(Query, SurfaceTypes, Alphas);
		}
		// Uses the values evaluated earlier; nothing is evaluated after the stamps below have
		// written.
		if (bMetadata)
		{
			FVoxelStampUtilities::ApplyMetadata(Query, Overrides, EvaluatedMetadata, Alphas);
		}
	}
}

// Gives one local position per grid sample. BlendHeights reads them with X running fastest, so the
// order has to stay the same in both. The result is empty for an invalid box or one with too many
// samples.
FVoxelDoubleVector2DBuffer FVoxelStampUtilities::ComputePositions(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform)
{
	FVoxelDoubleVector2DBuffer Positions;
	const FVoxelIntBox2D& Indices = Query.Indices;
	// The product is checked in 64 bits before the 32-bit one is formed: 65536 by 65536 samples
	// are 4294967296, which would wrap to 0 in 32 bits.
	if (!Indices.IsValid() || int64(Indices.Max.X - Indices.Min.X) * (Indices.Max.Y - Indices.Min.Y) > MAX_int32)
	{
		return Positions;
	}
	const int32 Num = (Indices.Max.X - Indices.Min.X) * (Indices.Max.Y - Indices.Min.Y);
	double* X = AllocateAxis(Positions.X, Num);
	double* Y = AllocateAxis(Positions.Y, Num);

	VoxelKernels::FVoxelHeightBulkQuery KernelQuery;
	KernelQuery.Indices = {Indices.Min.X, Indices.Min.Y, Indices.Max.X, Indices.Max.Y};
	KernelQuery.Start = {Query.Start.X, Query.Start.Y};
	KernelQuery.Step = Query.Step;
	KernelQuery.Heights = Query.Heights.GetData();
	KernelQuery.StrideY = Query.Stride;
	VoxelStampUtilities_ComputePositions_BulkHeight(KernelQuery, ToKernel(Transform), X, Y);
	return Positions;
}

// One local position per point of the list, in list order.
FVoxelDoubleVector2DBuffer FVoxelStampUtilities::ComputePositions(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform)
{
	FVoxelDoubleVector2DBuffer Positions;
	if (Query.Num <= 0)
	{
		return Positions;
	}
	double* X = AllocateAxis(Positions.X, Query.Num);
	double* Y = AllocateAxis(Positions.Y, Query.Num);

	// Declared outside the kernel query because its pointers lead into these buffers until the
	// kernel call has returned.
	FVoxelDoubleBuffer StorageX, StorageY;
	VoxelKernels::FVoxelHeightSparseQuery KernelQuery;
	KernelQuery.Heights = Query.Heights.GetData();
	KernelQuery.Num = Query.Num;
	KernelQuery.X = GetDense(Query.Positions.X, Query.Num, StorageX);
	KernelQuery.Y = GetDense(Query.Positions.Y, Query.Num, StorageY);
	// Without output indices the positions stay in list order, which is how the sparse blends read
	// them; slots matter only when values are written.
	KernelQuery.OutputIndices = nullptr;
	VoxelStampUtilities_ComputePositions_SparseHeight(KernelQuery, ToKernel(Transform), X, Y);
	return Positions;
}

FVoxelDoubleVectorBuffer FVoxelStampUtilities::ComputePositions(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform)
{
	FVoxelDoubleVectorBuffer Positions;
	const FVoxelIntBox& Indices = Query.Indices;
	// Compared as a 64-bit count, so that the cast to int32 below cannot lose anything.
	if (!Indices.IsValid() || Indices.Count() > uint64(MAX_int32))
	{
		return Positions;
	}
	const int32 Num = int32(Indices.Count());
	double* X = AllocateAxis(Positions.X, Num);
	double* Y = AllocateAxis(Positions.Y, Num);
	double* Z = AllocateAxis(Positions.Z, Num);

	const VoxelKernels::FVoxelVolumeBulkQuery KernelQuery = ToKernel(Query);
	VoxelStampUtilities_ComputePositions_BulkVolume(KernelQuery, ToKernel(Transform), X, Y, Z);
	return Positions;
}

FVoxelDoubleVectorBuffer FVoxelStampUtilities::ComputePositions(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform)
{
	FVoxelDoubleVectorBuffer Positions;
	if (Query.Num <= 0)
	{
		return Positions;
	}
	double* X = AllocateAxis(Positions.X, Query.Num);
	double* Y = AllocateAxis(Positions.Y, Query.Num);
	double* Z = AllocateAxis(Positions.Z, Query.Num);

	// As for heights, these hold the expanded positions and must live until the kernel call is
	// done.
	FVoxelDoubleBuffer StorageX, StorageY, StorageZ;
	VoxelKernels::FVoxelVolumeSparseQuery KernelQuery;
	KernelQuery.Distances = Query.Distances.GetData();
	KernelQuery.Num = Query.Num;
	KernelQuery.X = GetDense(Query.Positions.X, Query.Num, StorageX);
	KernelQuery.Y = GetDense(Query.Positions.Y, Query.Num, StorageY);
	KernelQuery.Z = GetDense(Query.Positions.Z, Query.Num, StorageZ);
	KernelQuery.OutputIndices = nullptr;
	VoxelStampUtilities_ComputePositions_SparseVolume(KernelQuery, ToKernel(Transform), X, Y, Z);
	return Positions;
}

// Blends one local height per grid sample into the query's heights and touches no other output. If
// the local heights do not cover the box, nothing is written.
void FVoxelStampUtilities::BlendHeights(
	const FVoxelHeightStampRuntime& Runtime,
	const FVoxelHeightBulkQuery& Query,
	const FVoxelHeightTransform& Transform,
	const FVoxelFloatBuffer& LocalHeights,
	const FVoxelDoubleVector2DBuffer& LocalPositions)
{
	const FVoxelIntBox2D& Indices = Query.Indices;
	if (!Indices.IsValid() || int64(Indices.Max.X - Indices.Min.X) * (Indices.Max.Y - Indices.Min.Y) > MAX_int32)
	{
		return;
	}
	const int32 Num = (Indices.Max.X - Indices.Min.X) * (Indices.Max.Y - Indices.Min.Y);
	if (!CanRead(LocalHeights.Num(), Num))
	{
		return;
	}
	const FHeightBlend Blend = MakeHeightBlend(Runtime, Transform);
	// Positions are read only with a slope and only if they cover every sample; otherwise the
	// height is just scaled and offset.
	const bool bSlope = HasSlope(Transform) && CanRead(LocalPositions.Num(), Num);
	float* Heights = Query.Heights.GetData();
	// Read straight from the storage (a constant repeats element 0), with the mapping in locals:
	// the writes into the heights would otherwise reload the transform every sample.
	const float* LocalData = static_cast<const float*>(LocalHeights.GetRawData());
	// A step of 0 keeps a constant at element 0, while a step of 1 walks through the samples.
	const int32 LocalStep = LocalHeights.Num() == 1 ? 0 : 1;
	const float ScaleZ = Transform.ScaleZ;
	const float OffsetZ = Transform.OffsetZ;
	int32 Local = 0;
	for (int32 Y = Indices.Min.Y; Y < Indices.Max.Y; Y++)
	{
		// Indices address the whole grid, not the box: with a stride of 32, sample (5, 2) is slot
		// 2 * 32 + 5 = 69. The product is widened because it can exceed 32 bits.
		float* Row = Heights + int64(Y) * Query.Stride;
		for (int32 X = Indices.Min.X; X < Indices.Max.X; X++, Local++)
		{
			const float LocalHeight = LocalData[Local * LocalStep];
			const float New = bSlope
				? ToWorldHeight(Transform, LocalPositions.X[Local], LocalPositions.Y[Local], LocalHeight)
				: LocalHeight * ScaleZ + OffsetZ;
			float Weight;
			Row[X] = Blend.Blend(Row[X], New, Weight);
		}
	}
}

// The volume counterpart of BlendHeights. Local positions are not needed, since scaling a distance
// does not depend on where it was sampled.
void FVoxelStampUtilities::BlendDistances(
	const FVoxelVolumeStampRuntime& Runtime,
	const FVoxelVolumeBulkQuery& Query,
	const FVoxelVolumeTransform& Transform,
	const FVoxelFloatBuffer& LocalDistances)
{
	const FVoxelIntBox& Indices = Query.Indices;
	if (!Indices.IsValid() || Indices.Count() > uint64(MAX_int32) || !CanRead(LocalDistances.Num(), int32(Indices.Count())))
	{
		return;
	}
	const FDistanceBlend Blend = MakeDistanceBlend(Runtime, Transform);
	const float MaxScale = Transform.MaxScale;
	float* Distances = Query.Distances.GetData();
	// Read straight from the storage (a constant repeats element 0), as the heights do.
	const float* LocalData = static_cast<const float*>(LocalDistances.GetRawData());
	const int32 LocalStep = LocalDistances.Num() == 1 ? 0 : 1;
	// The box in locals: the row writes would otherwise reload it every sample.
	const int32 MinX = Indices.Min.X;
	const int32 NumX = Indices.Max.X - Indices.Min.X;
	// One loop per mode, so that the mode is not tested per sample.
	const auto ForEachRow = [&](auto&& BlendRow)
	{
		int32 Local = 0;
		for (int32 Z = Indices.Min.Z; Z < Indices.Max.Z; Z++)
		{
			for (int32 Y = Indices.Min.Y; Y < Indices.Max.Y; Y++)
			{
				// MinX is already included, so the row functions count from 0 for both the grid
				// and the local values.
				float* Row = Distances + int64(Y) * Query.StrideY + int64(Z) * Query.StrideZ + MinX;
				BlendRow(Row, LocalData + int64(Local) * LocalStep);
				// Moves on by a whole row: with NumX 4 the third row starts at local sample 8. For
				// a constant, LocalStep cancels this and each row reads element 0.
				Local += NumX;
			}
		}
	};
	// The mode arrives as a type, so its value is known at compile time and can be passed to Blend
	// as a template argument.
	const auto BlendRows = [&](auto Mode)
	{
		const FDistanceBlend RowBlend = Blend;
		ForEachRow([&](float* Row, const float* LocalRow)
		{
			for (int32 X = 0; X < NumX; X++)
			{
				float Weight;
				Row[X] = RowBlend.Blend<decltype(Mode)::value>(Row[X], LocalRow[X * LocalStep] * MaxScale, Weight);
			}
		});
	};
	switch (Blend.BlendMode)
	{
	case EVoxelVolumeBlendMode::Override:
	{
		// Every sample of the part, beyond MaxDistance too.
		ForEachRow([&](float* Row, const float* LocalRow)
		{
			for (int32 X = 0; X < NumX; X++)
			{
				Row[X] = LocalRow[X * LocalStep] * MaxScale;
			}
		});
		break;
	}
	case EVoxelVolumeBlendMode::Subtractive: BlendRows(std::integral_constant<EVoxelVolumeBlendMode, EVoxelVolumeBlendMode::Subtractive>()); break;
	case EVoxelVolumeBlendMode::Intersect: BlendRows(std::integral_constant<EVoxelVolumeBlendMode, EVoxelVolumeBlendMode::Intersect>()); break;
	// Any mode without a case of its own is treated as additive.
	default: BlendRows(std::integral_constant<EVoxelVolumeBlendMode, EVoxelVolumeBlendMode::Additive>()); break;
	}
}

// Blends the heights of a list of points and can return their weights. Local heights that do not
// cover all points leave values and weights untouched.
void FVoxelStampUtilities::BlendHeightsSparse(
	const FVoxelHeightStampRuntime& Runtime,
	const FVoxelHeightSparseQuery& Query,
	const FVoxelHeightTransform& Transform,
	const FVoxelFloatBuffer& LocalHeights,
	const FVoxelDoubleVector2DBuffer& LocalPositions,
	const bool bWriteValues,
	FVoxelFloatBuffer* OutWeights)
{
	if (!CanRead(LocalHeights.Num(), Query.Num))
	{
		return;
	}
	const FSparseHeights WorldValue{Transform, LocalHeights, LocalPositions, HasSlope(Transform) && CanRead(LocalPositions.Num(), Query.Num)};
	BlendSparse(Query, Query.Heights, MakeHeightBlend(Runtime, Transform), WorldValue, bWriteValues, OutWeights);
}

// Works as BlendHeightsSparse does, but needs no positions, as there is no slope.
void FVoxelStampUtilities::BlendDistancesSparse(
	const FVoxelVolumeStampRuntime& Runtime,
	const FVoxelVolumeSparseQuery& Query,
	const FVoxelVolumeTransform& Transform,
	const FVoxelFloatBuffer& LocalDistances,
	const bool bWriteValues,
	FVoxelFloatBuffer* OutWeights)
{
	if (!CanRead(LocalDistances.Num(), Query.Num))
	{
		return;
	}
	const FSparseDistances WorldValue{LocalDistances, Transform.MaxScale};
	BlendSparse(Query, Query.Distances, MakeDistanceBlend(Runtime, Transform), WorldValue, bWriteValues, OutWeights);
}

void FVoxelStampUtilities::ApplyHeightsSparse(
	const FVoxelHeightStampRuntime& Runtime,
	const FVoxelHeightSparseQuery& Query,
	const FVoxelHeightTransform& Transform,
	const FVoxelRuntimeMetadataOverrides& Overrides,
	FVoxelGraphQuery* GraphQuery,
	const FVoxelStampOutputs& Outputs,
	const FVoxelDoubleVector2DBuffer& LocalPositions)
{
	// Everything below relies on GetValues being set. Without it the stamp writes nothing at all,
	// including surface types and metadata.
	if (Query.Num <= 0 || !Outputs.GetValues)
	{
		return;
	}
	if (Runtime.GetHeightStamp().BlendMode == EVoxelHeightBlendMode::Override)
	{
		// Worked out once here, since the function below runs for each point.
		const bool bSlope = HasSlope(Transform) && CanRead(LocalPositions.Num(), Query.Num);
		// The override path does not go through the blend, so the height range is applied here:
		// with a range of 0 to 100, a world height of 130 is written as 100.
		ApplyOverrideSparse<FVoxelHeightSparseQuery, FVoxelGraphParameters::FHeightQueryPrevious>(Runtime, Query, Overrides, GraphQuery, Outputs, LocalPositions,
			[&](const FVoxelFloatBuffer& Local, const int32 Index)
			{
				const FSparseHeights WorldValue{Transform, Local, LocalPositions, bSlope};
				// NaN is written as it is.
				return ClampHeight(WorldValue(Index), Transform.MinHeight, Transform.MaxHeight);
			});
		return;
	}
	// The caller decides whether values, weights or both are wanted; this only binds the
	// height-specific arguments.
	ApplyBlendSparse(Runtime, Query, Overrides, Outputs, [&](const FVoxelFloatBuffer& Local, const bool bWriteValues, FVoxelFloatBuffer* Weights)
	{
		BlendHeightsSparse(Runtime, Query, Transform, Local, LocalPositions, bWriteValues, Weights);
	});
}

void FVoxelStampUtilities::ApplyDistancesSparse(
	const FVoxelVolumeStampRuntime& Runtime,
	const FVoxelVolumeSparseQuery& Query,
	const FVoxelVolumeTransform& Transform,
	const FVoxelRuntimeMetadataOverrides& Overrides,
	FVoxelGraphQuery* GraphQuery,
	const FVoxelStampOutputs& Outputs,
	const FVoxelDoubleVectorBuffer& LocalPositions)
{
	if (Query.Num <= 0 || !Outputs.GetValues)
	{
		return;
	}
	if (Runtime.GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Override)
	{
		// Distances are written with their scale alone, without a limit, just as the bulk override
		// does.
		ApplyOverrideSparse<FVoxelVolumeSparseQuery, FVoxelGraphParameters::FVolumeQueryPrevious>(Runtime, Query, Overrides, GraphQuery, Outputs, LocalPositions,
			[&](const FVoxelFloatBuffer& Local, const int32 Index)
			{
				return Local[Index] * Transform.MaxScale;
			});
		return;
	}
	ApplyBlendSparse(Runtime, Query, Overrides, Outputs, [&](const FVoxelFloatBuffer& Local, const bool bWriteValues, FVoxelFloatBuffer* Weights)
	{
		BlendDistancesSparse(Runtime, Query, Transform, Local, bWriteValues, Weights);
	});
}
