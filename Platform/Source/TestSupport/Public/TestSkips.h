#pragma once

#include <gtest/gtest.h>

// A test that skips everywhere tests nothing: a test skips only where the processor lacks what it
// exercises, and says what that is. No other GTEST_SKIP is written (the ctest case
// TestSupport.SkipsOnlyForAMissingCpuFeature checks the test sources):
//
//	if (!bHasAvx2)
//	{
//		KAVRI_SKIP_WITHOUT_CPU_FEATURES("AVX2 and FMA") << ", which the avx2 variant needs";
//	}
#define KAVRI_SKIP_WITHOUT_CPU_FEATURES(Features) GTEST_SKIP() << "this processor lacks " << Features

// A test that cannot apply to a kind of build is not built into it, rather than skipped there:
// KAVRI_TEST_INSTRUMENTED is 1 in builds with the address or thread sanitizer, whose code is not
// the code that ships.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KAVRI_TEST_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KAVRI_TEST_INSTRUMENTED 1
#endif
#endif
#ifndef KAVRI_TEST_INSTRUMENTED
#define KAVRI_TEST_INSTRUMENTED 0
#endif

// A test that needs what only a process of its own has (a registration phase not run yet, a
// registry still empty) calls this where the process running it has lost that: the test runs again
// in a process of its own (this program, filtered to the test), whose result stands for it here.
// ctest runs each test in a process of its own already; a run of many tests in one process needs it.
//
//	if (FDelayedAutoRegisterHelper::HasPhaseRun(Phase))
//	{
//		RunThisTestInAProcessOfItsOwn();
//		return;
//	}
void RunThisTestInAProcessOfItsOwn();
