#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <atomic>

// check/verify stop the process when their condition fails: they print the expression,
// file and line (and the message of the f-forms) through the log, flush it and abort.
// ensure reports a failed condition once per call site as an error and lets the
// caller recover: it returns the condition.
namespace UE::Assert::Private
{
	[[noreturn]] void OnCheckFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const FString& Message);
	void OnEnsureFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const FString& Message);

	[[noreturn]] FORCENOINLINE inline void CheckFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line)
	{
		OnCheckFailed(Expression, File, Line, FString());
	}
	template <typename... ArgTypes>
	[[noreturn]] FORCENOINLINE void CheckFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const TCHAR* Format, const ArgTypes&... Args)
	{
		OnCheckFailed(Expression, File, Line, FString::Printf(Format, Args...));
	}

	FORCENOINLINE inline void EnsureFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line)
	{
		OnEnsureFailed(Expression, File, Line, FString());
	}
	template <typename... ArgTypes>
	FORCENOINLINE void EnsureFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const TCHAR* Format, const ArgTypes&... Args)
	{
		OnEnsureFailed(Expression, File, Line, FString::Printf(Format, Args...));
	}

	// Never defined: only named inside sizeof by the compiled-out checks.
	template <typename... ArgTypes>
	bool UnevaluatedArgs(const ArgTypes&... Args);

	// Counts every failed ensure, reported or not; tests read it.
	int32 GetNumEnsureFailures();
	void CountEnsureFailure();

	// Each ensure site remembers the round in which it last reported. Starting a new round
	// lets every site report once more (tests start one so that they do not depend on what
	// ran before them in the process).
	bool ShouldReportEnsure(std::atomic<uint32>& SiteReportedRound);
	void ResetEnsureReports();
}

#define UE_CHECK_IMPL(Expression, ...) \
	do \
	{ \
		if (UNLIKELY(!(Expression))) \
		{ \
			::UE::Assert::Private::CheckFailed(#Expression, __FILE__, __LINE__, ##__VA_ARGS__); \
		} \
	} while (false)

#define check(Expression) UE_CHECK_IMPL(Expression)
#define checkf(Expression, Format, ...) UE_CHECK_IMPL(Expression, Format, ##__VA_ARGS__)
#define verify(Expression) UE_CHECK_IMPL(Expression)
#define verifyf(Expression, Format, ...) UE_CHECK_IMPL(Expression, Format, ##__VA_ARGS__)
#define checkNoEntry() ::UE::Assert::Private::CheckFailed("Enclosing block should never be called", __FILE__, __LINE__)
#define unimplemented() ::UE::Assert::Private::CheckFailed("Unimplemented function called", __FILE__, __LINE__)
#define checkCode(Code) \
	do \
	{ \
		Code; \
	} while (false)

#define checkNoReentry() \
	static std::atomic<bool> PREPROCESSOR_JOIN(bCheckNoReentry, __LINE__){false}; \
	checkf(!PREPROCESSOR_JOIN(bCheckNoReentry, __LINE__).exchange(true), TEXT("Enclosing block was called more than once"))

// The slow checks are for expensive invariants; they are compiled out. Their operands
// are still named in an unevaluated context, so a variable used only there is not
// reported as unused.
#define checkSlow(Expression) \
	do \
	{ \
		(void)sizeof(!!(Expression)); \
	} while (false)
#define checkfSlow(Expression, Format, ...) \
	do \
	{ \
		(void)sizeof(::UE::Assert::Private::UnevaluatedArgs(!!(Expression), Format, ##__VA_ARGS__)); \
	} while (false)
#define verifySlow(Expression) \
	do \
	{ \
		(void)(Expression); \
	} while (false)

#define UE_ENSURE_IMPL(bAlways, Expression, ...) \
	(LIKELY(!!(Expression)) || [&]() -> bool \
		{ \
			static std::atomic<uint32> ReportedRound{0}; \
			::UE::Assert::Private::CountEnsureFailure(); \
			if ((bAlways) || ::UE::Assert::Private::ShouldReportEnsure(ReportedRound)) \
			{ \
				::UE::Assert::Private::EnsureFailed(#Expression, __FILE__, __LINE__, ##__VA_ARGS__); \
			} \
			return false; \
		}())

#define ensure(Expression) UE_ENSURE_IMPL(false, Expression)
#define ensureMsgf(Expression, Format, ...) UE_ENSURE_IMPL(false, Expression, Format, ##__VA_ARGS__)
#define ensureAlways(Expression) UE_ENSURE_IMPL(true, Expression)
#define ensureAlwaysMsgf(Expression, Format, ...) UE_ENSURE_IMPL(true, Expression, Format, ##__VA_ARGS__)

// Stops the process with a message; for states the program cannot continue from.
#define LowLevelFatalError(Format, ...) ::UE::Assert::Private::CheckFailed("LowLevelFatalError", __FILE__, __LINE__, Format, ##__VA_ARGS__)
