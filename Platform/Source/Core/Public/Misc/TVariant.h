/*
 * Wraps std::variant as a value that holds one type out of a fixed list. Construction, Set and
 * Emplace choose the held alternative by naming its type; IsType, TryGet and Get ask for it the
 * same way, and a type outside the list fails to compile. Get goes through TryGet and adds a
 * run-time check, while Visit hands the underlying storage to std::visit.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/UnrealTemplate.h"

#include <type_traits>
#include <utility>
#include <variant>

// Selects the alternative to construct: TVariant<A, B> V(TInPlaceType<B>(), Args...).
template <typename T>
struct TInPlaceType
{
	// Explicit, so a bare {} cannot turn into a tag by accident.
	explicit TInPlaceType() = default;
};

// An alternative that holds nothing, to make a variant default to "empty".
struct FEmptyVariantState
{
	friend bool operator==(FEmptyVariantState, FEmptyVariantState)
	{
		return true;
	}
};

// One value out of a fixed list of types. Default construction makes the first type.
template <typename T, typename... Ts>
class TVariant
{
public:
	TVariant() = default;

	template <typename U, typename... ArgTypes>
	explicit TVariant(TInPlaceType<U>, ArgTypes&&... Args)
		: Storage(std::in_place_type<U>, Forward<ArgTypes>(Args)...)
	{
	}

	TVariant(const TVariant&) = default;
	TVariant(TVariant&&) = default;
	TVariant& operator=(const TVariant&) = default;
	TVariant& operator=(TVariant&&) = default;

	// The index of a type in the list, or INDEX_NONE; known at compile time.
	template <typename U>
	static constexpr SIZE_T IndexOfType()
	{
		// For TVariant<int32, float, FString>, FString is compared at 0, 1 and 2 and yields 2.
		return IndexOfTypeImpl<U, T, Ts...>(0);
	}

	template <typename U>
	[[nodiscard]] bool IsType() const
	{
		static_assert(IndexOfType<U>() != SIZE_T(INDEX_NONE), "The variant cannot hold this type");
		return std::holds_alternative<U>(Storage);
	}

	template <typename U>
	[[nodiscard]] U& Get()
	{
		U* Value = TryGet<U>();
		UE_CORE_CHECKF(Value != nullptr, "TVariant::Get: the variant holds another type (index %zu)", GetIndex());
		return *Value;
	}
	template <typename U>
	[[nodiscard]] const U& Get() const
	{
		const U* Value = TryGet<U>();
		UE_CORE_CHECKF(Value != nullptr, "TVariant::Get: the variant holds another type (index %zu)", GetIndex());
		return *Value;
	}

	// Null when another alternative is held. The pointer dangles once Set, Emplace or an
	// assignment replaces the value.
	template <typename U>
	[[nodiscard]] U* TryGet()
	{
		static_assert(IndexOfType<U>() != SIZE_T(INDEX_NONE), "The variant cannot hold this type");
		return std::get_if<U>(&Storage);
	}
	template <typename U>
	[[nodiscard]] const U* TryGet() const
	{
		static_assert(IndexOfType<U>() != SIZE_T(INDEX_NONE), "The variant cannot hold this type");
		return std::get_if<U>(&Storage);
	}

	// type_identity_t blocks deduction, so callers must spell out U: Set<float>(1) stores 1.0f.
	// Value must not refer into this variant, because emplace destroys the held value before
	// constructing the new one.
	template <typename U>
	void Set(const std::type_identity_t<U>& Value)
	{
		Storage.template emplace<U>(Value);
	}
	template <typename U>
	void Set(std::type_identity_t<U>&& Value)
	{
		Storage.template emplace<U>(MoveTemp(Value));
	}

	template <typename U, typename... ArgTypes>
	U& Emplace(ArgTypes&&... Args)
	{
		return Storage.template emplace<U>(Forward<ArgTypes>(Args)...);
	}

	[[nodiscard]] SIZE_T GetIndex() const
	{
		return Storage.index();
	}

	// Equal only when both hold the same alternative and those values compare equal, so every
	// listed type needs operator==.
	friend bool operator==(const TVariant& A, const TVariant& B)
	{
		return A.Storage == B.Storage;
	}

	// For Visit; not part of the interface.
	std::variant<T, Ts...>& GetStorage()
	{
		return Storage;
	}
	const std::variant<T, Ts...>& GetStorage() const
	{
		return Storage;
	}

private:
	template <typename U, typename First, typename... Rest>
	static constexpr SIZE_T IndexOfTypeImpl(SIZE_T Index)
	{
		if constexpr (std::is_same_v<U, First>)
		{
			return Index;
		}
		else if constexpr (sizeof...(Rest) == 0)
		{
			// Stops here because another step would have no type left to bind to First.
			return SIZE_T(INDEX_NONE);
		}
		else
		{
			return IndexOfTypeImpl<U, Rest...>(Index + 1);
		}
	}

	std::variant<T, Ts...> Storage;
};

// Calls Func with the values the variants hold.
template <typename FuncType, typename... VariantTypes>
decltype(auto) Visit(FuncType&& Func, VariantTypes&&... Variants)
{
	// GetStorage returns an lvalue, so Func receives lvalues even from a temporary variant.
	return std::visit(Forward<FuncType>(Func), Forward<VariantTypes>(Variants).GetStorage()...);
}

// Left undefined, so a non-variant or const-qualified type fails to compile.
template <typename VariantType>
struct TVariantSize;

template <typename... Ts>
struct TVariantSize<TVariant<Ts...>>
{
	static constexpr SIZE_T Value = sizeof...(Ts);
};
