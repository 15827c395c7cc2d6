/*
 * Holds the process's command line as one string, in a current form that can grow and an original
 * form that Append leaves alone. BuildFromArgV joins separate arguments into such a string,
 * quoting those with blanks, and hands it to Set. The state is created on first use and its mutex
 * guards each read and write.
 */
#include "Misc/CommandLine.h"

#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"
#include "Misc/Char.h"

#include <mutex>

namespace
{
	struct FCommandLineState
	{
		std::mutex Mutex;
		FString Current;
		FString Original;
		bool bInitialized = false;
	};

	FCommandLineState& GetState()
	{
		// Never destroyed: the command line may be read during static destruction.
		static FCommandLineState* const State = new FCommandLineState();
		return *State;
	}
}

// Replaces both forms, so text appended earlier is lost. Null changes nothing and returns false;
// an empty string counts as initialized.
bool FCommandLine::Set(const TCHAR* NewCommandLine)
{
	if (!NewCommandLine)
	{
		return false;
	}
	FCommandLineState& State = GetState();
	std::scoped_lock Lock(State.Mutex);
	State.Current = NewCommandLine;
	State.Original = NewCommandLine;
	State.bInitialized = true;
	return true;
}

const TCHAR* FCommandLine::Get()
{
	FCommandLineState& State = GetState();
	std::scoped_lock Lock(State.Mutex);
	return *State.Current;
}

const TCHAR* FCommandLine::GetOriginal()
{
	FCommandLineState& State = GetState();
	std::scoped_lock Lock(State.Mutex);
	return *State.Original;
}

bool FCommandLine::IsInitialized()
{
	FCommandLineState& State = GetState();
	std::scoped_lock Lock(State.Mutex);
	return State.bInitialized;
}

void FCommandLine::Append(const TCHAR* AppendString)
{
	if (!AppendString)
	{
		return;
	}
	FCommandLineState& State = GetState();
	std::scoped_lock Lock(State.Mutex);
	// No blank is inserted, so AppendString must bring its own separator.
	State.Current += AppendString;
}

void FCommandLine::BuildFromArgV(const TCHAR* Prefix, int32 ArgC, char** ArgV, const TCHAR* Suffix)
{
	FString Result = Prefix ? Prefix : TEXT("");
	// Index 0 is the program name and is left out.
	for (int32 Index = 1; Index < ArgC; ++Index)
	{
		if (!ArgV[Index])
		{
			continue;
		}
		const FString Arg = FString(UTF8_TO_TCHAR(ArgV[Index]));
		if (!Result.IsEmpty())
		{
			Result += TEXT(" ");
		}
		int32 SpaceIndex = INDEX_NONE;
		int32 EqualsIndex = INDEX_NONE;
		for (int32 CharIndex = 0; CharIndex < Arg.Len(); ++CharIndex)
		{
			// Any blank the parser splits tokens at, not only the space.
			if (FChar::IsWhitespace(Arg[CharIndex]) && SpaceIndex == INDEX_NONE)
			{
				SpaceIndex = CharIndex;
			}
			if (Arg[CharIndex] == TEXT('=') && EqualsIndex == INDEX_NONE)
			{
				EqualsIndex = CharIndex;
			}
		}
		// An argument that already holds a quote is taken as quoted by the caller and passes
		// unchanged.
		if (SpaceIndex == INDEX_NONE || Arg.Contains(TEXT("\"")))
		{
			Result += Arg;
		}
		else if (EqualsIndex != INDEX_NONE && EqualsIndex < SpaceIndex)
		{
			// Only the value is quoted, so the switch name stays readable to the parser: -map=My
			// Level has '=' at 4 and the blank at 7, and becomes -map="My Level".
			Result += Arg.Left(EqualsIndex + 1) + TEXT("\"") + Arg.Mid(EqualsIndex + 1) + TEXT("\"");
		}
		else
		{
			Result += TEXT("\"") + Arg + TEXT("\"");
		}
	}
	if (Suffix && *Suffix)
	{
		if (!Result.IsEmpty())
		{
			Result += TEXT(" ");
		}
		Result += Suffix;
	}
	Set(*Result);
}
