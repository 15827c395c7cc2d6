#pragma once

/**
 * TVoxelUniqueFunction: the move-only function object of every task and continuation, two
 * pointers (a caller, and a pointer into a heap block holding the captured state behind a header
 * that says how to destroy it). An empty function has a null caller.
 *
 *     TVoxelUniqueFunction<void()> Function = [Chunk = MoveTemp(Chunk)] { Mesh(Chunk); };
 *     Dized::AsyncTask(EVoxelTaskThread::Background, MoveTemp(Function));
 *
 * A task's function is made on the dispatching thread and destroyed on the worker that ran it, so
 * blocks of up to UE::Tasks::Private::MaxTaskBlockSize bytes of ordinary alignment come from the
 * task system's block cache, which serves exactly that pattern without the system allocator;
 * larger and over-aligned captures come from operator new. One function is owned by one thread at
 * a time; it may be destroyed on any thread. A capture whose construction throws leaves the
 * function empty.
 */

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Tasks/TaskPrivate.h"
#include "Templates/Function.h"
#include "Templates/UnrealTemplate.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace Dized::Private
{
	/**
	 * The callable storage of TVoxelUniqueFunction: the core function types' two-pointer layout (a
	 * caller called with a pointer to the functor, whose block starts with a header naming how to
	 * destroy it), with its blocks from the task block cache where they fit.
	 */
	template <typename Ret, typename... ParamTypes>
	class TVoxelFunctionStorage
	{
		using FCaller = Ret (*)(void*, ParamTypes...);
		using FDestroy = void (*)(void* Storage);

		template <typename FunctorType>
		struct TBlock
		{
			static constexpr std::size_t Alignment = alignof(FunctorType) > alignof(FDestroy) ? alignof(FunctorType) : alignof(FDestroy);
			// The functor starts at the first aligned offset after the header.
			static constexpr std::size_t FunctorOffset = (sizeof(FDestroy) + alignof(FunctorType) - 1) / alignof(FunctorType) * alignof(FunctorType);
			static constexpr std::size_t Size = FunctorOffset + sizeof(FunctorType);
			static constexpr bool bOverAligned = Alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
			static constexpr bool bTaskBlock = !bOverAligned && Size <= UE::Tasks::Private::MaxTaskBlockSize;

			static void* Allocate()
			{
				if constexpr (bTaskBlock)
				{
					return UE::Tasks::Private::AllocateTaskBlock(Size);
				}
				else if constexpr (bOverAligned)
				{
					return ::operator new(Size, std::align_val_t(Alignment));
				}
				else
				{
					return ::operator new(Size);
				}
			}

			static void Free(void* Block)
			{
				if constexpr (bTaskBlock)
				{
					UE::Tasks::Private::FreeTaskBlock(Block, Size);
				}
				else if constexpr (bOverAligned)
				{
					::operator delete(Block, std::align_val_t(Alignment));
				}
				else
				{
					::operator delete(Block);
				}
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
				::new (static_cast<void*>(static_cast<uint8*>(Storage) - sizeof(FDestroy))) FDestroy(&Destroy);
				return Storage;
			}

			static Ret Call(void* Storage, ParamTypes... Params)
			{
				if constexpr (std::is_void_v<Ret>)
				{
					::Invoke(*static_cast<FunctorType*>(Storage), Forward<ParamTypes>(Params)...);
				}
				else
				{
					return ::Invoke(*static_cast<FunctorType*>(Storage), Forward<ParamTypes>(Params)...);
				}
			}

			static void Destroy(void* Storage)
			{
				static_cast<FunctorType*>(Storage)->~FunctorType();
				Free(static_cast<uint8*>(Storage) - FunctorOffset);
			}
		};

	public:
		TVoxelFunctionStorage() = default;
		TVoxelFunctionStorage(const TVoxelFunctionStorage&) = delete;
		TVoxelFunctionStorage& operator=(const TVoxelFunctionStorage&) = delete;
		~TVoxelFunctionStorage()
		{
			Reset();
		}

		// A null function pointer or an unset function object binds nothing.
		template <typename FunctorType>
		void Bind(FunctorType&& Functor)
		{
			using FBlock = TBlock<std::decay_t<FunctorType>>;
			Reset();
			if (UE::Core::Private::Function::IsBound(Functor))
			{
				Storage = FBlock::Create(Forward<FunctorType>(Functor));
				Caller = &FBlock::Call;
			}
		}

		void MoveFrom(TVoxelFunctionStorage& Other)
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
				(*reinterpret_cast<const FDestroy*>(static_cast<uint8*>(Old) - sizeof(FDestroy)))(Old);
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

	private:
		FCaller Caller = nullptr;
		void* Storage = nullptr;
	};
}

template <typename FuncType>
class TVoxelUniqueFunction;

template <typename ReturnType, typename... ParamTypes>
class TVoxelUniqueFunction<ReturnType(ParamTypes...)>
{
public:
	TVoxelUniqueFunction() = default;

	TVoxelUniqueFunction(std::nullptr_t)
	{
	}

	template <typename FunctorType>
		requires(!std::is_same_v<std::decay_t<FunctorType>, TVoxelUniqueFunction> && std::is_invocable_r_v<ReturnType, std::decay_t<FunctorType>&, ParamTypes...>)
	TVoxelUniqueFunction(FunctorType&& Functor)
	{
		Storage.Bind(Forward<FunctorType>(Functor));
	}

	TVoxelUniqueFunction(TVoxelUniqueFunction&& Other)
	{
		Storage.MoveFrom(Other.Storage);
	}

	TVoxelUniqueFunction& operator=(TVoxelUniqueFunction&& Other)
	{
		Storage.MoveFrom(Other.Storage);
		return *this;
	}

	TVoxelUniqueFunction(const TVoxelUniqueFunction&) = delete;
	TVoxelUniqueFunction& operator=(const TVoxelUniqueFunction&) = delete;

	/** Destroys the captured state without calling it. */
	void Reset()
	{
		Storage.Reset();
	}

	bool IsSet() const
	{
		return Storage.IsSet();
	}

	explicit operator bool() const
	{
		return IsSet();
	}

	ReturnType operator()(ParamTypes... Params) const
	{
		checkf(Storage.IsSet(), TEXT("Calling an empty TVoxelUniqueFunction"));
		return Storage.Invoke(Forward<ParamTypes>(Params)...);
	}

private:
	Dized::Private::TVoxelFunctionStorage<ReturnType, ParamTypes...> Storage;
};

static_assert(sizeof(TVoxelUniqueFunction<void()>) == 2 * sizeof(void*));
