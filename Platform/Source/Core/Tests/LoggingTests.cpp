/*
 * Sends log lines through the global GLog to a capturing device, and through a stream device into
 * real files, then checks their text, order and filtering. The fixture attaches its device before
 * each test, and afterwards detaches it and restores the category's verbosity, because both GLog
 * and the category outlive the test. Ensure reports are remembered per call site for the whole
 * process, so the test that counts them resets them first. Checks that end the process run as
 * death tests, in a child process.
 */
#include "Logging/LogMacros.h"
#include "Misc/AssertionMacros.h"
#include "Misc/OutputDeviceRedirector.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

DECLARE_LOG_CATEGORY_EXTERN(LogLoggingTests, Log, All);
DEFINE_LOG_CATEGORY(LogLoggingTests);
// The last argument is a compile-time ceiling. Here it is Warning, so a Log line is dropped
// without its arguments being evaluated; LogLoggingTests allows All and is filtered by its
// run-time level alone.
DEFINE_LOG_CATEGORY_STATIC(LogCompiledOut, Log, Warning);

namespace
{
	// Holds its own UTF-8 copies, so a line can be checked after the logging call has returned.
	struct FCapturedLine
	{
		std::string Category;
		ELogVerbosity::Type Verbosity;
		std::string Message;
	};

	// Stores whatever arrives, in order and unfiltered, so a line missing from Lines was stopped
	// before it reached the device.
	class FCaptureDevice : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
			Lines.push_back({ToUtf8(Category), Verbosity, ToUtf8(Message)});
		}

		std::vector<FCapturedLine> Lines;
	};

	class LoggingTests : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// GLog is handed the address of a fixture member, so TearDown must remove it before
			// the fixture is destroyed.
			GLog->AddOutputDevice(&Capture);
		}
		void TearDown() override
		{
			GLog->RemoveOutputDevice(&Capture);
			// Tests change the level of this global category; without the reset, the level one
			// test leaves behind would silence lines in the next.
			LogLoggingTests.ResetFromDefault();
		}

		FCaptureDevice Capture;
	};

	// Keeps one ensure in one place, so that repeated calls count as the same call site.
	bool FailingEnsureSite(bool bCondition)
	{
		return ensureMsgf(bCondition, TEXT("site %d"), 1);
	}
}

TEST_F(LoggingTests, LinesReachDevicesWithCategoryAndVerbosity)
{
	UE_LOG(LogLoggingTests, Warning, TEXT("value %d of %s"), 3, TEXT("x"));
	UE_LOG(LogTemp, Log, TEXT("plain"));
	UE_CLOG(false, LogTemp, Error, TEXT("never"));
	UE_CLOG(true, LogTemp, Display, TEXT("shown"));
	// Stops the test on a wrong count, since the indexing below would otherwise run past the end.
	// Four statements give three lines because the false condition drops one.
	ASSERT_EQ(Capture.Lines.size(), 3u);
	EXPECT_EQ(Capture.Lines[0].Category, "LogLoggingTests");
	EXPECT_EQ(Capture.Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Capture.Lines[0].Message, "value 3 of x");
	EXPECT_EQ(Capture.Lines[1].Category, "LogTemp");
	EXPECT_EQ(Capture.Lines[2].Message, "shown");
}

TEST_F(LoggingTests, VerbosityFiltersAtRunTimeAndCompileTime)
{
	UE_LOG(LogLoggingTests, Verbose, TEXT("hidden by default"));
	// The category starts at Log, which hides Verbose. Raising it lets VeryVerbose through, and
	// lowering it to Error then stops even a Warning.
	LogLoggingTests.SetVerbosity(ELogVerbosity::VeryVerbose);
	UE_LOG(LogLoggingTests, VeryVerbose, TEXT("now shown"));
	LogLoggingTests.SetVerbosity(ELogVerbosity::Error);
	UE_LOG(LogLoggingTests, Warning, TEXT("filtered"));
	UE_LOG(LogLoggingTests, Error, TEXT("kept"));
	// Fatal can never be filtered away.
	LogLoggingTests.SetVerbosity(ELogVerbosity::NoLogging);
	EXPECT_EQ(LogLoggingTests.GetVerbosity(), ELogVerbosity::Fatal);

	int32 Evaluations = 0;
	UE_LOG(LogCompiledOut, Log, TEXT("%d"), ++Evaluations);
	UE_LOG(LogCompiledOut, Warning, TEXT("%d"), ++Evaluations);
	// Only the Warning statement ran its increment, which is also why its captured text is "1".
	EXPECT_EQ(Evaluations, 1);
	LogCompiledOut.SetVerbosity(ELogVerbosity::VeryVerbose);
	// The run-time level cannot rise above the compile-time ceiling, so asking for VeryVerbose
	// leaves Warning.
	EXPECT_EQ(LogCompiledOut.GetVerbosity(), ELogVerbosity::Warning);

	ASSERT_EQ(Capture.Lines.size(), 3u);
	EXPECT_EQ(Capture.Lines[0].Message, "now shown");
	EXPECT_EQ(Capture.Lines[1].Message, "kept");
	EXPECT_EQ(Capture.Lines[2].Message, "1");
	EXPECT_TRUE(UE_LOG_ACTIVE(LogTemp, Log));
	EXPECT_FALSE(UE_LOG_ACTIVE(LogTemp, Verbose));
}

TEST_F(LoggingTests, FormattedLineOmitsVerbosityForLog)
{
	const FName Category(TEXT("LogThing"));
	EXPECT_EQ(ToUtf8(FormatLogLine(TEXT("msg"), ELogVerbosity::Log, Category)), "LogThing: msg");
	EXPECT_EQ(ToUtf8(FormatLogLine(TEXT("msg"), ELogVerbosity::Warning, Category)), "LogThing: Warning: msg");
	EXPECT_EQ(ToUtf8(FormatLogLine(TEXT("msg"), ELogVerbosity::Display, Category)), "LogThing: Display: msg");
	// An empty category name drops the category prefix but keeps the verbosity.
	EXPECT_EQ(ToUtf8(FormatLogLine(TEXT("msg"), ELogVerbosity::Error, FName())), "Error: msg");
	// Names are matched without regard to case, and an unknown word gives NoLogging.
	EXPECT_EQ(ParseLogVerbosityFromString(TEXT("veryverbose")), ELogVerbosity::VeryVerbose);
	EXPECT_EQ(ParseLogVerbosityFromString(TEXT("nonsense")), ELogVerbosity::NoLogging);
}

TEST_F(LoggingTests, EnsureReportsOncePerCallSiteAndReturnsCondition)
{
	// The sites below may have reported in an earlier run of this test in the same process.
	UE::Assert::Private::ResetEnsureReports();
	// The failure count is compared as a difference, so failures from earlier tests do not matter.
	const int32 FailuresBefore = UE::Assert::Private::GetNumEnsureFailures();
	EXPECT_TRUE(FailingEnsureSite(true));
	EXPECT_FALSE(FailingEnsureSite(false));
	EXPECT_FALSE(FailingEnsureSite(false));
	int32 Count = 0;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		// All three passes go through one call site, so it fails three times and reports once.
		if (!ensure(Index == 99))
		{
			++Count;
		}
	}
	EXPECT_EQ(Count, 3);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		(void)ensureAlways(Index < 0);
	}
	// Failures count even when they are not reported: two from FailingEnsureSite, three from the
	// first loop and two from ensureAlways make 7. Reported lines are fewer: one, one and two, so
	// 4.
	EXPECT_EQ(UE::Assert::Private::GetNumEnsureFailures() - FailuresBefore, 7);

	ASSERT_EQ(Capture.Lines.size(), 4u);
	EXPECT_EQ(Capture.Lines[0].Verbosity, ELogVerbosity::Error);
	EXPECT_NE(Capture.Lines[0].Message.find("Ensure condition failed: bCondition"), std::string::npos);
	EXPECT_NE(Capture.Lines[0].Message.find("site 1"), std::string::npos);
	EXPECT_NE(Capture.Lines[1].Message.find("Index == 99"), std::string::npos);
	EXPECT_NE(Capture.Lines[2].Message.find("Index < 0"), std::string::npos);
	EXPECT_NE(Capture.Lines[3].Message.find("Index < 0"), std::string::npos);

	// Until a new round starts, a site that has reported stays quiet.
	Capture.Lines.clear();
	EXPECT_FALSE(FailingEnsureSite(false));
	EXPECT_TRUE(Capture.Lines.empty());
	UE::Assert::Private::ResetEnsureReports();
	EXPECT_FALSE(FailingEnsureSite(false));
	EXPECT_EQ(Capture.Lines.size(), 1u);
}

TEST_F(LoggingTests, VerifyEvaluatesAndSlowChecksDoNot)
{
	int32 Evaluations = 0;
	// verify must run its expression, raising the count to 1. checkSlow must not run its own,
	// which would raise the count to 2 and then fail.
	verify(++Evaluations == 1);
	check(Evaluations == 1);
	checkSlow(++Evaluations == 100);
	EXPECT_EQ(Evaluations, 1);
}

// Standard output is buffered (in blocks, as into a pipe) and standard error is not. Where both
// reach one file, a warning must come after the lines logged before it, and none inside another.
TEST(LoggingStreamTests, OutputAndErrorInOneFileKeepLinesWholeAndInOrder)
{
	const std::string Path = testing::TempDir() + "LoggingOneFile.txt";
	// With O_APPEND each write lands at the current end of the file, so the two streams cannot
	// overwrite each other.
	const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
	ASSERT_GE(File, 0);
	std::FILE* Out = fdopen(File, "a");
	// The duplicate descriptor lets each stream be closed on its own while both still write to the
	// same open file.
	std::FILE* Err = fdopen(dup(File), "a");
	ASSERT_TRUE(Out && Err);
	// Buffering has to be set before anything is written to the stream. The 400 lines take over
	// 20,000 bytes, several times this buffer, so block edges would fall inside lines if the
	// buffer were left to fill.
	std::setvbuf(Out, nullptr, _IOFBF, 4096);
	std::setvbuf(Err, nullptr, _IONBF, 0);

	FOutputDeviceStdOut Device(Out, Err);
	const FName Category(TEXT("LogOneFile"));
	std::vector<std::string> Expected;
	for (int32 Index = 0; Index < 400; Index++)
	{
		const ELogVerbosity::Type Verbosity = Index % 7 == 6 ? ELogVerbosity::Warning : ELogVerbosity::Log;
		const FString Message = FString::Printf(TEXT("line %d of a run that logs more than a block"), Index);
		Device.Serialize(*Message, Verbosity, Category);
		Expected.push_back(ToUtf8(FormatLogLine(*Message, Verbosity, Category)));
	}
	// Both streams are closed before the file is read, so Device, which was given them, must not
	// be used from here on.
	std::fclose(Err);
	std::fclose(Out);

	std::ifstream Stream(Path);
	std::vector<std::string> Lines;
	for (std::string Line; std::getline(Stream, Line);)
	{
		Lines.push_back(Line);
	}
	EXPECT_EQ(Lines, Expected);
	std::remove(Path.c_str());
}

// A line is in the file once it is logged, not when the buffer fills or the stream closes: a run
// killed by a signal, or one that aborts, keeps its last lines, and a reader of a pipe sees them.
TEST(LoggingStreamTests, EveryLineReachesTheFileWhenLogged)
{
	const std::string Path = testing::TempDir() + "LoggingEachLine.txt";
	// Empties the file first, because append mode would keep the text of an earlier run.
	std::fclose(std::fopen(Path.c_str(), "w"));
	// Both appending, as standard output and error do when they reach one file.
	std::FILE* Out = std::fopen(Path.c_str(), "a");
	std::FILE* Err = std::fopen(Path.c_str(), "a");
	ASSERT_TRUE(Out && Err);
	std::setvbuf(Out, nullptr, _IOFBF, 4096);
	// The error stream is buffered here too, so a short line can reach the file only if the device
	// flushes it.
	std::setvbuf(Err, nullptr, _IOFBF, 4096);

	FOutputDeviceStdOut Device(Out, Err);
	const FName Category(TEXT("LogEachLine"));
	std::string Expected;
	// Goes from ordinary lines to a warning and back, so a flush made only for warnings would fail
	// at the first step.
	for (const ELogVerbosity::Type Verbosity : {ELogVerbosity::Log, ELogVerbosity::Display, ELogVerbosity::Warning, ELogVerbosity::Log})
	{
		Device.Serialize(TEXT("a short line"), Verbosity, Category);
		Expected += ToUtf8(FormatLogLine(TEXT("a short line"), Verbosity, Category)) + "\n";
		// Read through a separate stream while Out and Err are still open, so closing them cannot
		// be what brought the text there.
		std::ifstream Stream(Path);
		const std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
		EXPECT_EQ(Text, Expected);
	}
	std::fclose(Err);
	std::fclose(Out);
	std::remove(Path.c_str());
}

TEST(LoggingDeathTests, FailingChecksAbortWithExpressionAndPlace)
{
	// The pattern is a regular expression matched against the child's error output, hence the
	// escaped plus and brackets. The line number is matched as digits only, so moving this test
	// does not break it.
	EXPECT_DEATH(check(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3 \\[File:.*LoggingTests.cpp\\] \\[Line: [0-9]+\\]");
	EXPECT_DEATH(checkf(false, TEXT("because %d"), 42), "because 42");
	EXPECT_DEATH(verifyf(false, TEXT("verified %s"), TEXT("no")), "verified no");
	EXPECT_DEATH(checkNoEntry(), "Enclosing block should never be called");
	EXPECT_DEATH(unimplemented(), "Unimplemented");
	// Logging at Fatal writes the formatted line and then ends the process.
	EXPECT_DEATH(UE_LOG(LogTemp, Fatal, TEXT("fatal %d"), 7), "LogTemp: Fatal: fatal 7");
	EXPECT_DEATH(LowLevelFatalError(TEXT("low level %d"), 1), "low level 1");
}
