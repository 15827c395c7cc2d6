#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Templates/Function.h"

#include <atomic>

class FOutputDevice;
class IConsoleCommand;
class IConsoleObject;
class IConsoleVariable;
class UWorld;

// Console object flags. The low 16 bits are properties of the object; the top byte records which
// source set a variable last, ordered by priority: a source may only overwrite a value set by a
// source of the same or lower priority.
enum EConsoleVariableFlags : uint32
{
	ECVF_FlagMask = 0x0000ffff,
	ECVF_Default = 0x0,
	// Meant for development only; hidden from end users.
	ECVF_Cheat = 0x1,
	// Cannot be changed from the console.
	ECVF_ReadOnly = 0x4,
	ECVF_Unregistered = 0x8,
	ECVF_CreatedFromIni = 0x10,
	// May be read from the render thread.
	ECVF_RenderThreadSafe = 0x20,
	ECVF_Scalability = 0x40,
	ECVF_ScalabilityGroup = 0x80,
	ECVF_Preview = 0x100,

	ECVF_SetByMask = 0xff000000,
	ECVF_SetByConstructor = 0x00000000,
	ECVF_SetByScalability = 0x01000000,
	ECVF_SetByGameSetting = 0x02000000,
	ECVF_SetByProjectSetting = 0x03000000,
	ECVF_SetBySystemSettingsIni = 0x04000000,
	ECVF_SetByDeviceProfile = 0x05000000,
	ECVF_SetByConsoleVariablesIni = 0x06000000,
	ECVF_SetByCommandline = 0x07000000,
	ECVF_SetByCode = 0x08000000,
	ECVF_SetByConsole = 0x09000000,
};

inline constexpr EConsoleVariableFlags operator|(EConsoleVariableFlags A, EConsoleVariableFlags B)
{
	return EConsoleVariableFlags(uint32(A) | uint32(B));
}

inline constexpr EConsoleVariableFlags operator&(EConsoleVariableFlags A, EConsoleVariableFlags B)
{
	return EConsoleVariableFlags(uint32(A) & uint32(B));
}

inline constexpr EConsoleVariableFlags operator~(EConsoleVariableFlags A)
{
	return EConsoleVariableFlags(~uint32(A));
}

// The name of a set-by source without its prefix ("Console", "Code", ...), for messages.
const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy);

DECLARE_DELEGATE_OneParam(FConsoleVariableDelegate, IConsoleVariable*);
DECLARE_MULTICAST_DELEGATE_OneParam(FConsoleVariableMulticastDelegate, IConsoleVariable*);
DECLARE_DELEGATE(FConsoleCommandDelegate);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithArgsDelegate, const TArray<FString>&);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithWorldDelegate, UWorld*);
DECLARE_DELEGATE_TwoParams(FConsoleCommandWithWorldAndArgsDelegate, const TArray<FString>&, UWorld*);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithOutputDeviceDelegate, FOutputDevice&);
DECLARE_DELEGATE_ThreeParams(FConsoleCommandWithWorldArgsAndOutputDeviceDelegate, const TArray<FString>&, UWorld*, FOutputDevice&);
DECLARE_DELEGATE_TwoParams(FConsoleObjectVisitor, const TCHAR*, IConsoleObject*);

// A command's own reading of its arguments, run without running the command: empty when it takes
// them, otherwise why not ("\"abc\" is not a whole number of worker threads"). A command that parses
// its arguments gives that parsing here too, so that input it would refuse is refused before it runs.
using FConsoleCommandArgsCheck = TFunction<FString(const TArray<FString>& Args)>;

// A console variable or command.
class IConsoleObject
{
public:
	virtual ~IConsoleObject() = default;

	virtual const TCHAR* GetHelp() const = 0;
	virtual void SetHelp(const TCHAR* InHelp) = 0;

	virtual EConsoleVariableFlags GetFlags() const = 0;
	virtual void SetFlags(EConsoleVariableFlags InFlags) = 0;

	void ClearFlags(EConsoleVariableFlags InFlags)
	{
		SetFlags(GetFlags() & ~InFlags);
	}

	bool TestFlags(EConsoleVariableFlags InFlags) const
	{
		return (GetFlags() & InFlags) != 0;
	}

	virtual IConsoleVariable* AsVariable()
	{
		return nullptr;
	}

	virtual IConsoleCommand* AsCommand()
	{
		return nullptr;
	}

	virtual bool IsVariableBool() const
	{
		return false;
	}
	virtual bool IsVariableInt() const
	{
		return false;
	}
	virtual bool IsVariableFloat() const
	{
		return false;
	}
	virtual bool IsVariableString() const
	{
		return false;
	}
};

// A console variable: a value that can be set by text with a set-by priority.
class IConsoleVariable : public IConsoleObject
{
public:
	// Sets the value from text (a number, or true/false/yes/no/on/off for a bool). Ignored with a
	// message when SetBy is of lower priority than the source of the current value, when the text
	// is not a value of the variable's type, or when a read-only variable is set from the console.
	// An accepted set calls the on-changed delegates and marks the variable sinks for their next call.
	virtual void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;

	virtual bool GetBool() const = 0;
	virtual int32 GetInt() const = 0;
	virtual float GetFloat() const = 0;
	virtual FString GetString() const = 0;

	// Empty when Set would take the text as a value of the variable's type, otherwise what the type
	// takes ("expects an integer"); sets nothing. The set-by priority and read-only flag are not
	// looked at.
	virtual FString CheckValue(const TCHAR* InValue) const = 0;

	void Set(bool InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode);
	void Set(int32 InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode);
	void Set(float InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode);
	void Set(const FString& InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode);

	void GetValue(bool& OutValue) const
	{
		OutValue = GetBool();
	}
	void GetValue(int32& OutValue) const
	{
		OutValue = GetInt();
	}
	void GetValue(float& OutValue) const
	{
		OutValue = GetFloat();
	}
	void GetValue(FString& OutValue) const
	{
		OutValue = GetString();
	}

	// Replaces the callback set by an earlier call; the delegates added to OnChangedDelegate stay.
	virtual void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) = 0;

	// Called with the variable after every accepted Set, on the thread that set it.
	virtual FConsoleVariableMulticastDelegate& OnChangedDelegate() = 0;
};

// A console command: runs with the arguments typed after its name.
class IConsoleCommand : public IConsoleObject
{
public:
	// Runs the command; false if its delegate is no longer bound. It does not call the check: the
	// command says itself what it does with arguments it cannot use.
	virtual bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) = 0;

	// Empty when the command takes these arguments, otherwise why not; runs nothing. Without a check
	// of its own, a command whose delegate receives arguments takes any, and one whose delegate
	// receives none takes none.
	virtual FString CheckArgs(const TArray<FString>& Args) const = 0;

	// Replaces the check CheckArgs runs. Set it when registering, before any thread checks input.
	virtual void SetArgsCheck(const FConsoleCommandArgsCheck& Check) = 0;
};

// Identifies a registered variable sink.
struct FConsoleVariableSinkHandle
{
	FConsoleVariableSinkHandle() = default;

	explicit FConsoleVariableSinkHandle(FDelegateHandle InHandle)
		: Handle(InHandle)
	{
	}

	template <typename MulticastDelegateType>
	void RemoveFromDelegate(MulticastDelegateType& MulticastDelegate)
	{
		MulticastDelegate.Remove(Handle);
	}

	template <typename DelegateType>
	bool HasSameHandle(const DelegateType& Delegate) const
	{
		return Delegate.GetHandle() == Handle;
	}

	bool IsValid() const
	{
		return Handle.IsValid();
	}

private:
	FDelegateHandle Handle;
};

// The registry of console variables and commands. Names are compared without regard to case.
// Usable from static initialisation: the manager is created on first use and never destroyed,
// so console objects of any translation unit may register and unregister in any order.
class IConsoleManager
{
public:
	static IConsoleManager& Get();

	virtual ~IConsoleManager() = default;

	// Variables owning their value. A second registration under a taken name is refused with an
	// error; it returns a working variable that is not reachable by name.
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;

	// Variables bound to storage owned by the caller, which must outlive the registration.
	// The atomic forms are for flags read from other threads without a lock.
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<bool>& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<int32>& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<float>& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;

	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;

	// Removes and destroys the object; pointers to it become invalid. State is not kept across re-registration.
	virtual void UnregisterConsoleObject(IConsoleObject* ConsoleObject, bool bKeepState = true) = 0;
	virtual void UnregisterConsoleObject(const TCHAR* Name, bool bKeepState = true) = 0;

	virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
	virtual IConsoleObject* FindConsoleObject(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
	virtual bool IsNameRegistered(const TCHAR* Name) const = 0;

	// Visits the objects whose name starts with the text (case-insensitive), in name order.
	virtual void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith = TEXT("")) const = 0;

	// Runs one line of console input: "Name" prints a variable's value, "Name ?" its help,
	// "Name Value" sets it (set by the console; surrounding double quotes are removed), and
	// "Name Args..." runs a command with its arguments split at whitespace, double-quoted
	// arguments kept together without their quotes. False when no object has that name.
	virtual bool ProcessUserConsoleInput(const TCHAR* InInput, FOutputDevice& Ar, UWorld* InWorld) = 0;

	// Reads one line of console input as ProcessUserConsoleInput does, running nothing: empty when it
	// would be taken, otherwise why not ("no console command or variable has that name", "the console
	// variable is read-only", "the console variable expects an integer", or what the command's
	// CheckArgs says). Printing a value or a help text is taken.
	virtual FString CheckUserConsoleInput(const TCHAR* InInput) const = 0;

	// Sinks run from CallAllConsoleVariableSinks, once for any number of variable changes since the last call.
	virtual FConsoleVariableSinkHandle RegisterConsoleVariableSink_Handle(const FConsoleCommandDelegate& Command) = 0;
	virtual void UnregisterConsoleVariableSink_Handle(FConsoleVariableSinkHandle Handle) = 0;

	// Runs the sinks if a variable changed since the last call (the main loop calls this every frame).
	virtual void CallAllConsoleVariableSinks() = 0;
};

// Owns a registration for the lifetime of a static or member object.
class FAutoConsoleObject
{
public:
	FAutoConsoleObject(const FAutoConsoleObject&) = delete;
	FAutoConsoleObject& operator=(const FAutoConsoleObject&) = delete;

	virtual ~FAutoConsoleObject();

	IConsoleVariable* AsVariable()
	{
		return Target->AsVariable();
	}

	const IConsoleVariable* AsVariable() const
	{
		return Target->AsVariable();
	}

protected:
	explicit FAutoConsoleObject(IConsoleObject* InTarget);

	IConsoleObject* Target;
};

// A variable bound to C++ storage.
class FAutoConsoleVariableRef : public FAutoConsoleObject
{
public:
	FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, std::atomic<bool>& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, std::atomic<int32>& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, std::atomic<float>& RefValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);

	template <typename StorageType>
	FAutoConsoleVariableRef(const TCHAR* Name, StorageType& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, EConsoleVariableFlags Flags = ECVF_Default)
		: FAutoConsoleVariableRef(Name, RefValue, Help, Flags)
	{
		AsVariable()->SetOnChangedCallback(Callback);
	}

	IConsoleVariable& operator*()
	{
		return *AsVariable();
	}

	IConsoleVariable* operator->()
	{
		return AsVariable();
	}
};

// A variable whose type is given by its default value.
class FAutoConsoleVariable : public FAutoConsoleObject
{
public:
	FAutoConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default);

	IConsoleVariable& operator*()
	{
		return *AsVariable();
	}

	IConsoleVariable* operator->()
	{
		return AsVariable();
	}
};

namespace UE::ConsoleManager::Private
{
	template <typename T>
	struct TValueAccess;

	template <>
	struct TValueAccess<bool>
	{
		static bool Get(const IConsoleVariable& Variable)
		{
			return Variable.GetBool();
		}
	};

	template <>
	struct TValueAccess<int32>
	{
		static int32 Get(const IConsoleVariable& Variable)
		{
			return Variable.GetInt();
		}
	};

	template <>
	struct TValueAccess<float>
	{
		static float Get(const IConsoleVariable& Variable)
		{
			return Variable.GetFloat();
		}
	};

	template <>
	struct TValueAccess<FString>
	{
		static FString Get(const IConsoleVariable& Variable)
		{
			return Variable.GetString();
		}
	};
}

// A variable that owns its value (bool, int32, float or FString).
template <typename T>
class TAutoConsoleVariable : public FAutoConsoleObject
{
public:
	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, EConsoleVariableFlags Flags = ECVF_Default)
		: FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags))
	{
	}

	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, EConsoleVariableFlags Flags = ECVF_Default)
		: TAutoConsoleVariable(Name, DefaultValue, Help, Flags)
	{
		AsVariable()->SetOnChangedCallback(Callback);
	}

	T GetValueOnGameThread() const
	{
		return UE::ConsoleManager::Private::TValueAccess<T>::Get(*AsVariable());
	}

	// There is one copy of the value, safe to read from any thread, so every accessor reads the same.
	T GetValueOnRenderThread() const
	{
		return GetValueOnGameThread();
	}

	T GetValueOnAnyThread(bool bForceGameThread = false) const
	{
		return GetValueOnGameThread();
	}

	IConsoleVariable& operator*()
	{
		return *AsVariable();
	}

	IConsoleVariable* operator->()
	{
		return AsVariable();
	}
};

class FAutoConsoleCommand : public FAutoConsoleObject
{
public:
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
	// With the command's own reading of its arguments (IConsoleCommand::SetArgsCheck).
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, const FConsoleCommandArgsCheck& ArgsCheck, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
};

class FAutoConsoleCommandWithWorld : public FAutoConsoleObject
{
public:
	FAutoConsoleCommandWithWorld(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
};

class FAutoConsoleCommandWithWorldAndArgs : public FAutoConsoleObject
{
public:
	FAutoConsoleCommandWithWorldAndArgs(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
	FAutoConsoleCommandWithWorldAndArgs(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, const FConsoleCommandArgsCheck& ArgsCheck, EConsoleVariableFlags Flags = ECVF_Default);
};

class FAutoConsoleCommandWithOutputDevice : public FAutoConsoleObject
{
public:
	FAutoConsoleCommandWithOutputDevice(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
};

class FAutoConsoleCommandWithWorldArgsAndOutputDevice : public FAutoConsoleObject
{
public:
	FAutoConsoleCommandWithWorldArgsAndOutputDevice(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, EConsoleVariableFlags Flags = ECVF_Default);
};
