/*
 * Holds the root buffer's fallbacks, which concrete types must override, and the element type
 * lookup.
 */
#include "VoxelBuffer.h"
#include "VoxelBufferTypeRegistry.h"

TSharedRef<FVoxelBuffer> FVoxelBuffer::Gather(TConstArrayView<int32> Indices) const
{
	// Every concrete buffer gathers its own elements.
	checkNoEntry();
	// Only satisfies the return type, as a shared reference cannot be null.
	return MakeShared<FVoxelBuffer>();
}

TSharedRef<FVoxelBuffer> FVoxelBuffer::Replicate(TConstArrayView<int32> Counts, int32 NewNum) const
{
	checkNoEntry();
	return MakeShared<FVoxelBuffer>();
}

FVoxelPinType FVoxelBuffer::FindInnerType(const UScriptStruct* BufferStruct)
{
	return FVoxelBufferTypeRegistry::FindInnerType(BufferStruct);
}
