#include "HAL/PlatformTime.h"

#include <chrono>

namespace
{
	int64 NanosecondsSinceOrigin()
	{
		// Counting from the first use keeps Seconds() precise in a double for the life of the process.
		static const std::chrono::steady_clock::time_point Origin = std::chrono::steady_clock::now();
		return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - Origin).count();
	}
}

double FPlatformTime::Seconds()
{
	return double(NanosecondsSinceOrigin()) * 1.0e-9;
}

uint32 FPlatformTime::Cycles()
{
	return uint32(NanosecondsSinceOrigin() / 1000);
}

uint64 FPlatformTime::Cycles64()
{
	return uint64(NanosecondsSinceOrigin());
}
