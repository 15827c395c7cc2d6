#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/UnrealTemplate.h"

#include <functional>
#include <new>
#include <type_traits>

template <typename FuncType>
class TFunction;
template <typename FuncType>
class TUniqueFunction;
template <typename FuncType>
class TFunctionRef;

namespace UE::Core::Private::Function
{
	// Type-erased callable on the heap. Copyable owners clone it; unique owners only move the pointer.
	template <typename Ret, typename... ParamTypes>
	struct ICallable
	{
		virtual ~ICallable() = default;
		virtual Ret Call(ParamTypes... Params) = 0;
		virtual ICallable* Clone() const = 0;
	};

	template <typename FunctorType, bool bCopyable, typename Ret, typename... ParamTypes>
	struct TCallable final : ICallable<Ret, ParamTypes...>
	{
		template <typename ArgType>
		explicit TCallable(ArgType&& InFunctor)
			: Functor(Forward<ArgType>(InFunctor))
		{
		}

		Ret Call(ParamTypes... Params) override
		{
			if constexpr (std::is_void_v<Ret>)
			{
				std::invoke(Functor, Forward<ParamTypes>(Params)...);
			}
			else
			{
				return std::invoke(Functor, Forward<ParamTypes>(Params)...);
			}
		}

		ICallable<Ret, ParamTypes...>* Clone() const override
		{
			if constexpr (bCopyable)
			{
				return new TCallable(Functor);
			}
			else
			{
				return nullptr;
			}
		}

		FunctorType Functor;
	};

	template <typename T>
	struct TIsFunctionWrapper : std::false_type
	{
	};
	template <typename F>
	struct TIsFunctionWrapper<TFunction<F>> : std::true_type
	{
	};
	template <typename F>
	struct TIsFunctionWrapper<TUniqueFunction<F>> : std::true_type
	{
	};
	template <typename F>
	struct TIsFunctionWrapper<TFunctionRef<F>> : std::true_type
	{
	};

	template <typename FunctorType>
	bool IsBound(const FunctorType& Functor)
	{
		if constexpr (std::is_pointer_v<FunctorType> || std::is_member_pointer_v<FunctorType>)
		{
			return Functor != nullptr;
		}
		else if constexpr (TIsFunctionWrapper<FunctorType>::value)
		{
			return Functor.IsSet();
		}
		else
		{
			return true;
		}
	}

	template <bool bCopyable, typename Ret, typename... ParamTypes>
	class TFunctionStorage
	{
	public:
		using FCallable = ICallable<Ret, ParamTypes...>;

		TFunctionStorage() = default;
		~TFunctionStorage()
		{
			delete Callable;
		}

		template <typename FunctorType>
		void Bind(FunctorType&& Functor)
		{
			using DecayedType = std::decay_t<FunctorType>;
			if (IsBound(Functor))
			{
				Callable = new TCallable<DecayedType, bCopyable, Ret, ParamTypes...>(Forward<FunctorType>(Functor));
			}
		}

		void CopyFrom(const TFunctionStorage& Other)
		{
			FCallable* NewCallable = Other.Callable ? Other.Callable->Clone() : nullptr;
			delete Callable;
			Callable = NewCallable;
		}

		void MoveFrom(TFunctionStorage& Other)
		{
			if (this != &Other)
			{
				delete Callable;
				Callable = Exchange(Other.Callable, nullptr);
			}
		}

		void Reset()
		{
			delete Exchange(Callable, nullptr);
		}

		bool IsSet() const
		{
			return Callable != nullptr;
		}

		Ret Invoke(ParamTypes... Params) const
		{
			UE_CORE_CHECKF(Callable != nullptr, "Attempting to call an unbound TFunction!");
			return Callable->Call(Forward<ParamTypes>(Params)...);
		}

		void Swap(TFunctionStorage& Other)
		{
			::Swap(Callable, Other.Callable);
		}

	private:
		FCallable* Callable = nullptr;
	};

	template <typename FunctorType, typename Ret, typename... ParamTypes>
	concept CCallableAs = std::is_invocable_v<FunctorType&, ParamTypes...>
		&& (std::is_void_v<Ret> || std::is_convertible_v<std::invoke_result_t<FunctorType&, ParamTypes...>, Ret>);
}

// A copyable owner of any callable with a matching signature.
template <typename Ret, typename... ParamTypes>
class TFunction<Ret(ParamTypes...)>
{
public:
	TFunction() = default;
	TFunction(std::nullptr_t)
	{
	}

	template <typename FunctorType>
		requires(!std::is_same_v<std::decay_t<FunctorType>, TFunction> && UE::Core::Private::Function::CCallableAs<std::decay_t<FunctorType>, Ret, ParamTypes...>)
	TFunction(FunctorType&& Functor)
	{
		static_assert(std::is_copy_constructible_v<std::decay_t<FunctorType>>, "TFunction needs a copyable callable; use TUniqueFunction for move-only ones");
		Storage.Bind(Forward<FunctorType>(Functor));
	}

	TFunction(const TFunction& Other)
	{
		Storage.CopyFrom(Other.Storage);
	}
	TFunction(TFunction&& Other)
	{
		Storage.MoveFrom(Other.Storage);
	}
	TFunction& operator=(const TFunction& Other)
	{
		if (this != &Other)
		{
			Storage.CopyFrom(Other.Storage);
		}
		return *this;
	}
	TFunction& operator=(TFunction&& Other)
	{
		Storage.MoveFrom(Other.Storage);
		return *this;
	}
	TFunction& operator=(std::nullptr_t)
	{
		Storage.Reset();
		return *this;
	}

	Ret operator()(ParamTypes... Params) const
	{
		return Storage.Invoke(Forward<ParamTypes>(Params)...);
	}

	[[nodiscard]] bool IsSet() const
	{
		return Storage.IsSet();
	}
	[[nodiscard]] explicit operator bool() const
	{
		return Storage.IsSet();
	}
	void Reset()
	{
		Storage.Reset();
	}
	void CheckCallable() const
	{
		UE_CORE_CHECKF(Storage.IsSet(), "Attempting to call an unbound TFunction!");
	}

	friend bool operator==(std::nullptr_t, const TFunction& Func)
	{
		return !Func;
	}
	friend bool operator==(const TFunction& Func, std::nullptr_t)
	{
		return !Func;
	}

private:
	UE::Core::Private::Function::TFunctionStorage<true, Ret, ParamTypes...> Storage;
};

// A move-only owner of any callable, including ones that capture move-only state.
template <typename Ret, typename... ParamTypes>
class TUniqueFunction<Ret(ParamTypes...)>
{
public:
	TUniqueFunction() = default;
	TUniqueFunction(std::nullptr_t)
	{
	}

	template <typename FunctorType>
		requires(!std::is_same_v<std::decay_t<FunctorType>, TUniqueFunction> && UE::Core::Private::Function::CCallableAs<std::decay_t<FunctorType>, Ret, ParamTypes...>)
	TUniqueFunction(FunctorType&& Functor)
	{
		Storage.Bind(Forward<FunctorType>(Functor));
	}

	TUniqueFunction(TUniqueFunction&& Other)
	{
		Storage.MoveFrom(Other.Storage);
	}
	TUniqueFunction(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(TUniqueFunction&& Other)
	{
		Storage.MoveFrom(Other.Storage);
		return *this;
	}
	TUniqueFunction& operator=(std::nullptr_t)
	{
		Storage.Reset();
		return *this;
	}

	Ret operator()(ParamTypes... Params) const
	{
		return Storage.Invoke(Forward<ParamTypes>(Params)...);
	}

	[[nodiscard]] bool IsSet() const
	{
		return Storage.IsSet();
	}
	[[nodiscard]] explicit operator bool() const
	{
		return Storage.IsSet();
	}
	void Reset()
	{
		Storage.Reset();
	}
	void CheckCallable() const
	{
		UE_CORE_CHECKF(Storage.IsSet(), "Attempting to call an unbound TFunction!");
	}

	friend bool operator==(std::nullptr_t, const TUniqueFunction& Func)
	{
		return !Func;
	}
	friend bool operator==(const TUniqueFunction& Func, std::nullptr_t)
	{
		return !Func;
	}

private:
	UE::Core::Private::Function::TFunctionStorage<false, Ret, ParamTypes...> Storage;
};

// A non-owning reference to a callable, for parameters that are called before the
// function returns. It must not outlive the callable it was made from.
template <typename Ret, typename... ParamTypes>
class TFunctionRef<Ret(ParamTypes...)>
{
public:
	template <typename FunctorType>
		requires(!std::is_same_v<std::decay_t<FunctorType>, TFunctionRef> && UE::Core::Private::Function::CCallableAs<std::remove_reference_t<FunctorType>, Ret, ParamTypes...>)
	TFunctionRef(FunctorType&& Functor)
		: Object(ToObject(Functor))
		, Caller(&CallFunctor<std::remove_reference_t<FunctorType>>)
	{
		UE_CORE_CHECKF(UE::Core::Private::Function::IsBound(Functor), "Cannot bind a null or unset callable to a TFunctionRef");
	}

	TFunctionRef(const TFunctionRef&) = default;
	TFunctionRef& operator=(const TFunctionRef&) = delete;

	Ret operator()(ParamTypes... Params) const
	{
		return Caller(Object, Forward<ParamTypes>(Params)...);
	}

	// A function reference is always bound; these exist for generic code.
	[[nodiscard]] bool IsSet() const
	{
		return true;
	}

private:
	// Functions are referred to by their address, everything else by the object's.
	template <typename FunctorType>
	static void* ToObject(FunctorType& Functor)
	{
		if constexpr (std::is_function_v<FunctorType>)
		{
			return reinterpret_cast<void*>(&Functor);
		}
		else
		{
			return const_cast<void*>(static_cast<const void*>(std::addressof(Functor)));
		}
	}

	template <typename FunctorType>
	static Ret CallFunctor(void* Obj, ParamTypes... Params)
	{
		FunctorType& Functor = *reinterpret_cast<FunctorType*>(Obj);
		if constexpr (std::is_void_v<Ret>)
		{
			std::invoke(Functor, Forward<ParamTypes>(Params)...);
		}
		else
		{
			return std::invoke(Functor, Forward<ParamTypes>(Params)...);
		}
	}

	void* Object;
	Ret (*Caller)(void*, ParamTypes...);
};
