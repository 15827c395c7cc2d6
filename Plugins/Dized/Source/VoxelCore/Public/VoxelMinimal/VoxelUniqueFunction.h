#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Templates/Function.h"
#include "Templates/UnrealTemplate.h"

#include <cstddef>
#include <type_traits>

template <typename FuncType>
class TVoxelUniqueFunction;

/**
 * The move-only function object of every task and continuation: two pointers, in the callable
 * storage the core's function types share (a caller and a pointer into a heap block holding the
 * captured state and, in its header, how to destroy it). An empty function has a null caller.
 */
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
	UE::Core::Private::Function::TFunctionStorage<false, ReturnType, ParamTypes...> Storage;
};

static_assert(sizeof(TVoxelUniqueFunction<void()>) == 2 * sizeof(void*));
