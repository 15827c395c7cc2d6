/*
 * Groups values of different types into one object that can be compared, hashed, unpacked or
 * passed on as arguments. The general template hands its work to std::tuple, while the two-element
 * form keeps plain members and spells out the same operations itself. The free helpers reach
 * elements by index through Get, so they serve both forms: GetTypeHash runs on VisitTupleElements,
 * which takes the count from TTupleArity. MakeTuple stores values, whereas Tie stores references,
 * so the tied variables must outlive its result.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <functional>
#include <tuple>
#include <type_traits>

// TTuple holds any number of values reached with Get<Index>(). The two-element form
// is TPair as well and names its members Key and Value, which is how map elements
// are read. Elements are value-initialised by the default constructor.
template <typename... Types>
struct TTuple
{
	TTuple() = default;

	// The size test leaves the empty tuple to the default constructor. With exactly one element
	// the constructor is explicit, so a lone value does not turn into a tuple by itself.
	template <typename... ArgTypes>
		requires(sizeof...(ArgTypes) == sizeof...(Types) && sizeof...(Types) > 0 && (std::is_constructible_v<Types, ArgTypes&&> && ...))
	explicit(sizeof...(Types) == 1) TTuple(ArgTypes&&... Args)
		: Storage(Forward<ArgTypes>(Args)...)
	{
	}

	// Converts element by element, for example int32 members into int64 ones. Identical types are
	// excluded and go to the implicit copy and move constructors.
	template <typename... OtherTypes>
		requires(sizeof...(OtherTypes) == sizeof...(Types) && !(std::is_same_v<Types, OtherTypes> && ...))
	TTuple(const TTuple<OtherTypes...>& Other)
		: Storage(Other.Storage)
	{
	}

	template <typename... OtherTypes>
		requires(sizeof...(OtherTypes) == sizeof...(Types))
	TTuple& operator=(const TTuple<OtherTypes...>& Other)
	{
		Storage = Other.Storage;
		return *this;
	}

	template <typename... OtherTypes>
		requires(sizeof...(OtherTypes) == sizeof...(Types))
	TTuple& operator=(TTuple<OtherTypes...>&& Other)
	{
		Storage = MoveTemp(Other.Storage);
		return *this;
	}

	template <SIZE_T Index>
	decltype(auto) Get() &
	{
		return std::get<Index>(Storage);
	}
	template <SIZE_T Index>
	decltype(auto) Get() const&
	{
		return std::get<Index>(Storage);
	}
	template <SIZE_T Index>
	decltype(auto) Get() &&
	{
		return std::get<Index>(MoveTemp(Storage));
	}

	// The name says where the elements go. On a tuple (2, 3, 4), ApplyAfter(Func, 1) calls Func(1,
	// 2, 3, 4), while ApplyBefore(Func, 1) calls Func(2, 3, 4, 1).
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args) const
	{
		return std::apply([&](const Types&... Elements) -> decltype(auto) { return std::invoke(Func, Forward<ArgTypes>(Args)..., Elements...); }, Storage);
	}

	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args) const
	{
		return std::apply([&](const Types&... Elements) -> decltype(auto) { return std::invoke(Func, Elements..., Forward<ArgTypes>(Args)...); }, Storage);
	}

	friend bool operator==(const TTuple& A, const TTuple& B)
	{
		return A.Storage == B.Storage;
	}
	friend bool operator<(const TTuple& A, const TTuple& B)
	{
		return A.Storage < B.Storage;
	}

	std::tuple<Types...> Storage;
};

template <typename KeyType, typename ValueType>
struct TTuple<KeyType, ValueType>
{
	KeyType Key;
	ValueType Value;

	// Key() and Value() zero plain types such as int32. The constraint removes this constructor
	// for pairs whose members cannot be default-constructed, such as the references made by Tie.
	TTuple()
		requires(std::is_default_constructible_v<KeyType> && std::is_default_constructible_v<ValueType>)
		: Key()
		, Value()
	{
	}

	template <typename KeyArgType, typename ValueArgType>
		requires(std::is_constructible_v<KeyType, KeyArgType&&> && std::is_constructible_v<ValueType, ValueArgType&&>)
	TTuple(KeyArgType&& InKey, ValueArgType&& InValue)
		: Key(Forward<KeyArgType>(InKey))
		, Value(Forward<ValueArgType>(InValue))
	{
	}

	TTuple(const TTuple&) = default;
	TTuple(TTuple&&) = default;
	TTuple& operator=(const TTuple&) = default;
	TTuple& operator=(TTuple&&) = default;

	template <typename OtherKeyType, typename OtherValueType>
		requires(!(std::is_same_v<KeyType, OtherKeyType> && std::is_same_v<ValueType, OtherValueType>))
	TTuple(const TTuple<OtherKeyType, OtherValueType>& Other)
		: Key(Other.Key)
		, Value(Other.Value)
	{
	}

	// MoveTemp would fail its static_assert on a const member, as in a pair with a const key;
	// MoveTempIfPossible accepts it, and the member is normally copied.
	template <typename OtherKeyType, typename OtherValueType>
		requires(!(std::is_same_v<KeyType, OtherKeyType> && std::is_same_v<ValueType, OtherValueType>))
	TTuple(TTuple<OtherKeyType, OtherValueType>&& Other)
		: Key(MoveTempIfPossible(Other.Key))
		, Value(MoveTempIfPossible(Other.Value))
	{
	}

	// Assigning into a tuple of references (Tie) writes through them.
	template <typename OtherKeyType, typename OtherValueType>
		requires(!(std::is_same_v<KeyType, OtherKeyType> && std::is_same_v<ValueType, OtherValueType>))
	TTuple& operator=(const TTuple<OtherKeyType, OtherValueType>& Other)
	{
		Key = Other.Key;
		Value = Other.Value;
		return *this;
	}

	template <typename OtherKeyType, typename OtherValueType>
		requires(!(std::is_same_v<KeyType, OtherKeyType> && std::is_same_v<ValueType, OtherValueType>))
	TTuple& operator=(TTuple<OtherKeyType, OtherValueType>&& Other)
	{
		Key = MoveTempIfPossible(Other.Key);
		Value = MoveTempIfPossible(Other.Value);
		return *this;
	}

	template <SIZE_T Index>
	decltype(auto) Get() &
	{
		static_assert(Index < 2, "Tuple index out of range");
		if constexpr (Index == 0)
		{
			// The parentheses matter: decltype(auto) then yields a reference to the member, while
			// a bare Key would return a copy.
			return (Key);
		}
		else
		{
			return (Value);
		}
	}
	template <SIZE_T Index>
	decltype(auto) Get() const&
	{
		static_assert(Index < 2, "Tuple index out of range");
		if constexpr (Index == 0)
		{
			return (Key);
		}
		else
		{
			return (Value);
		}
	}
	template <SIZE_T Index>
	decltype(auto) Get() &&
	{
		static_assert(Index < 2, "Tuple index out of range");
		if constexpr (Index == 0)
		{
			// For KeyType int32 this is int32&&; for int32& the references collapse to int32&, so
			// a tied variable comes back as an lvalue.
			return static_cast<KeyType&&>(Key);
		}
		else
		{
			return static_cast<ValueType&&>(Value);
		}
	}

	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args) const
	{
		return std::invoke(Func, Forward<ArgTypes>(Args)..., Key, Value);
	}

	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args) const
	{
		return std::invoke(Func, Key, Value, Forward<ArgTypes>(Args)...);
	}

	friend bool operator==(const TTuple& A, const TTuple& B)
	{
		return A.Key == B.Key && A.Value == B.Value;
	}
	// Orders by Key, with Value breaking ties, using operator< alone. (1, 5) and (1, 7) pass both
	// key tests without returning, then 5 < 7 gives true.
	friend bool operator<(const TTuple& A, const TTuple& B)
	{
		if (A.Key < B.Key)
		{
			return true;
		}
		if (B.Key < A.Key)
		{
			return false;
		}
		return A.Value < B.Value;
	}
};

template <typename KeyType, typename ValueType>
using TPair = TTuple<KeyType, ValueType>;

// Decay strips references and turns arrays into pointers, so a string literal is stored as a
// pointer to its characters, not as a copy of them.
template <typename... Types>
[[nodiscard]] TTuple<std::decay_t<Types>...> MakeTuple(Types&&... Args)
{
	return TTuple<std::decay_t<Types>...>(Forward<Types>(Args)...);
}

template <typename... Types>
[[nodiscard]] TTuple<Types&...> Tie(Types&... Args)
{
	return TTuple<Types&...>(Args...);
}

template <typename TupleType>
struct TTupleArity;

template <typename... Types>
struct TTupleArity<TTuple<Types...>>
{
	static constexpr uint32 Value = sizeof...(Types);
};

// VisitTupleElements strips only the reference from its argument type, so a const tuple arrives
// here as a const type and needs this match.
template <typename... Types>
struct TTupleArity<const TTuple<Types...>> : TTupleArity<TTuple<Types...>>
{
};

template <SIZE_T Index, typename TupleType>
struct TTupleElement;

template <SIZE_T Index, typename... Types>
struct TTupleElement<Index, TTuple<Types...>>
{
	using Type = std::tuple_element_t<Index, std::tuple<Types...>>;
};

namespace UE::Core::Private
{
	// The fold over the comma operator runs left to right, which fixes the visiting order. Tuple
	// is taken as an lvalue, so even a temporary's elements are read through the lvalue overloads
	// of Get.
	template <typename FuncType, typename TupleType, SIZE_T... Indices>
	void VisitTupleElementsImpl(FuncType& Func, TupleType& Tuple, std::index_sequence<Indices...>)
	{
		(std::invoke(Func, Tuple.template Get<Indices>()), ...);
	}
}

// Calls Func once per element, in order.
template <typename FuncType, typename TupleType>
void VisitTupleElements(FuncType&& Func, TupleType&& Tuple)
{
	constexpr SIZE_T Arity = TTupleArity<std::remove_reference_t<TupleType>>::Value;
	UE::Core::Private::VisitTupleElementsImpl(Func, Tuple, std::make_index_sequence<Arity>());
}

// Starts from 0 and mixes in one element at a time, so order counts: (1, 2) gives
// HashCombine(HashCombine(0, 1), 2), but (2, 1) gives HashCombine(HashCombine(0, 2), 1).
template <typename... Types>
[[nodiscard]] uint32 GetTypeHash(const TTuple<Types...>& Tuple)
{
	uint32 Hash = 0;
	VisitTupleElements([&Hash](const auto& Element) { Hash = HashCombine(Hash, GetTypeHashHelper(Element)); }, Tuple);
	return Hash;
}

[[nodiscard]] inline uint32 GetTypeHash(const TTuple<>&)
{
	return 0;
}

// Structured bindings: auto [Key, Value] = Pair;
template <SIZE_T Index, typename... Types>
decltype(auto) get(TTuple<Types...>& Tuple)
{
	return Tuple.template Get<Index>();
}
template <SIZE_T Index, typename... Types>
decltype(auto) get(const TTuple<Types...>& Tuple)
{
	return Tuple.template Get<Index>();
}
template <SIZE_T Index, typename... Types>
decltype(auto) get(TTuple<Types...>&& Tuple)
{
	return MoveTemp(Tuple).template Get<Index>();
}

// A structured binding takes the number of names from tuple_size and their types from
// tuple_element, then calls get for each index.
template <typename... Types>
struct std::tuple_size<TTuple<Types...>> : std::integral_constant<std::size_t, sizeof...(Types)>
{
};

template <std::size_t Index, typename... Types>
struct std::tuple_element<Index, TTuple<Types...>>
{
	using type = std::tuple_element_t<Index, std::tuple<Types...>>;
};
