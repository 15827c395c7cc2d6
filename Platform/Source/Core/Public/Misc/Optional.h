/*
 * Stores a value that may be missing inside the object itself, as raw aligned bytes beside a flag
 * that says whether a value lives in them. Emplace starts a value's lifetime and Reset ends it;
 * constructors, assignments and the destructor go through these two, except that assigning over a
 * held value uses that type's own assignment. The checked accessors meet in GetValue, while GetPtr
 * reads the bytes without a check and relies on its callers having tested the flag.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <new>
#include <type_traits>

struct FNullOpt
{
	// Being explicit and needing an argument, it keeps empty braces from turning into an FNullOpt.
	explicit constexpr FNullOpt(int)
	{
	}
};

inline constexpr FNullOpt NullOpt{0};

// A value that may be absent. Reading an absent value is a checked failure.
template <typename OptionalType>
class TOptional
{
public:
	using ElementType = OptionalType;

	constexpr TOptional()
		: bIsSet(false)
	{
	}

	constexpr TOptional(FNullOpt)
		: bIsSet(false)
	{
	}

	TOptional(const OptionalType& InValue)
		: bIsSet(false)
	{
		Emplace(InValue);
	}

	TOptional(OptionalType&& InValue)
		: bIsSet(false)
	{
		Emplace(MoveTempIfPossible(InValue));
	}

	// Builds the value in place from Args, so with no further arguments the optional holds a
	// default-constructed value, unlike the default constructor, which leaves it unset.
	template <typename... ArgTypes>
	explicit TOptional(std::in_place_t, ArgTypes&&... Args)
		: bIsSet(false)
	{
		Emplace(Forward<ArgTypes>(Args)...);
	}

	TOptional(const TOptional& Other)
		: bIsSet(false)
	{
		if (Other.bIsSet)
		{
			Emplace(*Other.GetPtr());
		}
	}

	TOptional(TOptional&& Other)
		: bIsSet(false)
	{
		if (Other.bIsSet)
		{
			// Other stays set afterwards and holds a moved-from value; only its own Reset or
			// destructor ends that value.
			Emplace(MoveTemp(*Other.GetPtr()));
		}
	}

	~TOptional()
	{
		Reset();
	}

	TOptional& operator=(const TOptional& Other)
	{
		if (this != &Other)
		{
			if (Other.bIsSet)
			{
				if (bIsSet)
				{
					*GetPtr() = *Other.GetPtr();
				}
				else
				{
					Emplace(*Other.GetPtr());
				}
			}
			else
			{
				Reset();
			}
		}
		return *this;
	}

	TOptional& operator=(TOptional&& Other)
	{
		if (this != &Other)
		{
			if (Other.bIsSet)
			{
				if (bIsSet)
				{
					*GetPtr() = MoveTemp(*Other.GetPtr());
				}
				else
				{
					Emplace(MoveTemp(*Other.GetPtr()));
				}
			}
			else
			{
				Reset();
			}
		}
		return *this;
	}

	TOptional& operator=(const OptionalType& InValue)
	{
		if (bIsSet)
		{
			*GetPtr() = InValue;
		}
		else
		{
			Emplace(InValue);
		}
		return *this;
	}

	TOptional& operator=(OptionalType&& InValue)
	{
		if (bIsSet)
		{
			*GetPtr() = MoveTemp(InValue);
		}
		else
		{
			Emplace(MoveTemp(InValue));
		}
		return *this;
	}

	TOptional& operator=(FNullOpt)
	{
		Reset();
		return *this;
	}

	// Args must not refer to the value currently held, because Reset destroys it before the new
	// one is built.
	template <typename... ArgTypes>
	OptionalType& Emplace(ArgTypes&&... Args)
	{
		Reset();
		OptionalType* Result = ::new (static_cast<void*>(Storage)) OptionalType(Forward<ArgTypes>(Args)...);
		// Set only after construction, so a constructor that throws leaves the optional unset and
		// no destructor runs on raw bytes.
		bIsSet = true;
		return *Result;
	}

	void Reset()
	{
		if (bIsSet)
		{
			// Cleared before the destructor runs, so code reached from that destructor sees an
			// unset optional and cannot destroy the value twice.
			bIsSet = false;
			GetPtr()->~OptionalType();
		}
	}

	[[nodiscard]] bool IsSet() const
	{
		return bIsSet;
	}

	[[nodiscard]] explicit operator bool() const
	{
		return bIsSet;
	}

	[[nodiscard]] OptionalType& GetValue()
	{
		UE_CORE_CHECKF(bIsSet, "It is an error to call GetValue() on an unset TOptional. Please either check IsSet() or use Get(DefaultValue) instead.");
		return *GetPtr();
	}

	[[nodiscard]] const OptionalType& GetValue() const
	{
		UE_CORE_CHECKF(bIsSet, "It is an error to call GetValue() on an unset TOptional. Please either check IsSet() or use Get(DefaultValue) instead.");
		return *GetPtr();
	}

	[[nodiscard]] OptionalType* operator->()
	{
		return &GetValue();
	}
	[[nodiscard]] const OptionalType* operator->() const
	{
		return &GetValue();
	}
	[[nodiscard]] OptionalType& operator*()
	{
		return GetValue();
	}
	[[nodiscard]] const OptionalType& operator*() const
	{
		return GetValue();
	}

	// The value when set, else the given fallback.
	[[nodiscard]] const OptionalType& Get(const OptionalType& DefaultValue) const
	{
		// Returns a reference to DefaultValue itself when unset, so a temporary fallback lasts
		// only to the end of the calling expression.
		return bIsSet ? *GetPtr() : DefaultValue;
	}

	[[nodiscard]] OptionalType* GetPtrOrNull()
	{
		return bIsSet ? GetPtr() : nullptr;
	}
	[[nodiscard]] const OptionalType* GetPtrOrNull() const
	{
		return bIsSet ? GetPtr() : nullptr;
	}

	friend bool operator==(const TOptional& A, const TOptional& B)
	{
		if (A.bIsSet != B.bIsSet)
		{
			return false;
		}
		// The flags are equal here: two unset optionals match, and the values are read only when
		// both exist.
		return !A.bIsSet || *A.GetPtr() == *B.GetPtr();
	}

	friend bool operator==(const TOptional& A, const OptionalType& B)
	{
		return A.bIsSet && *A.GetPtr() == B;
	}

	friend bool operator==(const TOptional& A, FNullOpt)
	{
		return !A.bIsSet;
	}

	friend uint32 GetTypeHash(const TOptional& Optional)
	{
		return Optional.bIsSet ? GetTypeHashHelper(*Optional.GetPtr()) : 0;
	}

private:
	OptionalType* GetPtr()
	{
		// The value was created by placement new over a byte array; launder yields a pointer the
		// compiler accepts as pointing to that object.
		return std::launder(reinterpret_cast<OptionalType*>(Storage));
	}
	const OptionalType* GetPtr() const
	{
		return std::launder(reinterpret_cast<const OptionalType*>(Storage));
	}

	alignas(OptionalType) unsigned char Storage[sizeof(OptionalType)];
	bool bIsSet;
};

// Decay strips references and const, so passing an int variable gives a TOptional of int holding a
// copy.
template <typename T>
[[nodiscard]] TOptional<std::decay_t<T>> MakeOptional(T&& Value)
{
	return TOptional<std::decay_t<T>>(Forward<T>(Value));
}
