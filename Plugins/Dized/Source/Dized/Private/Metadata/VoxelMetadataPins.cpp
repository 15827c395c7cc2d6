/*
 * Keeps a node's variable list of metadata pins in step with its array of metadata assets. Fixup
 * drops the old pins and creates one per distinct asset, named after it and typed as a buffer of
 * its inner type. Initialize then hands those pin references to the initializer. Both come in an
 * input and an output form.
 */
#include "Metadata/VoxelMetadataPins.h"
#include "Metadata/VoxelMetadata.h"

namespace
{
	template <typename PinRefType>
	void FixupPins(FVoxelNode& Node, TArray<TObjectPtr<UVoxelMetadata>>& Metadatas, TArray<TVoxelMetadataPin<PinRefType>>& Pins)
	{
		for (const TVoxelMetadataPin<PinRefType>& Pin : Pins)
		{
			// The old names are known here only from Pins, so removal comes before the reset.
			Node.RemovePin(Pin.PinRef.Name);
		}
		Pins.Reset();

		VoxelMetadataPins::RemoveDuplicates(Metadatas);
		for (const UVoxelMetadata* Metadata : Metadatas)
		{
			// An unset entry stays in Metadatas but gets no pin: {A, null, A, null} shrinks to {A,
			// null} and makes one pin.
			if (!Metadata)
			{
				continue;
			}
			TVoxelMetadataPin<PinRefType>& Pin = Pins.AddDefaulted_GetRef();
			Pin.Metadata = FVoxelMetadataRef(Metadata);
			const FVoxelPinType Type = Metadata->GetInnerType().GetBufferType();
			if constexpr (std::is_same_v<PinRefType, FVoxelOutputPinRef>)
			{
				Pin.PinRef = Node.CreateOutputPin(Type, Metadata->GetFName());
			}
			else
			{
				Pin.PinRef = Node.CreateInputPin(Type, Metadata->GetFName());
			}
		}
	}
}

// The first occurrence of each asset stays, in the original order.
void VoxelMetadataPins::RemoveDuplicates(TArray<TObjectPtr<UVoxelMetadata>>& Metadatas)
{
	TArray<TObjectPtr<UVoxelMetadata>> Unique;
	Unique.Reserve(Metadatas.Num());
	for (const TObjectPtr<UVoxelMetadata>& Metadata : Metadatas)
	{
		if (!Unique.Contains(Metadata))
		{
			Unique.Add(Metadata);
		}
	}
	Metadatas = MoveTemp(Unique);
}

void VoxelMetadataPins::Fixup(FVoxelNode& Node, TArray<TObjectPtr<UVoxelMetadata>>& Metadatas, TArray<FVoxelMetadataOutputPin>& Pins)
{
	FixupPins(Node, Metadatas, Pins);
}

void VoxelMetadataPins::Fixup(FVoxelNode& Node, TArray<TObjectPtr<UVoxelMetadata>>& Metadatas, TArray<FVoxelMetadataInputPin>& Pins)
{
	FixupPins(Node, Metadatas, Pins);
}

void VoxelMetadataPins::Initialize(FVoxelPinRefInitializer& Initializer, TArray<FVoxelMetadataOutputPin>& Pins)
{
	for (FVoxelMetadataOutputPin& Pin : Pins)
	{
		Initializer.InitializeOutputPinRef(Pin.PinRef);
	}
}

void VoxelMetadataPins::Initialize(FVoxelPinRefInitializer& Initializer, TArray<FVoxelMetadataInputPin>& Pins)
{
	for (FVoxelMetadataInputPin& Pin : Pins)
	{
		Initializer.InitializeInputPinRef(Pin.PinRef);
	}
}
