/*
 * Decides whether threads pay off: the platform must support them and offer a second core,
 * hyperthreads counted.
 */
#include "Misc/App.h"

#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"

bool FApp::ShouldUseThreadingForPerformance()
{
	return FPlatformProcess::SupportsMultithreading() && FPlatformMisc::NumberOfCoresIncludingHyperthreads() > 1;
}
