#include "HAL/IConsoleManager.h"

#include "Misc/AssertionMacros.h"

FAutoConsoleObject::FAutoConsoleObject(IConsoleObject* InTarget)
	: Target(InTarget)
{
	check(Target != nullptr);
}

FAutoConsoleObject::~FAutoConsoleObject()
{
	IConsoleManager::Get().UnregisterConsoleObject(Target, false);
}

#define KAVRI_AUTO_CVAR_REF(StorageType) \
	FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, StorageType& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags) \
		: FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) \
	{ \
	}

KAVRI_AUTO_CVAR_REF(bool)
KAVRI_AUTO_CVAR_REF(int32)
KAVRI_AUTO_CVAR_REF(float)
KAVRI_AUTO_CVAR_REF(FString)
KAVRI_AUTO_CVAR_REF(std::atomic<bool>)
KAVRI_AUTO_CVAR_REF(std::atomic<int32>)
KAVRI_AUTO_CVAR_REF(std::atomic<float>)
#undef KAVRI_AUTO_CVAR_REF

#define KAVRI_AUTO_CVAR(ValueType) \
	FAutoConsoleVariable::FAutoConsoleVariable(const TCHAR* Name, ValueType DefaultValue, const TCHAR* Help, EConsoleVariableFlags Flags) \
		: FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags)) \
	{ \
	}

KAVRI_AUTO_CVAR(bool)
KAVRI_AUTO_CVAR(int32)
KAVRI_AUTO_CVAR(float)
KAVRI_AUTO_CVAR(const TCHAR*)
#undef KAVRI_AUTO_CVAR

#define KAVRI_AUTO_COMMAND(ClassName, DelegateType) \
	ClassName::ClassName(const TCHAR* Name, const TCHAR* Help, const DelegateType& Command, EConsoleVariableFlags Flags) \
		: FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) \
	{ \
	}

KAVRI_AUTO_COMMAND(FAutoConsoleCommand, FConsoleCommandDelegate)
KAVRI_AUTO_COMMAND(FAutoConsoleCommand, FConsoleCommandWithArgsDelegate)
KAVRI_AUTO_COMMAND(FAutoConsoleCommand, FConsoleCommandWithWorldAndArgsDelegate)
KAVRI_AUTO_COMMAND(FAutoConsoleCommand, FConsoleCommandWithWorldArgsAndOutputDeviceDelegate)
KAVRI_AUTO_COMMAND(FAutoConsoleCommandWithWorld, FConsoleCommandWithWorldDelegate)
KAVRI_AUTO_COMMAND(FAutoConsoleCommandWithWorldAndArgs, FConsoleCommandWithWorldAndArgsDelegate)
KAVRI_AUTO_COMMAND(FAutoConsoleCommandWithOutputDevice, FConsoleCommandWithOutputDeviceDelegate)
KAVRI_AUTO_COMMAND(FAutoConsoleCommandWithWorldArgsAndOutputDevice, FConsoleCommandWithWorldArgsAndOutputDeviceDelegate)
#undef KAVRI_AUTO_COMMAND

#define KAVRI_AUTO_CHECKED_COMMAND(ClassName, DelegateType) \
	ClassName::ClassName(const TCHAR* Name, const TCHAR* Help, const DelegateType& Command, const FConsoleCommandArgsCheck& ArgsCheck, EConsoleVariableFlags Flags) \
		: ClassName(Name, Help, Command, Flags) \
	{ \
		Target->AsCommand()->SetArgsCheck(ArgsCheck); \
	}

KAVRI_AUTO_CHECKED_COMMAND(FAutoConsoleCommand, FConsoleCommandWithArgsDelegate)
KAVRI_AUTO_CHECKED_COMMAND(FAutoConsoleCommandWithWorldAndArgs, FConsoleCommandWithWorldAndArgsDelegate)
#undef KAVRI_AUTO_CHECKED_COMMAND
