/*
 * Runs one stamp by itself inside a voxel graph, with no layers beneath it, and writes the heights
 * or distances, surface types and metadata to the node's output pins. Compute queues the input
 * pins and then a task that reads them; the task calls SampleStamp, which hands over to
 * SampleStampAlone with the height or volume types. ExecutePin takes a shorter path that writes
 * only the stamp's bounds. The plain nodes use a runtime built in Initialize, while the Parameter
 * nodes read one from a pin. Queued tasks hold references to the node and query, so both must
 * outlive them.
 */
#include "Stamps/Sampling/VoxelSampleStampNodes.h"
#include "Metadata/VoxelMetadataPinBuffers.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTransforms.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"

namespace
{
	void Report(const FVoxelNode& Node, const TCHAR* Message)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Message, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
	}

	// Stamps the value with the pin's own type before it lands in the pin's slot. The slot index
	// is not tested here, and an unused pin has -1, so callers check ValueSlotIndex first.
	void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelRuntimePinValue&& Value)
	{
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}

	// Gives null when the value holds no buffer or one of another type; a derived buffer type is
	// accepted. The struct test is what makes the static_cast valid, and the pointer leads into
	// Value, so it must not outlive it.
	template <typename BufferType>
	const BufferType* FindBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	// Unlike FindBuffer this wants the exact struct: a type derived from WrapperType gives null.
	template <typename WrapperType>
	const WrapperType* FindWrapper(const FVoxelRuntimePinValue& Value)
	{
		return Value.GetStruct() == WrapperType::StaticStruct() ? &Value.Get<WrapperType>() : nullptr;
	}

	// The previous values the stamp is applied over: an unlinked input reads as void (all bits
	// set), not as the pin's stored default.
	const FVoxelFloatBuffer& GetPreviousValues(const FVoxelInputPinRef& Pin, const FVoxelGraphQuery& Query)
	{
		// Built on the first call and kept for the life of the program, so a reference to it can
		// be returned. Its single element broadcasts to any number of positions in GetCommonNum.
		static const FVoxelFloatBuffer Void = []
		{
			FVoxelFloatBuffer Buffer;
			Buffer.Allocate(1);
			// A float with all bits set is a NaN, so void values cannot be found with ==, which is
			// false for NaN even against itself.
			FMemory::Memset(Buffer.GetRawData(), 0xFF, sizeof(float));
			return Buffer;
		}();
		if (Pin.ProducerValueSlotIndex == -1)
		{
			return Void;
		}
		// A linked pin whose value is not a float buffer falls back to void as well, without a
		// message.
		const FVoxelFloatBuffer* Values = FindBuffer<FVoxelFloatBuffer>(Pin.GetValue(Query));
		return Values ? *Values : Void;
	}

	// Num of a sampling, or unset when positions and previous values cannot be broadcast
	// together.
	TOptional<int32> GetCommonNum(const FVoxelBufferStruct& Positions, const FVoxelFloatBuffer& PreviousValues)
	{
		if (!Positions.IsValid())
		{
			return {};
		}
		const int32 NumPositions = Positions.Num();
		const int32 NumValues = PreviousValues.Num();
		// A single position takes on the number of previous values: 1 position with 5 values
		// samples 5 points.
		if (NumPositions == 1)
		{
			return NumValues;
		}
		// Several positions need one shared value or one value each: 8 positions go with 1 or 8
		// values and give 8, while 8 positions with 5 values give unset.
		if (NumValues == 1 || NumValues == NumPositions)
		{
			return NumPositions;
		}
		return {};
	}

	// Num heights or distances, a one-element source filling all.
	FVoxelFloatBuffer MakeValues(const FVoxelFloatBuffer& Source, const int32 Num)
	{
		// The result is a fresh buffer because the stamp blends into it in place, and Source may
		// be the static void buffer or another node's output.
		FVoxelFloatBuffer Values;
		Values.Allocate(Num);
		float* Data = static_cast<float*>(Values.GetRawData());
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Read through the buffer's index operator, not its raw data: for a one-element source
			// Index runs past the first element, and the operator has to answer with that element.
			Data[Index] = Source[Index];
		}
		return Values;
	}

	void StoreSurfaceTypes(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, const TArray<FVoxelSurfaceTypeBlend>& SurfaceTypes)
	{
		FVoxelSurfaceTypeBlendBuffer Buffer;
		Buffer.Allocate(SurfaceTypes.Num());
		for (int32 Index = 0; Index < SurfaceTypes.Num(); Index++)
		{
			Buffer.Edit(Index) = SurfaceTypes[Index];
		}
		StoreOutput(Query, Pin, FVoxelRuntimePinValue::Make(MoveTemp(Buffer)));
	}

	// The stamp alone: no layer below it, the outer query's surface-type table, the evaluation's
	// dependencies.
	FVoxelQuery MakeStampQuery(const FVoxelQuery& Outer, const FVoxelLayers& NoLayers, FVoxelGraphQuery& Query)
	{
		return FVoxelQuery(0, NoLayers, Outer.SurfaceTypeTable, Query.Context.DependencyCollector);
	}

	// The stamp applied alone over the previous values at the positions, both kinds: ValuePin gets
	// the heights or distances. bStampFirst: a missing stamp or query is told of before positions
	// and previous values that do not broadcast together; otherwise after them.
	template <typename SparseQueryType, typename NodeType, typename PositionsType, typename RuntimeType, typename TransformType>
	void SampleStampAlone(const NodeType& Node, FVoxelGraphQuery& Query, const PositionsType& Positions, const FVoxelFloatBuffer& PreviousValues,
		const RuntimeType* StampRuntime, const TransformType& Transform, const FVoxelOutputPinRef& ValuePin, const bool bStampFirst)
	{
		// Filled by FindStampAndQuery and dereferenced further down for the stamp query. Whichever
		// value bStampFirst has, the lambda runs exactly once before that point.
		const FVoxelGraphParameters::FQuery* Parameter = nullptr;
		const auto FindStampAndQuery = [&]
		{
			if (!StampRuntime)
			{
				Report(Node, TEXT("{0}: Invalid stamp"));
				return false;
			}
			Parameter = Query.FindParameter<FVoxelGraphParameters::FQuery>();
			if (!Parameter || !Parameter->Query)
			{
				Report(Node, TEXT("{0}: Cannot sample stamp here, no query"));
				return false;
			}
			return true;
		};
		if (bStampFirst && !FindStampAndQuery())
		{
			return;
		}
		// An unset result covers invalid positions as well as counts that do not match; both end
		// as the node's buffer size error, with no output stored.
		const TOptional<int32> CommonNum = GetCommonNum(Positions, PreviousValues);
		if (!CommonNum)
		{
			Node.RaiseBufferSizeError();
			return;
		}
		if (!bStampFirst && !FindStampAndQuery())
		{
			return;
		}
		const int32 Num = *CommonNum;

		// The sparse query pairs positions with Num values, so a constant position is widened on a
		// copy first: 1 position with 5 previous values becomes 5 equal positions. The caller's
		// buffer stays as it was.
		PositionsType Expanded = Positions;
		Expanded.ExpandConstantIfNeeded(Num);

		// An index of -1 marks an unused pin. The array then stays empty and the query is told not
		// to ask for surface types.
		const bool bSurfaceTypes = Node.SurfaceTypePin.ValueSlotIndex != -1;
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		if (bSurfaceTypes)
		{
			SurfaceTypes.SetNum(Num);
		}
		FVoxelMetadataPinBuffers Metadata;
		Metadata.AddUsed(Node.MetadataPins, Num);
		// Starts out as the previous values. The sparse query gets a view of this memory, so the
		// buffer must not be reallocated or moved until ApplySparse has returned.
		FVoxelFloatBuffer Values = MakeValues(PreviousValues, Num);

		// Held in a local because the query is given the layers by reference; the empty set has to
		// live until the stamp has been applied.
		const TSharedRef<FVoxelLayers> NoLayers = FVoxelLayers::Empty();
		const FVoxelQuery StampQuery = MakeStampQuery(*Parameter->Query, *NoLayers, Query);
		const SparseQueryType Sparse = SparseQueryType::Create(StampQuery,
			TArrayView<float>(static_cast<float*>(Values.GetRawData()), Num), SurfaceTypes, Metadata.GetOutputs(), Expanded, bSurfaceTypes, Metadata.Refs);
		StampRuntime->ApplySparse(Sparse, Transform);

		// Moving Values out is fine only now, since Sparse still points at its memory but is not
		// used again.
		if (ValuePin.ValueSlotIndex != -1)
		{
			StoreOutput(Query, ValuePin, FVoxelRuntimePinValue::Make(MoveTemp(Values)));
		}
		if (bSurfaceTypes)
		{
			StoreSurfaceTypes(Query, Node.SurfaceTypePin, SurfaceTypes);
		}
		Metadata.Store(Query, Node.MetadataPins, false);
	}

	// Null covers an unset stamp, a runtime that could not be created or has failed, and a stamp
	// of the other kind, such as a volume stamp on a height node. Nothing is reported here; the
	// null shows up as "Invalid stamp" when the node samples or writes bounds.
	template <typename RuntimeType>
	TSharedPtr<const RuntimeType> MakeStampRuntime(const FVoxelStampRef& Stamp)
	{
		if (!Stamp.IsValid())
		{
			return nullptr;
		}
		const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(*Stamp.GetStamp(), {}, {}, FVector::ZeroVector);
		if (!Runtime || Runtime->bFailed || !Runtime->GetStruct()->IsChildOf(RuntimeType::StaticStruct()))
		{
			return nullptr;
		}
		return StaticCastSharedPtr<const RuntimeType>(Runtime);
	}

	// Pins that need no computing are passed over, so a shared input is not queued when its value
	// is already there.
	void QueueInputs(FVoxelGraphQuery& Query, std::initializer_list<const FVoxelInputPinRef*> Pins)
	{
		for (const FVoxelInputPinRef* Pin : Pins)
		{
			if (Pin->NeedsCompute(Query))
			{
				Pin->QueueComputeUpstream(Query);
			}
		}
	}

	// Samples the node's own stamp once the positions and previous values are computed.
	template <typename PositionsType, typename NodeType>
	void QueueSampleOwnStamp(const NodeType& Node, FVoxelGraphQuery& Query, const FVoxelInputPinRef& PreviousPin)
	{
		QueueInputs(Query, {&Node.PositionPin, &PreviousPin});
		// Queued after the inputs, so that their values are there when it runs. The pin is
		// captured by reference and must be a member of the node, not a local of the caller.
		Query.Context.QueueTask([&Node, &Query, &PreviousPin]
		{
			const PositionsType* Positions = FindBuffer<PositionsType>(Node.PositionPin.GetValue(Query));
			// Positions of the wrong buffer type end the task quietly: no message and no output.
			if (Positions)
			{
				Node.SampleStamp(Query, *Positions, GetPreviousValues(PreviousPin, Query), Node.StampRuntime);
			}
		});
	}

	// Samples the stamp its "Stamp" pin gives, once that, the positions and the previous values
	// are computed; a value that is no stamp of the kind samples as an invalid stamp.
	template <typename WrapperType, typename PositionsType, typename NodeType>
	void QueueSampleStampPin(const NodeType& Node, FVoxelGraphQuery& Query, const FVoxelInputPinRef& PreviousPin)
	{
		QueueInputs(Query, {&Node.StampPin, &Node.PositionPin, &PreviousPin});
		Query.Context.QueueTask([&Node, &Query, &PreviousPin]
		{
			const WrapperType* Wrapper = FindWrapper<WrapperType>(Node.StampPin.GetValue(Query));
			const PositionsType* Positions = FindBuffer<PositionsType>(Node.PositionPin.GetValue(Query));
			if (Positions)
			{
				// A missing wrapper becomes a null runtime, which SampleStamp reports. With
				// unusable positions the call is not reached, so the invalid stamp goes unreported
				// too.
				Node.SampleStamp(Query, *Positions, GetPreviousValues(PreviousPin, Query), Wrapper ? Wrapper->Runtime : nullptr);
			}
		});
	}

	// Writes the bounds of the stamp its "Stamp" pin gives, once that is computed.
	template <typename WrapperType, typename NodeType>
	void QueueWriteStampPinBounds(const NodeType& Node, FVoxelGraphQuery& Query)
	{
		// Bounds do not depend on where the stamp is sampled, so positions and previous values are
		// not computed for them.
		QueueInputs(Query, {&Node.StampPin});
		Query.Context.QueueTask([&Node, &Query]
		{
			const WrapperType* Wrapper = FindWrapper<WrapperType>(Node.StampPin.GetValue(Query));
			Node.WriteBounds(Query, Wrapper ? Wrapper->Runtime.Get() : nullptr);
		});
	}
}

// Heights are sampled with a default-constructed transform. The closing false puts the size check
// first: with both a bad buffer size and no stamp, only the size error is raised.
void FVoxelNode_SampleHeightStampBase::SampleStamp(FVoxelGraphQuery& Query, const FVoxelDoubleVector2DBuffer& Positions, const FVoxelFloatBuffer& PreviousValues, const TSharedPtr<const FVoxelHeightStampRuntime>& StampRuntime) const
{
	SampleStampAlone<FVoxelHeightSparseQuery>(*this, Query, Positions, PreviousValues, StampRuntime.Get(), FVoxelHeightTransform(), HeightPin, false);
}

void FVoxelNode_SampleHeightStampBase::WriteBounds(FVoxelGraphQuery& Query, const FVoxelHeightStampRuntime* StampRuntime) const
{
	FVoxelBox2D Bounds;
	if (StampRuntime)
	{
		const FVoxelBox LocalBounds = StampRuntime->GetLocalBounds();
		// The vertical extent is dropped: local bounds from (-100, -50, -10) to (100, 50, 30)
		// become a 2D box from (-100, -50) to (100, 50).
		Bounds = FVoxelBox2D(FVector2D(LocalBounds.Min.X, LocalBounds.Min.Y), FVector2D(LocalBounds.Max.X, LocalBounds.Max.Y));
	}
	else
	{
		// After the report the default-constructed box is still stored below, so a used bounds pin
		// gets a value either way.
		Report(*this, TEXT("{0}: Invalid stamp"));
	}
	if (BoundsPin.ValueSlotIndex != -1)
	{
		StoreOutput(Query, BoundsPin, FVoxelRuntimePinValue::Make(Bounds));
	}
}

void FVoxelNode_SampleVolumeStampBase::SampleStamp(FVoxelGraphQuery& Query, const FVoxelDoubleVectorBuffer& Positions, const FVoxelFloatBuffer& PreviousValues, const TSharedPtr<const FVoxelVolumeStampRuntime>& StampRuntime) const
{
	FVoxelVolumeTransform Identity;
	// No finite distance exceeds an infinite limit.
	Identity.MaxDistance = std::numeric_limits<float>::infinity();
	// The volume node tells of a missing stamp before any other fault.
	SampleStampAlone<FVoxelVolumeSparseQuery>(*this, Query, Positions, PreviousValues, StampRuntime.Get(), Identity, DistancePin, true);
}

// Follows the height version but keeps all three axes; a null runtime is reported and the default
// box is stored.
void FVoxelNode_SampleVolumeStampBase::WriteBounds(FVoxelGraphQuery& Query, const FVoxelVolumeStampRuntime* StampRuntime) const
{
	FVoxelBox Bounds;
	if (StampRuntime)
	{
		Bounds = StampRuntime->GetLocalBounds();
	}
	else
	{
		Report(*this, TEXT("{0}: Invalid stamp"));
	}
	if (BoundsPin.ValueSlotIndex != -1)
	{
		StoreOutput(Query, BoundsPin, FVoxelRuntimePinValue::Make(Bounds));
	}
}

// Compute and ExecutePin both read the StampRuntime made here, so this has to run before them. It
// is null when Stamp is unset or not a height stamp.
void FVoxelNode_SampleHeightStamp::Initialize(FVoxelPinRefInitializer& Initializer)
{
	FVoxelNode_SampleHeightStampBase::Initialize(Initializer);
	StampRuntime = MakeStampRuntime<FVoxelHeightStampRuntime>(Stamp);
}

void FVoxelNode_SampleHeightStamp::Compute(FVoxelGraphQuery& Query) const
{
	QueueSampleOwnStamp<FVoxelDoubleVector2DBuffer>(*this, Query, PreviousHeightPin);
}

// Writes at once instead of queueing a task, because the runtime is a member and no input pin is
// involved. ValueSlot is not consulted: the bounds pin is the one written here.
void FVoxelNode_SampleHeightStamp::ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const
{
	WriteBounds(Query, StampRuntime.Get());
}

void FVoxelNode_SampleHeightStampParameter::Compute(FVoxelGraphQuery& Query) const
{
	QueueSampleStampPin<FVoxelHeightGraphStampWrapper, FVoxelDoubleVector2DBuffer>(*this, Query, PreviousHeightPin);
}

// The stamp comes from a pin here, so the write has to wait in a task until that pin is computed.
void FVoxelNode_SampleHeightStampParameter::ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const
{
	QueueWriteStampPinBounds<FVoxelHeightGraphStampWrapper>(*this, Query);
}

// As for the height node, a stamp of the wrong kind leaves StampRuntime null, and sampling then
// reports it before looking at the buffers.
void FVoxelNode_SampleVolumeStamp::Initialize(FVoxelPinRefInitializer& Initializer)
{
	FVoxelNode_SampleVolumeStampBase::Initialize(Initializer);
	StampRuntime = MakeStampRuntime<FVoxelVolumeStampRuntime>(Stamp);
}

void FVoxelNode_SampleVolumeStamp::Compute(FVoxelGraphQuery& Query) const
{
	QueueSampleOwnStamp<FVoxelDoubleVectorBuffer>(*this, Query, PreviousDistancePin);
}

void FVoxelNode_SampleVolumeStamp::ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const
{
	WriteBounds(Query, StampRuntime.Get());
}

void FVoxelNode_SampleVolumeStampParameter::Compute(FVoxelGraphQuery& Query) const
{
	QueueSampleStampPin<FVoxelVolumeGraphStampWrapper, FVoxelDoubleVectorBuffer>(*this, Query, PreviousDistancePin);
}

void FVoxelNode_SampleVolumeStampParameter::ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const
{
	QueueWriteStampPinBounds<FVoxelVolumeGraphStampWrapper>(*this, Query);
}

void RegisterVoxelSampleStampRedirects()
{
	// These entries leave the function field null and name a node struct as the target, so calls
	// by these names lead to nodes.
	GVoxelFunctionRedirects->AddRedirect({TEXT("SampleHeightStamp"), nullptr, FVoxelNode_SampleHeightStamp::StaticStruct()});
	GVoxelFunctionRedirects->AddRedirect({TEXT("SampleVolumeStamp"), nullptr, FVoxelNode_SampleVolumeStamp::StaticStruct()});
}
