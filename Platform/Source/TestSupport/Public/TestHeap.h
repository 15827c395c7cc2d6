#pragma once

#include <cstddef>

// What the process's allocator itself counts as held by live allocations, in bytes: glibc's
// arenas and mapped blocks, or the sanitizer's allocator in builds whose allocator it replaces.
// A bound on what an input makes the code hold is checked against this, taken before and after
// (with what the code under test keeps still alive), never against a counter of the code's own.
// Every thread's allocations count; call it with no other test work running.
//
//	const size_t Before = GetTestHeapBytes();
//	Load(Input, Output);
//	EXPECT_LE(GetTestHeapBytes() - std::min(GetTestHeapBytes(), Before), 4 * Input.Num());
size_t GetTestHeapBytes();
