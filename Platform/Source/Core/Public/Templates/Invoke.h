#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

#include <type_traits>

namespace UE::Core::Private
{
	template <typename T>
	struct TMemberPointerClass;
	template <typename MemberType, typename ClassType>
	struct TMemberPointerClass<MemberType ClassType::*>
	{
		using Type = ClassType;
	};

	// The object a member pointer applies to: the argument itself when it is (derived from) the
	// member's class, else what it points to (a raw or smart pointer).
	template <typename ClassType, typename ObjectType>
	FORCEINLINE decltype(auto) MemberTarget(ObjectType&& Object)
	{
		if constexpr (std::is_base_of_v<ClassType, std::decay_t<ObjectType>>)
		{
			return Forward<ObjectType>(Object);
		}
		else
		{
			return *Forward<ObjectType>(Object);
		}
	}
}

// Calls functions, functors and member pointers alike, as std::invoke does, without the weight of
// <functional> in every header that stores a callable.
template <typename FuncType, typename... ArgTypes>
FORCEINLINE decltype(auto) Invoke(FuncType&& Func, ArgTypes&&... Args)
{
	using FDecayed = std::decay_t<FuncType>;
	if constexpr (std::is_member_function_pointer_v<FDecayed>)
	{
		return [&]<typename ObjectType, typename... RestTypes>(ObjectType&& Object, RestTypes&&... Rest) -> decltype(auto)
		{
			using FClass = typename UE::Core::Private::TMemberPointerClass<FDecayed>::Type;
			return (UE::Core::Private::MemberTarget<FClass>(Forward<ObjectType>(Object)).*Func)(Forward<RestTypes>(Rest)...);
		}(Forward<ArgTypes>(Args)...);
	}
	else if constexpr (std::is_member_object_pointer_v<FDecayed>)
	{
		static_assert(sizeof...(ArgTypes) == 1, "a data member pointer is invoked on exactly one object");
		using FClass = typename UE::Core::Private::TMemberPointerClass<FDecayed>::Type;
		return (UE::Core::Private::MemberTarget<FClass>(Forward<ArgTypes>(Args)...).*Func);
	}
	else
	{
		return Forward<FuncType>(Func)(Forward<ArgTypes>(Args)...);
	}
}
