#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Templates/Function.h"

// The module a registration is compiled into, as the build names it.
#ifdef KAVRI_MODULE_NAME
#define COMMAND_LINE_SWITCH_MODULE TEXT(KAVRI_MODULE_NAME)
#else
#define COMMAND_LINE_SWITCH_MODULE TEXT("")
#endif

// The switches of the process command line that the linked code reads. Each is registered beside
// the code that reads it, at static initialisation, so that a program knows exactly the switches of
// the modules linked into it: it lists them in its usage text and refuses any other.
//
// 	FAutoCommandLineSwitch GNoAsyncSwitch(TEXT("-NoVoxelAsync"), TEXT("run voxel background work on the game thread"));
// 	FAutoCommandLineSwitch GRateSwitch(TEXT("-rate=<N>"), TEXT("how many per second"), [](const FString& Value)
// 	{
// 		return Value.IsNumeric() ? FString() : FString::Printf(TEXT("-rate= needs a number, not \"%s\""), *Value);
// 	});
//
// 	FAutoCommandLineSwitch GOneWorkerSwitch(TEXT("-OneWorker"), TEXT("with -Scatter, one worker"), FCommandLineSwitchNeeds{TEXT("Scatter")});
//
// A switch is written as it is typed: "-Name" for a flag, "-Name=<what>" for one that takes a value.
// Names ignore case, as FParse::Param and FParse::Value do. Registering does not read anything: the
// code still reads the switch from FCommandLine. Error lines quote at most the first
// FCommandLineSwitches::MaxQuoted characters of an argument (FCommandLineSwitches::Quote), whatever
// its length.
struct FCommandLineSwitch
{
	// "NoVoxelAsync", "frames": the name without the '-' and the "=<what>".
	FString Name;
	// "-NoVoxelAsync", "-frames=<N>": as registered.
	FString Usage;
	// One line saying what it does.
	FString Help;
	// The module that registered it; empty for a program's own switches.
	FString Module;
	bool bTakesValue = false;
	// The name of a switch without which this one means nothing (refused alone); empty for none.
	FString Needs;
	// Empty when the value is accepted, otherwise the whole error ("-frames= needs a number, not \"x\"").
	TFunction<FString(const FString& Value)> CheckValue;
};

// The switch another one only works with: "Scatter" for "-ScatterOneWorker".
struct FCommandLineSwitchNeeds
{
	const TCHAR* Name = nullptr;
};

struct FCommandLineSwitches
{
	static constexpr int32 MaxQuoted = 200;

	// Text in double quotes as error lines quote it: cut to its first MaxQuoted characters, with
	// "..." and its length after a cut.
	static FString Quote(const FString& Text);

	// Every registered switch: the program's own first, then by module, then by name (both ignoring case).
	static TArray<FCommandLineSwitch> GetAll();

	// The registered switch of that name (any case), or false.
	static bool Find(const FString& Name, FCommandLineSwitch& OutSwitch);

	// Checks process arguments (ArgV[0], the program, excluded): each must be a registered switch,
	// given once, with a value exactly when it takes one, and a value its check accepts, and with the
	// switch it needs, if any. Empty when they all are; otherwise one line saying what is wrong with
	// the first that is not, quoting it.
	static FString CheckArguments(int32 ArgC, const char* const* ArgV);
};

// Registers a switch for as long as it lives (usually the program's).
class FAutoCommandLineSwitch
{
public:
	FAutoCommandLineSwitch(const TCHAR* Usage, const TCHAR* Help, TFunction<FString(const FString& Value)> CheckValue = nullptr,
		const TCHAR* Module = COMMAND_LINE_SWITCH_MODULE);
	FAutoCommandLineSwitch(const TCHAR* Usage, const TCHAR* Help, FCommandLineSwitchNeeds Needs, const TCHAR* Module = COMMAND_LINE_SWITCH_MODULE);
	~FAutoCommandLineSwitch();

	FAutoCommandLineSwitch(const FAutoCommandLineSwitch&) = delete;
	FAutoCommandLineSwitch& operator=(const FAutoCommandLineSwitch&) = delete;

private:
	void Register(FCommandLineSwitch&& Switch);

	int32 Id = 0;
};
