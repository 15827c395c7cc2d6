#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

#include <functional>

// Calls functions, functors and member pointers alike.
template <typename FuncType, typename... ArgTypes>
FORCEINLINE decltype(auto) Invoke(FuncType&& Func, ArgTypes&&... Args)
{
	return std::invoke(Forward<FuncType>(Func), Forward<ArgTypes>(Args)...);
}
