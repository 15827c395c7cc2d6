#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/Invoke.h"
#include "Templates/UnrealTemplate.h"

#include <cstddef>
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

	// Calls Functor with Args for a function returning Ret: a void Ret drops what the call returns.
	template <typename Ret, typename FunctorType, typename... ArgTypes>
	Ret InvokeAs(FunctorType& Functor, ArgTypes&&... Args)
	{
		if constexpr (std::is_void_v<Ret>)
		{
			::Invoke(Functor, Forward<ArgTypes>(Args)...);
		}
		else
		{
			return ::Invoke(Functor, Forward<ArgTypes>(Args)...);
		}
	}

	// Where function blocks come from: operator new, with its aligned form only for over-aligned
	// functors, as that costs a call chain more per block.
	struct FDefaultFunctionBlockAllocator
	{
		template <std::size_t Size, std::size_t Alignment>
		static void* Allocate()
		{
			if constexpr (Alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
			{
				return ::operator new(Size, std::align_val_t(Alignment));
			}
			else
			{
				return ::operator new(Size);
			}
		}

		template <std::size_t Size, std::size_t Alignment>
		static void Free(void* Block)
		{
			if constexpr (Alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
			{
				::operator delete(Block, std::align_val_t(Alignment));
			}
			else
			{
				::operator delete(Block);
			}
		}
	};

	// The callable storage of the owning function types (TFunction and TUniqueFunction): two
	// pointers. Caller is called with Storage, which points into a heap block holding the functor;
	// the block's header, just before Storage, points to the functor type's operations (destroy and
	// free, and for copyable owners clone). Empty: both null. Not thread-safe: one owner, one
	// thread at a time.
	template <bool bCopyable, typename Ret, typename... ParamTypes>
	class TFunctionStorage
	{
		using FCaller = Ret (*)(void*, ParamTypes...);

		struct FOperations
		{
			void (*Destroy)(void* Storage);
			void* (*Clone)(const void* Storage);
		};

		struct FHeader
		{
			const FOperations* Operations;
		};

		template <typename FunctorType>
		struct TBlock
		{
			static constexpr std::size_t Alignment = alignof(FunctorType) > alignof(FHeader) ? alignof(FunctorType) : alignof(FHeader);
			// The functor starts at the first aligned offset after the header.
			static constexpr std::size_t FunctorOffset = (sizeof(FHeader) + alignof(FunctorType) - 1) / alignof(FunctorType) * alignof(FunctorType);
			static constexpr std::size_t Size = FunctorOffset + sizeof(FunctorType);

			static void* Allocate()
			{
				return FDefaultFunctionBlockAllocator::Allocate<Size, Alignment>();
			}

			static void Free(void* Block)
			{
				FDefaultFunctionBlockAllocator::Free<Size, Alignment>(Block);
			}

			template <typename ArgType>
			static void* Create(ArgType&& Functor)
			{
				uint8* Block = static_cast<uint8*>(Allocate());
				void* Storage = Block + FunctorOffset;
				try
				{
					::new (Storage) FunctorType(Forward<ArgType>(Functor));
				}
				catch (...)
				{
					Free(Block);
					throw;
				}
				::new (static_cast<void*>(static_cast<uint8*>(Storage) - sizeof(FHeader))) FHeader{&Operations};
				return Storage;
			}

			static Ret Call(void* Storage, ParamTypes... Params)
			{
				return InvokeAs<Ret>(*static_cast<FunctorType*>(Storage), Forward<ParamTypes>(Params)...);
			}

			static void Destroy(void* Storage)
			{
				static_cast<FunctorType*>(Storage)->~FunctorType();
				Free(static_cast<uint8*>(Storage) - FunctorOffset);
			}

			static void* Clone(const void* Storage)
			{
				if constexpr (bCopyable)
				{
					return Create(*static_cast<const FunctorType*>(Storage));
				}
				else
				{
					return nullptr;
				}
			}

			static constexpr FOperations Operations{&Destroy, bCopyable ? &Clone : nullptr};
		};

		static const FOperations& OperationsOf(void* Storage)
		{
			return *reinterpret_cast<const FHeader*>(static_cast<uint8*>(Storage) - sizeof(FHeader))->Operations;
		}

	public:
		TFunctionStorage() = default;
		TFunctionStorage(const TFunctionStorage&) = delete;
		TFunctionStorage& operator=(const TFunctionStorage&) = delete;
		~TFunctionStorage()
		{
			Reset();
		}

		// A null function pointer or an unset function object binds nothing.
		template <typename FunctorType>
		void Bind(FunctorType&& Functor)
		{
			using FBlock = TBlock<std::decay_t<FunctorType>>;
			Reset();
			if (IsBound(Functor))
			{
				Storage = FBlock::Create(Forward<FunctorType>(Functor));
				Caller = &FBlock::Call;
			}
		}

		void CopyFrom(const TFunctionStorage& Other)
		{
			static_assert(bCopyable, "only copyable owners copy their callable");
			if (this == &Other)
			{
				return;
			}
			// Cloned first, so that a throwing copy leaves this storage as it was.
			void* NewStorage = Other.Storage ? OperationsOf(Other.Storage).Clone(Other.Storage) : nullptr;
			Reset();
			Storage = NewStorage;
			Caller = Other.Caller;
		}

		void MoveFrom(TFunctionStorage& Other)
		{
			if (this != &Other)
			{
				Reset();
				Storage = Exchange(Other.Storage, nullptr);
				Caller = Exchange(Other.Caller, nullptr);
			}
		}

		void Reset()
		{
			Caller = nullptr;
			if (void* Old = Exchange(Storage, nullptr))
			{
				OperationsOf(Old).Destroy(Old);
			}
		}

		bool IsSet() const
		{
			return Caller != nullptr;
		}

		// Unchecked: the owner checks IsSet with its own message.
		Ret Invoke(ParamTypes... Params) const
		{
			return Caller(Storage, Forward<ParamTypes>(Params)...);
		}

		void Swap(TFunctionStorage& Other)
		{
			::Swap(Storage, Other.Storage);
			::Swap(Caller, Other.Caller);
		}

	private:
		FCaller Caller = nullptr;
		void* Storage = nullptr;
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
		UE_CORE_CHECKF(Storage.IsSet(), "Attempting to call an unbound TFunction!");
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
		UE_CORE_CHECKF(Storage.IsSet(), "Attempting to call an unbound TFunction!");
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

static_assert(sizeof(TFunction<void()>) == 2 * sizeof(void*) && sizeof(TUniqueFunction<void()>) == 2 * sizeof(void*));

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
		return UE::Core::Private::Function::InvokeAs<Ret>(*reinterpret_cast<FunctorType*>(Obj), Forward<ParamTypes>(Params)...);
	}

	void* Object;
	Ret (*Caller)(void*, ParamTypes...);
};
