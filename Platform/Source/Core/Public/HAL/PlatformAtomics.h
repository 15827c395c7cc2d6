/*
 * Wraps the compiler's __atomic builtins as stateless functions that work in place on a field the
 * caller owns. The _Relaxed pair is atomic but, unlike the rest, orders no other memory access.
 * While a thread may write the field, the others must also reach it atomically, as volatile alone
 * gives no atomicity.
 */
#pragma once

#include "CoreTypes.h"

#include <type_traits>

// Sequentially consistent operations on plain integers and pointers, for code that shares a field
// between threads without making it a std::atomic. Increment/Decrement return the new value;
// Add/Exchange/CompareExchange return the previous one.
struct FPlatformAtomics
{
	template <typename T>
	static FORCEINLINE T InterlockedIncrement(volatile T* Value)
	{
		// Keeps pointers out, since the builtin would move them by one byte, not one element.
		static_assert(std::is_integral_v<T>);
		return __atomic_add_fetch(Value, T(1), __ATOMIC_SEQ_CST);
	}

	template <typename T>
	static FORCEINLINE T InterlockedDecrement(volatile T* Value)
	{
		static_assert(std::is_integral_v<T>);
		return __atomic_sub_fetch(Value, T(1), __ATOMIC_SEQ_CST);
	}

	template <typename T>
	static FORCEINLINE T InterlockedAdd(volatile T* Value, T Amount)
	{
		static_assert(std::is_integral_v<T>);
		return __atomic_fetch_add(Value, Amount, __ATOMIC_SEQ_CST);
	}

	template <typename T>
	static FORCEINLINE T InterlockedExchange(volatile T* Value, T Exchange)
	{
		return __atomic_exchange_n(Value, Exchange, __ATOMIC_SEQ_CST);
	}

	template <typename T>
	static FORCEINLINE T* InterlockedExchangePtr(T* volatile* Dest, T* Exchange)
	{
		return __atomic_exchange_n(Dest, Exchange, __ATOMIC_SEQ_CST);
	}

	// Stores Exchange when *Dest equals Comparand; returns what *Dest held before.
	template <typename T>
	static FORCEINLINE T InterlockedCompareExchange(volatile T* Dest, T Exchange, T Comparand)
	{
		// On failure the builtin writes the value it found into the local Comparand; on success
		// the two are already equal, so Comparand is the previous value either way. With *Dest 5,
		// Comparand 3 and Exchange 9, *Dest stays 5 and 5 is returned. False selects the strong
		// form, because a spurious failure would look like success to the caller.
		__atomic_compare_exchange_n(Dest, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
		return Comparand;
	}

	template <typename T>
	static FORCEINLINE T* InterlockedCompareExchangePointer(T* volatile* Dest, T* Exchange, T* Comparand)
	{
		__atomic_compare_exchange_n(Dest, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
		return Comparand;
	}

	template <typename T>
	static FORCEINLINE T AtomicRead(const volatile T* Src)
	{
		return __atomic_load_n(Src, __ATOMIC_SEQ_CST);
	}

	template <typename T>
	static FORCEINLINE T AtomicRead_Relaxed(const volatile T* Src)
	{
		return __atomic_load_n(Src, __ATOMIC_RELAXED);
	}

	template <typename T>
	static FORCEINLINE void AtomicStore(volatile T* Dest, T Value)
	{
		__atomic_store_n(Dest, Value, __ATOMIC_SEQ_CST);
	}

	template <typename T>
	static FORCEINLINE void AtomicStore_Relaxed(volatile T* Dest, T Value)
	{
		__atomic_store_n(Dest, Value, __ATOMIC_RELAXED);
	}
};
