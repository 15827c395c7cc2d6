#pragma once

/**
 * TVoxelUniqueFunction: the move-only function object of every task and continuation, two
 * pointers in the callable storage the core's function types share (a caller, and a pointer into a
 * heap block holding the captured state behind a header that says how to destroy it). An empty
 * function has a null caller.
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
#include <type_traits>

namespace Dized::Private
{
	// Blocks of ordinary alignment that fit the task block cache come from it; others from
	// operator new, as the core's function types take theirs.
	struct FVoxelFunctionBlockAllocator
	{
		template <std::size_t Size, std::size_t Alignment>
		static constexpr bool bTaskBlock = Alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && Size <= UE::Tasks::Private::MaxTaskBlockSize;

		template <std::size_t Size, std::size_t Alignment>
		static void* Allocate()
		{
			if constexpr (bTaskBlock<Size, Alignment>)
			{
				return UE::Tasks::Private::AllocateTaskBlock(Size);
			}
			else
			{
				return UE::Core::Private::Function::FDefaultFunctionBlockAllocator::Allocate<Size, Alignment>();
			}
		}

		template <std::size_t Size, std::size_t Alignment>
		static void Free(void* Block)
		{
			if constexpr (bTaskBlock<Size, Alignment>)
			{
				UE::Tasks::Private::FreeTaskBlock(Block, Size);
			}
			else
			{
				UE::Core::Private::Function::FDefaultFunctionBlockAllocator::Free<Size, Alignment>(Block);
			}
		}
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
	UE::Core::Private::Function::TFunctionStorage<false, Dized::Private::FVoxelFunctionBlockAllocator, ReturnType, ParamTypes...> Storage;
};

static_assert(sizeof(TVoxelUniqueFunction<void()>) == 2 * sizeof(void*));
