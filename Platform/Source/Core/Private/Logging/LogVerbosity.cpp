/*
 * Converts verbosity levels to names and back, with ToString supplying the names that parsing
 * compares against.
 */
#include "Logging/LogVerbosity.h"

#include "Containers/StringView.h"

const TCHAR* ToString(ELogVerbosity::Type Verbosity)
{
	// The mask drops bits outside the level, so a value carrying extra flags still finds its name.
	switch (Verbosity & ELogVerbosity::VerbosityMask)
	{
	case ELogVerbosity::NoLogging:
		return TEXT("NoLogging");
	case ELogVerbosity::Fatal:
		return TEXT("Fatal");
	case ELogVerbosity::Error:
		return TEXT("Error");
	case ELogVerbosity::Warning:
		return TEXT("Warning");
	case ELogVerbosity::Display:
		return TEXT("Display");
	case ELogVerbosity::Log:
		return TEXT("Log");
	case ELogVerbosity::Verbose:
		return TEXT("Verbose");
	case ELogVerbosity::VeryVerbose:
		return TEXT("VeryVerbose");
	default:
		return TEXT("UknownVerbosity");
	}
}

// Ignores case and relies on the levels from Fatal to VeryVerbose being consecutive. Unknown text
// gives NoLogging, the same result as the text "NoLogging".
ELogVerbosity::Type ParseLogVerbosityFromString(const TCHAR* Text)
{
	const FStringView View(Text);
	for (uint8 Verbosity = ELogVerbosity::Fatal; Verbosity <= ELogVerbosity::VeryVerbose; ++Verbosity)
	{
		if (View.Equals(FStringView(ToString(ELogVerbosity::Type(Verbosity))), ESearchCase::IgnoreCase))
		{
			return ELogVerbosity::Type(Verbosity);
		}
	}
	if (View.Equals(TEXTVIEW("All"), ESearchCase::IgnoreCase))
	{
		return ELogVerbosity::All;
	}
	return ELogVerbosity::NoLogging;
}
