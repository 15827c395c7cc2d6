/*
 * Reports failed checks and ensures through the log redirector and keeps the process-wide ensure
 * bookkeeping. A failed check ends the process, while a failed ensure is logged as an error and
 * execution goes on. Ensure sites report once per round, and raising the shared round number lets
 * them report again.
 */
#include "Misc/AssertionMacros.h"

#include "Logging/LogMacros.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

DEFINE_LOG_CATEGORY_STATIC(LogOutputDevice, Log, All);

namespace UE::Assert::Private
{
	namespace
	{
		std::atomic<int32> NumEnsureFailures{0};
		// Site rounds start at 0, so every site reports in the first round.
		std::atomic<uint32> EnsureReportRound{1};
		// Per thread, so a second thread that fails a check meanwhile still reports through the
		// log.
		thread_local bool bHandlingCheckFailure = false;
	}

	void OnCheckFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const FString& Message)
	{
		// A check that fails while the log is reporting one goes straight to stderr, so
		// a broken output device cannot recurse for ever.
		if (bHandlingCheckFailure)
		{
			std::fprintf(stderr, "Assertion failed: %s [File:%s] [Line: %d]\n", Expression, File, Line);
			std::fflush(stderr);
			std::abort();
		}
		// Set before the message is formatted, so a check failing from here on takes the stderr
		// path.
		bHandlingCheckFailure = true;
		FString Text = FString::Printf(TEXT("Assertion failed: %S [File:%S] [Line: %d]"), Expression, File, Line);
		if (!Message.IsEmpty())
		{
			Text += TEXT("\n");
			Text += Message;
		}
		FOutputDeviceRedirector* Redirector = FOutputDeviceRedirector::Get();
		Redirector->Serialize(*Text, ELogVerbosity::Fatal, LogOutputDevice.GetCategoryName());
		// abort() runs no destructors or exit handlers, so the log must be flushed here.
		Redirector->Flush();
		std::abort();
	}

	void OnEnsureFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const FString& Message)
	{
		FString Text = FString::Printf(TEXT("Ensure condition failed: %S [File:%S] [Line: %d]"), Expression, File, Line);
		if (!Message.IsEmpty())
		{
			Text += TEXT("\n");
			Text += Message;
		}
		FOutputDeviceRedirector::Get()->Serialize(*Text, ELogVerbosity::Error, LogOutputDevice.GetCategoryName());
	}

	void CountEnsureFailure()
	{
		NumEnsureFailures.fetch_add(1, std::memory_order_relaxed);
	}

	int32 GetNumEnsureFailures()
	{
		return NumEnsureFailures.load(std::memory_order_relaxed);
	}

	bool ShouldReportEnsure(std::atomic<uint32>& SiteReportedRound)
	{
		const uint32 Round = EnsureReportRound.load(std::memory_order_relaxed);
		// The exchange lets just one of several racing threads report. With round 1, a site at 0
		// gets 0 back and reports; the next call gets 1 and stays quiet. After a reset the round
		// is 2, so 1 differs and the site reports again.
		return SiteReportedRound.exchange(Round, std::memory_order_relaxed) != Round;
	}

	void ResetEnsureReports()
	{
		EnsureReportRound.fetch_add(1, std::memory_order_relaxed);
	}
}
