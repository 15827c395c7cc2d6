#pragma once

#include "Async/Fundamental/Scheduler.h"

#include <gtest/gtest.h>

// Gives every test the worker counts the test main started with, whatever the test restarted.
class FSchedulerTestBase : public testing::Test
{
protected:
	void SetUp() override
	{
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		SavedForeground = Scheduler.GetNumForegroundWorkers();
		SavedBackground = Scheduler.GetNumBackgroundWorkers();
	}

	void TearDown() override
	{
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		if (Scheduler.GetNumForegroundWorkers() != SavedForeground || Scheduler.GetNumBackgroundWorkers() != SavedBackground)
		{
			Scheduler.RestartWorkers(SavedForeground, SavedBackground);
		}
	}

	uint32 SavedForeground = 0;
	uint32 SavedBackground = 0;
};
