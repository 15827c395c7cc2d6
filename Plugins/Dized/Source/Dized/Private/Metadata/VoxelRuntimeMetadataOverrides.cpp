/*
 * Collects the metadata values that replace queried ones, keyed by metadata reference. An entry is
 * either a graph output, with its pin index and no constant, or a fixed value, with index -1 and a
 * constant buffer. Both factories end in AddFixedValues and return the result as const, and the
 * queries at the end just read the map.
 */
#include "Metadata/VoxelRuntimeMetadataOverrides.h"

#include "Buffers/VoxelBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "PinValues/VoxelRuntimePinValue.h"

TSharedRef<const FVoxelRuntimeMetadataOverrides> FVoxelRuntimeMetadataOverrides::Create(const FVoxelMetadataOverrides& MetadataOverrides)
{
	const TSharedRef<FVoxelRuntimeMetadataOverrides> Result = MakeShared<FVoxelRuntimeMetadataOverrides>();
	Result->AddFixedValues(MetadataOverrides);
	return Result;
}

// Pins go in first and fixed values second, so a fixed value replaces a pin for the same metadata.
// With pins 0 and 1 writing A and B and a fixed value for B, A keeps {0, null} and B becomes {-1,
// constant}.
TSharedRef<const FVoxelRuntimeMetadataOverrides> FVoxelRuntimeMetadataOverrides::CreateFromGraph(
	const FVoxelMetadataOverrides& MetadataOverrides,
	const TConstArrayView<FGraphPin> Pins,
	const UObject* Context)
{
	const TSharedRef<FVoxelRuntimeMetadataOverrides> Result = MakeShared<FVoxelRuntimeMetadataOverrides>();
	Result->Overrides.Reserve(MetadataOverrides.Overrides.Num() + Pins.Num());
	for (int32 PinIndex = 0; PinIndex < Pins.Num(); PinIndex++)
	{
		const FGraphPin& Pin = Pins[PinIndex];
		if (!Pin.Metadata.IsValid())
		{
			continue;
		}
		const UVoxelMetadata* Metadata = Cast<UVoxelMetadata>(Pin.Metadata.GetMetadata().Resolve());
		const FVoxelPinType InnerType = Metadata ? Metadata->GetInnerType() : FVoxelPinType();
		// A pin has to carry a plain buffer whose inner type equals the metadata's; single values
		// and buffer arrays are reported and skipped.
		if (!Pin.ValueType.IsBuffer() || Pin.ValueType.IsBufferArray() || !(Pin.ValueType.GetInnerType() == InnerType))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Mismatched pin type for Metadata {1}: Pin type is {2}, metadata type is {3}"),
				Context, Metadata, Pin.ValueType.GetInnerType().ToString(), InnerType.ToString());
			continue;
		}
		// Between two pins for one metadata the first stays and the second is reported.
		if (Result->Overrides.Find(Pin.Metadata))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Metadata {1} is outputted multiple times"), Context, Metadata);
			continue;
		}
		Result->Overrides.FindOrAdd(Pin.Metadata) = FOverride{PinIndex, nullptr};
	}
	Result->AddFixedValues(MetadataOverrides);
	return Result;
}

void FVoxelRuntimeMetadataOverrides::AddFixedValues(const FVoxelMetadataOverrides& MetadataOverrides)
{
	Overrides.Reserve(Overrides.Num() + MetadataOverrides.Overrides.Num());
	for (const FVoxelMetadataOverride& Override : MetadataOverrides.Overrides)
	{
		if (!Override.Metadata || !Override.Value.IsValid())
		{
			continue;
		}
		const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeFromPinValue(Override.Metadata->GetInnerType(), Override.Value);
		if (!Value.IsValid())
		{
			// A value of another type than the channel's: nothing to write.
			continue;
		}
		// Plain assignment: among fixed values for the same metadata the last one wins, with no
		// error.
		Overrides.FindOrAdd(FVoxelMetadataRef(Override.Metadata.Get())) = FOverride{-1, FVoxelBuffer::MakeConstant(Value)};
	}
}

bool FVoxelRuntimeMetadataOverrides::HasAnyQueriedMetadata(const TConstArrayView<FVoxelMetadataRef> MetadatasToQuery) const
{
	for (const auto& It : Overrides)
	{
		if (MetadatasToQuery.Contains(It.Key))
		{
			return true;
		}
	}
	return false;
}

bool FVoxelRuntimeMetadataOverrides::Identical(const FVoxelRuntimeMetadataOverrides& Other) const
{
	// With equal counts, finding each of the other map's keys here proves the key sets match, so
	// one direction of lookup is enough.
	if (Overrides.Num() != Other.Overrides.Num())
	{
		return false;
	}
	for (const auto& It : Other.Overrides)
	{
		const FOverride* Mine = Overrides.Find(It.Key);
		if (!Mine || Mine->PinIndex != It.Value.PinIndex || Mine->Constant.IsValid() != It.Value.Constant.IsValid())
		{
			return false;
		}
		// Both sides are known to have a constant at this point; the struct types are compared
		// before Identical looks at the contents.
		if (Mine->Constant &&
			(Mine->Constant->GetStruct() != It.Value.Constant->GetStruct() || !Mine->Constant->Identical(*It.Value.Constant)))
		{
			return false;
		}
	}
	return true;
}
