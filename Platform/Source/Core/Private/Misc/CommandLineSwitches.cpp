/*
 * Keeps a registry of the command-line switches a program understands and checks arguments against
 * it. Each FAutoCommandLineSwitch object parses its usage text, adds an entry when constructed and
 * takes it out when destroyed. Queries copy entries out under the registry's mutex, so callers
 * hold no references into it. CheckArguments looks up the arguments one by one, then tests
 * dependencies between switches, and returns the first error as text or an empty string.
 */
#include "Misc/CommandLineSwitches.h"

#include "Containers/StringConv.h"
#include "Misc/AssertionMacros.h"

#include <mutex>

namespace
{
	struct FRegisteredSwitch
	{
		int32 Id = 0;
		FCommandLineSwitch Switch;
	};

	struct FSwitchRegistry
	{
		std::mutex Mutex;
		TArray<FRegisteredSwitch> Switches;
		// Ids start at 1, which leaves 0 to mean that an object registered nothing.
		int32 NextId = 1;
	};

	FSwitchRegistry& GetRegistry()
	{
		// Never destroyed: switches of other files unregister during static destruction.
		static FSwitchRegistry* const Registry = new FSwitchRegistry();
		return *Registry;
	}

	bool IsNameCharacter(TCHAR Char)
	{
		return (Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('A') && Char <= TEXT('Z')) || (Char >= TEXT('0') && Char <= TEXT('9'))
			|| Char == TEXT('_') || Char == TEXT('.');
	}

	// "-frames=<N>" as name "frames" taking a value; false when the usage is not "-Name" or "-Name=...".
	bool ParseUsage(const FString& Usage, FString& OutName, bool& bOutTakesValue)
	{
		// The shortest valid usage is a dash and one name character.
		if (Usage.Len() < 2 || Usage[0] != TEXT('-'))
		{
			return false;
		}
		int32 End = 1;
		while (End < Usage.Len() && IsNameCharacter(Usage[End]))
		{
			++End;
		}
		// The name must run to the end or stop at '='. "-frames <N>" stops at the blank and is
		// refused.
		if (End == 1 || (End < Usage.Len() && Usage[End] != TEXT('=')))
		{
			return false;
		}
		// For "-frames=<N>" End is 7, so Mid(1, 6) gives "frames", and the text left after it
		// marks a switch with a value.
		OutName = Usage.Mid(1, End - 1);
		bOutTakesValue = End < Usage.Len();
		return true;
	}

	// "-frames=" for a switch taking a value, "-NoVoxelAsync" for a flag.
	FString Spelling(const FCommandLineSwitch& Switch)
	{
		return TEXT("-") + Switch.Name + (Switch.bTakesValue ? TEXT("=") : TEXT(""));
	}
}

FAutoCommandLineSwitch::FAutoCommandLineSwitch(const TCHAR* Usage, const TCHAR* Help, TFunction<FString(const FString& Value)> CheckValue, const TCHAR* Module)
{
	FCommandLineSwitch Switch;
	Switch.Usage = Usage ? Usage : TEXT("");
	Switch.Help = Help ? Help : TEXT("");
	Switch.Module = Module ? Module : TEXT("");
	Switch.CheckValue = MoveTemp(CheckValue);
	Register(MoveTemp(Switch));
}

FAutoCommandLineSwitch::FAutoCommandLineSwitch(const TCHAR* Usage, const TCHAR* Help, FCommandLineSwitchNeeds Needs, const TCHAR* Module)
{
	FCommandLineSwitch Switch;
	Switch.Usage = Usage ? Usage : TEXT("");
	Switch.Help = Help ? Help : TEXT("");
	Switch.Module = Module ? Module : TEXT("");
	Switch.Needs = Needs.Name ? Needs.Name : TEXT("");
	Register(MoveTemp(Switch));
}

// Fills in Name and bTakesValue from Usage, then adds the entry. A malformed usage or a name
// already taken, ignoring case, trips an ensure and returns before Id is assigned, so the first
// registration of a name wins.
void FAutoCommandLineSwitch::Register(FCommandLineSwitch&& Switch)
{
	if (!ensureMsgf(ParseUsage(Switch.Usage, Switch.Name, Switch.bTakesValue), TEXT("command-line switch \"%s\" is not -Name or -Name=<what>"), *Switch.Usage))
	{
		return;
	}
	FSwitchRegistry& Registry = GetRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	for (const FRegisteredSwitch& Existing : Registry.Switches)
	{
		if (!ensureMsgf(!Existing.Switch.Name.Equals(Switch.Name, ESearchCase::IgnoreCase), TEXT("command-line switch -%s is registered twice (by %s and by %s)"),
				*Switch.Name, *Existing.Switch.Module, *Switch.Module))
		{
			return;
		}
	}
	Id = Registry.NextId++;
	Registry.Switches.Add(FRegisteredSwitch{Id, MoveTemp(Switch)});
}

FAutoCommandLineSwitch::~FAutoCommandLineSwitch()
{
	if (Id == 0)
	{
		return;
	}
	FSwitchRegistry& Registry = GetRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	// Removal goes by Id rather than name, so an object can only take out the entry it added
	// itself.
	Registry.Switches.RemoveAll([this](const FRegisteredSwitch& Registered) { return Registered.Id == Id; });
}

TArray<FCommandLineSwitch> FCommandLineSwitches::GetAll()
{
	TArray<FCommandLineSwitch> Result;
	{
		FSwitchRegistry& Registry = GetRegistry();
		std::scoped_lock Lock(Registry.Mutex);
		for (const FRegisteredSwitch& Registered : Registry.Switches)
		{
			Result.Add(Registered.Switch);
		}
	}
	// Result is a private copy, so the sort runs after the lock is released. Entries are ordered
	// by module, then by name within a module.
	Result.Sort([](const FCommandLineSwitch& A, const FCommandLineSwitch& B)
	{
		// The empty module, a program's own, sorts first.
		const int32 ByModule = A.Module.Compare(B.Module, ESearchCase::IgnoreCase);
		return ByModule != 0 ? ByModule < 0 : A.Name.Compare(B.Name, ESearchCase::IgnoreCase) < 0;
	});
	return Result;
}

// Matches the name without its dash, ignoring case. OutSwitch is left as it was when nothing
// matches.
bool FCommandLineSwitches::Find(const FString& Name, FCommandLineSwitch& OutSwitch)
{
	FSwitchRegistry& Registry = GetRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	for (const FRegisteredSwitch& Registered : Registry.Switches)
	{
		if (Registered.Switch.Name.Equals(Name, ESearchCase::IgnoreCase))
		{
			OutSwitch = Registered.Switch;
			return true;
		}
	}
	return false;
}

// Text for error messages: long input is cut to MaxQuoted characters and its full length is given,
// so one huge argument cannot flood the message.
FString FCommandLineSwitches::Quote(const FString& Text)
{
	if (Text.Len() <= MaxQuoted)
	{
		return TEXT("\"") + Text + TEXT("\"");
	}
	return FString::Printf(TEXT("\"%s...\" (%d characters)"), *Text.Left(MaxQuoted), Text.Len());
}

FString FCommandLineSwitches::CheckArguments(int32 ArgC, const char* const* ArgV)
{
	TArray<FString> Given;
	TArray<FCommandLineSwitch> Switches;
	for (int32 Index = 1; Index < ArgC; ++Index)
	{
		// A null argument becomes an empty string and is then refused as not being a switch.
		const FString Argument = ArgV[Index] ? FString(UTF8_TO_TCHAR(ArgV[Index])) : FString();
		if (Argument.Len() < 2 || Argument[0] != TEXT('-') || Argument[1] == TEXT('-'))
		{
			// Here a leading dash with a second character means a double dash, such as "--frames",
			// which is reported as unknown. A lone "-" gets the other message.
			if (Argument.Len() >= 2 && Argument[0] == TEXT('-'))
			{
				return FString::Printf(TEXT("unknown switch %s"), *Quote(Argument));
			}
			return FString::Printf(TEXT("%s is not a switch: switches start with one '-'"), *Quote(Argument));
		}
		int32 Equals = INDEX_NONE;
		const bool bHasValue = Argument.FindChar(TEXT('='), Equals);
		// The name ends at the first '=', so a value may itself contain '='. "-=5" gives an empty
		// name and is refused below.
		const FString Name = bHasValue ? Argument.Mid(1, Equals - 1) : Argument.Mid(1);
		FCommandLineSwitch Switch;
		if (Name.IsEmpty() || !Find(Name, Switch))
		{
			return FString::Printf(TEXT("unknown switch %s"), *Quote(Argument));
		}
		// Compares registered names, so "-Frames=1 -frames=2" counts as a repeat.
		if (Given.ContainsByPredicate([&](const FString& Each) { return Each.Equals(Switch.Name, ESearchCase::IgnoreCase); }))
		{
			return FString::Printf(TEXT("%s is given more than once (%s again)"), *Spelling(Switch), *Quote(Argument));
		}
		Given.Add(Switch.Name);
		Switches.Add(Switch);
		if (Switch.bTakesValue && !bHasValue)
		{
			return FString::Printf(TEXT("%s needs a value: %s"), *Quote(Argument), *Switch.Usage);
		}
		if (!Switch.bTakesValue && bHasValue)
		{
			return FString::Printf(TEXT("%s: %s takes no value"), *Quote(Argument), *Switch.Usage);
		}
		// "-frames=" does count as having a value, so CheckValue sees an empty string and decides.
		// It runs on a copy of the entry with the registry unlocked.
		if (bHasValue && Switch.CheckValue)
		{
			const FString Error = Switch.CheckValue(Argument.Mid(Equals + 1));
			if (!Error.IsEmpty())
			{
				return Error;
			}
		}
	}
	// Needs are tested only after all arguments are read, so a switch may come before the one it
	// depends on.
	for (const FCommandLineSwitch& Switch : Switches)
	{
		if (!Switch.Needs.IsEmpty() && !Given.ContainsByPredicate([&](const FString& Each) { return Each.Equals(Switch.Needs, ESearchCase::IgnoreCase); }))
		{
			return FString::Printf(TEXT("%s works only with -%s, which is not given"), *Spelling(Switch), *Switch.Needs);
		}
	}
	return FString();
}
