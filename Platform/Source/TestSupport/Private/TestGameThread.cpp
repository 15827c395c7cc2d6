/*
 * Drives the game thread's task queue by hand for tests: the timed wait and the simulated frame
 * both go through the same drain step.
 */
#include "TestGameThread.h"

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"

void FTestGameThread::Pump()
{
	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
}

bool FTestGameThread::PumpUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds)
{
	const double EndTime = FPlatformTime::Seconds() + TimeoutSeconds;
	while (true)
	{
		Pump();
		// Checked before the deadline, so even a zero timeout pumps and tests once.
		if (Condition())
		{
			return true;
		}
		if (FPlatformTime::Seconds() > EndTime)
		{
			return false;
		}
		FPlatformProcess::Sleep(0.0005f);
	}
}

void FTestGameThread::Frame(float DeltaTime)
{
	FTSTicker::GetCoreTicker().Tick(DeltaTime);
	Pump();
}
