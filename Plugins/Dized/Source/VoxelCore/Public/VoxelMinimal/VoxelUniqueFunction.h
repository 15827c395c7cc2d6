#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Templates/UnrealTemplate.h"

#include <cstddef>
#include <new>
#include <type_traits>

template <typename FuncType>
class TVoxelUniqueFunction;

/**
 * The move-only function object of every task and continuation: two pointers. Callable is called
 * with Storage, which points into a heap block holding the captured state; the block's header,
 * just before Storage, holds the function that destroys that state and frees the block. An empty
 * function has a null Callable.
 */
template <typename ReturnType, typename... ParamTypes>
class TVoxelUniqueFunction<ReturnType(ParamTypes...)>
{
	using FCallable = ReturnType (*)(void*, ParamTypes...);
	using FDestroy = void (*)(void*);

	struct FHeader
	{
		FDestroy Destroy;
	};

	template <typename FunctorType>
	struct TBlockLayout
	{
		static constexpr std::size_t Alignment = alignof(FunctorType) > alignof(FHeader) ? alignof(FunctorType) : alignof(FHeader);
		// The functor starts at the first aligned offset after the header.
		static constexpr std::size_t FunctorOffset = (sizeof(FHeader) + alignof(FunctorType) - 1) / alignof(FunctorType) * alignof(FunctorType);
		static constexpr std::size_t Size = FunctorOffset + sizeof(FunctorType);

		static ReturnType Call(void* Storage, ParamTypes... Params)
		{
			return (*static_cast<FunctorType*>(Storage))(Forward<ParamTypes>(Params)...);
		}

		static void Destroy(void* Storage)
		{
			static_cast<FunctorType*>(Storage)->~FunctorType();
			void* Block = static_cast<uint8*>(Storage) - FunctorOffset;
			::operator delete(Block, std::align_val_t(Alignment));
		}
	};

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
		using FLayout = TBlockLayout<FDecayed>;

		uint8* Block = static_cast<uint8*>(::operator new(FLayout::Size, std::align_val_t(FLayout::Alignment)));
		void* NewStorage = Block + FLayout::FunctorOffset;
		::new (NewStorage) FDecayed(Forward<FunctorType>(Functor));
		::new (static_cast<void*>(static_cast<uint8*>(NewStorage) - sizeof(FHeader))) FHeader{&FLayout::Destroy};

		Callable = &FLayout::Call;
		Storage = NewStorage;
	}

	TVoxelUniqueFunction(TVoxelUniqueFunction&& Other)
		: Callable(Other.Callable)
		, Storage(Other.Storage)
	{
		Other.Callable = nullptr;
		Other.Storage = nullptr;
	}

	TVoxelUniqueFunction& operator=(TVoxelUniqueFunction&& Other)
	{
		if (this != &Other)
		{
			Reset();
			Callable = Other.Callable;
			Storage = Other.Storage;
			Other.Callable = nullptr;
			Other.Storage = nullptr;
		}
		return *this;
	}

	TVoxelUniqueFunction(const TVoxelUniqueFunction&) = delete;
	TVoxelUniqueFunction& operator=(const TVoxelUniqueFunction&) = delete;

	~TVoxelUniqueFunction()
	{
		Reset();
	}

	/** Destroys the captured state without calling it. */
	void Reset()
	{
		if (Storage)
		{
			const FHeader* Header = reinterpret_cast<const FHeader*>(static_cast<uint8*>(Storage) - sizeof(FHeader));
			Header->Destroy(Storage);
		}
		Callable = nullptr;
		Storage = nullptr;
	}

	bool IsSet() const
	{
		return Callable != nullptr;
	}

	explicit operator bool() const
	{
		return IsSet();
	}

	ReturnType operator()(ParamTypes... Params) const
	{
		checkf(Callable, TEXT("Calling an empty TVoxelUniqueFunction"));
		return Callable(Storage, Forward<ParamTypes>(Params)...);
	}

private:
	FCallable Callable = nullptr;
	void* Storage = nullptr;
};

static_assert(sizeof(TVoxelUniqueFunction<void()>) == 2 * sizeof(void*));
