#pragma once

#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "TestGameThread.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

// Worker counts a test runs with: foreground, background.
struct FVoxelWorkerSetup
{
	uint32 NumForeground;
	uint32 NumBackground;
};

inline std::string PrintToString(const FVoxelWorkerSetup& Setup)
{
	return std::to_string(Setup.NumForeground) + "fg_" + std::to_string(Setup.NumBackground) + "bg";
}

// Runs each test with the scheduler restarted at the parameter's worker counts, restoring them after.
class FVoxelWorkersTest : public testing::TestWithParam<FVoxelWorkerSetup>
{
protected:
	void SetUp() override
	{
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		SavedForeground = Scheduler.GetNumForegroundWorkers();
		SavedBackground = Scheduler.GetNumBackgroundWorkers();
		Scheduler.RestartWorkers(GetParam().NumForeground, GetParam().NumBackground);
	}

	void TearDown() override
	{
		GVoxelNoAsync.store(false);
		LowLevelTasks::FScheduler::Get().RestartWorkers(SavedForeground, SavedBackground);
	}

	uint32 SavedForeground = 0;
	uint32 SavedBackground = 0;
};

#define VOXEL_INSTANTIATE_WORKER_SETUPS(FixtureName) \
	INSTANTIATE_TEST_SUITE_P(Workers, FixtureName, testing::Values(FVoxelWorkerSetup{1, 1}, FVoxelWorkerSetup{4, 4}), \
		[](const testing::TestParamInfo<FVoxelWorkerSetup>& Info) { return PrintToString(Info.param); })

// Drains the voxel game-thread queues and the engine's game-thread queue until the condition holds.
inline bool VoxelPumpUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds = 10.0)
{
	const double EndTime = FPlatformTime::Seconds() + TimeoutSeconds;
	while (!Condition())
	{
		if (FPlatformTime::Seconds() > EndTime)
		{
			return false;
		}
		FTestGameThread::Pump();
		FVoxelTaskContext::FlushGameThreadTasks();
		FPlatformProcess::Sleep(0.0001f);
	}
	return true;
}

// Waits, without running any game-thread work, until the condition holds.
inline bool VoxelWaitUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds = 10.0)
{
	const double EndTime = FPlatformTime::Seconds() + TimeoutSeconds;
	while (!Condition())
	{
		if (FPlatformTime::Seconds() > EndTime)
		{
			return false;
		}
		FPlatformProcess::Sleep(0.0001f);
	}
	return true;
}

// A gate background tasks block on until the test opens it.
struct FVoxelTestGate
{
	std::atomic<bool> bOpen{false};

	void Wait() const
	{
		while (!bOpen.load())
		{
			FPlatformProcess::Sleep(0.0001f);
		}
	}
	void Open()
	{
		bOpen.store(true);
	}
};
