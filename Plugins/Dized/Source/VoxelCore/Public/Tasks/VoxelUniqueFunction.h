#pragma once

// TVoxelUniqueFunction: the move-only function object of every task and continuation, two
// pointers: the operations of the callable's type (call, and destroy), and a word that holds the
// callable itself when it fits there, or else points to a heap block holding it. An empty function
// has null operations.
//
//     TVoxelUniqueFunction<void()> Function = [Chunk = MoveTemp(Chunk)] { Mesh(Chunk); };
//     Dized::AsyncTask(EVoxelTaskThread::Background, MoveTemp(Function));
//
// A callable of at most a pointer's size and alignment that copies as plain bytes and needs no
// destruction (a lambda capturing nothing, `this` or one pointer; a function pointer) is kept in
// the word: making, moving and destroying such a function touches no allocator. Any other callable
// takes a block: a task's function is made on the dispatching thread and destroyed on the worker
// that ran it, so blocks of up to UE::Tasks::Private::MaxTaskBlockSize bytes of ordinary alignment
// come from the task system's block cache, which serves exactly that pattern without the system
// allocator; larger and over-aligned callables come from operator new. One function is owned by one
// thread at a time; it may be destroyed on any thread. A callable whose construction throws leaves
// the function empty.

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

	// The word of a function: a callable kept in place, or the block of one kept on the heap.
	union alignas(void*) FVoxelFunctionWord
	{
		void* Block;
		unsigned char Bytes[sizeof(void*)];
	};

	// Kept in the word: plain bytes, so that moving the function copies them and destroying it
	// forgets them, and a construction that cannot throw, so that binding cannot fail halfway.
	template <typename FunctorType, typename ArgType>
	inline constexpr bool bVoxelFunctionInline =
		sizeof(FunctorType) <= sizeof(FVoxelFunctionWord) &&
		alignof(FunctorType) <= alignof(FVoxelFunctionWord) &&
		std::is_trivially_copyable_v<FunctorType> &&
		std::is_trivially_destructible_v<FunctorType> &&
		std::is_nothrow_constructible_v<FunctorType, ArgType>;

	template <typename Ret, typename... ParamTypes>
	struct TVoxelFunctionOperations
	{
		Ret (*Call)(FVoxelFunctionWord& Word, ParamTypes... Params);
		// Null for a callable kept in the word: nothing to destroy.
		void (*Destroy)(FVoxelFunctionWord& Word);
	};

	template <typename FunctorType, typename Ret, typename... ParamTypes>
	struct TVoxelInlineFunction
	{
		static FunctorType& Get(FVoxelFunctionWord& Word)
		{
			return *std::launder(reinterpret_cast<FunctorType*>(Word.Bytes));
		}

		static Ret Call(FVoxelFunctionWord& Word, ParamTypes... Params)
		{
			return UE::Core::Private::Function::InvokeAs<Ret>(Get(Word), Forward<ParamTypes>(Params)...);
		}

		static constexpr TVoxelFunctionOperations<Ret, ParamTypes...> Operations{&Call, nullptr};
	};

	template <typename FunctorType, typename Ret, typename... ParamTypes>
	struct TVoxelHeapFunction
	{
		static constexpr std::size_t Size = sizeof(FunctorType);
		static constexpr std::size_t Alignment = alignof(FunctorType);

		static FunctorType& Get(FVoxelFunctionWord& Word)
		{
			return *static_cast<FunctorType*>(Word.Block);
		}

		template <typename ArgType>
		static void* Create(ArgType&& Functor)
		{
			void* Block = FVoxelFunctionBlockAllocator::Allocate<Size, Alignment>();
			try
			{
				::new (Block) FunctorType(Forward<ArgType>(Functor));
			}
			catch (...)
			{
				FVoxelFunctionBlockAllocator::Free<Size, Alignment>(Block);
				throw;
			}
			return Block;
		}

		static Ret Call(FVoxelFunctionWord& Word, ParamTypes... Params)
		{
			return UE::Core::Private::Function::InvokeAs<Ret>(Get(Word), Forward<ParamTypes>(Params)...);
		}

		static void Destroy(FVoxelFunctionWord& Word)
		{
			Get(Word).~FunctorType();
			FVoxelFunctionBlockAllocator::Free<Size, Alignment>(Word.Block);
		}

		static constexpr TVoxelFunctionOperations<Ret, ParamTypes...> Operations{&Call, &Destroy};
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
		using FDecayed = std::decay_t<FunctorType>;
		// A null function pointer or an unset function object binds nothing.
		if (!UE::Core::Private::Function::IsBound(Functor))
		{
			return;
		}
		if constexpr (Dized::Private::bVoxelFunctionInline<FDecayed, FunctorType&&>)
		{
			::new (static_cast<void*>(Word.Bytes)) FDecayed(Forward<FunctorType>(Functor));
			Operations = &Dized::Private::TVoxelInlineFunction<FDecayed, ReturnType, ParamTypes...>::Operations;
		}
		else
		{
			using FHeap = Dized::Private::TVoxelHeapFunction<FDecayed, ReturnType, ParamTypes...>;
			Word.Block = FHeap::Create(Forward<FunctorType>(Functor));
			Operations = &FHeap::Operations;
		}
	}

	TVoxelUniqueFunction(TVoxelUniqueFunction&& Other)
		: Operations(Exchange(Other.Operations, nullptr))
		, Word(Other.Word)
	{
	}

	TVoxelUniqueFunction& operator=(TVoxelUniqueFunction&& Other)
	{
		if (this != &Other)
		{
			Reset();
			Word = Other.Word;
			Operations = Exchange(Other.Operations, nullptr);
		}
		return *this;
	}

	TVoxelUniqueFunction(const TVoxelUniqueFunction&) = delete;
	TVoxelUniqueFunction& operator=(const TVoxelUniqueFunction&) = delete;

	~TVoxelUniqueFunction()
	{
		Reset();
	}

	// Destroys the captured state without calling it.
	void Reset()
	{
		if (const FOperations* OldOperations = Exchange(Operations, nullptr))
		{
			if (OldOperations->Destroy)
			{
				OldOperations->Destroy(Word);
			}
		}
	}

	bool IsSet() const
	{
		return Operations != nullptr;
	}

	explicit operator bool() const
	{
		return IsSet();
	}

	ReturnType operator()(ParamTypes... Params) const
	{
		checkf(IsSet(), TEXT("Calling an empty TVoxelUniqueFunction"));
		return Operations->Call(Word, Forward<ParamTypes>(Params)...);
	}

private:
	using FOperations = Dized::Private::TVoxelFunctionOperations<ReturnType, ParamTypes...>;

	const FOperations* Operations = nullptr;
	// The callable is not part of the function's constness, as a block it points to would not be.
	mutable Dized::Private::FVoxelFunctionWord Word{nullptr};
};

static_assert(sizeof(TVoxelUniqueFunction<void()>) == 2 * sizeof(void*));
