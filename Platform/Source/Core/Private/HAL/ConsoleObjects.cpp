/*
 * Converts between console text and typed values, and decides whether a variable accepts a new
 * value. The typed Set overloads format their argument and go through the one text Set, so the
 * priority, read-only and parsing rules live in a single place. An accepted value is stored first,
 * then its priority is recorded, then listeners are called and the sinks are marked as pending.
 */
#include "HAL/ConsoleObjects.h"

#include "HAL/ConsoleManager.h"
#include "Misc/NumberText.h"

#include <cmath>

DEFINE_LOG_CATEGORY(LogConsoleManager);

namespace UE::ConsoleManager::Private
{
	bool ValueFromText(const TCHAR* Text, bool& OutValue)
	{
		return UE::Core::Private::ParseBoolStrict(Text, OutValue);
	}

	bool ValueFromText(const TCHAR* Text, int32& OutValue)
	{
		if (!Text)
		{
			return false;
		}
		if (UE::Core::Private::ParseNumberStrict(Text, OutValue))
		{
			return true;
		}
		// "2.7" sets an integer variable to 2, as integer conversion of the typed text would.
		double Number = 0.0;
		// The limits are exclusive and one past the range because truncation goes towards zero:
		// 2147483647.9 becomes 2147483647 and -2147483648.9 becomes -2147483648, which both fit.
		// NaN fails the comparisons, so the cast never sees a value it cannot represent.
		if (UE::Core::Private::ParseNumberStrict(Text, Number) && Number > -2147483649.0 && Number < 2147483648.0)
		{
			OutValue = int32(std::trunc(Number));
			return true;
		}
		return false;
	}

	bool ValueFromText(const TCHAR* Text, float& OutValue)
	{
		return Text && UE::Core::Private::ParseNumberStrict(Text, OutValue);
	}

	// Null is the one input refused here; empty text is a valid string value.
	bool ValueFromText(const TCHAR* Text, FString& OutValue)
	{
		if (!Text)
		{
			return false;
		}
		OutValue = Text;
		return true;
	}

	FString ValueToText(bool Value)
	{
		return Value ? FString(TEXT("true")) : FString(TEXT("false"));
	}

	FString ValueToText(int32 Value)
	{
		return UE::Core::Private::FormatNumber(Value);
	}

	FString ValueToText(float Value)
	{
		return UE::Core::Private::FormatNumber(Value);
	}

	FString ValueToText(const FString& Value)
	{
		return Value;
	}

	// The pointer parameter only selects the overload by type and is never read, so callers pass
	// null. The wording has to read well after "expects".
	const TCHAR* GetTypeDescription(bool*)
	{
		return TEXT("a bool (true, false, yes, no, on, off or a number)");
	}

	const TCHAR* GetTypeDescription(int32*)
	{
		return TEXT("an integer");
	}

	const TCHAR* GetTypeDescription(float*)
	{
		return TEXT("a number");
	}

	const TCHAR* GetTypeDescription(FString*)
	{
		return TEXT("a string");
	}

	// Null text becomes an empty string, so the log calls can print the name without testing it.
	FConsoleObjectBase::FConsoleObjectBase(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags)
		: Name(InName ? InName : TEXT(""))
		, Help(InHelp ? InHelp : TEXT(""))
		, Flags(InFlags)
	{
	}

	const TCHAR* FConsoleVariableBase::GetHelp() const
	{
		return *Help;
	}

	void FConsoleVariableBase::SetHelp(const TCHAR* InHelp)
	{
		Help = InHelp ? InHelp : TEXT("");
	}

	EConsoleVariableFlags FConsoleVariableBase::GetFlags() const
	{
		return EConsoleVariableFlags(Flags.load());
	}

	// Replaces the whole word, including the set-by bits that Set compares. To change one flag and
	// keep the priority, start from GetFlags.
	void FConsoleVariableBase::SetFlags(EConsoleVariableFlags InFlags)
	{
		Flags = uint32(InFlags);
	}

	void FConsoleVariableBase::SetOnChangedCallback(const FConsoleVariableDelegate& Callback)
	{
		// Drops the callback set earlier before adding the new one: after setting A and then B,
		// only B remains from this method, while listeners added through OnChangedDelegate stay.
		OnChanged.Remove(CallbackHandle);
		CallbackHandle = OnChanged.Add(Callback);
	}

	FConsoleVariableMulticastDelegate& FConsoleVariableBase::OnChangedDelegate()
	{
		return OnChanged;
	}

	void FConsoleVariableBase::Set(const TCHAR* InValue, EConsoleVariableFlags SetBy)
	{
		const uint32 OldFlags = Flags.load();
		const uint32 OldPriority = OldFlags & ECVF_SetByMask;
		const uint32 NewPriority = uint32(SetBy) & ECVF_SetByMask;
		// Equal priority passes, so of two calls from the same source the later one wins.
		if (NewPriority < OldPriority)
		{
			UE_LOG(LogConsoleManager, Log, TEXT("Setting the console variable '%s' with 'SetBy%s' was ignored as it is lower priority than the previous 'SetBy%s'. Value remains '%s'"),
				*Name, GetConsoleVariableSetByName(EConsoleVariableFlags(NewPriority)), GetConsoleVariableSetByName(EConsoleVariableFlags(OldPriority)), *GetString());
			return;
		}
		// Read only applies to the console alone; code or an ini file can still change the
		// variable if its priority is high enough.
		if ((OldFlags & ECVF_ReadOnly) && NewPriority == ECVF_SetByConsole)
		{
			UE_LOG(LogConsoleManager, Warning, TEXT("The console variable '%s' is read only and cannot be set from the console"), *Name);
			return;
		}
		// Parsing comes before the flags are touched, so refused text leaves both the value and
		// its priority as they were.
		if (!StoreFromText(InValue))
		{
			UE_LOG(LogConsoleManager, Warning, TEXT("The console variable '%s' expects %s; '%s' was ignored. Value remains '%s'"),
				*Name, GetTypeDescriptionText(), InValue ? InValue : TEXT("(null)"), *GetString());
			return;
		}
		// Swaps the set-by bits and keeps the rest, such as ECVF_ReadOnly. The next Set is
		// measured against this priority.
		Flags = (Flags.load() & ~uint32(ECVF_SetByMask)) | NewPriority;

		// Listeners run once the value and flags are in place, so they can read the new state.
		// Storing an equal value notifies them too.
		OnChanged.Broadcast(this);
		NotifyConsoleVariableChanged();
	}
}

const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy)
{
	// Masking first lets callers pass a complete flags word, not just a priority.
	switch (uint32(SetBy) & ECVF_SetByMask)
	{
	case ECVF_SetByConstructor:
		return TEXT("Constructor");
	case ECVF_SetByScalability:
		return TEXT("Scalability");
	case ECVF_SetByGameSetting:
		return TEXT("GameSetting");
	case ECVF_SetByProjectSetting:
		return TEXT("ProjectSetting");
	case ECVF_SetBySystemSettingsIni:
		return TEXT("SystemSettingsIni");
	case ECVF_SetByDeviceProfile:
		return TEXT("DeviceProfile");
	case ECVF_SetByConsoleVariablesIni:
		return TEXT("ConsoleVariablesIni");
	case ECVF_SetByCommandline:
		return TEXT("Commandline");
	case ECVF_SetByCode:
		return TEXT("Code");
	case ECVF_SetByConsole:
		return TEXT("Console");
	default:
		return TEXT("Unknown");
	}
}

void IConsoleVariable::Set(bool InValue, EConsoleVariableFlags SetBy)
{
	// Digits rather than "true" and "false", because an int32 or float variable can parse "1" but
	// not "true".
	Set(InValue ? TEXT("1") : TEXT("0"), SetBy);
}

void IConsoleVariable::Set(int32 InValue, EConsoleVariableFlags SetBy)
{
	Set(*UE::Core::Private::FormatNumber(InValue), SetBy);
}

void IConsoleVariable::Set(float InValue, EConsoleVariableFlags SetBy)
{
	// The value passes through text, so 2.5f set on an int32 variable is stored as 2. The
	// temporary string lives until Set returns.
	Set(*UE::Core::Private::FormatNumber(InValue), SetBy);
}

void IConsoleVariable::Set(const FString& InValue, EConsoleVariableFlags SetBy)
{
	Set(*InValue, SetBy);
}
