#pragma once

// The process's heap as the allocator counts it, for tests and fuzz targets that hold code to a
// bound in real memory rather than in the code's own count of it:
//
//     const int64 Before = FVoxelTestProcessHeap::GetAllocatedBytes();
//     RunHostilePeer();
//     EXPECT_LE(FVoxelTestProcessHeap::GetAllocatedBytes() - Before, StatedBound + Slack);
//
// In a plain build: the C allocator's bytes in use, arenas and mapped blocks of every thread
// (mallinfo2). Under a sanitizer, whose allocator the C allocator does not see: the sanitizer's
// own count of allocated bytes. Any thread; what other threads allocate meanwhile is counted too.

#include "CoreMinimal.h"

namespace FVoxelTestProcessHeap
{
	int64 GetAllocatedBytes();
}
