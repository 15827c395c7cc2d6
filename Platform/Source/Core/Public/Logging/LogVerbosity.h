#pragma once

#include "CoreTypes.h"

namespace ELogVerbosity
{
	enum Type : uint8
	{
		NoLogging = 0,
		Fatal,
		Error,
		Warning,
		Display,
		Log,
		Verbose,
		VeryVerbose,
		All = VeryVerbose,
		NumVerbosity,
		VerbosityMask = 0xf,
		SetColor = 0x40,
		BreakOnLog = 0x80,
	};
}

// "Fatal", "Error", ... as they appear in log lines and on the command line.
const TCHAR* ToString(ELogVerbosity::Type Verbosity);
// The verbosity named by Text (ignoring case), or NoLogging when it names none.
ELogVerbosity::Type ParseLogVerbosityFromString(const TCHAR* Text);
