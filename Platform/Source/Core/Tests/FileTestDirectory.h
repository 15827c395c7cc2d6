#pragma once

#include "Containers/UnrealString.h"
#include "Containers/StringConv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

// A fresh directory per test under the system's temporary directory, removed afterwards.
class FFileTestDirectory : public testing::Test
{
protected:
	virtual void SetUp() override
	{
		static std::atomic<int32> Counter{0};
		const testing::TestInfo* Info = testing::UnitTest::GetInstance()->current_test_info();
		Root = std::filesystem::temp_directory_path() / ("KavriTests_" + std::to_string(::getpid()) + "_" + Info->name() + "_" + std::to_string(Counter++));
		std::filesystem::remove_all(Root);
		std::filesystem::create_directories(Root);
	}

	virtual void TearDown() override
	{
		std::error_code Error;
		std::filesystem::remove_all(Root, Error);
	}

	// The path of a file in the directory, as text.
	FString Path(const char* Relative) const
	{
		return FString(UTF8_TO_TCHAR((Root / Relative).generic_string().c_str()));
	}

	std::filesystem::path Root;
};
