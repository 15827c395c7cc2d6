/*
 * Provides small building blocks for other templates: casts between value categories, swapping,
 * scoped assignment and comparison functors. The casts move nothing themselves; they only affect
 * which constructor or assignment the receiver runs. Swap and Exchange are built on them, and
 * TGuardValue is tied to a scope, undoing its assignment in the destructor.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTypeTraits.h"

#include <type_traits>
#include <utility>

// Casts to an rvalue; refuses const objects, which would silently copy instead of move.
template <typename T>
FORCEINLINE constexpr std::remove_reference_t<T>&& MoveTemp(T&& Obj) noexcept
{
	using CastType = std::remove_reference_t<T>;
	static_assert(std::is_lvalue_reference_v<T>, "MoveTemp called on an rvalue");
	static_assert(!std::is_const_v<CastType>, "MoveTemp called on a const object");
	return static_cast<CastType&&>(Obj);
}

// Like MoveTemp, but quietly accepts rvalues and const objects (for generic code).
template <typename T>
FORCEINLINE constexpr std::remove_reference_t<T>&& MoveTempIfPossible(T&& Obj) noexcept
{
	return static_cast<std::remove_reference_t<T>&&>(Obj);
}

// T must be given by the caller, as it cannot be deduced here. With T = int32& the result is
// int32&; with T = int32 it is int32&&.
template <typename T>
FORCEINLINE constexpr T&& Forward(std::remove_reference_t<T>& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
FORCEINLINE constexpr T&& Forward(std::remove_reference_t<T>&& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
FORCEINLINE constexpr void Swap(T& A, T& B)
{
	T Temp = MoveTemp(A);
	A = MoveTemp(B);
	B = MoveTemp(Temp);
}

// Returns the old value: with Ptr holding P, Exchange(Ptr, nullptr) gives P and leaves Ptr null.
// The default for U permits a braced {} as NewValue.
template <typename T, typename U = T>
FORCEINLINE constexpr T Exchange(T& Value, U&& NewValue)
{
	T Old = MoveTemp(Value);
	Value = Forward<U>(NewValue);
	return Old;
}

template <typename T>
FORCEINLINE T CopyTemp(const T& Value)
{
	return Value;
}

template <typename T>
std::add_rvalue_reference_t<T> DeclVal() noexcept;

template <typename T, SIZE_T N>
constexpr SIZE_T GetNum(T (&)[N])
{
	return N;
}

template <typename T, SIZE_T N>
constexpr T* GetData(T (&Array)[N])
{
	return Array;
}

template <typename T>
FORCEINLINE constexpr const T& AsConst(T& Value)
{
	return Value;
}

// type_identity_t blocks deduction, so T has to be written out, and the argument must convert to
// it implicitly.
template <typename T>
constexpr T ImplicitConv(std::type_identity_t<T> Value)
{
	return Value;
}

// Sets a variable for the lifetime of the guard and restores the old value after.
template <typename T>
struct TGuardValue
{
	TGuardValue(T& InReference, const T& NewValue)
		: Reference(InReference)
		, OldValue(InReference)
	{
		Reference = NewValue;
	}
	~TGuardValue()
	{
		Reference = OldValue;
	}
	TGuardValue(const TGuardValue&) = delete;
	TGuardValue& operator=(const TGuardValue&) = delete;

	const T& GetOriginalValue() const
	{
		return OldValue;
	}

private:
	// The variable must outlive the guard, whose destructor writes to it.
	T& Reference;
	T OldValue;
};

// Deleting the copies also suppresses the implicit moves, so derived classes can be neither copied
// nor moved by default.
class FNoncopyable
{
protected:
	FNoncopyable() = default;
	~FNoncopyable() = default;

public:
	FNoncopyable(const FNoncopyable&) = delete;
	FNoncopyable& operator=(const FNoncopyable&) = delete;
};

#define UE_NONCOPYABLE(TypeName) \
	TypeName(TypeName&&) = delete; \
	TypeName(const TypeName&) = delete; \
	TypeName& operator=(const TypeName&) = delete; \
	TypeName& operator=(TypeName&&) = delete;

#define UE_ARRAY_COUNT_CHECKED(Array) UE_ARRAY_COUNT(Array)
#define ARRAY_COUNT(Array) UE_ARRAY_COUNT(Array)

// Compare functors used as default predicates of the sort helpers.
template <typename T = void>
struct TLess
{
	constexpr bool operator()(const T& A, const T& B) const
	{
		return A < B;
	}
};

// Deduces both types per call, so A and B may differ and need not be converted to one T.
template <>
struct TLess<void>
{
	template <typename T, typename U>
	constexpr bool operator()(T&& A, U&& B) const
	{
		return Forward<T>(A) < Forward<U>(B);
	}
};

template <typename T = void>
struct TGreater
{
	constexpr bool operator()(const T& A, const T& B) const
	{
		return B < A;
	}
};

template <>
struct TGreater<void>
{
	template <typename T, typename U>
	constexpr bool operator()(T&& A, U&& B) const
	{
		return Forward<U>(B) < Forward<T>(A);
	}
};

template <typename T = void>
struct TEqualTo
{
	constexpr bool operator()(const T& A, const T& B) const
	{
		return A == B;
	}
};

template <>
struct TEqualTo<void>
{
	template <typename T, typename U>
	constexpr bool operator()(T&& A, U&& B) const
	{
		return Forward<T>(A) == Forward<U>(B);
	}
};

// The sort helpers of the containers sort arrays of pointers by the pointed-to
// values, as engine code expects; this wraps a predicate accordingly.
template <typename PredicateType>
struct TDereferenceWrapper
{
	// Held by reference, so the predicate must outlive the wrapper.
	const PredicateType& Predicate;

	template <typename T>
	bool operator()(const T& A, const T& B) const
	{
		// Pointers to 3 and 1 are compared as 3 and 1, not by address. Null elements are not
		// allowed, since both sides are dereferenced.
		if constexpr (std::is_pointer_v<T>)
		{
			return Predicate(*A, *B);
		}
		else
		{
			return Predicate(A, B);
		}
	}
};
