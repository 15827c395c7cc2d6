#pragma once

// What the height and the volume graph stamp runtimes share: the checks of their once-per-stamp
// outputs, the defaults of unconnected inputs, the per-query graph parameters, and the steps both
// runtimes take, written once over what differs between the kinds (TVoxelGraphStampKind):
//
//     bool FVoxelVolumeGraphStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
//     {
//         return VoxelGraphStamp::InitializeEvaluator(*this, DependencyCollector);
//     }

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"
#include "UObject/Class.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Nodes/VoxelNodePin.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Stamps/Graphs/VoxelGraphStampEnvironment.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/VoxelStampBlend.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Query/VoxelLayerQueries.h"
#include "UObject/UnrealType.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

namespace VoxelGraphStamp
{
	// Value lies beyond the enumeration's largest declared value.
	inline bool IsOutsideEnum(const UEnum* Enum, const uint8 Value)
	{
		const int64 Limit = Enum->ContainsExistingMax() ? Enum->GetMaxEnumValue() : Enum->GetMaxEnumValue() + 1;
		return int64(Value) >= Limit;
	}

	// Finite, ordered on every axis, and not the all-zero box an unset "Bounds" pin gives.
	inline bool IsValidBounds(const FVoxelBox2D& Bounds)
	{
		return FMath::IsFinite(Bounds.Min.X) && FMath::IsFinite(Bounds.Min.Y) && FMath::IsFinite(Bounds.Max.X) && FMath::IsFinite(Bounds.Max.Y)
			&& Bounds.Min.X <= Bounds.Max.X && Bounds.Min.Y <= Bounds.Max.Y
			&& !Bounds.IsZero();
	}
	inline bool IsValidBounds(const FVoxelBox& Bounds)
	{
		return Bounds.IsFinite()
			&& Bounds.Min.X <= Bounds.Max.X && Bounds.Min.Y <= Bounds.Max.Y && Bounds.Min.Z <= Bounds.Max.Z
			&& !Bounds.IsZero();
	}
}

namespace VoxelGraphStamp
{
	// The constant an unconnected float input reads; unset for a connected one.
	inline TOptional<float> GetUnconnectedFloat(const FVoxelInputPinRef& Pin)
	{
		if (Pin.ProducerNode)
		{
			return {};
		}
		const FVoxelBuffer* Buffer = Pin.DefaultValue.GetBuffer();
		if (Buffer && Buffer->Num() == 1)
		{
			return static_cast<const FVoxelFloatBuffer&>(*Buffer)[0];
		}
		if (!Buffer && Pin.DefaultValue.GetType().GetInternalType() == EVoxelPinInternalType::Float)
		{
			return Pin.DefaultValue.Get<float>();
		}
		return {};
	}

	// The blends a "SurfaceType" pin produced: one per position, or one constant.
	inline TArray<FVoxelSurfaceTypeBlend> ReadSurfaceTypes(const FVoxelRuntimePinValue& Value)
	{
		TArray<FVoxelSurfaceTypeBlend> Result;
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		if (!Buffer || !Buffer->GetStruct()->IsChildOf(FVoxelSurfaceTypeBlendBuffer::StaticStruct()))
		{
			return Result;
		}
		const FVoxelSurfaceTypeBlendBuffer& Blends = static_cast<const FVoxelSurfaceTypeBlendBuffer&>(*Buffer);
		Result.Reserve(Blends.Num());
		for (int32 Index = 0; Index < Blends.Num(); Index++)
		{
			Result.Add(Blends[Index]);
		}
		return Result;
	}

	// Sets the outputs' surface types from the "SurfaceType" pin: evaluated when connected, else
	// the stored default.
	inline void SetSurfaceTypes(FVoxelStampOutputs& Outputs, const FVoxelInputPinRef& Pin, FVoxelGraphQuery& GraphQuery)
	{
		if (Pin.ProducerNode)
		{
			Outputs.GetSurfaceTypes = [&Pin, &GraphQuery] { return ReadSurfaceTypes(Pin.GetSynchronous(GraphQuery)); };
			return;
		}
		const TArray<FVoxelSurfaceTypeBlend> Default = ReadSurfaceTypes(Pin.DefaultValue);
		if (Default.Num() > 0)
		{
			Outputs.SurfaceTypeDefault = Default[0];
		}
	}

	// The output node's metadata entries as the stamp's metadata pins, each channel read once.
	inline TArray<FVoxelRuntimeMetadataOverrides::FGraphPin> EvaluateMetadataPins(const FVoxelOutputNode_MetadataBase& Output, FVoxelGraphQuery& Query)
	{
		TArray<FVoxelRuntimeMetadataOverrides::FGraphPin> Pins;
		for (const FVoxelOutputNode_MetadataBase::FMetadataEntry& Entry : Output.MetadataEntries)
		{
			FVoxelRuntimeMetadataOverrides::FGraphPin& Pin = Pins.AddDefaulted_GetRef();
			const FVoxelRuntimePinValue Name = Entry.NamePin.GetSynchronous(Query);
			if (const FVoxelMetadataRef* Ref = Name.GetStruct() && !Name.GetType().IsBuffer() && Name.GetStruct()->IsChildOf(FVoxelMetadataRef::StaticStruct())
				? static_cast<const FVoxelMetadataRef*>(Name.GetStructMemory(FVoxelMetadataRef::StaticStruct()))
				: nullptr)
			{
				Pin.Metadata = *Ref;
			}
			Pin.ValueType = Entry.ValuePin.Type;
		}
		return Pins;
	}

	// Pin i of the overrides reads the value pin of entry i, per query.
	inline void SetMetadata(FVoxelStampOutputs& Outputs, const FVoxelOutputNode_MetadataBase& Output, FVoxelGraphQuery& GraphQuery)
	{
		if (Output.MetadataEntries.IsEmpty())
		{
			return;
		}
		Outputs.GetMetadata = [&Output, &GraphQuery](const int32 PinIndex) -> TSharedPtr<const FVoxelBuffer>
		{
			if (!Output.MetadataEntries.IsValidIndex(PinIndex))
			{
				return nullptr;
			}
			const FVoxelRuntimePinValue Value = Output.MetadataEntries[PinIndex].ValuePin.GetSynchronous(GraphQuery);
			const FVoxelBuffer* Buffer = Value.GetBuffer();
			return Buffer ? TSharedPtr<const FVoxelBuffer>(Value.GetSharedStructMemory(), Buffer) : nullptr;
		};
	}

	// The per-query context of a stamp's graph, in the order every evaluation for a layer query
	// adds it: level of detail, layer query, stamp-local positions, then the stamp's own query
	// record (FHeightQuery or FVolumeQuery).
	template <typename StampQueryType, typename TransformType, typename PositionType, typename PositionsType>
	void AddQueryParameters(FVoxelGraphQuery& GraphQuery, const FVoxelQuery& Query, const TransformType& Transform, const FVoxelPreviousStamps* Previous, const PositionsType& Positions)
	{
		GraphQuery.AddParameter<FVoxelGraphParameters::FLOD>().Value = Query.LOD;
		GraphQuery.AddParameter<FVoxelGraphParameters::FQuery>().Query = &Query;
		GraphQuery.AddParameter<PositionType>().SetLocalDouble(Positions);
		StampQueryType& StampQuery = GraphQuery.AddParameter<StampQueryType>();
		StampQuery.Query = &Query;
		StampQuery.Transform = &Transform;
		StampQuery.PreviousStamps = Previous;
	}
}

// What differs between the height and the volume graph stamp runtimes, for the templates below.
template <typename RuntimeType>
struct TVoxelGraphStampKind;

template <>
struct TVoxelGraphStampKind<FVoxelHeightGraphStampRuntime>
{
	using FStamp = FVoxelHeightGraphStamp;
	using FStampBase = FVoxelHeightStamp;
	using FOutputNode = FVoxelOutputNode_OutputHeight;
	using FLayer = UVoxelHeightLayer;
	using FLayerObject = FVoxelHeightLayerObject;
	using FBlendMode = EVoxelHeightBlendMode;
	using FBulkQuery = FVoxelHeightBulkQuery;
	using FSparseQuery = FVoxelHeightSparseQuery;
	using FTransform = FVoxelHeightTransform;
	using FStampQuery = FVoxelGraphParameters::FHeightQuery;
	using FPosition = FVoxelGraphParameters::FPosition2D;

	static const FStamp* GetStamp(const FVoxelHeightGraphStampRuntime& Runtime)
	{
		return Runtime.HeightGraphStamp;
	}
	static TSharedPtr<FVoxelGraphEnvironment> CreateEnvironment(FStamp& Stamp, const FVoxelStampRuntime& Runtime, FVoxelDependencyCollector& DependencyCollector)
	{
		return CreateHeightStampEnvironment(Stamp, Stamp, Runtime, DependencyCollector);
	}
	static const FVoxelInputPinRef& GetValuePin(const FOutputNode& Output)
	{
		return Output.HeightPin;
	}
	static const TFunction<void(const FBulkQuery&)>& GetBulkBelow(const FVoxelPreviousStamps& PreviousStamps)
	{
		return PreviousStamps.HeightBulk;
	}
	static void Blend(const FVoxelHeightGraphStampRuntime& Runtime, const FBulkQuery& Query, const FTransform& Payload, const FVoxelFloatBuffer& Values, const FVoxelDoubleVector2DBuffer& Positions)
	{
		FVoxelStampUtilities::BlendHeights(Runtime, Query, Payload, Values, Positions);
	}
	static void ApplySparse(const FVoxelHeightGraphStampRuntime& Runtime, const FSparseQuery& Query, const FTransform& Payload, FVoxelGraphQuery& GraphQuery, const FVoxelStampOutputs& Outputs, const FVoxelDoubleVector2DBuffer& Positions)
	{
		FVoxelStampUtilities::ApplyHeightsSparse(Runtime, Query, Payload, *Runtime.MetadataOverrides, &GraphQuery, Outputs, Positions);
	}
};

template <>
struct TVoxelGraphStampKind<FVoxelVolumeGraphStampRuntime>
{
	using FStamp = FVoxelVolumeGraphStamp;
	using FStampBase = FVoxelVolumeStamp;
	using FOutputNode = FVoxelOutputNode_OutputVolume;
	using FLayer = UVoxelVolumeLayer;
	using FLayerObject = FVoxelVolumeLayerObject;
	using FBlendMode = EVoxelVolumeBlendMode;
	using FBulkQuery = FVoxelVolumeBulkQuery;
	using FSparseQuery = FVoxelVolumeSparseQuery;
	using FTransform = FVoxelVolumeTransform;
	using FStampQuery = FVoxelGraphParameters::FVolumeQuery;
	using FPosition = FVoxelGraphParameters::FPosition3D;

	static const FStamp* GetStamp(const FVoxelVolumeGraphStampRuntime& Runtime)
	{
		return Runtime.VolumeGraphStamp;
	}
	static TSharedPtr<FVoxelGraphEnvironment> CreateEnvironment(FStamp& Stamp, const FVoxelStampRuntime& Runtime, FVoxelDependencyCollector& DependencyCollector)
	{
		return CreateVolumeStampEnvironment(Stamp, Stamp, Runtime, DependencyCollector);
	}
	static const FVoxelInputPinRef& GetValuePin(const FOutputNode& Output)
	{
		return Output.DistancePin;
	}
	static const TFunction<void(const FBulkQuery&)>& GetBulkBelow(const FVoxelPreviousStamps& PreviousStamps)
	{
		return PreviousStamps.VolumeBulk;
	}
	static void Blend(const FVoxelVolumeGraphStampRuntime& Runtime, const FBulkQuery& Query, const FTransform& Payload, const FVoxelFloatBuffer& Values, const FVoxelDoubleVectorBuffer&)
	{
		FVoxelStampUtilities::BlendDistances(Runtime, Query, Payload, Values);
	}
	static void ApplySparse(const FVoxelVolumeGraphStampRuntime& Runtime, const FSparseQuery& Query, const FTransform& Payload, FVoxelGraphQuery& GraphQuery, const FVoxelStampOutputs& Outputs, const FVoxelDoubleVectorBuffer& Positions)
	{
		FVoxelStampUtilities::ApplyDistancesSparse(Runtime, Query, Payload, *Runtime.MetadataOverrides, &GraphQuery, Outputs, Positions);
	}
};

namespace VoxelGraphStamp
{
	// The stamp type's "ParameterOverrides" property, found once.
	template <typename StampType>
	FProperty* FindParameterOverridesProperty()
	{
		static FProperty* const Property = FindFProperty<FProperty>(StampType::StaticStruct(), TEXT("ParameterOverrides"));
		return Property;
	}

	// The stamp as its overrides owner, sharing the stamp's own reference count.
	template <typename StampType>
	TSharedPtr<IVoxelParameterOverridesOwner> MakeOwnerSharedPtr(const StampType& Stamp)
	{
		return TSharedPtr<IVoxelParameterOverridesOwner>(Stamp.WeakSelf.Weak.Pin(), const_cast<StampType*>(&Stamp));
	}

	// Compiles the stamp's graph into Runtime.Evaluator. False without a graph, without an
	// environment, or when the graph has no output node of the kind.
	template <typename RuntimeType>
	bool InitializeEvaluator(RuntimeType& Runtime, FVoxelDependencyCollector& DependencyCollector)
	{
		using FKind = TVoxelGraphStampKind<RuntimeType>;
		if (!FKind::GetStamp(Runtime)->Graph)
		{
			return false;
		}
		// The runtime owns its copy: building the environment may reconcile its overrides.
		typename FKind::FStamp& Stamp = const_cast<typename FKind::FStamp&>(*FKind::GetStamp(Runtime));
		const TSharedPtr<FVoxelGraphEnvironment> Environment = FKind::CreateEnvironment(Stamp, Runtime, DependencyCollector);
		if (!Environment)
		{
			return false;
		}
		Runtime.Evaluator = FVoxelNodeEvaluator::Create(FKind::FOutputNode::StaticStruct(), Environment.ToSharedRef());
		return Runtime.Evaluator.IsValid();
	}

	// What the once-per-stamp outputs set besides the bounds: the metadata overrides, then the
	// layer and blend-mode overrides, written into the runtime's stamp copy.
	template <typename RuntimeType>
	void ApplyOnceOutputs(RuntimeType& Runtime, const typename TVoxelGraphStampKind<RuntimeType>::FOutputNode& Output, FVoxelGraphQuery& Query)
	{
		using FKind = TVoxelGraphStampKind<RuntimeType>;
		const typename FKind::FStamp& GraphStamp = *FKind::GetStamp(Runtime);
		Runtime.MetadataOverrides = FVoxelRuntimeMetadataOverrides::CreateFromGraph(GraphStamp.MetadataOverrides, EvaluateMetadataPins(Output, Query), static_cast<const UObject*>(GraphStamp.Graph.Get()));

		typename FKind::FStampBase& Stamp = static_cast<typename FKind::FStampBase&>(Runtime.GetMutableStamp());
		Stamp.bDisableEditingLayers = Output.EnableLayerOverridePin.GetSynchronous(Query).template Get<bool>();
		Stamp.bDisableEditingBlendMode = Output.EnableBlendModeOverridePin.GetSynchronous(Query).template Get<bool>();
		if (Stamp.bDisableEditingLayers)
		{
			Stamp.Layer = Cast<typename FKind::FLayer>(Output.LayerOverridePin.GetSynchronous(Query).template Get<typename FKind::FLayerObject>().Layer.Resolve());
			Stamp.AdditionalLayers.Empty();
		}
		if (Stamp.bDisableEditingBlendMode)
		{
			Stamp.BlendMode = typename FKind::FBlendMode(Output.BlendModeOverridePin.GetSynchronous(Query).template Get<uint8>());
		}
	}

	// Evaluates the graph's value pin over a dense query and blends it in.
	template <typename RuntimeType>
	void ApplyBulk(const RuntimeType& Runtime, const typename TVoxelGraphStampKind<RuntimeType>::FBulkQuery& Query, const typename TVoxelGraphStampKind<RuntimeType>::FTransform& Payload)
	{
		using FKind = TVoxelGraphStampKind<RuntimeType>;
		if (!Runtime.AffectsShape())
		{
			// An override hides what lies below even when it writes no values: the stamps below
			// still write theirs.
			if (Runtime.IsOverride() && Query.PreviousStamps && FKind::GetBulkBelow(*Query.PreviousStamps))
			{
				typename FKind::FBulkQuery Below = Query;
				Below.PreviousStamps = nullptr;
				FKind::GetBulkBelow(*Query.PreviousStamps)(Below);
			}
			return;
		}

		const auto Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
		const TUniquePtr<FVoxelGraphContext> Context = Runtime.Evaluator.MakeContext(Query.Query->DependencyCollector);
		FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
		AddQueryParameters<typename FKind::FStampQuery, typename FKind::FTransform, typename FKind::FPosition>(GraphQuery, *Query.Query, Payload, Query.PreviousStamps, Positions);

		const FVoxelRuntimePinValue Values = FKind::GetValuePin(Runtime.Evaluator.template GetNode<typename FKind::FOutputNode>()).GetSynchronous(GraphQuery);
		FKind::Blend(Runtime, Query, Payload, Values.template Get<FVoxelFloatBuffer>(), Positions);
	}

	// Evaluates the value, surface-type, metadata and alpha pins over a list of points and applies
	// them; an unconnected alpha is one constant.
	template <typename RuntimeType>
	void ApplySparse(const RuntimeType& Runtime, const typename TVoxelGraphStampKind<RuntimeType>::FSparseQuery& Query, const typename TVoxelGraphStampKind<RuntimeType>::FTransform& Payload)
	{
		using FKind = TVoxelGraphStampKind<RuntimeType>;
		const typename FKind::FOutputNode& Output = Runtime.Evaluator.template GetNode<typename FKind::FOutputNode>();
		const auto Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
		const TUniquePtr<FVoxelGraphContext> Context = Runtime.Evaluator.MakeContext(Query.Query->DependencyCollector);
		FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
		AddQueryParameters<typename FKind::FStampQuery, typename FKind::FTransform, typename FKind::FPosition>(GraphQuery, *Query.Query, Payload, Query.PreviousStamps, Positions);

		FVoxelStampOutputs Outputs;
		Outputs.GetValues = [&] { return FKind::GetValuePin(Output).GetSynchronous(GraphQuery).template Get<FVoxelFloatBuffer>(); };
		SetSurfaceTypes(Outputs, Output.SurfaceTypePin, GraphQuery);
		SetMetadata(Outputs, Output, GraphQuery);
		if (const TOptional<float> Alpha = GetUnconnectedFloat(Output.AlphaPin))
		{
			Outputs.AlphaDefault = *Alpha;
		}
		else
		{
			Outputs.GetAlphas = [&] { return Output.AlphaPin.GetSynchronous(GraphQuery).template Get<FVoxelFloatBuffer>(); };
		}
		FKind::ApplySparse(Runtime, Query, Payload, GraphQuery, Outputs, Positions);
	}
}
