/*
 * Builds the objects behind console names. A variable combines a value type with a storage class,
 * either its own value or a reference to the caller's; reads load from the storage and convert to
 * the requested type, while writes arrive as text in the base class Set and reach the storage
 * through StoreFromText. A command wraps one delegate and passes it the inputs that its type
 * takes. Name, help and flags come from a base class common to both.
 */
#pragma once

#include "CoreTypes.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

DECLARE_LOG_CATEGORY_EXTERN(LogConsoleManager, Log, All);

namespace UE::ConsoleManager::Private
{
	// Text to value for each variable type; false when the text is not a value of the type.
	bool ValueFromText(const TCHAR* Text, bool& OutValue);
	bool ValueFromText(const TCHAR* Text, int32& OutValue);
	bool ValueFromText(const TCHAR* Text, float& OutValue);
	bool ValueFromText(const TCHAR* Text, FString& OutValue);

	// Pass an FString, not a TCHAR pointer: a raw pointer would choose the bool overload and come
	// back as "true".
	FString ValueToText(bool Value);
	FString ValueToText(int32 Value);
	FString ValueToText(float Value);
	FString ValueToText(const FString& Value);

	const TCHAR* GetTypeDescription(bool*);
	const TCHAR* GetTypeDescription(int32*);
	const TCHAR* GetTypeDescription(float*);
	const TCHAR* GetTypeDescription(FString*);

	// Help text, flags, name and on-changed delegates: what every variable kind shares.
	class FConsoleObjectBase
	{
	public:
		FConsoleObjectBase(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags);

		const FString& GetName() const
		{
			return Name;
		}

	protected:
		FString Name;
		FString Help;
		// Atomic because flags can be read on one thread while another sets them. The set-by
		// priority is kept in the same word as the other flags.
		std::atomic<uint32> Flags;
	};

	class FConsoleVariableBase : public IConsoleVariable, protected FConsoleObjectBase
	{
	public:
		using FConsoleObjectBase::FConsoleObjectBase;
		using IConsoleVariable::Set;

		virtual const TCHAR* GetHelp() const override;
		virtual void SetHelp(const TCHAR* InHelp) override;
		virtual EConsoleVariableFlags GetFlags() const override;
		virtual void SetFlags(EConsoleVariableFlags InFlags) override;
		virtual IConsoleVariable* AsVariable() override
		{
			return this;
		}
		virtual void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) override;
		virtual FConsoleVariableMulticastDelegate& OnChangedDelegate() override;

		// Overriding this overload would hide the typed ones inherited from IConsoleVariable; the
		// using declaration above keeps them callable.
		virtual void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) override;

	protected:
		// Stores the text as the value; false (nothing stored) when it is not a value of the type.
		virtual bool StoreFromText(const TCHAR* InValue) = 0;
		// The base class does not know the value type, so it asks the derived class for the words
		// in its log messages.
		virtual const TCHAR* GetTypeDescriptionText() const = 0;

	private:
		FConsoleVariableMulticastDelegate OnChanged;
		// Identifies the one callback owned by SetOnChangedCallback, so that replacing it leaves
		// other listeners alone.
		FDelegateHandle CallbackHandle;
	};

	// A value the variable owns.
	template <typename T>
	class TOwnedStorage
	{
	public:
		explicit TOwnedStorage(const T& InValue)
			: Value(InValue)
		{
		}
		T Load() const
		{
			// Relaxed order guarantees a whole value, never a torn one, but does not order other
			// memory. Code that uses a variable to announce other data needs its own
			// synchronisation.
			return Value.load(std::memory_order_relaxed);
		}
		void Store(const T& InValue)
		{
			Value.store(InValue, std::memory_order_relaxed);
		}

	private:
		std::atomic<T> Value;
	};

	// std::atomic needs a trivially copyable type, which a string that owns memory is not, so
	// strings are guarded by a mutex.
	template <>
	class TOwnedStorage<FString>
	{
	public:
		explicit TOwnedStorage(const FString& InValue)
			: Value(InValue)
		{
		}
		// Returns a copy, made while the lock is held; a reference would let the caller read the
		// text during a Store.
		FString Load() const
		{
			std::scoped_lock Lock(Mutex);
			return Value;
		}
		void Store(const FString& InValue)
		{
			std::scoped_lock Lock(Mutex);
			Value = InValue;
		}

	private:
		mutable std::mutex Mutex;
		FString Value;
	};

	// A value in the caller's storage; reads and writes are as safe as the storage type makes them.
	template <typename StorageType>
	class TRefStorage
	{
	public:
		// Keeps a reference, not a copy, so the referenced object must live at least as long as
		// this storage.
		explicit TRefStorage(StorageType& InRef)
			: Ref(InRef)
		{
		}
		auto Load() const
		{
			// Storage with a load method, such as std::atomic<int32>, yields its inner int32; a
			// plain type is copied. The choice is made at compile time.
			if constexpr (requires { Ref.load(); })
			{
				return Ref.load(std::memory_order_relaxed);
			}
			else
			{
				return StorageType(Ref);
			}
		}
		// A template because the value type differs from the storage type for atomics: an int32 is
		// stored into a std::atomic<int32>.
		template <typename T>
		void Store(const T& InValue)
		{
			if constexpr (requires { Ref.store(InValue); })
			{
				Ref.store(InValue, std::memory_order_relaxed);
			}
			else
			{
				Ref = InValue;
			}
		}

	private:
		StorageType& Ref;
	};

	template <typename T, typename StorageType>
	class TConsoleVariable final : public FConsoleVariableBase
	{
	public:
		// Init is forwarded so that reference storage binds to the caller's own variable. Taking
		// it by value would leave the reference pointing at a parameter that is gone after
		// construction.
		template <typename InitType>
		TConsoleVariable(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags, InitType&& Init)
			: FConsoleVariableBase(InName, InHelp, InFlags)
			, Storage(std::forward<InitType>(Init))
		{
		}

		virtual bool GetBool() const override
		{
			return GetAs<bool>();
		}

		virtual int32 GetInt() const override
		{
			return GetAs<int32>();
		}

		virtual float GetFloat() const override
		{
			return GetAs<float>();
		}

		virtual FString GetString() const override
		{
			// The cast to T settles which ValueToText overload formats the value, whatever the
			// storage returns.
			return ValueToText(T(Storage.Load()));
		}

		// Parses into a local and stores nothing, so input can be tested without changing the
		// variable. An empty result means the text is acceptable; "abc" for an int32 variable
		// gives "expects an integer".
		virtual FString CheckValue(const TCHAR* InValue) const override
		{
			T Parsed{};
			return ValueFromText(InValue, Parsed) ? FString() : FString::Printf(TEXT("expects %s"), GetTypeDescriptionText());
		}

		virtual bool IsVariableBool() const override
		{
			// Tests T, not StorageType, so a variable over a std::atomic<bool> still reports
			// itself as a bool.
			return std::is_same_v<T, bool>;
		}
		virtual bool IsVariableInt() const override
		{
			return std::is_same_v<T, int32>;
		}
		virtual bool IsVariableFloat() const override
		{
			return std::is_same_v<T, float>;
		}
		virtual bool IsVariableString() const override
		{
			return std::is_same_v<T, FString>;
		}

	protected:
		virtual bool StoreFromText(const TCHAR* InValue) override
		{
			// Parsed into a local first, so text that fails leaves the stored value alone.
			T Parsed{};
			if (!ValueFromText(InValue, Parsed))
			{
				return false;
			}
			Storage.Store(Parsed);
			return true;
		}

		virtual const TCHAR* GetTypeDescriptionText() const override
		{
			return GetTypeDescription(static_cast<T*>(nullptr));
		}

	private:
		// Strings are parsed (an unparsable one reads as zero). A float read as an integer is
		// truncated and held to the integer's range, NaN reading as zero.
		template <typename ResultType>
		ResultType GetAs() const
		{
			// Loaded once, so the NaN test and the conversion see the same value even if another
			// thread stores in between.
			const T Value = Storage.Load();
			if constexpr (std::is_same_v<T, FString>)
			{
				ResultType Result{};
				ValueFromText(*Value, Result);
				return Result;
			}
			else if constexpr (std::is_floating_point_v<T> && std::is_integral_v<ResultType> && !std::is_same_v<ResultType, bool>)
			{
				// Tested before the clamp, since NaN would pass through it and converting NaN to
				// an integer is undefined.
				if (std::isnan(Value))
				{
					return 0;
				}
				// Clamped as double because float cannot hold 2147483647 exactly. 3000000000.0
				// reads as 2147483647, and -2.7 as -2.
				return static_cast<ResultType>(std::clamp(double(Value), double(std::numeric_limits<ResultType>::min()), double(std::numeric_limits<ResultType>::max())));
			}
			else
			{
				// Float to bool belongs here, not in the clamping branch, where -2.0 would be
				// raised to 0 and read as false. An int32 read as float may round: 16777217 gives
				// 16777216.
				return static_cast<ResultType>(Value);
			}
		}

		StorageType Storage;
	};

	// A command; DelegateType is one of the console command delegates.
	template <typename DelegateType>
	class TConsoleCommand final : public IConsoleCommand, protected FConsoleObjectBase
	{
	public:
		TConsoleCommand(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags, const DelegateType& InDelegate)
			: FConsoleObjectBase(InName, InHelp, InFlags)
			, Delegate(InDelegate)
		{
		}

		virtual const TCHAR* GetHelp() const override
		{
			return *Help;
		}
		virtual void SetHelp(const TCHAR* InHelp) override
		{
			Help = InHelp;
		}
		virtual EConsoleVariableFlags GetFlags() const override
		{
			return EConsoleVariableFlags(Flags.load());
		}
		virtual void SetFlags(EConsoleVariableFlags InFlags) override
		{
			Flags = uint32(InFlags);
		}
		virtual IConsoleCommand* AsCommand() override
		{
			return this;
		}

		// The result says whether a delegate was bound and ran, not whether the command achieved
		// anything.
		virtual bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) override
		{
			// Commands that take fewer inputs than the console offers simply ignore the rest.
			if constexpr (std::is_same_v<DelegateType, FConsoleCommandDelegate>)
			{
				return Delegate.ExecuteIfBound();
			}
			else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithArgsDelegate>)
			{
				return Delegate.ExecuteIfBound(Args);
			}
			else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithWorldDelegate>)
			{
				return Delegate.ExecuteIfBound(InWorld);
			}
			else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithWorldAndArgsDelegate>)
			{
				return Delegate.ExecuteIfBound(Args, InWorld);
			}
			else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithOutputDeviceDelegate>)
			{
				return Delegate.ExecuteIfBound(OutputDevice);
			}
			else
			{
				// Reached by the delegate that takes all three inputs. A new delegate type needs
				// its own branch above unless it has this same signature.
				return Delegate.ExecuteIfBound(Args, InWorld, OutputDevice);
			}
		}

		virtual FString CheckArgs(const TArray<FString>& Args) const override
		{
			// A custom check replaces the built-in test altogether, so it must judge the argument
			// count itself.
			if (ArgsCheck)
			{
				return ArgsCheck(Args);
			}
			// Keep this list in step with the branches of Execute that pass Args on; a type left
			// out would have its arguments reported as an error.
			constexpr bool bTakesArgs = std::is_same_v<DelegateType, FConsoleCommandWithArgsDelegate> || std::is_same_v<DelegateType, FConsoleCommandWithWorldAndArgsDelegate>
				|| std::is_same_v<DelegateType, FConsoleCommandWithWorldArgsAndOutputDeviceDelegate>;
			if (bTakesArgs || Args.IsEmpty())
			{
				return FString();
			}
			// Two arguments for a plain command give "takes no arguments, not 2", although Execute
			// would run it and ignore them.
			return FString::Printf(TEXT("takes no arguments, not %d"), Args.Num());
		}

		virtual void SetArgsCheck(const FConsoleCommandArgsCheck& Check) override
		{
			ArgsCheck = Check;
		}

	private:
		DelegateType Delegate;
		FConsoleCommandArgsCheck ArgsCheck;
	};
}
