#include "Metadata/VoxelPreviewDataNode_BaseMetadata.h"
#include "Metadata/VoxelMetadata.h"
#include "Runtime/VoxelGraphContext.h"

void FVoxelPreviewDataNode_BaseMetadata::FixupMetadataPins()
{
	for (const FMetadataPin& Pin : MetadataPins)
	{
		RemovePin(Pin.PinRef.Name);
	}
	MetadataPins.Reset();

	TArray<TObjectPtr<UVoxelMetadata>> Unique;
	for (const TObjectPtr<UVoxelMetadata>& Metadata : MetadatasToQuery)
	{
		if (!Unique.Contains(Metadata))
		{
			Unique.Add(Metadata);
		}
	}
	MetadatasToQuery = MoveTemp(Unique);

	for (const UVoxelMetadata* Metadata : MetadatasToQuery)
	{
		if (!Metadata)
		{
			continue;
		}
		FMetadataPin& Pin = MetadataPins.AddDefaulted_GetRef();
		Pin.Metadata = FVoxelMetadataRef(Metadata);
		Pin.PinRef = CreateInputPin(Metadata->GetInnerType().GetBufferType(), Metadata->GetFName());
	}
}

void FVoxelPreviewDataNode_BaseMetadata::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FMetadataPin& Pin : MetadataPins)
	{
		Initializer.InitializeInputPinRef(Pin.PinRef);
	}
}

void FVoxelPreviewDataNode_BaseMetadata::PostSerialize()
{
	FVoxelPreviewDataNode::PostSerialize();
	FixupMetadataPins();
}

const TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>& FVoxelPreviewDataNode_BaseMetadata::MakeMetadataPinMap(FVoxelGraphContext& Context) const
{
	TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>& Map = Context.New<TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>>();
	for (const FMetadataPin& Pin : MetadataPins)
	{
		// The first pin of a channel wins.
		if (!Map.Contains(Pin.Metadata))
		{
			Map.Add(Pin.Metadata, &Pin.PinRef);
		}
	}
	return Map;
}
