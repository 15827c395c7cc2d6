#pragma once

#include "CoreTypes.h"

struct FApp
{
	/** Whether work should be spread over worker threads: a machine with one logical processor runs it inline. */
	static bool ShouldUseThreadingForPerformance();
};
