#pragma once

#include "CoreTypes.h"

#include <cstring>
#include <type_traits>

enum
{
	// Asks for the allocator's default alignment, which is at least 16 bytes.
	DEFAULT_ALIGNMENT = 0,
	MIN_ALIGNMENT = 8,
};

// Heap and raw-memory helpers. Every block carries a 16-byte header just in front of
// the returned address (the original block and the requested size), which is how
// Free and Realloc work with any alignment and how GetAllocSize answers.
struct FMemory
{
	static constexpr SIZE_T DefaultAlignment = 16;

	__attribute__((returns_nonnull, malloc)) static void* Malloc(SIZE_T Count, uint32 Alignment = DEFAULT_ALIGNMENT);
	__attribute__((returns_nonnull, malloc)) static void* MallocZeroed(SIZE_T Count, uint32 Alignment = DEFAULT_ALIGNMENT);
	// Keeps the first min(old, new) bytes; a null Original behaves as Malloc, a zero
	// Count frees the block and returns null.
	static void* Realloc(void* Original, SIZE_T Count, uint32 Alignment = DEFAULT_ALIGNMENT);
	static void Free(void* Original);
	// The size that was asked for when the block was allocated (0 for null).
	static SIZE_T GetAllocSize(void* Original);
	static SIZE_T QuantizeSize(SIZE_T Count, uint32 Alignment = DEFAULT_ALIGNMENT)
	{
		(void)Alignment;
		return Count;
	}

	static FORCEINLINE void* Memcpy(void* Dest, const void* Src, SIZE_T Count)
	{
		return Count ? std::memcpy(Dest, Src, Count) : Dest;
	}
	static FORCEINLINE void* Memmove(void* Dest, const void* Src, SIZE_T Count)
	{
		return Count ? std::memmove(Dest, Src, Count) : Dest;
	}
	static FORCEINLINE void* Memset(void* Dest, uint8 Char, SIZE_T Count)
	{
		return Count ? std::memset(Dest, Char, Count) : Dest;
	}
	static FORCEINLINE void* Memzero(void* Dest, SIZE_T Count)
	{
		return Count ? std::memset(Dest, 0, Count) : Dest;
	}
	static FORCEINLINE int32 Memcmp(const void* A, const void* B, SIZE_T Count)
	{
		return Count ? std::memcmp(A, B, Count) : 0;
	}
	static void Memswap(void* A, void* B, SIZE_T Count);

	template <typename T>
	static FORCEINLINE void Memzero(T& Value)
	{
		static_assert(!std::is_pointer_v<T>, "Memzero of a pointer clears the pointer; pass the pointee and a size instead");
		std::memset(static_cast<void*>(&Value), 0, sizeof(T));
	}
	template <typename T>
	static FORCEINLINE void Memset(T& Value, uint8 Char)
	{
		static_assert(!std::is_pointer_v<T>, "Memset of a pointer sets the pointer; pass the pointee and a size instead");
		std::memset(static_cast<void*>(&Value), Char, sizeof(T));
	}
	template <typename T>
	static FORCEINLINE void Memcpy(T& Dest, const T& Src)
	{
		static_assert(!std::is_pointer_v<T>, "Memcpy of pointers copies the pointers; pass sizes instead");
		std::memcpy(static_cast<void*>(&Dest), static_cast<const void*>(&Src), sizeof(T));
	}
};

#define FMemory_Alloca(Size) __builtin_alloca(Size)
