#pragma once

// What the height and the volume graph stamp runtimes share: the checks of their once-per-stamp
// outputs, the defaults of unconnected inputs and the per-query graph parameters.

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
#include "Stamps/VoxelGraphStampOutputNodes.h"
#include "Stamps/VoxelStampBlend.h"
#include "Stamps/VoxelStampGraphParameters.h"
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
