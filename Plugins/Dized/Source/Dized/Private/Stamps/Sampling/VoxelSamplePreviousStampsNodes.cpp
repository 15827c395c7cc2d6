/*
 * Lets a graph read the stamps below its own, or a whole volume layer from a surface graph.
 * Compute queues the work for the positions and then Sample, which checks the context, runs the
 * sampling and stores the results in the used output pins. Height and volume stamps share
 * SampleBelow, with FHeightBelow and FVolumeBelow supplying the types and transforms that differ.
 * If the query carries a previous-values slot for the same positions, that one sampling run fills
 * it as well. In a preview scene the values come from a preview-data node instead.
 */
#include "Stamps/Sampling/VoxelSamplePreviousStampsNodes.h"
#include "Metadata/VoxelMetadataPinBuffers.h"
#include "Stamps/VoxelStampKernelTransforms.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Kernels/VoxelSamplePreviousStampsNodesKernels.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"

namespace
{
	using VoxelStampKernelTransforms::ToKernel;

	// Num plain values of one axis: a one-element member broadcast to the others' count.
	FVoxelDoubleBuffer Expand(const FVoxelDoubleBuffer& Axis, const int32 Num)
	{
		if (Axis.Num() == Num)
		{
			return Axis;
		}
		FVoxelDoubleBuffer Result;
		Result.Allocate(Num);
		double* Data = static_cast<double*>(Result.GetRawData());
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Reading a one-element buffer gives its value at any index, so {7} with Num 4 becomes
			// 7, 7, 7, 7. Any other count has to be refused beforehand, as SampleBelow does.
			Data[Index] = Axis[Index];
		}
		return Result;
	}

	const double* Data(const FVoxelDoubleBuffer& Buffer)
	{
		return static_cast<const double*>(Buffer.GetRawData());
	}
	double* Data(FVoxelDoubleBuffer& Buffer)
	{
		return static_cast<double*>(Buffer.GetRawData());
	}

	// Compares memory, not values. Equal positions held in two buffers count as different, which
	// merely misses a chance to fill the slot.
	bool SharesStorage(const FVoxelDoubleBuffer& A, const FVoxelDoubleBuffer& B)
	{
		return A.Num() == B.Num() && A.GetRawData() == B.GetRawData();
	}

	// Takes over the buffer, so the caller must be done with it. The pin needs a real slot:
	// callers test for -1 first, which would index outside Values.
	void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelFloatBuffer&& Buffer)
	{
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}

	void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, const TArray<FVoxelSurfaceTypeBlend>& SurfaceTypes)
	{
		FVoxelSurfaceTypeBlendBuffer Buffer;
		Buffer.Allocate(SurfaceTypes.Num());
		for (int32 Index = 0; Index < SurfaceTypes.Num(); Index++)
		{
			Buffer.Edit(Index) = SurfaceTypes[Index];
		}
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
		// The pin's type replaces whatever type Make gave the value.
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}

	// Gives null for a value without a buffer or with one of another type. The samplers then
	// return without a message and leave their outputs unset.
	template <typename BufferType>
	const BufferType* FindBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	// Num void values (all bits set), what every sample starts from.
	FVoxelFloatBuffer MakeVoid(const int32 Num)
	{
		FVoxelFloatBuffer Values;
		Values.Allocate(Num);
		// A float with all bits set is a NaN, so it compares unequal even to itself and cannot be
		// found with ==.
		FMemory::Memset(Values.GetRawData(), 0xFF, int64(Num) * sizeof(float));
		return Values;
	}

	// The node's used metadata outputs, then what the stamp application's slot asks for.
	FVoxelMetadataPinBuffers MakeMetadataBuffers(const FVoxelNode_SamplePreviousStampsBase& Node, const TArray<int32>* SlotIndices, const int32 Num)
	{
		FVoxelMetadataPinBuffers Result;
		Result.AddUsed(Node.MetadataPins, Num);
		if (SlotIndices)
		{
			for (const int32 Index : *SlotIndices)
			{
				FVoxelMetadataRef Ref;
				// The slot stores bare metadata indices, so the ref is rebuilt from the number.
				Ref.Index = Index;
				Result.Add(Ref, Num);
			}
		}
		return Result;
	}

	void StoreSlotMetadata(const TArray<int32>& Indices, const FVoxelMetadataPinBuffers& Metadata, TMap<int32, TSharedPtr<FVoxelBuffer>>& Out)
	{
		for (const int32 Index : Indices)
		{
			if (const TSharedRef<FVoxelBuffer>* Buffer = Metadata.Buffers.Find(Index))
			{
				// Shares the buffer with the slot instead of copying it, so a later change in
				// place would show up in both.
				Out.Add(Index, *Buffer);
			}
		}
	}

	// A buffer of its own: the copy stays when the source is changed in place.
	FVoxelFloatBuffer Copy(const FVoxelFloatBuffer& Source)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(Source.Num());
		FMemory::Memcpy(Result.GetRawData(), Source.GetRawData(), int64(Source.Num()) * sizeof(float));
		return Result;
	}

	// An editor preview has no stamps below: the graph's preview-data node stands for them. Its
	// pins are computed at this node's positions in a clone of the query the preview-data node
	// ran in, and output as they are.
	template <typename NodeType, typename PositionBufferType, typename PreviewType>
	void SamplePreview(const NodeType& Node, FVoxelGraphQuery& Query, const PreviewType* Preview, const FVoxelInputPinRef* PreviewValuePin, const FVoxelOutputPinRef& ValuePin, const TCHAR* MissingMessage)
	{
		if (!Preview || !Preview->Query)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, MissingMessage, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
			return;
		}
		const PositionBufferType* Positions = FindBuffer<PositionBufferType>(Node.PositionPin.GetValue(Query));
		if (!Positions)
		{
			return;
		}
		if (!Positions->IsValid())
		{
			Node.RaiseBufferSizeError();
			return;
		}
		const int32 Num = Positions->Num();

		// The clone keeps everything else the preview-data node's query held and gets new
		// positions. The position parameter of the other dimension is removed, so that nothing
		// upstream can read positions that no longer apply.
		FVoxelGraphQuery& Clone = Preview->Query->CloneQuery();
		if constexpr (std::is_same_v<PositionBufferType, FVoxelDoubleVector2DBuffer>)
		{
			Clone.template RemoveParameter<FVoxelGraphParameters::FPosition3D>();
			Clone.template AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(*Positions);
		}
		else
		{
			Clone.template RemoveParameter<FVoxelGraphParameters::FPosition2D>();
			Clone.template AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(*Positions);
		}

		const auto Store = [&](const FVoxelOutputPinRef& Output, FVoxelRuntimePinValue&& Value)
		{
			Value.SetType(Output.Type);
			Query.Values[Output.ValueSlotIndex] = MoveTemp(Value);
		};
		// Computed only if the output is used and the preview-data node offers the pin; otherwise
		// the output stays unset. GetSynchronous has the value ready on return, so nothing needs
		// to be queued here.
		if (ValuePin.ValueSlotIndex != -1 && PreviewValuePin)
		{
			Store(ValuePin, PreviewValuePin->GetSynchronous(Clone));
		}
		if (Node.SurfaceTypePin.ValueSlotIndex != -1 && Preview->SurfaceTypePin)
		{
			Store(Node.SurfaceTypePin, Preview->SurfaceTypePin->GetSynchronous(Clone));
		}
		for (const typename NodeType::FMetadataPin& Pin : Node.MetadataPins)
		{
			if (Pin.PinRef.ValueSlotIndex == -1)
			{
				continue;
			}
			const FVoxelInputPinRef* const* MetadataPin = Preview->MetadataPins ? Preview->MetadataPins->Find(Pin.Metadata) : nullptr;
			if (MetadataPin && *MetadataPin)
			{
				Store(Pin.PinRef, (*MetadataPin)->GetSynchronous(Clone));
			}
			else
			{
				// Metadata that the preview-data node does not offer gets Num default values,
				// unlike the value and the surface type, which stay unset.
				Store(Pin.PinRef, FVoxelRuntimePinValue::Make(MoveTemp(*Pin.Metadata.MakeDefaultBuffer(Num))));
			}
		}
	}

	// What differs between sampling the height and the volume stamps below.
	struct FHeightBelow
	{
		using FNode = FVoxelNode_SamplePreviousHeightStamps;
		using FStampParameter = FVoxelGraphParameters::FHeightStamp;
		using FPreviewData = FVoxelGraphParameters::FHeightStampPreviewData;
		using FStampQuery = FVoxelGraphParameters::FHeightQuery;
		using FPrevious = FVoxelGraphParameters::FHeightQueryPrevious;
		using FPositions = FVoxelDoubleVector2DBuffer;
		using FSparseQuery = FVoxelHeightSparseQuery;
		// Sizes the position arrays in SampleBelow and bounds its loops over GetAxis.
		static constexpr int32 NumAxes = 2;
		static constexpr EVoxelHeightBlendMode OverrideMode = EVoxelHeightBlendMode::Override;
		static constexpr const TCHAR* NotInStampMessage = TEXT("{0}: not in a height stamp");
		static constexpr const TCHAR* NoPreviewMessage = TEXT("{0}: No Height Preview Data node in Editor Graph found");

		static const FVoxelInputPinRef* GetPreviewValuePin(const FPreviewData* Preview)
		{
			// SampleBelow calls this before SamplePreview has tested the pointer, hence the null
			// check.
			return Preview ? Preview->HeightPin : nullptr;
		}
		static const FVoxelOutputPinRef& GetValuePin(const FNode& Node)
		{
			return Node.HeightPin;
		}
		static const TFunction<void(const FSparseQuery&)>& GetSparseBelow(const FVoxelPreviousStamps& PreviousStamps)
		{
			return PreviousStamps.HeightSparse;
		}
		static bool QueriesValues(const FPrevious& Previous)
		{
			return Previous.bQueryHeight;
		}
		static FVoxelFloatBuffer& GetValues(FPrevious& Previous)
		{
			return Previous.Heights;
		}
		// The deduced reference follows the constness of Positions, so this serves both for
		// reading inputs and for allocating outputs. Any axis other than 0 gives Y, so callers
		// stay below NumAxes.
		template <typename PositionsType>
		static auto& GetAxis(PositionsType& Positions, const int32 Axis)
		{
			return Axis == 0 ? Positions.X : Positions.Y;
		}
		// Writes through raw pointers, so the axes of Query must already be allocated to Num
		// elements.
		static void ToQuerySpace(const VoxelKernels::FVoxelHeightTransform& Transform, const FVoxelDoubleBuffer (&Stamp)[NumAxes], FPositions& Query, const int32 Num)
		{
			VoxelSamplePreviousStampsNodes_TransformHeightPositions(Transform, Data(Stamp[0]), Data(Stamp[1]), Data(Query.X), Data(Query.Y), Num);
		}
		// Converts the values in place. The kernel is given the stamp-space positions as well,
		// which the volume version does without.
		static void ToStampSpace(const VoxelKernels::FVoxelHeightTransform& Transform, const FVoxelDoubleBuffer (&Stamp)[NumAxes], float* Values, const int32 Num)
		{
			VoxelSamplePreviousStampsNodes_TransformHeights(Transform, Data(Stamp[0]), Data(Stamp[1]), Values, Num);
		}
	};

	// Has to offer the same names as FHeightBelow, because SampleBelow is instantiated with either
	// of them.
	struct FVolumeBelow
	{
		using FNode = FVoxelNode_SamplePreviousVolumeStamps;
		using FStampParameter = FVoxelGraphParameters::FVolumeStamp;
		using FPreviewData = FVoxelGraphParameters::FVolumeStampPreviewData;
		using FStampQuery = FVoxelGraphParameters::FVolumeQuery;
		using FPrevious = FVoxelGraphParameters::FVolumeQueryPrevious;
		using FPositions = FVoxelDoubleVectorBuffer;
		using FSparseQuery = FVoxelVolumeSparseQuery;
		static constexpr int32 NumAxes = 3;
		static constexpr EVoxelVolumeBlendMode OverrideMode = EVoxelVolumeBlendMode::Override;
		static constexpr const TCHAR* NotInStampMessage = TEXT("{0}: not in a volume stamp");
		static constexpr const TCHAR* NoPreviewMessage = TEXT("{0}: No Volume Preview Data node in Editor Graph found");

		static const FVoxelInputPinRef* GetPreviewValuePin(const FPreviewData* Preview)
		{
			return Preview ? Preview->DistancePin : nullptr;
		}
		static const FVoxelOutputPinRef& GetValuePin(const FNode& Node)
		{
			return Node.DistancePin;
		}
		static const TFunction<void(const FSparseQuery&)>& GetSparseBelow(const FVoxelPreviousStamps& PreviousStamps)
		{
			return PreviousStamps.VolumeSparse;
		}
		static bool QueriesValues(const FPrevious& Previous)
		{
			return Previous.bQueryDistance;
		}
		static FVoxelFloatBuffer& GetValues(FPrevious& Previous)
		{
			return Previous.Distances;
		}
		template <typename PositionsType>
		static auto& GetAxis(PositionsType& Positions, const int32 Axis)
		{
			return Axis == 0 ? Positions.X : Axis == 1 ? Positions.Y : Positions.Z;
		}
		static void ToQuerySpace(const VoxelKernels::FVoxelVolumeTransform& Transform, const FVoxelDoubleBuffer (&Stamp)[NumAxes], FPositions& Query, const int32 Num)
		{
			VoxelSamplePreviousStampsNodes_TransformVolumePositions(Transform, Data(Stamp[0]), Data(Stamp[1]), Data(Stamp[2]),
				Data(Query.X), Data(Query.Y), Data(Query.Z), Num);
		}
		// The positions go unnamed because distances are converted without them. The parameter
		// remains so that SampleBelow can call both kinds alike.
		static void ToStampSpace(const VoxelKernels::FVoxelVolumeTransform& Transform, const FVoxelDoubleBuffer (&)[NumAxes], float* Values, const int32 Num)
		{
			VoxelSamplePreviousStampsNodes_TransformDistances(Transform, Values, Num);
		}
	};

	// Queues Sample to run once the positions are computed.
	template <typename SampleType>
	void QueueAfterPositions(const FVoxelInputPinRef& PositionPin, FVoxelGraphQuery& Query, SampleType&& Sample)
	{
		// The upstream work must be queued before Sample. The other way round, Sample could find
		// the position pin without a value.
		if (PositionPin.NeedsCompute(Query))
		{
			PositionPin.QueueComputeUpstream(Query);
		}
		Query.Context.QueueTask(Forward<SampleType>(Sample));
	}

	// Runs the stamps below the one whose graph is evaluated at the node's positions, moved into
	// the query's space, and outputs their values moved back into the stamp's space.
	template <typename KindType>
	void SampleBelow(const typename KindType::FNode& Node, FVoxelGraphQuery& Query)
	{
		const auto Report = [&](const TCHAR* Message)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, Message, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
		};
		const typename KindType::FStampParameter* Stamp = Query.FindParameter<typename KindType::FStampParameter>();
		if (!Stamp)
		{
			Report(KindType::NotInStampMessage);
			return;
		}
		if (Stamp->BlendMode != KindType::OverrideMode)
		{
			Report(TEXT("{0}: blend mode should be set to Override"));
			return;
		}
		// Placed after the two checks above, so their errors also show in a preview, and before
		// the test for previous stamps, which a preview does not have.
		if (Query.Context.Environment.bIsPreviewScene)
		{
			const typename KindType::FPreviewData* Preview = Query.FindParameter<typename KindType::FPreviewData>();
			SamplePreview<typename KindType::FNode, typename KindType::FPositions>(Node, Query, Preview, KindType::GetPreviewValuePin(Preview), KindType::GetValuePin(Node),
				KindType::NoPreviewMessage);
			return;
		}
		const typename KindType::FStampQuery* StampQuery = Query.FindParameter<typename KindType::FStampQuery>();
		// The function itself is tested along with the pointers, because an unset TFunction must
		// not be called.
		if (!StampQuery || !StampQuery->PreviousStamps || !KindType::GetSparseBelow(*StampQuery->PreviousStamps))
		{
			Report(TEXT("{0}: no previous stamp data"));
			return;
		}
		const typename KindType::FPositions* Input = FindBuffer<typename KindType::FPositions>(Node.PositionPin.GetValue(Query));
		if (!Input)
		{
			return;
		}
		// The point count is that of the longest axis, and each axis must have that count or be a
		// single constant. X with 100 and Y with 1 gives 100 points; 100 and 50 is an error.
		int32 Num = 0;
		for (int32 Axis = 0; Axis < KindType::NumAxes; Axis++)
		{
			Num = FMath::Max(Num, KindType::GetAxis(*Input, Axis).Num());
		}
		for (int32 Axis = 0; Axis < KindType::NumAxes; Axis++)
		{
			const int32 AxisNum = KindType::GetAxis(*Input, Axis).Num();
			if (AxisNum != Num && AxisNum != 1)
			{
				Node.RaiseBufferSizeError();
				return;
			}
		}

		// The slot is filled only for the very positions the application computes, once.
		typename KindType::FPrevious* Previous = Query.FindParameter<typename KindType::FPrevious>();
		// From here on, a null Previous means that the slot is not to be filled, and the steps
		// below rely on that.
		if (Previous && Previous->bIsComputed)
		{
			Previous = nullptr;
		}
		FVoxelDoubleBuffer StampPositions[KindType::NumAxes];
		typename KindType::FPositions QueryPositions;
		for (int32 Axis = 0; Axis < KindType::NumAxes; Axis++)
		{
			// One axis in other memory is enough to give up the slot, since its values would then
			// belong to other positions. The test looks at the pin's own buffer, as Expand may
			// return a new one.
			if (Previous && !SharesStorage(KindType::GetAxis(Previous->Positions, Axis), KindType::GetAxis(*Input, Axis)))
			{
				Previous = nullptr;
			}
			StampPositions[Axis] = Expand(KindType::GetAxis(*Input, Axis), Num);
			KindType::GetAxis(QueryPositions, Axis).Allocate(Num);
		}
		const auto Transform = ToKernel(*StampQuery->Transform);
		// Writes to separate buffers and leaves StampPositions as they are, because ToStampSpace
		// needs them after the sampling.
		KindType::ToQuerySpace(Transform, StampPositions, QueryPositions, Num);

		FVoxelFloatBuffer Values = MakeVoid(Num);
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		const bool bSurfaceTypeUsed = Node.SurfaceTypePin.ValueSlotIndex != -1;
		// The slot can ask for surface types even when nothing reads this node's surface type pin.
		const bool bQuerySurfaceTypes = bSurfaceTypeUsed || (Previous && Previous->bQuerySurfaceTypes);
		if (bQuerySurfaceTypes)
		{
			SurfaceTypes.SetNum(Num);
		}

		// Covers the pins and the slot together, so that a single run of the stamps below serves
		// both.
		const FVoxelMetadataPinBuffers Metadata = MakeMetadataBuffers(Node, Previous ? &Previous->MetadataIndices : nullptr, Num);

		// Based on the stamp's own query, but with its outputs redirected to the local buffers, so
		// the stamp's results are not touched.
		typename KindType::FSparseQuery Below = KindType::FSparseQuery::Create(*StampQuery->Query,
			TArrayView<float>(static_cast<float*>(Values.GetRawData()), Num), SurfaceTypes, Metadata.GetOutputs(), QueryPositions, bQuerySurfaceTypes, Metadata.Refs);
		// The previous stamps at hand lie below the current stamp. They would be wrong for the
		// stamps about to run, which are those very stamps.
		Below.PreviousStamps = nullptr;
		// Fills Values, SurfaceTypes and the metadata buffers through the views held by Below, so
		// none of them may be resized or released before this returns.
		KindType::GetSparseBelow(*StampQuery->PreviousStamps)(Below);

		const FVoxelOutputPinRef& ValuePin = KindType::GetValuePin(Node);
		const bool bValueUsed = ValuePin.ValueSlotIndex != -1;
		if (Previous)
		{
			// Another node at the same positions will now sample for its own pins and leave the
			// slot alone.
			Previous->bIsComputed = true;
			if (KindType::QueriesValues(*Previous))
			{
				// The output below is turned back into stamp space in place.
				KindType::GetValues(*Previous) = bValueUsed ? Copy(Values) : Values;
			}
			if (Previous->bQuerySurfaceTypes)
			{
				Previous->SurfaceTypes = SurfaceTypes;
			}
			StoreSlotMetadata(Previous->MetadataIndices, Metadata, Previous->Metadatas);
		}

		// Has to follow the filling of the slot: the slot takes the values in query space, while
		// the pin gets them in stamp space.
		if (bValueUsed)
		{
			KindType::ToStampSpace(Transform, StampPositions, static_cast<float*>(Values.GetRawData()), Num);
			StoreOutput(Query, ValuePin, MoveTemp(Values));
		}
		if (bSurfaceTypeUsed)
		{
			StoreOutput(Query, Node.SurfaceTypePin, SurfaceTypes);
		}
		// The last argument is true when the slot asked for metadata, whose buffers
		// StoreSlotMetadata shared rather than copied.
		Metadata.Store(Query, Node.MetadataPins, Previous && !Previous->MetadataIndices.IsEmpty());
	}
}

void FVoxelNode_SamplePreviousStampsBase::FixupMetadataPins()
{
	VoxelMetadataPins::Fixup(*this, MetadatasToQuery, MetadataPins);
}

void FVoxelNode_SamplePreviousStampsBase::Initialize(FVoxelPinRefInitializer& Initializer)
{
	VoxelMetadataPins::Initialize(Initializer, MetadataPins);
}

// The metadata pins depend on MetadatasToQuery, so they are fixed up again once loading may have
// changed that list. The base class goes first.
void FVoxelNode_SamplePreviousStampsBase::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupMetadataPins();
}

void FVoxelNode_SamplePreviousHeightStamps::Compute(FVoxelGraphQuery& Query) const
{
	// The task captures this node and the query by reference, so both must stay alive until it has
	// run.
	QueueAfterPositions(PositionPin, Query, [this, &Query] { Sample(Query); });
}

void FVoxelNode_SamplePreviousHeightStamps::Sample(FVoxelGraphQuery& Query) const
{
	SampleBelow<FHeightBelow>(*this, Query);
}

void FVoxelNode_SamplePreviousVolumeStamps::Compute(FVoxelGraphQuery& Query) const
{
	QueueAfterPositions(PositionPin, Query, [this, &Query] { Sample(Query); });
}

void FVoxelNode_SamplePreviousVolumeStamps::Sample(FVoxelGraphQuery& Query) const
{
	SampleBelow<FVolumeBelow>(*this, Query);
}

void FVoxelNode_SampleTerrain::Compute(FVoxelGraphQuery& Query) const
{
	QueueAfterPositions(PositionPin, Query, [this, &Query] { Sample(Query); });
}

// Samples a whole volume layer rather than the stamps below one stamp. It therefore needs the
// surface graph's layer and the layer query, uses the positions without a transform, and has no
// slot to fill.
void FVoxelNode_SampleTerrain::Sample(FVoxelGraphQuery& Query) const
{
	const auto Report = [&](const TCHAR* Message)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Message, FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
	};
	// Comes before the lookups below, so a preview works without a surface parameter or a layer
	// query.
	if (Query.Context.Environment.bIsPreviewScene)
	{
		const FVoxelGraphParameters::FSmartSurfaceTypePreview* Preview = Query.FindParameter<FVoxelGraphParameters::FSmartSurfaceTypePreview>();
		SamplePreview<FVoxelNode_SampleTerrain, FVoxelDoubleVectorBuffer>(*this, Query, Preview, Preview ? Preview->DistancePin : nullptr, DistancePin,
			TEXT("{0}: No Smart Surface Type Preview Data node in Editor Graph found"));
		return;
	}
	const FVoxelGraphParameters::FSmartSurfaceUniform* Surface = Query.FindParameter<FVoxelGraphParameters::FSmartSurfaceUniform>();
	if (!Surface)
	{
		Report(TEXT("{0}: no previous stamp data, can only be used in surface graphs"));
		return;
	}
	const FVoxelGraphParameters::FQuery* LayerQuery = Query.FindParameter<FVoxelGraphParameters::FQuery>();
	if (!LayerQuery || !LayerQuery->Query)
	{
		Report(TEXT("{0}: no previous stamp data"));
		return;
	}
	const FVoxelDoubleVectorBuffer* Input = FindBuffer<FVoxelDoubleVectorBuffer>(PositionPin.GetValue(Query));
	if (!Input)
	{
		return;
	}
	if (!Input->IsValid())
	{
		RaiseBufferSizeError();
		return;
	}
	// Expanded in a copy, so the pin's value stays as other nodes read it. Num is taken
	// afterwards, when all axes have the full count.
	FVoxelDoubleVectorBuffer Positions = *Input;
	Positions.ExpandConstants();
	const int32 Num = Positions.Num();

	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	const bool bSurfaceTypeUsed = SurfaceTypePin.ValueSlotIndex != -1;
	// The sampling call below gets no separate flag for surface types, so the array is left empty
	// when the pin is unused.
	if (bSurfaceTypeUsed)
	{
		SurfaceTypes.SetNum(Num);
	}
	const FVoxelMetadataPinBuffers Metadata = MakeMetadataBuffers(*this, nullptr, Num);

	// One call returns the distances and fills the surface types and metadata, so it runs even
	// when the distance pin is unused.
	FVoxelFloatBuffer Distances = LayerQuery->Query->SampleVolumeLayerWithAttributes(Surface->Layer, Positions, SurfaceTypes, Metadata.GetOutputs());
	if (DistancePin.ValueSlotIndex != -1)
	{
		StoreOutput(Query, DistancePin, MoveTemp(Distances));
	}
	if (bSurfaceTypeUsed)
	{
		StoreOutput(Query, SurfaceTypePin, SurfaceTypes);
	}
	// No slot shares these buffers, hence false.
	Metadata.Store(Query, MetadataPins, false);
}
