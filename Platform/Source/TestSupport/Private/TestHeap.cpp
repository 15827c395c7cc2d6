#include "TestHeap.h"

#include "TestSkips.h"

#include <cstddef>

#if KAVRI_TEST_INSTRUMENTED
// The sanitizer runtimes (gcc's and clang's alike) define this; gcc ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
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
