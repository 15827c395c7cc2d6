/*
 * Settles at compile time whose counter answers: the sanitizer runtime's when one is detected,
 * otherwise the C library's.
 */
#include "Memory/VoxelTestProcessHeap.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// The check is nested because a preprocessor without __has_feature cannot parse the call.
#define VOXEL_TEST_SANITIZER_HEAP 1
#endif
#endif
#if !defined(VOXEL_TEST_SANITIZER_HEAP) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#define VOXEL_TEST_SANITIZER_HEAP 1
#endif

#include <cstddef>

#if defined(VOXEL_TEST_SANITIZER_HEAP)
// The sanitizer runtimes (gcc's and clang's alike) define this; gcc ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

int64 FVoxelTestProcessHeap::GetAllocatedBytes()
{
#if defined(VOXEL_TEST_SANITIZER_HEAP)
	return int64(__sanitizer_get_current_allocated_bytes());
#else
	const struct mallinfo2 Info = mallinfo2();
	// Blocks mapped directly are not counted in uordblks, so hblkhd adds them.
	return int64(Info.uordblks) + int64(Info.hblkhd);
#endif
}
