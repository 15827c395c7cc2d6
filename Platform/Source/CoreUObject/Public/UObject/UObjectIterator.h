#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/UObjectArray.h"

// Objects of a class (subclasses included), in object-array order: the order they were made in
// for objects that are never freed, such as types. Garbage objects and, when asked, objects with
// any of the exclusion flags are skipped.
class FObjectIterator
{
public:
	explicit FObjectIterator(UClass* InClass = nullptr, bool bOnlyGCedObjects = false, EObjectFlags AdditionalExclusionFlags = RF_NoFlags, EInternalObjectFlags InternalExclusionFlags = EInternalObjectFlags::None);

	explicit operator bool() const { return Current != nullptr; }
	bool operator!() const { return Current == nullptr; }
	FObjectIterator& operator++()
	{
		Advance();
		return *this;
	}
	UObject* operator*() const { return Current; }
	UObject* operator->() const { return Current; }

private:
	void Advance();

	UClass* Class = nullptr;
	EObjectFlags ExclusionFlags = RF_NoFlags;
	EInternalObjectFlags InternalExclusionFlags = EInternalObjectFlags::None;
	int32 Index = -1;
	UObject* Current = nullptr;
};

template<typename T>
class TObjectIterator
{
public:
	explicit TObjectIterator(EObjectFlags AdditionalExclusionFlags = RF_ClassDefaultObject, bool bIncludeDerivedClasses = true, EInternalObjectFlags InternalExclusionFlags = EInternalObjectFlags::None)
		: Iterator(T::StaticClass(), false, AdditionalExclusionFlags, InternalExclusionFlags)
		, bIncludeDerived(bIncludeDerivedClasses)
	{
		SkipExact();
	}

	explicit operator bool() const { return bool(Iterator); }
	bool operator!() const { return !Iterator; }
	TObjectIterator& operator++()
	{
		++Iterator;
		SkipExact();
		return *this;
	}
	T* operator*() const { return static_cast<T*>(*Iterator); }
	T* operator->() const { return static_cast<T*>(*Iterator); }

private:
	void SkipExact()
	{
		while (!bIncludeDerived && Iterator && Iterator->GetClass() != T::StaticClass())
		{
			++Iterator;
		}
	}

	FObjectIterator Iterator;
	bool bIncludeDerived = true;
};
