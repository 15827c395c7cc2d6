#pragma once

#include "CoreTypes.h"

// The process command line, as one string of switches ("-frames=10 -NoVoxelAsync").
// Read with FParse::Param and FParse::Value. Set once by the launcher; tests may set their own.
struct FCommandLine
{
	// Replaces the command line; false (and unchanged) when given null.
	static bool Set(const TCHAR* NewCommandLine);

	static const TCHAR* Get();

	// The command line as first set, before any Append.
	static const TCHAR* GetOriginal();

	static bool IsInitialized();

	// Appends text as is; callers add the separating space.
	static void Append(const TCHAR* AppendString);

	// Joins the process arguments (UTF-8, argv[0] excluded) into one command line between a prefix
	// and a suffix. Arguments with blanks (spaces, tabs, ...) are quoted, "-Key=Value with spaces" as -Key="Value with spaces".
	static void BuildFromArgV(const TCHAR* Prefix, int32 ArgC, char** ArgV, const TCHAR* Suffix);
};
