/*
 * Weak references to engine objects: a handle does not keep its object alive and is resolved
 * afresh on each read. Assignment records which object array slot and serial number belong to the
 * object, and Get compares them with the global array before handing back a pointer. The typed
 * template wraps the untyped handle, forwards to it and adds the casts. Because the answer can
 * change between calls, take the pointer once and test it before use.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "UObject/UObjectArray.h"

class UObject;

// A reference by (object index, serial number): resolves to null once the object is gone, even
// after its slot was given to another object.
struct FWeakObjectPtr
{
	FWeakObjectPtr() = default;
	FWeakObjectPtr(std::nullptr_t) {}
	FWeakObjectPtr(const UObject* Object) { *this = Object; }

	FWeakObjectPtr& operator=(const UObject* Object);
	void Reset()
	{
		ObjectIndex = INDEX_NONE;
		ObjectSerialNumber = 0;
	}

	// Null when destroyed, garbage (unless bEvenIfGarbage) or unreachable. Inline: it is the
	// price of every weak reference held across frames.
	UObject* Get(bool bEvenIfGarbage = false) const
	{
		if (ObjectIndex == INDEX_NONE || ObjectSerialNumber == 0)
		{
			return nullptr;
		}
		const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
		// A slot can be reused: a handle holding (12, 5) finds serial 6 once slot 12 belongs to a
		// newer object, and resolves to null.
		if (!Item || !Item->Object || Item->GetSerialNumber() != ObjectSerialNumber)
		{
			return nullptr;
		}
		const EInternalObjectFlags Dead = bEvenIfGarbage ? EInternalObjectFlags::Unreachable : EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable;
		return Item->HasAnyFlags(Dead) ? nullptr : reinterpret_cast<UObject*>(Item->Object);
	}
	UObject* GetEvenIfUnreachable() const;
	bool IsValid(bool bEvenIfGarbage = false) const { return Get(bEvenIfGarbage) != nullptr; }
	bool IsStale(bool bIncludingGarbage = true) const;
	// Looks at the index alone, so a handle whose object has died is not explicitly null even
	// though Get returns null.
	bool IsExplicitlyNull() const { return ObjectIndex == INDEX_NONE; }

	int32 GetObjectIndex() const { return ObjectIndex; }
	int32 GetSerialNumber() const { return ObjectSerialNumber; }

	// Two handles that no longer resolve compare equal whatever they once pointed at; garbage
	// counts as unresolved here, since IsValid runs with its default.
	bool operator==(const FWeakObjectPtr& Other) const
	{
		return (ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber) || (!IsValid() && !Other.IsValid());
	}
	friend uint32 GetTypeHash(const FWeakObjectPtr& Ptr) { return uint32(Ptr.ObjectIndex) ^ uint32(Ptr.ObjectSerialNumber); }
	void Serialize(FArchive& Ar);

private:
	int32 ObjectIndex = INDEX_NONE;
	int32 ObjectSerialNumber = 0;
};

template<typename T>
class TWeakObjectPtr
{
public:
	TWeakObjectPtr() = default;
	TWeakObjectPtr(std::nullptr_t) {}
	// The static_cast checks the conversion and reaches the T part; the reinterpret_cast then
	// works even where T is merely declared, but relies on UObject sitting at the start of T.
	template<typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr(const U* Object) : Weak(reinterpret_cast<const UObject*>(static_cast<const T*>(Object))) {}
	template<typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr(const TObjectPtr<U>& Object) : TWeakObjectPtr(Object.Get()) {}
	template<typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Weak(Other.GetWeakPtr()) {}

	template<typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr& operator=(const U* Object)
	{
		Weak = reinterpret_cast<const UObject*>(static_cast<const T*>(Object));
		return *this;
	}
	TWeakObjectPtr& operator=(std::nullptr_t)
	{
		Weak.Reset();
		return *this;
	}

	T* Get(bool bEvenIfGarbage = false) const { return reinterpret_cast<T*>(Weak.Get(bEvenIfGarbage)); }
	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }
	bool IsValid(bool bEvenIfGarbage = false) const { return Weak.IsValid(bEvenIfGarbage); }
	bool IsStale(bool bIncludingGarbage = true) const { return Weak.IsStale(bIncludingGarbage); }
	bool IsExplicitlyNull() const { return Weak.IsExplicitlyNull(); }
	explicit operator bool() const { return IsValid(); }
	void Reset() { Weak.Reset(); }
	const FWeakObjectPtr& GetWeakPtr() const { return Weak; }

	friend bool operator==(const TWeakObjectPtr& A, const TWeakObjectPtr& B) { return A.Weak == B.Weak; }
	// Compares the resolved pointer: a stale handle equals nullptr, and a handle to a garbage
	// object does not equal that object's address.
	friend bool operator==(const TWeakObjectPtr& A, const T* B) { return A.Get() == B; }
	friend uint32 GetTypeHash(const TWeakObjectPtr& Ptr) { return GetTypeHash(Ptr.Weak); }

private:
	FWeakObjectPtr Weak;
};

template<typename T>
TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object)
{
	return TWeakObjectPtr<T>(Object);
}
