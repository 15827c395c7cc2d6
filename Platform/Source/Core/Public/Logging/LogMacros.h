/*
 * Filters log lines and formats those that pass. UE_LOG first compares the line's verbosity with
 * the category's compile-time limit, then asks the category object for its run-time threshold, and
 * only then calls Logf, which formats the message and hands it to LogMessage. Fatal lines skip
 * both tests and go to FatalLogf. The other macros declare and define the category objects that
 * these tests rely on.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Logging/LogCategory.h"
#include "Logging/LogVerbosity.h"
#include "Misc/OutputDeviceRedirector.h"

#include <type_traits>

namespace UE::Logging::Private
{
	void LogMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message);
	// Prints the line with the place it came from, flushes every device and aborts.
	[[noreturn]] void LogFatalMessage(const FLogCategoryBase& Category, const ANSICHAR* File, int32 Line, const FString& Message);

	// Kept out of line so that each log statement adds only a call, not the formatting code, to
	// its caller.
	template <typename... ArgTypes>
	FORCENOINLINE void Logf(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, const ArgTypes&... Args)
	{
		// Formatting happens here, after the filters, so a suppressed line does not pay for it and
		// its arguments are not evaluated.
		LogMessage(Category, Verbosity, FString::Printf(Format, Args...));
	}

	template <typename... ArgTypes>
	[[noreturn]] FORCENOINLINE void FatalLogf(const FLogCategoryBase& Category, const ANSICHAR* File, int32 Line, const TCHAR* Format, const ArgTypes&... Args)
	{
		LogFatalMessage(Category, File, Line, FString::Printf(Format, Args...));
	}
}

// The category may be named through a reference or be const; both must be stripped before :: can
// reach the static member.
#define UE_LOG_CATEGORY_TYPE(CategoryName) std::remove_cvref_t<decltype(CategoryName)>

// A line of a verbosity above the category's compile-time verbosity is compiled out;
// a Fatal line never returns.
#define UE_LOG(CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		constexpr ::ELogVerbosity::Type UE_LOG_Verbosity = ::ELogVerbosity::Verbosity; \
		if constexpr ((UE_LOG_Verbosity & ::ELogVerbosity::VerbosityMask) == ::ELogVerbosity::Fatal) \
		{ \
			::UE::Logging::Private::FatalLogf(CategoryName, __FILE__, __LINE__, Format, ##__VA_ARGS__); \
		} \
		else if constexpr ((UE_LOG_Verbosity & ::ELogVerbosity::VerbosityMask) <= UE_LOG_CATEGORY_TYPE(CategoryName)::CompileTimeVerbosity) \
		{ \
			if (!CategoryName.IsSuppressed(UE_LOG_Verbosity)) \
			{ \
				::UE::Logging::Private::Logf(CategoryName, UE_LOG_Verbosity, Format, ##__VA_ARGS__); \
			} \
		} \
	} while (false)

// Condition is evaluated even when the line itself is compiled out or suppressed, so keep it
// cheap. A Fatal line aborts only when the condition holds.
#define UE_CLOG(Condition, CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		if (Condition) \
		{ \
			UE_LOG(CategoryName, Verbosity, Format, ##__VA_ARGS__); \
		} \
	} while (false)

// Applies the same two tests as UE_LOG without logging, for guarding work that only prepares log
// output.
#define UE_LOG_ACTIVE(CategoryName, Verbosity) \
	(((::ELogVerbosity::Verbosity & ::ELogVerbosity::VerbosityMask) <= UE_LOG_CATEGORY_TYPE(CategoryName)::CompileTimeVerbosity) \
		&& !CategoryName.IsSuppressed(::ELogVerbosity::Verbosity))

#define UE_SET_LOG_VERBOSITY(CategoryName, Verbosity) CategoryName.SetVerbosity(::ELogVerbosity::Verbosity)

// Gives the category its own type and declares the object extern, so one source file must contain
// the matching DEFINE_LOG_CATEGORY. The object's name, turned into a string, becomes the category
// name.
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	extern struct FLogCategory##CategoryName : public ::FLogCategory<::ELogVerbosity::DefaultVerbosity, ::ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FORCEINLINE FLogCategory##CategoryName() \
			: FLogCategory(TEXT(#CategoryName)) \
		{ \
		} \
	} CategoryName;

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName;

// Declares and defines at once; being static, each source file that uses it has its own object
// with its own threshold.
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	static struct FLogCategory##CategoryName : public ::FLogCategory<::ELogVerbosity::DefaultVerbosity, ::ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FORCEINLINE FLogCategory##CategoryName() \
			: FLogCategory(TEXT(#CategoryName)) \
		{ \
		} \
	} CategoryName;

#define DECLARE_LOG_CATEGORY_CLASS(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity)

// Compiled up to VeryVerbose but starting at Log, so Verbose lines exist in the program and appear
// once the threshold is raised.
DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All);
