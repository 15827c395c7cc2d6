#pragma once

#include "CoreTypes.h"
#include "Delegates/IDelegateInstance.h"
#include "Misc/AssertionMacros.h"

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

template <typename FuncType>
class IBaseDelegateInstance;

// A binding of one signature: runs its target with the call's arguments followed by the bound payload.
template <typename RetValType, typename... ParamTypes>
class IBaseDelegateInstance<RetValType(ParamTypes...)> : public IDelegateInstance
{
public:
	// Runs the target; the caller has made sure it is bound and alive.
	virtual RetValType Execute(ParamTypes... Params) const = 0;

	// Runs the target only if its object is still alive, keeping it alive during the call.
	virtual bool ExecuteIfSafe(ParamTypes... Params) const = 0;

	// A copy with the same handle (a copied delegate is the same binding).
	virtual std::unique_ptr<IBaseDelegateInstance> Clone() const = 0;
};

namespace UE::Delegates::Private
{
	// Static functions, plain lambdas and raw pointers: always considered alive.
	struct FNoLifetime
	{
		bool IsAlive() const
		{
			return true;
		}
		bool Lock() const
		{
			return true;
		}
		static bool IsLocked(bool bLocked)
		{
			return bLocked;
		}
	};

	// Shared-pointer bindings: a weak pointer, pinned for the duration of a call.
	template <typename WeakType>
	struct TSharedLifetime
	{
		WeakType Weak;

		bool IsAlive() const
		{
			return Weak.IsValid();
		}
		auto Lock() const
		{
			return Weak.Pin();
		}
		template <typename PinnedType>
		static bool IsLocked(const PinnedType& Pinned)
		{
			return Pinned.IsValid();
		}
	};

	// Objects whose liveness comes from TDelegateObjectPolicy (the object model).
	template <typename UserClass>
	struct TObjectLifetime
	{
		using FPolicy = TDelegateObjectPolicy<std::remove_const_t<UserClass>>;
		typename FPolicy::FWeakType Weak;

		bool IsAlive() const
		{
			return FPolicy::IsAlive(Weak);
		}
		bool Lock() const
		{
			return FPolicy::IsAlive(Weak);
		}
		static bool IsLocked(bool bLocked)
		{
			return bLocked;
		}
	};

	// Calls a member function on a stored object pointer.
	template <typename UserClass, typename MethodType>
	struct TMethodCaller
	{
		UserClass* Object;
		MethodType Method;

		template <typename... ArgTypes>
		decltype(auto) operator()(ArgTypes&&... Args) const
		{
			return std::invoke(Method, Object, std::forward<ArgTypes>(Args)...);
		}
	};

	template <typename FuncType, typename LifetimeType, typename CallableType, typename... VarTypes>
	class TDelegateInstance;

	template <typename RetValType, typename... ParamTypes, typename LifetimeType, typename CallableType, typename... VarTypes>
	class TDelegateInstance<RetValType(ParamTypes...), LifetimeType, CallableType, VarTypes...> final
		: public IBaseDelegateInstance<RetValType(ParamTypes...)>
	{
		using Super = IBaseDelegateInstance<RetValType(ParamTypes...)>;

	public:
		template <typename InCallableType, typename... InVarTypes>
		TDelegateInstance(LifetimeType InLifetime, const void* InObject, InCallableType&& InCallable, InVarTypes&&... InVars)
			: Lifetime(std::move(InLifetime))
			, Object(InObject)
			, Callable(std::forward<InCallableType>(InCallable))
			, Payload(std::forward<InVarTypes>(InVars)...)
		{
		}

		virtual const void* GetBoundObject() const override
		{
			return Object;
		}

		virtual bool IsSafeToExecute() const override
		{
			return Lifetime.IsAlive();
		}

		virtual RetValType Execute(ParamTypes... Params) const override
		{
			const auto Guard = Lifetime.Lock();
			checkf(LifetimeType::IsLocked(Guard), TEXT("Executing a delegate whose object has been destroyed"));
			return Call(std::forward<ParamTypes>(Params)...);
		}

		virtual bool ExecuteIfSafe(ParamTypes... Params) const override
		{
			const auto Guard = Lifetime.Lock();
			if (!LifetimeType::IsLocked(Guard))
			{
				return false;
			}
			Call(std::forward<ParamTypes>(Params)...);
			return true;
		}

		virtual std::unique_ptr<Super> Clone() const override
		{
			if constexpr (std::is_copy_constructible_v<CallableType> && (std::is_copy_constructible_v<VarTypes> && ...))
			{
				return std::make_unique<TDelegateInstance>(*this);
			}
			else
			{
				checkf(false, TEXT("A delegate bound to a move-only functor or payload cannot be copied"));
				return nullptr;
			}
		}

	private:
		RetValType Call(ParamTypes... Params) const
		{
			return std::apply(
				[&](VarTypes&... Vars) -> RetValType
				{
					return std::invoke(Callable, std::forward<ParamTypes>(Params)..., Vars...);
				},
				Payload);
		}

		LifetimeType Lifetime;
		const void* Object;
		// Lambdas may be mutable and payloads may be taken by reference, as callers expect of a bound call.
		mutable CallableType Callable;
		mutable std::tuple<VarTypes...> Payload;
	};

	template <typename T>
	concept CHasAsShared = requires(T* Object) { Object->AsShared(); };
}
