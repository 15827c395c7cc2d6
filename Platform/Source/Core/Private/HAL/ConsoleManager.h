/*
 * Declares the manager that owns console variables and commands and finds them by name. The
 * registration overloads differ by value or delegate type; behind them, Add takes an object as a
 * unique_ptr and hands back a plain pointer, so callers hold objects they do not own. A changed
 * variable does not run the sinks itself: it leaves a flag set, and the sinks wait for
 * CallAllConsoleVariableSinks.
 */
#pragma once

#include "CoreTypes.h"
#include "HAL/IConsoleManager.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace UE::ConsoleManager::Private
{
	// Marks the variable sinks to run at the next CallAllConsoleVariableSinks.
	void NotifyConsoleVariableChanged();

	class FConsoleManager final : public IConsoleManager
	{
	public:
		virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags) override;
		// This overload keeps string literals away from the bool one: a pointer converts to bool
		// by a standard conversion, which C++ prefers to building an FString, so without it a text
		// default would register a bool.
		virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags) override;

		// The variable works on the caller's storage through a reference, so RefValue has to
		// outlive the registered object. Statics and globals fit; a local variable does not.
		virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags) override;
		// The atomic overloads are for values read on other threads while the console writes them;
		// the variable still presents itself as a plain bool, int32 or float.
		virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<bool>& RefValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<int32>& RefValue, const TCHAR* Help, uint32 Flags) override;
		virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, std::atomic<float>& RefValue, const TCHAR* Help, uint32 Flags) override;

		// The delegate type alone selects the overload, and it also decides which of the
		// arguments, world and output device reach the command when it is executed.
		virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags) override;
		virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags) override;
		virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags) override;
		virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags) override;
		virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags) override;
		virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags) override;

		virtual void UnregisterConsoleObject(IConsoleObject* ConsoleObject, bool bKeepState) override;
		virtual void UnregisterConsoleObject(const TCHAR* Name, bool bKeepState) override;

		virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls) const override;
		virtual IConsoleObject* FindConsoleObject(const TCHAR* Name, bool bTrackFrequentCalls) const override;
		virtual bool IsNameRegistered(const TCHAR* Name) const override;
		virtual void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith) const override;

		virtual bool ProcessUserConsoleInput(const TCHAR* InInput, FOutputDevice& Ar, UWorld* InWorld) override;
		virtual FString CheckUserConsoleInput(const TCHAR* InInput) const override;

		// The returned handle is what identifies the sink afterwards, so keep it if the sink must
		// be removed before its owner goes away.
		virtual FConsoleVariableSinkHandle RegisterConsoleVariableSink_Handle(const FConsoleCommandDelegate& Command) override;
		virtual void UnregisterConsoleVariableSink_Handle(FConsoleVariableSinkHandle Handle) override;
		virtual void CallAllConsoleVariableSinks() override;

		// Raising the flag again while it is set changes nothing, so three variable changes in a
		// row leave one pending run, not three.
		void MarkSinksPending()
		{
			bSinksPending = true;
		}

	private:
		// One line of console input as the console reads it: the object it names (null when none
		// does), then a command's arguments or a variable's value (trimmed, quotes kept).
		struct FInput
		{
			FString Name;
			// Borrowed from the manager, so it must not be kept beyond the life of the registered
			// object.
			IConsoleObject* Object = nullptr;
			TArray<FString> Args;
			FString Value;
		};
		bool ReadInput(const TCHAR* InInput, FInput& Out) const;

		template <typename ObjectType>
		ObjectType* Add(const TCHAR* Name, std::unique_ptr<ObjectType> Object);

		// T is the type the console sees and StorageType is where the value lives, which lets a
		// std::atomic<int32> belong to an int32 variable. Init is a forwarding reference so that a
		// caller's variable can pass through without being copied.
		template <typename T, typename StorageType, typename InitType>
		IConsoleVariable* AddVariable(const TCHAR* Name, const TCHAR* Help, uint32 Flags, InitType&& Init);

		template <typename DelegateType>
		IConsoleCommand* AddCommand(const TCHAR* Name, const TCHAR* Help, uint32 Flags, const DelegateType& Command);

		static std::u16string MakeKey(const TCHAR* Name);

		struct FRegistered
		{
			FString Name;
			std::unique_ptr<IConsoleObject> Object;
		};

		// Mutable so that const lookups can lock it, and recursive so that a thread already
		// holding it can enter another locking method without deadlocking.
		mutable std::recursive_mutex Mutex;
		// Ordered by key, which puts names with a common prefix next to each other. Adding an
		// entry does not move the others.
		std::map<std::u16string, FRegistered> Objects;
		// Refused duplicate registrations: alive for their owner, unreachable by name.
		std::vector<std::unique_ptr<IConsoleObject>> Detached;

		TTSMulticastDelegate<void()> Sinks;
		// Atomic, so a variable changed on one thread can raise it while another thread tests it.
		std::atomic<bool> bSinksPending{false};
	};
}
