#include "Metadata/VoxelPreviewDataNode_BaseMetadata.h"
#include "Metadata/VoxelMetadata.h"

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
