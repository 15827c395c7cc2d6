/*
 * Runs the shared VoxelMetadataPins helpers on this node's pins: Fixup after the base class has
 * deserialized, Initialize when pin references are set up.
 */
#include "Metadata/VoxelNode_MetadataPinsBase.h"

void FVoxelNode_MetadataPinsBase::FixupMetadataPins()
{
	VoxelMetadataPins::Fixup(*this, MetadatasToQuery, MetadataPins);
}

void FVoxelNode_MetadataPinsBase::Initialize(FVoxelPinRefInitializer& Initializer)
{
	VoxelMetadataPins::Initialize(Initializer, MetadataPins);
}

void FVoxelNode_MetadataPinsBase::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupMetadataPins();
}
