#include "TestHeap.h"

#include "TestSkips.h"

#if KAVRI_TEST_INSTRUMENTED
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

size_t GetTestHeapBytes()
{
#if KAVRI_TEST_INSTRUMENTED
	// The sanitizers serve malloc themselves; glibc's counters do not see those blocks.
	return __sanitizer_get_current_allocated_bytes();
#else
	const struct mallinfo2 Info = mallinfo2();
	return Info.uordblks + Info.hblkhd;
#endif
}
