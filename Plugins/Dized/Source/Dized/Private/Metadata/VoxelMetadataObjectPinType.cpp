/*
 * Converts between a graph value holding a metadata reference structure and the metadata object it
 * stands for.
 */
#include "Metadata/VoxelMetadataObjectPinType.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataRef.h"

FVoxelObjectPtr FVoxelMetadataObjectPinType::GetObject(const UScriptStruct* InStruct, const void* Memory) const
{
	if (InStruct != Struct || !Memory)
	{
		return {};
	}
	return static_cast<const FVoxelMetadataRef*>(Memory)->GetMetadata();
}

FVoxelInstancedStruct FVoxelMetadataObjectPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelInstancedStruct Result;
	if (!Struct)
	{
		return Result;
	}
	Result.InitializeAs(Struct);
	if (const UVoxelMetadata* Metadata = Cast<UVoxelMetadata>(Object))
	{
		// Only Index is copied, because Struct may be a type derived from FVoxelMetadataRef. Any
		// other object leaves the structure at its defaults.
		static_cast<FVoxelMetadataRef*>(Result.GetStructMemory())->Index = FVoxelMetadataRef(Metadata).Index;
	}
	return Result;
}
