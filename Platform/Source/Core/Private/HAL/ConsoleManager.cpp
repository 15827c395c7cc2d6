#include "HAL/ConsoleManager.h"

#include "HAL/ConsoleObjects.h"
#include "Misc/Char.h"
#include "Misc/OutputDevice.h"
#include "Misc/Parse.h"

namespace UE::ConsoleManager::Private
{
	static FConsoleManager& GetManager()
	{
		// Never destroyed: console objects of any unit may unregister during static destruction.
		static FConsoleManager* const Manager = new FConsoleManager();
		return *Manager;
	}

	void NotifyConsoleVariableChanged()
	{
		GetManager().MarkSinksPending();
	}

	std::u16string FConsoleManager::MakeKey(const TCHAR* Name)
	{
		std::u16string Key;
		for (const TCHAR* It = Name; *It; ++It)
		{
			Key.push_back(FChar::ToLower(*It));
		}
		return Key;
	}

	template <typename ObjectType>
	ObjectType* FConsoleManager::Add(const TCHAR* Name, std::unique_ptr<ObjectType> Object)
	{
		ObjectType* Result = Object.get();
		std::scoped_lock Lock(Mutex);
		bool bValidName = Name && *Name;
		for (const TCHAR* It = Name; bValidName && *It; ++It)
		{
			bValidName = !FChar::IsWhitespace(*It);
		}
		if (!bValidName)
		{
			UE_LOG(LogConsoleManager, Error, TEXT("Console object name '%s' is empty or contains whitespace; it is not registered"), Name ? Name : TEXT("(null)"));
			Detached.push_back(std::move(Object));
			return Result;
		}
		std::u16string Key = MakeKey(Name);
		if (Objects.contains(Key))
		{
			UE_LOG(LogConsoleManager, Error, TEXT("Console object named '%s' already exists; the second registration is not reachable by name"), Name);
			Detached.push_back(std::move(Object));
			return Result;
		}
		Objects.emplace(std::move(Key), FRegistered{FString(Name), std::move(Object)});
		return Result;
	}

	template <typename T, typename StorageType, typename InitType>
	IConsoleVariable* FConsoleManager::AddVariable(const TCHAR* Name, const TCHAR* Help, uint32 Flags, InitType&& Init)
	{
		// Every variable starts out as set by its constructor, whatever the caller passed.
		const uint32 ObjectFlags = Flags & ~uint32(ECVF_SetByMask);
		return Add<IConsoleVariable>(Name, std::make_unique<TConsoleVariable<T, StorageType>>(Name, Help, ObjectFlags, std::forward<InitType>(Init)));
	}

	template <typename DelegateType>
	IConsoleCommand* FConsoleManager::AddCommand(const TCHAR* Name, const TCHAR* Help, uint32 Flags, const DelegateType& Command)
	{
		return Add<IConsoleCommand>(Name, std::make_unique<TConsoleCommand<DelegateType>>(Name, Help, Flags, Command));
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<bool, TOwnedStorage<bool>>(Name, Help, Flags, DefaultValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<int32, TOwnedStorage<int32>>(Name, Help, Flags, DefaultValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<float, TOwnedStorage<float>>(Name, Help, Flags, DefaultValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<FString, TOwnedStorage<FString>>(Name, Help, Flags, FString(DefaultValue ? DefaultValue : TEXT("")));
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<FString, TOwnedStorage<FString>>(Name, Help, Flags, DefaultValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<bool, TRefStorage<bool>>(Name, Help, Flags, RefValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<int32, TRefStorage<int32>>(Name, Help, Flags, RefValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<float, TRefStorage<float>>(Name, Help, Flags, RefValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<FString, TRefStorage<FString>>(Name, Help, Flags, RefValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<bool>& RefValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<bool, TRefStorage<std::atomic<bool>>>(Name, Help, Flags, RefValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<int32>& RefValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<int32, TRefStorage<std::atomic<int32>>>(Name, Help, Flags, RefValue);
	}

	IConsoleVariable* FConsoleManager::RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<float>& RefValue, const TCHAR* Help, uint32 Flags)
	{
		return AddVariable<float, TRefStorage<std::atomic<float>>>(Name, Help, Flags, RefValue);
	}

	IConsoleCommand* FConsoleManager::RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags)
	{
		return AddCommand(Name, Help, Flags, Command);
	}

	IConsoleCommand* FConsoleManager::RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags)
	{
		return AddCommand(Name, Help, Flags, Command);
	}

	IConsoleCommand* FConsoleManager::RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags)
	{
		return AddCommand(Name, Help, Flags, Command);
	}

	IConsoleCommand* FConsoleManager::RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags)
	{
		return AddCommand(Name, Help, Flags, Command);
	}

	IConsoleCommand* FConsoleManager::RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags)
	{
		return AddCommand(Name, Help, Flags, Command);
	}

	IConsoleCommand* FConsoleManager::RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags)
	{
		return AddCommand(Name, Help, Flags, Command);
	}

	void FConsoleManager::UnregisterConsoleObject(IConsoleObject* ConsoleObject, bool bKeepState)
	{
		if (!ConsoleObject)
		{
			return;
		}
		std::unique_ptr<IConsoleObject> Doomed;
		{
			std::scoped_lock Lock(Mutex);
			for (auto It = Objects.begin(); It != Objects.end(); ++It)
			{
				if (It->second.Object.get() == ConsoleObject)
				{
					Doomed = std::move(It->second.Object);
					Objects.erase(It);
					break;
				}
			}
			if (!Doomed)
			{
				for (auto It = Detached.begin(); It != Detached.end(); ++It)
				{
					if (It->get() == ConsoleObject)
					{
						Doomed = std::move(*It);
						Detached.erase(It);
						break;
					}
				}
			}
		}
		// Destroyed outside the lock: its delegates may hold objects whose destructors use the console.
	}

	void FConsoleManager::UnregisterConsoleObject(const TCHAR* Name, bool bKeepState)
	{
		UnregisterConsoleObject(FindConsoleObject(Name, false), bKeepState);
	}

	IConsoleVariable* FConsoleManager::FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls) const
	{
		IConsoleObject* Object = FindConsoleObject(Name, bTrackFrequentCalls);
		return Object ? Object->AsVariable() : nullptr;
	}

	IConsoleObject* FConsoleManager::FindConsoleObject(const TCHAR* Name, bool bTrackFrequentCalls) const
	{
		if (!Name)
		{
			return nullptr;
		}
		std::scoped_lock Lock(Mutex);
		const auto It = Objects.find(MakeKey(Name));
		return It != Objects.end() ? It->second.Object.get() : nullptr;
	}

	bool FConsoleManager::IsNameRegistered(const TCHAR* Name) const
	{
		return FindConsoleObject(Name, false) != nullptr;
	}

	void FConsoleManager::ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith) const
	{
		const std::u16string Prefix = MakeKey(ThatStartsWith ? ThatStartsWith : TEXT(""));
		std::vector<std::pair<FString, IConsoleObject*>> Matches;
		{
			std::scoped_lock Lock(Mutex);
			for (auto It = Objects.lower_bound(Prefix); It != Objects.end() && It->first.starts_with(Prefix); ++It)
			{
				Matches.emplace_back(It->second.Name, It->second.Object.get());
			}
		}
		for (const auto& [Name, Object] : Matches)
		{
			Visitor.ExecuteIfBound(*Name, Object);
		}
	}

	bool FConsoleManager::ReadInput(const TCHAR* InInput, FInput& Out) const
	{
		if (!InInput)
		{
			return false;
		}
		const TCHAR* Cursor = InInput;
		if (!FParse::Token(Cursor, Out.Name, false))
		{
			return false;
		}
		Out.Object = FindConsoleObject(*Out.Name, false);
		if (!Out.Object)
		{
			return true;
		}
		if (Out.Object->AsCommand())
		{
			FString Arg;
			while (FParse::Token(Cursor, Arg, false))
			{
				Out.Args.Add(Arg);
			}
		}
		else
		{
			Out.Value = FString(Cursor).TrimStartAndEnd();
		}
		return true;
	}

	namespace
	{
		FString Unquoted(const FString& Value)
		{
			if (Value.Len() >= 2 && Value[0] == TEXT('"') && Value[Value.Len() - 1] == TEXT('"'))
			{
				return Value.Mid(1, Value.Len() - 2);
			}
			return Value;
		}
	}

	bool FConsoleManager::ProcessUserConsoleInput(const TCHAR* InInput, FOutputDevice& Ar, UWorld* InWorld)
	{
		FInput Input;
		if (!ReadInput(InInput, Input) || !Input.Object)
		{
			return false;
		}
		const FString& Name = Input.Name;

		if (IConsoleCommand* Command = Input.Object->AsCommand())
		{
			if (!Command->Execute(Input.Args, InWorld, Ar))
			{
				Ar.Log(*FString::Printf(TEXT("Console command '%s' is not bound to anything"), *Name));
			}
			return true;
		}

		IConsoleVariable* Variable = Input.Object->AsVariable();
		if (!Variable)
		{
			return false;
		}
		const FString& Value = Input.Value;
		if (Value.IsEmpty())
		{
			Ar.Log(*FString::Printf(TEXT("%s = \"%s\"      LastSetBy: %s"), *Name, *Variable->GetString(), GetConsoleVariableSetByName(Variable->GetFlags())));
			return true;
		}
		if (Value == TEXT("?"))
		{
			Ar.Log(*FString::Printf(TEXT("HELP for '%s':\n%s"), *Name, Variable->GetHelp()));
			return true;
		}
		if (Variable->TestFlags(ECVF_ReadOnly))
		{
			Ar.Log(*FString::Printf(TEXT("Error: Unable to edit console variable %s, it is read only"), *Name));
			return true;
		}
		Variable->Set(*Unquoted(Value), ECVF_SetByConsole);
		Ar.Log(*FString::Printf(TEXT("%s = \"%s\"      LastSetBy: %s"), *Name, *Variable->GetString(), GetConsoleVariableSetByName(Variable->GetFlags())));
		return true;
	}

	FString FConsoleManager::CheckUserConsoleInput(const TCHAR* InInput) const
	{
		FInput Input;
		if (!ReadInput(InInput, Input))
		{
			return TEXT("names no console command or variable");
		}
		if (!Input.Object)
		{
			return TEXT("no console command or variable has that name");
		}
		if (const IConsoleCommand* Command = Input.Object->AsCommand())
		{
			return Command->CheckArgs(Input.Args);
		}
		const IConsoleVariable* Variable = Input.Object->AsVariable();
		if (!Variable)
		{
			return TEXT("no console command or variable has that name");
		}
		if (Input.Value.IsEmpty() || Input.Value == TEXT("?"))
		{
			return FString();
		}
		if (Variable->TestFlags(ECVF_ReadOnly))
		{
			return TEXT("the console variable is read-only");
		}
		const FString Why = Variable->CheckValue(*Unquoted(Input.Value));
		return Why.IsEmpty() ? FString() : TEXT("the console variable ") + Why;
	}

	FConsoleVariableSinkHandle FConsoleManager::RegisterConsoleVariableSink_Handle(const FConsoleCommandDelegate& Command)
	{
		return FConsoleVariableSinkHandle(Sinks.Add(Command));
	}

	void FConsoleManager::UnregisterConsoleVariableSink_Handle(FConsoleVariableSinkHandle Handle)
	{
		Handle.RemoveFromDelegate(Sinks);
	}

	void FConsoleManager::CallAllConsoleVariableSinks()
	{
		if (bSinksPending.exchange(false))
		{
			Sinks.Broadcast();
		}
	}
}

IConsoleManager& IConsoleManager::Get()
{
	return UE::ConsoleManager::Private::GetManager();
}
