/*
 * Keeps heap objects alive by a count stored inside them, and wraps that count in a smart pointer.
 * An FRefCountBase object starts at zero references; the first TRefCountPtr raises that to one,
 * copies add one, moves hand the pointer over without touching the count, and destruction or
 * reassignment gives one back. The Release that reaches zero deletes the object, so it must have
 * been created with new.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>
#include <type_traits>

// An intrusively reference-counted base; the last Release deletes the object.
class FRefCountBase
{
public:
	FRefCountBase() = default;
	// Release deletes through this base, so the destructor has to be virtual for the derived part
	// to be destroyed.
	virtual ~FRefCountBase() = default;
	FRefCountBase(const FRefCountBase&) = delete;
	FRefCountBase& operator=(const FRefCountBase&) = delete;

	uint32 AddRef() const
	{
		// Relaxed order is enough, because whoever adds a reference can already reach the object
		// and the count publishes nothing.
		return uint32(NumRefs.fetch_add(1, std::memory_order_relaxed) + 1);
	}

	uint32 Release() const
	{
		// Acquire-release order makes the writes of earlier owners visible to the thread that runs
		// the destructor. With two references held, fetch_sub returns 2 and Refs is 1; the next
		// call gets Refs 0 and deletes.
		const int32 Refs = NumRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
		UE_CORE_CHECKF(Refs >= 0, "Release called on an object without references");
		if (Refs == 0)
		{
			delete this;
		}
		// Refs is a local copy, since the object may no longer exist at this point.
		return uint32(Refs);
	}

	uint32 GetRefCount() const
	{
		return uint32(NumRefs.load(std::memory_order_relaxed));
	}

private:
	mutable std::atomic<int32> NumRefs{0};
};

// The same contract for classes that want a thread-safe count without the name.
class FThreadSafeRefCountedObject : public FRefCountBase
{
};

// Counted without atomics' guarantees being needed; kept atomic for simplicity.
class FRefCountedObject : public FRefCountBase
{
};

// Holds a reference to an intrusively counted object (anything with AddRef/Release).
template <typename ReferencedType>
class TRefCountPtr
{
	template <typename>
	friend class TRefCountPtr;

public:
	using ReferenceType = ReferencedType*;

	TRefCountPtr() = default;
	TRefCountPtr(std::nullptr_t)
	{
	}

	// Passing false for bAddRef adopts a reference the caller already holds; the destructor still
	// releases it.
	TRefCountPtr(ReferencedType* InReference, bool bAddRef = true)
		: Reference(InReference)
	{
		if (Reference && bAddRef)
		{
			Reference->AddRef();
		}
	}

	TRefCountPtr(const TRefCountPtr& Other)
		: Reference(Other.Reference)
	{
		if (Reference)
		{
			Reference->AddRef();
		}
	}

	template <typename OtherType>
		requires std::is_convertible_v<OtherType*, ReferencedType*>
	TRefCountPtr(const TRefCountPtr<OtherType>& Other)
		: Reference(Other.Reference)
	{
		if (Reference)
		{
			Reference->AddRef();
		}
	}

	TRefCountPtr(TRefCountPtr&& Other)
		: Reference(Exchange(Other.Reference, nullptr))
	{
	}

	template <typename OtherType>
		requires std::is_convertible_v<OtherType*, ReferencedType*>
	TRefCountPtr(TRefCountPtr<OtherType>&& Other)
		: Reference(Exchange(Other.Reference, nullptr))
	{
	}

	~TRefCountPtr()
	{
		if (Reference)
		{
			Reference->Release();
		}
	}

	TRefCountPtr& operator=(ReferencedType* InReference)
	{
		if (Reference != InReference)
		{
			ReferencedType* Old = Reference;
			Reference = InReference;
			// The new object is counted before the old one is released, since the old one may hold
			// the last other reference to it.
			if (Reference)
			{
				Reference->AddRef();
			}
			if (Old)
			{
				Old->Release();
			}
		}
		return *this;
	}

	TRefCountPtr& operator=(const TRefCountPtr& Other)
	{
		return *this = Other.Reference;
	}

	template <typename OtherType>
		requires std::is_convertible_v<OtherType*, ReferencedType*>
	TRefCountPtr& operator=(const TRefCountPtr<OtherType>& Other)
	{
		return *this = Other.Reference;
	}

	TRefCountPtr& operator=(TRefCountPtr&& Other)
	{
		if (this != &Other)
		{
			ReferencedType* Old = Exchange(Reference, Exchange(Other.Reference, nullptr));
			if (Old)
			{
				Old->Release();
			}
		}
		return *this;
	}

	TRefCountPtr& operator=(std::nullptr_t)
	{
		SafeRelease();
		return *this;
	}

	[[nodiscard]] ReferencedType* operator->() const
	{
		UE_CORE_CHECKF(Reference != nullptr, "Dereferencing a null TRefCountPtr");
		return Reference;
	}
	[[nodiscard]] ReferencedType& operator*() const
	{
		UE_CORE_CHECKF(Reference != nullptr, "Dereferencing a null TRefCountPtr");
		return *Reference;
	}
	[[nodiscard]] operator ReferenceType() const
	{
		return Reference;
	}

	// For functions that return a new reference through a pointer-to-pointer.
	[[nodiscard]] ReferencedType** GetInitReference()
	{
		*this = nullptr;
		// The slot is empty by now and may be overwritten. Nothing counts what is stored there,
		// yet the destructor releases it, so it must arrive already counted.
		return &Reference;
	}

	[[nodiscard]] ReferencedType* GetReference() const
	{
		return Reference;
	}
	[[nodiscard]] bool IsValid() const
	{
		return Reference != nullptr;
	}
	// The cast selects the raw-pointer assignment; a plain nullptr would choose the nullptr_t
	// overload, which calls this method again without end.
	void SafeRelease()
	{
		*this = static_cast<ReferencedType*>(nullptr);
	}
	[[nodiscard]] uint32 GetRefCount() const
	{
		return Reference ? Reference->GetRefCount() : 0;
	}
	void Swap(TRefCountPtr& Other)
	{
		::Swap(Reference, Other.Reference);
	}

	friend bool operator==(const TRefCountPtr& A, const TRefCountPtr& B)
	{
		return A.Reference == B.Reference;
	}
	friend bool operator==(const TRefCountPtr& A, ReferencedType* B)
	{
		return A.Reference == B;
	}
	friend bool operator==(const TRefCountPtr& A, std::nullptr_t)
	{
		return A.Reference == nullptr;
	}

	friend uint32 GetTypeHash(const TRefCountPtr& Ptr)
	{
		return PointerHash(Ptr.Reference);
	}

private:
	ReferencedType* Reference = nullptr;
};

template <typename T, typename... ArgTypes>
[[nodiscard]] TRefCountPtr<T> MakeRefCount(ArgTypes&&... Args)
{
	return TRefCountPtr<T>(new T(Forward<ArgTypes>(Args)...));
}
