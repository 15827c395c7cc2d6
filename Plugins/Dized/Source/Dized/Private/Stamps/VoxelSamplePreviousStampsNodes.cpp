/*
 * Runs graph nodes that read the terrain beneath the current stamp or surface: two sample the
 * stamps before it, as heights or distances, and one samples a volume layer. Compute queues the
 * position input and then a Sample task, which checks the parameters, runs the query and writes
 * the used output slots. The two stamp nodes turn positions into query space and results back into
 * stamp space. They can also leave the unconverted results in a Previous slot, so that the stamp
 * application need not sample the same positions again. In a preview scene SamplePreview replaces
 * the query.
 */
#include "Stamps/VoxelSamplePreviousStampsNodes.h"
#include "Metadata/VoxelMetadataPinBuffers.h"
#include "Stamps/VoxelStampKernelTransforms.h"
#include "Stamps/VoxelStampGraphParameters.h"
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
		// An axis that already has Num values is passed through; otherwise a new buffer is filled,
		// so that the kernels can read each axis from 0 to Num - 1.
		if (Axis.Num() == Num)
		{
			return Axis;
		}
		FVoxelDoubleBuffer Result;
		Result.Allocate(Num);
		double* Data = static_cast<double*>(Result.GetRawData());
		for (int32 Index = 0; Index < Num; Index++)
		{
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

	bool SharesStorage(const FVoxelDoubleBuffer& A, const FVoxelDoubleBuffer& B)
	{
		// Compares addresses, not values: equal numbers in separate memory do not match. A missed
		// match costs only a second sample, while a wrong one would put results for other
		// positions into the slot.
		return A.Num() == B.Num() && A.GetRawData() == B.GetRawData();
	}

	void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelFloatBuffer&& Buffer)
	{
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
		// Puts the pin's declared type on the value, which Make was not given.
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
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}

	template <typename BufferType>
	const BufferType* FindBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		// The struct check has to come before the static_cast, which checks nothing at run time. A
		// missing buffer and one of another type both give null, and the callers then return
		// without a message.
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	// Num void values (all bits set), what every sample starts from.
	FVoxelFloatBuffer MakeVoid(const int32 Num)
	{
		FVoxelFloatBuffer Values;
		Values.Allocate(Num);
		FMemory::Memset(Values.GetRawData(), 0xFF, int64(Num) * sizeof(float));
		return Values;
	}

	// The node's used metadata outputs, then what the stamp application's slot asks for.
	FVoxelMetadataPinBuffers MakeMetadataBuffers(const FVoxelNode_SamplePreviousStampsBase& Node, const TArray<int32>* SlotIndices, const int32 Num)
	{
		// A null SlotIndices means that no slot takes part, so only the node's own used pins get
		// buffers, sized for Num positions.
		FVoxelMetadataPinBuffers Result;
		Result.AddUsed(Node.MetadataPins, Num);
		if (SlotIndices)
		{
			for (const int32 Index : *SlotIndices)
			{
				FVoxelMetadataRef Ref;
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
				// Out receives a pointer to the same buffer that Metadata holds, not a copy. Later
				// in-place changes to the buffer would therefore show in the slot too.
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

		FVoxelGraphQuery& Clone = Preview->Query->CloneQuery();
		if constexpr (std::is_same_v<PositionBufferType, FVoxelDoubleVector2DBuffer>)
		{
			// The clone keeps only the position parameter of this node's dimension. An inherited
			// 3D parameter beside the new 2D one would leave the preview pins with two sets of
			// positions.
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
		// A slot index of -1 marks an unused output. If the output is used but the preview has no
		// matching pin, its slot stays unwritten, whereas metadata below falls back to a default
		// buffer.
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
			// The map may be null, the lookup may miss, and the pointer found may itself be null.
			// All three cases end in the default buffer of Num values.
			const FVoxelInputPinRef* const* MetadataPin = Preview->MetadataPins ? Preview->MetadataPins->Find(Pin.Metadata) : nullptr;
			if (MetadataPin && *MetadataPin)
			{
				Store(Pin.PinRef, (*MetadataPin)->GetSynchronous(Clone));
			}
			else
			{
				Store(Pin.PinRef, FVoxelRuntimePinValue::Make(MoveTemp(*Pin.Metadata.MakeDefaultBuffer(Num))));
			}
		}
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

void FVoxelNode_SamplePreviousStampsBase::PostSerialize()
{
	FVoxelNode::PostSerialize();
	// Runs after the base class has finished, when MetadatasToQuery holds its loaded contents, so
	// that MetadataPins can be matched to it.
	FixupMetadataPins();
}

void FVoxelNode_SamplePreviousHeightStamps::Compute(FVoxelGraphQuery& Query) const
{
	if (PositionPin.NeedsCompute(Query))
	{
		PositionPin.QueueComputeUpstream(Query);
	}
	// Sample reads PositionPin, so its task is queued after the upstream work. The lambda holds
	// Query by reference, which means Query has to outlive the task.
	Query.Context.QueueTask([this, &Query] { Sample(Query); });
}

void FVoxelNode_SamplePreviousHeightStamps::Sample(FVoxelGraphQuery& Query) const
{
	const auto Report = [&](const TCHAR* Message)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Message, FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
	};
	const FVoxelGraphParameters::FHeightStamp* Stamp = Query.FindParameter<FVoxelGraphParameters::FHeightStamp>();
	if (!Stamp)
	{
		Report(TEXT("{0}: not in a height stamp"));
		return;
	}
	// Checked before the preview branch, so a wrong blend mode is reported in the editor preview
	// as well. Like the other early returns here, this one leaves the output slots unwritten.
	if (Stamp->BlendMode != EVoxelHeightBlendMode::Override)
	{
		Report(TEXT("{0}: blend mode should be set to Override"));
		return;
	}
	if (Query.Context.Environment.bIsPreviewScene)
	{
		const FVoxelGraphParameters::FHeightStampPreviewData* Preview = Query.FindParameter<FVoxelGraphParameters::FHeightStampPreviewData>();
		SamplePreview<FVoxelNode_SamplePreviousHeightStamps, FVoxelDoubleVector2DBuffer>(*this, Query, Preview, Preview ? Preview->HeightPin : nullptr, HeightPin,
			TEXT("{0}: No Height Preview Data node in Editor Graph found"));
		return;
	}
	const FVoxelGraphParameters::FHeightQuery* HeightQuery = Query.FindParameter<FVoxelGraphParameters::FHeightQuery>();
	if (!HeightQuery || !HeightQuery->PreviousStamps || !HeightQuery->PreviousStamps->HeightSparse)
	{
		Report(TEXT("{0}: no previous stamp data"));
		return;
	}
	const FVoxelDoubleVector2DBuffer* Input = FindBuffer<FVoxelDoubleVector2DBuffer>(PositionPin.GetValue(Query));
	if (!Input)
	{
		return;
	}
	// The longer axis sets the count, and the other must match it or hold a single value. With 1 X
	// and 64 Y values Num is 64 and X is expanded; with 2 X and 64 Y values the node raises a size
	// error.
	const int32 Num = FMath::Max(Input->X.Num(), Input->Y.Num());
	if ((Input->X.Num() != Num && Input->X.Num() != 1) || (Input->Y.Num() != Num && Input->Y.Num() != 1))
	{
		RaiseBufferSizeError();
		return;
	}

	// The slot is filled only for the very positions the application computes, once.
	FVoxelGraphParameters::FHeightQueryPrevious* Previous = Query.FindParameter<FVoxelGraphParameters::FHeightQueryPrevious>();
	// Dropping Previous only ends the sharing: the node still samples for its own pins. This
	// happens when the slot is already filled or when either axis lives in other memory than the
	// slot's positions.
	if (Previous && (Previous->bIsComputed ||
		!SharesStorage(Previous->Positions.X, Input->X) || !SharesStorage(Previous->Positions.Y, Input->Y)))
	{
		Previous = nullptr;
	}

	const FVoxelDoubleBuffer StampX = Expand(Input->X, Num);
	const FVoxelDoubleBuffer StampY = Expand(Input->Y, Num);
	FVoxelDoubleVector2DBuffer QueryPositions;
	QueryPositions.X.Allocate(Num);
	QueryPositions.Y.Allocate(Num);
	const VoxelKernels::FVoxelHeightTransform Transform = ToKernel(*HeightQuery->Transform);
	// The stamps below are queried in query space, while the graph supplies stamp space. StampX
	// and StampY are kept because converting the heights back needs them again.
	VoxelSamplePreviousStampsNodes_TransformHeightPositions(Transform, Data(StampX), Data(StampY), Data(QueryPositions.X), Data(QueryPositions.Y), Num);

	FVoxelFloatBuffer Heights = MakeVoid(Num);
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	const bool bSurfaceTypeUsed = SurfaceTypePin.ValueSlotIndex != -1;
	// Either consumer is enough to request surface types: this node's pin or the slot. If neither
	// wants them, the array stays empty.
	const bool bQuerySurfaceTypes = bSurfaceTypeUsed || (Previous && Previous->bQuerySurfaceTypes);
	if (bQuerySurfaceTypes)
	{
		SurfaceTypes.SetNum(Num);
	}

	const FVoxelMetadataPinBuffers Metadata = MakeMetadataBuffers(*this, Previous ? &Previous->MetadataIndices : nullptr, Num);

	// Heights is passed as a view of its own memory, so the buffer must not be resized or moved
	// until HeightSparse has returned.
	FVoxelHeightSparseQuery Below = FVoxelHeightSparseQuery::Create(*HeightQuery->Query,
		TArrayView<float>(static_cast<float*>(Heights.GetRawData()), Num), SurfaceTypes, Metadata.GetOutputs(), QueryPositions, bQuerySurfaceTypes, Metadata.Refs);
	// Cleared so that stamps evaluated through Below do not take this stamp's PreviousStamps for
	// their own.
	Below.PreviousStamps = nullptr;
	HeightQuery->PreviousStamps->HeightSparse(Below);

	const bool bHeightUsed = HeightPin.ValueSlotIndex != -1;
	if (Previous)
	{
		// Set even if the slot asked for no heights, so a second node at the same positions
		// samples for itself and does not overwrite the slot.
		Previous->bIsComputed = true;
		if (Previous->bQueryHeight)
		{
			// The output below is turned back into stamp space in place.
			Previous->Heights = bHeightUsed ? Copy(Heights) : Heights;
		}
		if (Previous->bQuerySurfaceTypes)
		{
			// An array copy, so the output pin can still be filled from SurfaceTypes below.
			Previous->SurfaceTypes = SurfaceTypes;
		}
		StoreSlotMetadata(Previous->MetadataIndices, Metadata, Previous->Metadatas);
	}

	if (bHeightUsed)
	{
		// Has to follow the slot's copy: the slot keeps heights in query space, while the pin
		// outputs stamp space. The conversion overwrites Heights, which is then moved into the
		// output.
		VoxelSamplePreviousStampsNodes_TransformHeights(Transform, Data(StampX), Data(StampY), static_cast<float*>(Heights.GetRawData()), Num);
		StoreOutput(Query, HeightPin, MoveTemp(Heights));
	}
	if (bSurfaceTypeUsed)
	{
		StoreOutput(Query, SurfaceTypePin, SurfaceTypes);
	}
	// The last argument is true when the slot asked for metadata, in which case StoreSlotMetadata
	// has offered it the same buffers that the pins are about to output.
	Metadata.Store(Query, MetadataPins, Previous && !Previous->MetadataIndices.IsEmpty());
}

void FVoxelNode_SamplePreviousVolumeStamps::Compute(FVoxelGraphQuery& Query) const
{
	if (PositionPin.NeedsCompute(Query))
	{
		PositionPin.QueueComputeUpstream(Query);
	}
	// Queued after the position input for the same reason as in the height node; Query is again
	// held by reference.
	Query.Context.QueueTask([this, &Query] { Sample(Query); });
}

void FVoxelNode_SamplePreviousVolumeStamps::Sample(FVoxelGraphQuery& Query) const
{
	const auto Report = [&](const TCHAR* Message)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Message, FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
	};
	// The checks run in the same order as for heights: stamp, blend mode, preview, then previous
	// stamps. The last one comes after the preview branch because a preview has no stamps below.
	const FVoxelGraphParameters::FVolumeStamp* Stamp = Query.FindParameter<FVoxelGraphParameters::FVolumeStamp>();
	if (!Stamp)
	{
		Report(TEXT("{0}: not in a volume stamp"));
		return;
	}
	if (Stamp->BlendMode != EVoxelVolumeBlendMode::Override)
	{
		Report(TEXT("{0}: blend mode should be set to Override"));
		return;
	}
	if (Query.Context.Environment.bIsPreviewScene)
	{
		const FVoxelGraphParameters::FVolumeStampPreviewData* Preview = Query.FindParameter<FVoxelGraphParameters::FVolumeStampPreviewData>();
		SamplePreview<FVoxelNode_SamplePreviousVolumeStamps, FVoxelDoubleVectorBuffer>(*this, Query, Preview, Preview ? Preview->DistancePin : nullptr, DistancePin,
			TEXT("{0}: No Volume Preview Data node in Editor Graph found"));
		return;
	}
	const FVoxelGraphParameters::FVolumeQuery* VolumeQuery = Query.FindParameter<FVoxelGraphParameters::FVolumeQuery>();
	if (!VolumeQuery || !VolumeQuery->PreviousStamps || !VolumeQuery->PreviousStamps->VolumeSparse)
	{
		Report(TEXT("{0}: no previous stamp data"));
		return;
	}
	const FVoxelDoubleVectorBuffer* Input = FindBuffer<FVoxelDoubleVectorBuffer>(PositionPin.GetValue(Query));
	if (!Input)
	{
		return;
	}
	const int32 Num = FMath::Max3(Input->X.Num(), Input->Y.Num(), Input->Z.Num());
	// Each axis must have Num values or exactly one. Counts of 1, 1 and 32 give Num = 32, while 1,
	// 4 and 32 raise the size error.
	for (const FVoxelDoubleBuffer* Axis : {&Input->X, &Input->Y, &Input->Z})
	{
		if (Axis->Num() != Num && Axis->Num() != 1)
		{
			RaiseBufferSizeError();
			return;
		}
	}

	FVoxelGraphParameters::FVolumeQueryPrevious* Previous = Query.FindParameter<FVoxelGraphParameters::FVolumeQueryPrevious>();
	// One axis in other memory is enough to give up the slot, since the results belong to whole
	// positions.
	if (Previous && (Previous->bIsComputed ||
		!SharesStorage(Previous->Positions.X, Input->X) || !SharesStorage(Previous->Positions.Y, Input->Y) || !SharesStorage(Previous->Positions.Z, Input->Z)))
	{
		Previous = nullptr;
	}

	const FVoxelDoubleBuffer StampX = Expand(Input->X, Num);
	const FVoxelDoubleBuffer StampY = Expand(Input->Y, Num);
	const FVoxelDoubleBuffer StampZ = Expand(Input->Z, Num);
	FVoxelDoubleVectorBuffer QueryPositions;
	QueryPositions.X.Allocate(Num);
	QueryPositions.Y.Allocate(Num);
	QueryPositions.Z.Allocate(Num);
	const VoxelKernels::FVoxelVolumeTransform Transform = ToKernel(*VolumeQuery->Transform);
	// Reads the expanded stamp-space axes and writes separate query-space buffers, so the input
	// buffers, which may also belong to the slot, stay unchanged.
	VoxelSamplePreviousStampsNodes_TransformVolumePositions(Transform, Data(StampX), Data(StampY), Data(StampZ),
		Data(QueryPositions.X), Data(QueryPositions.Y), Data(QueryPositions.Z), Num);

	FVoxelFloatBuffer Distances = MakeVoid(Num);
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	const bool bSurfaceTypeUsed = SurfaceTypePin.ValueSlotIndex != -1;
	const bool bQuerySurfaceTypes = bSurfaceTypeUsed || (Previous && Previous->bQuerySurfaceTypes);
	if (bQuerySurfaceTypes)
	{
		SurfaceTypes.SetNum(Num);
	}

	const FVoxelMetadataPinBuffers Metadata = MakeMetadataBuffers(*this, Previous ? &Previous->MetadataIndices : nullptr, Num);

	// Distances is written through a view, and it must keep its memory until VolumeSparse returns.
	FVoxelVolumeSparseQuery Below = FVoxelVolumeSparseQuery::Create(*VolumeQuery->Query,
		TArrayView<float>(static_cast<float*>(Distances.GetRawData()), Num), SurfaceTypes, Metadata.GetOutputs(), QueryPositions, bQuerySurfaceTypes, Metadata.Refs);
	Below.PreviousStamps = nullptr;
	VolumeQuery->PreviousStamps->VolumeSparse(Below);

	const bool bDistanceUsed = DistancePin.ValueSlotIndex != -1;
	if (Previous)
	{
		Previous->bIsComputed = true;
		if (Previous->bQueryDistance)
		{
			// The copy is needed only when the pin is used, because only then are Distances
			// converted in place below. Otherwise the slot can take the buffer as it is.
			Previous->Distances = bDistanceUsed ? Copy(Distances) : Distances;
		}
		if (Previous->bQuerySurfaceTypes)
		{
			Previous->SurfaceTypes = SurfaceTypes;
		}
		StoreSlotMetadata(Previous->MetadataIndices, Metadata, Previous->Metadatas);
	}

	if (bDistanceUsed)
	{
		// Unlike heights, distances are converted without the positions: the transform alone is
		// enough.
		VoxelSamplePreviousStampsNodes_TransformDistances(Transform, static_cast<float*>(Distances.GetRawData()), Num);
		StoreOutput(Query, DistancePin, MoveTemp(Distances));
	}
	if (bSurfaceTypeUsed)
	{
		StoreOutput(Query, SurfaceTypePin, SurfaceTypes);
	}
	// True under the same condition as in the height node: the slot asked for metadata and may
	// hold these buffers too.
	Metadata.Store(Query, MetadataPins, Previous && !Previous->MetadataIndices.IsEmpty());
}

void FVoxelNode_SampleTerrain::Compute(FVoxelGraphQuery& Query) const
{
	if (PositionPin.NeedsCompute(Query))
	{
		PositionPin.QueueComputeUpstream(Query);
	}
	Query.Context.QueueTask([this, &Query] { Sample(Query); });
}

void FVoxelNode_SampleTerrain::Sample(FVoxelGraphQuery& Query) const
{
	const auto Report = [&](const TCHAR* Message)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Message, FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
	};
	// The preview comes first here, so an editor preview needs neither the surface parameter nor a
	// layer query.
	if (Query.Context.Environment.bIsPreviewScene)
	{
		const FVoxelGraphParameters::FSmartSurfaceTypePreview* Preview = Query.FindParameter<FVoxelGraphParameters::FSmartSurfaceTypePreview>();
		SamplePreview<FVoxelNode_SampleTerrain, FVoxelDoubleVectorBuffer>(*this, Query, Preview, Preview ? Preview->DistancePin : nullptr, DistancePin,
			TEXT("{0}: No Smart Surface Type Preview Data node in Editor Graph found"));
		return;
	}
	// Surface supplies the layer to sample and LayerQuery the object that samples it, so both are
	// required. Each has its own message to tell a wrong graph type from absent query data.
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
	// Constants are expanded in a local buffer because Input is const and belongs to the pin. The
	// count is taken afterwards and sizes the surface type and metadata buffers.
	FVoxelDoubleVectorBuffer Positions = *Input;
	Positions.ExpandConstants();
	const int32 Num = Positions.Num();

	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	const bool bSurfaceTypeUsed = SurfaceTypePin.ValueSlotIndex != -1;
	if (bSurfaceTypeUsed)
	{
		SurfaceTypes.SetNum(Num);
	}
	// Null because this node has no Previous slot to fill; only its own metadata pins count.
	const FVoxelMetadataPinBuffers Metadata = MakeMetadataBuffers(*this, nullptr, Num);

	// One call yields distances, surface types and metadata, so it runs even when the distance pin
	// is unused. Positions go in and distances come out without a stamp transform.
	FVoxelFloatBuffer Distances = LayerQuery->Query->SampleVolumeLayerWithAttributes(Surface->Layer, Positions, SurfaceTypes, Metadata.GetOutputs());
	if (DistancePin.ValueSlotIndex != -1)
	{
		StoreOutput(Query, DistancePin, MoveTemp(Distances));
	}
	if (bSurfaceTypeUsed)
	{
		StoreOutput(Query, SurfaceTypePin, SurfaceTypes);
	}
	// False because no slot shares the metadata buffers here.
	Metadata.Store(Query, MetadataPins, false);
}
