#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"

// Which buffer structure carries a pin type, and which pin type a buffer structure carries.
// Built once from every loaded structure whose direct parent is a buffer base (deeper
// descendants are left out), by a start-up function that runs before the others or by
// the first lookup, whichever comes first:
//
//     if (const FVoxelBuffer::FMakeFunction MakeEmpty = FVoxelBufferTypeRegistry::FindMakeEmptyFunction(Type))
//     {
//         TSharedRef<FVoxelBuffer> Buffer = MakeEmpty();
//     }
//
// Never rebuilt: buffer structures of modules loaded later are not in it. The build takes
// no lock; it runs on the game thread at start-up, after which lookups only read. Of two
// structures sharing an inner type the last one visited wins.
class FVoxelBufferTypeRegistry
{
public:
	static void Initialize();

	// Null when no buffer structure carries the type.
	[[nodiscard]] static FVoxelBuffer::FMakeFunction FindMakeEmptyFunction(const FVoxelPinType& InnerType);
	[[nodiscard]] static FVoxelBuffer::FMakeFunction FindMakeDefaultFunction(const FVoxelPinType& InnerType);
	// Invalid for a structure that is not a registered buffer.
	[[nodiscard]] static FVoxelPinType FindInnerType(const UScriptStruct* BufferStruct);
};
