/*
 * Repeats the current test by spawning this same executable with a filter naming that test, then
 * turns the child's exit status into the caller's result.
 */
#include "TestSkips.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
	constexpr const char* OwnProcessVariable = "KAVRI_TEST_IN_ITS_OWN_PROCESS";
}

void RunThisTestInAProcessOfItsOwn()
{
	const testing::TestInfo* const Info = testing::UnitTest::GetInstance()->current_test_info();
	ASSERT_NE(Info, nullptr) << "called outside a test";
	// The marker is added to the child's environment below, so a child that asks again fails here
	// instead of spawning without end.
	ASSERT_EQ(std::getenv(OwnProcessVariable), nullptr) << "the test runs in a process of its own already, which still lacks what it needs";

	// readlink writes no terminator; the zero fill and the byte held back supply it.
	std::vector<char> Program(4096, '\0');
	const ssize_t Length = readlink("/proc/self/exe", Program.data(), Program.size() - 1);
	ASSERT_GT(Length, 0) << "cannot find this program";
	std::string Filter = std::string("--gtest_filter=") + Info->test_suite_name() + "." + Info->name();
	std::string Marker = std::string(OwnProcessVariable) + "=1";
	char* Arguments[] = {Program.data(), Filter.data(), nullptr};
	std::vector<char*> Environment;
	for (char** Variable = environ; *Variable; ++Variable)
	{
		Environment.push_back(*Variable);
	}
	Environment.push_back(Marker.data());
	Environment.push_back(nullptr);

	pid_t Child = 0;
	ASSERT_EQ(posix_spawn(&Child, Program.data(), nullptr, nullptr, Arguments, Environment.data()), 0) << "cannot start " << Program.data();
	int Status = 0;
	ASSERT_EQ(waitpid(Child, &Status, 0), Child);
	// A child killed by a signal fails WIFEXITED, so a crash counts as a failure too.
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Info->test_suite_name() << "." << Info->name()
		<< " failed in a process of its own (its output is above)";
}
