#pragma once

#include "CoreMinimal.h"

#include <cstdlib>

// Counts the heap allocations of the measured loops on the thread that runs them: every allocation
// goes through malloc (the engine allocator included), so the loops are counted at the source.
//
//   GNumAllocations = 0;
//   GCounting = true;
//   ... the loop ...
//   GCounting = false;
//
// It replaces the program's malloc, calloc and realloc: include it from one source of a benchmark
// program only. The counters are per thread; work handed to other threads is not counted.
extern "C" void* __libc_malloc(size_t Size);
extern "C" void* __libc_calloc(size_t Count, size_t Size);
extern "C" void* __libc_realloc(void* Pointer, size_t Size);
namespace
{
	thread_local bool GCounting = false;
	thread_local int64 GNumAllocations = 0;
	void Count()
	{
		if (GCounting)
		{
			++GNumAllocations;
		}
	}
}
extern "C" void* malloc(size_t Size)
{
	Count();
	return __libc_malloc(Size);
}
extern "C" void* calloc(size_t Count_, size_t Size)
{
	Count();
	return __libc_calloc(Count_, Size);
}
extern "C" void* realloc(void* Pointer, size_t Size)
{
	Count();
	return __libc_realloc(Pointer, Size);
}
