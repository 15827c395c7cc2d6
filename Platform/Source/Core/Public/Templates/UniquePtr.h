/*
 * Ties the lifetime of a heap object or array to a single handle. Moving hands the pointer over
 * and leaves the source null, while assignment and destruction go through Reset, which passes the
 * old pointer to the deleter. The deleter is a private base class, so a stateless one need not
 * take up space in the handle. Arrays have their own specialisation, whose default deleter pairs
 * new[] with delete[].
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <type_traits>

template <typename T>
struct TDefaultDelete
{
	TDefaultDelete() = default;

	// Lets an owner of a derived type convert to an owner of its base. The delete then runs on a
	// T*, so T needs a virtual destructor.
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TDefaultDelete(const TDefaultDelete<U>&)
	{
	}

	void operator()(T* Ptr) const
	{
		// Deleting an incomplete type could compile yet skip its destructor, so this stops the
		// build instead. It is checked only where the call operator is instantiated, so T may be
		// merely forward-declared before that.
		static_assert(sizeof(T) > 0, "TDefaultDelete of an incomplete type");
		delete Ptr;
	}
};

template <typename T>
struct TDefaultDelete<T[]>
{
	void operator()(T* Ptr) const
	{
		static_assert(sizeof(T) > 0, "TDefaultDelete of an incomplete type");
		delete[] Ptr;
	}
};

// The single owner of a heap object.
template <typename T, typename Deleter = TDefaultDelete<T>>
class TUniquePtr : private Deleter
{
	template <typename, typename>
	friend class TUniquePtr;

public:
	using ElementType = T;

	TUniquePtr() = default;
	TUniquePtr(std::nullptr_t)
	{
	}
	explicit TUniquePtr(T* InPtr)
		: Ptr(InPtr)
	{
	}
	TUniquePtr(T* InPtr, const Deleter& InDeleter)
		: Deleter(InDeleter)
		, Ptr(InPtr)
	{
	}

	TUniquePtr(TUniquePtr&& Other)
		: Deleter(MoveTemp(Other.GetDeleter()))
		, Ptr(Exchange(Other.Ptr, nullptr))
	{
	}

	template <typename U, typename OtherDeleter>
		requires(std::is_convertible_v<U*, T*> && !std::is_array_v<U>)
	TUniquePtr(TUniquePtr<U, OtherDeleter>&& Other)
		: Deleter(MoveTemp(Other.GetDeleter()))
		, Ptr(Exchange(Other.Ptr, nullptr))
	{
	}

	TUniquePtr(const TUniquePtr&) = delete;
	TUniquePtr& operator=(const TUniquePtr&) = delete;

	TUniquePtr& operator=(TUniquePtr&& Other)
	{
		// Reset would put the pointer back even on self-assignment; the test spares the deleter a
		// move from itself.
		if (this != &Other)
		{
			// The old object has to go before the deleter is replaced, as it must be destroyed by
			// the one it came with.
			Reset(Exchange(Other.Ptr, nullptr));
			GetDeleter() = MoveTemp(Other.GetDeleter());
		}
		return *this;
	}

	template <typename U, typename OtherDeleter>
		requires(std::is_convertible_v<U*, T*> && !std::is_array_v<U>)
	TUniquePtr& operator=(TUniquePtr<U, OtherDeleter>&& Other)
	{
		Reset(Exchange(Other.Ptr, nullptr));
		GetDeleter() = MoveTemp(Other.GetDeleter());
		return *this;
	}

	TUniquePtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}

	~TUniquePtr()
	{
		Reset();
	}

	[[nodiscard]] bool IsValid() const
	{
		return Ptr != nullptr;
	}
	[[nodiscard]] explicit operator bool() const
	{
		return Ptr != nullptr;
	}
	[[nodiscard]] T* operator->() const
	{
		UE_CORE_CHECKF(Ptr != nullptr, "Dereferencing a null TUniquePtr");
		return Ptr;
	}
	[[nodiscard]] T& operator*() const
	{
		UE_CORE_CHECKF(Ptr != nullptr, "Dereferencing a null TUniquePtr");
		return *Ptr;
	}
	[[nodiscard]] T* Get() const
	{
		return Ptr;
	}

	// Gives up ownership without deleting.
	[[nodiscard]] T* Release()
	{
		return Exchange(Ptr, nullptr);
	}

	void Reset(T* InPtr = nullptr)
	{
		// Ptr is updated before the deleter runs, so a destructor that reaches back here sees the
		// new value. Passing the pointer already held deletes nothing and keeps it.
		T* Old = Exchange(Ptr, InPtr);
		if (Old && Old != InPtr)
		{
			GetDeleter()(Old);
		}
	}

	Deleter& GetDeleter()
	{
		return static_cast<Deleter&>(*this);
	}
	const Deleter& GetDeleter() const
	{
		return static_cast<const Deleter&>(*this);
	}

	template <typename U, typename OtherDeleter>
	[[nodiscard]] bool operator==(const TUniquePtr<U, OtherDeleter>& Other) const
	{
		return Ptr == Other.Get();
	}
	[[nodiscard]] bool operator==(std::nullptr_t) const
	{
		return Ptr == nullptr;
	}

	friend uint32 GetTypeHash(const TUniquePtr& UniquePtr)
	{
		return PointerHash(UniquePtr.Ptr);
	}

private:
	// The default and nullptr constructors rely on this initialiser; the destructor would
	// otherwise act on an indeterminate pointer.
	T* Ptr = nullptr;
};

template <typename T, typename Deleter>
class TUniquePtr<T[], Deleter> : private Deleter
{
public:
	using ElementType = T;

	TUniquePtr() = default;
	TUniquePtr(std::nullptr_t)
	{
	}
	explicit TUniquePtr(T* InPtr)
		: Ptr(InPtr)
	{
	}
	TUniquePtr(TUniquePtr&& Other)
		: Deleter(MoveTemp(Other.GetDeleter()))
		, Ptr(Exchange(Other.Ptr, nullptr))
	{
	}
	TUniquePtr(const TUniquePtr&) = delete;
	TUniquePtr& operator=(const TUniquePtr&) = delete;
	TUniquePtr& operator=(TUniquePtr&& Other)
	{
		if (this != &Other)
		{
			Reset(Exchange(Other.Ptr, nullptr));
			GetDeleter() = MoveTemp(Other.GetDeleter());
		}
		return *this;
	}
	TUniquePtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}
	~TUniquePtr()
	{
		Reset();
	}

	[[nodiscard]] bool IsValid() const
	{
		return Ptr != nullptr;
	}
	[[nodiscard]] explicit operator bool() const
	{
		return Ptr != nullptr;
	}
	// The length is not stored, so the caller has to know it: after MakeUnique<int32[]>(4) the
	// valid indices are 0 to 3.
	[[nodiscard]] T& operator[](SIZE_T Index) const
	{
		return Ptr[Index];
	}
	[[nodiscard]] T* Get() const
	{
		return Ptr;
	}
	[[nodiscard]] T* Release()
	{
		return Exchange(Ptr, nullptr);
	}
	void Reset(T* InPtr = nullptr)
	{
		T* Old = Exchange(Ptr, InPtr);
		if (Old && Old != InPtr)
		{
			GetDeleter()(Old);
		}
	}
	Deleter& GetDeleter()
	{
		return static_cast<Deleter&>(*this);
	}
	[[nodiscard]] bool operator==(std::nullptr_t) const
	{
		return Ptr == nullptr;
	}

private:
	T* Ptr = nullptr;
};

// An unbounded T[] goes to the overload taking a Size; a fixed-size type such as int32[4] matches
// neither.
template <typename T, typename... ArgTypes>
	requires(!std::is_array_v<T>)
[[nodiscard]] TUniquePtr<T> MakeUnique(ArgTypes&&... Args)
{
	return TUniquePtr<T>(new T(Forward<ArgTypes>(Args)...));
}

// An array of Size value-initialised elements.
template <typename T>
	requires std::is_unbounded_array_v<T>
[[nodiscard]] TUniquePtr<T> MakeUnique(SIZE_T Size)
{
	using ElementType = std::remove_extent_t<T>;
	// The trailing () zeroes plain types: MakeUnique<int32[]>(3) holds 0, 0, 0.
	return TUniquePtr<T>(new ElementType[Size]());
}

// An array of Size default-initialised elements (left uninitialised for trivial types).
template <typename T>
	requires std::is_unbounded_array_v<T>
[[nodiscard]] TUniquePtr<T> MakeUniqueForOverwrite(SIZE_T Size)
{
	using ElementType = std::remove_extent_t<T>;
	return TUniquePtr<T>(new ElementType[Size]);
}

template <typename T>
	requires(!std::is_array_v<T>)
[[nodiscard]] TUniquePtr<T> MakeUniqueForOverwrite()
{
	// Without parentheses a trivial T is left uninitialised, so it must be written before it is
	// read.
	return TUniquePtr<T>(new T);
}
