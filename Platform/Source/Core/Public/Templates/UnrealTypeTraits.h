#pragma once

#include "CoreTypes.h"

#include <type_traits>

// The engine's trait names, answered by the standard library. Only the traits the
// containers and their users ask for are here.
template <typename T> struct TIsTriviallyDestructible { static constexpr bool Value = std::is_trivially_destructible_v<T>; };
template <typename T> struct TIsTriviallyCopyConstructible { static constexpr bool Value = std::is_trivially_copy_constructible_v<T>; };
template <typename T> struct TIsTriviallyCopyAssignable { static constexpr bool Value = std::is_trivially_copy_assignable_v<T>; };
template <typename T> struct TIsTrivial { static constexpr bool Value = std::is_trivial_v<T>; };
template <typename T> struct TIsPODType { static constexpr bool Value = std::is_trivial_v<T> && std::is_standard_layout_v<T>; };
template <typename T> struct TIsEnum { static constexpr bool Value = std::is_enum_v<T>; };
template <typename T> struct TIsPointer { static constexpr bool Value = std::is_pointer_v<T>; };
template <typename T> struct TIsArithmetic { static constexpr bool Value = std::is_arithmetic_v<T>; };
template <typename T> struct TIsIntegral { static constexpr bool Value = std::is_integral_v<T>; };
template <typename T> struct TIsFloatingPoint { static constexpr bool Value = std::is_floating_point_v<T>; };
template <typename T> struct TIsSigned { static constexpr bool Value = std::is_signed_v<T>; };
template <typename A, typename B> struct TIsSame { static constexpr bool Value = std::is_same_v<A, B>; };
template <typename Derived, typename Base> struct TIsDerivedFrom { static constexpr bool Value = std::is_base_of_v<Base, Derived>; };
template <typename From, typename To> struct TIsConvertible { static constexpr bool Value = std::is_convertible_v<From, To>; };
template <typename T> struct TIsConst { static constexpr bool Value = std::is_const_v<T>; };
template <typename T> struct TIsReferenceType { static constexpr bool Value = std::is_reference_v<T>; };
template <typename T> struct TIsLValueReferenceType { static constexpr bool Value = std::is_lvalue_reference_v<T>; };
template <typename T> struct TIsRValueReferenceType { static constexpr bool Value = std::is_rvalue_reference_v<T>; };
template <typename T> struct TIsFunction { static constexpr bool Value = std::is_function_v<T>; };

template <typename T> struct TRemoveReference { using Type = std::remove_reference_t<T>; };
template <typename T> struct TRemoveCV { using Type = std::remove_cv_t<T>; };
template <typename T> struct TRemoveConst { using Type = std::remove_const_t<T>; };
template <typename T> struct TRemovePointer { using Type = std::remove_pointer_t<T>; };
template <typename T> struct TDecay { using Type = std::decay_t<T>; };
template <bool bCondition, typename T = void> struct TEnableIf { };
template <typename T> struct TEnableIf<true, T> { using Type = T; };
template <bool bCondition, typename TrueType, typename FalseType> struct TChooseClass { using Result = std::conditional_t<bCondition, TrueType, FalseType>; };

// Whether a type may be moved around in memory with memcpy. The containers relocate
// such elements bitwise and everything else by move construction.
template <typename T>
struct TIsBitwiseRelocatable
{
	static constexpr bool Value = std::is_trivially_copyable_v<T>;
};

// Whether zero bytes are a valid default-constructed value (AddZeroed and friends).
template <typename T>
struct TIsZeroConstructType
{
	static constexpr bool Value = std::is_enum_v<T> || std::is_arithmetic_v<T> || std::is_pointer_v<T>;
};

// How a value is best passed as a read-only argument.
template <typename T>
struct TCallTraits
{
	using ParamType = std::conditional_t<(std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>), const T, const T&>;
	using ConstReference = const T&;
	using Reference = T&;
	// Pointers are looked up through pointers to const, so that containers keyed by
	// T* can be searched with a const T*.
	using ConstPointerType = std::conditional_t<std::is_pointer_v<T>, const std::remove_pointer_t<T>*, const T&>;
};

template <typename T>
struct TTypeTraits
{
	using ConstInitType = typename TCallTraits<T>::ParamType;
	using ConstPointerType = typename TCallTraits<T>::ConstPointerType;
};
