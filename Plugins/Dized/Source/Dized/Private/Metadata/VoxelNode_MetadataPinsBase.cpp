#include "Metadata/VoxelNode_MetadataPinsBase.h"
#include "Metadata/VoxelMetadata.h"

void FVoxelNode_MetadataPinsBase::FixupMetadataPins()
{
	for (const FMetadataPin& Pin : MetadataPins)
	{
		RemovePin(Pin.PinRef.Name);
	}
	MetadataPins.Reset();
	for (const UVoxelMetadata* Metadata : MetadatasToQuery)
	{
		if (!Metadata || MetadataPins.ContainsByPredicate([&](const FMetadataPin& Pin) { return Pin.Metadata == FVoxelMetadataRef(Metadata); }))
		{
			continue;
		}
		FMetadataPin& Pin = MetadataPins.AddDefaulted_GetRef();
		Pin.Metadata = FVoxelMetadataRef(Metadata);
		Pin.PinRef = CreateOutputPin(Metadata->GetInnerType().GetBufferType(), Metadata->GetFName());
	}
}

void FVoxelNode_MetadataPinsBase::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FMetadataPin& Pin : MetadataPins)
	{
		Initializer.InitializeOutputPinRef(Pin.PinRef);
	}
}

void FVoxelNode_MetadataPinsBase::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupMetadataPins();
}
