/*
 * Keeps references to objects and classes as soft paths, so that holding one does not keep its
 * target in memory. FSoftObjectPtr does the work by pairing the path, which is its identity, with
 * a weak pointer to the object. The two templates wrap it and add only types: TSoftObjectPtr casts
 * the result to T, while TSoftClassPtr first checks that the object is a class derived from T's.
 * Get may give null for a path that is set, so callers test the result or use LoadSynchronous.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtr.h"

// A soft path with a weak cache of the object it resolved to.
struct FSoftObjectPtr
{
	FSoftObjectPtr() = default;
	FSoftObjectPtr(const FSoftObjectPath& InPath) : ObjectPath(InPath) {}
	FSoftObjectPtr(const UObject* Object) { *this = Object; }

	FSoftObjectPtr& operator=(const UObject* Object);
	// The cached object belongs to the old path, so it is dropped together with it; otherwise the
	// new path could be paired with the old path's object.
	FSoftObjectPtr& operator=(const FSoftObjectPath& InPath)
	{
		ObjectPath = InPath;
		WeakPtr.Reset();
		return *this;
	}

	UObject* Get() const;
	UObject* LoadSynchronous() const;
	const FSoftObjectPath& ToSoftObjectPath() const { return ObjectPath; }
	FString ToString() const { return ObjectPath.ToString(); }
	bool IsNull() const { return ObjectPath.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	// A null pointer is neither valid nor pending; a set path is pending for as long as Get gives
	// null.
	bool IsPending() const { return !IsNull() && !IsValid(); }
	void Reset()
	{
		ObjectPath.Reset();
		WeakPtr.Reset();
	}

	// Equality and hash use the path alone, so loading or unloading the target does not disturb a
	// pointer used as a map key.
	bool operator==(const FSoftObjectPtr& Other) const { return ObjectPath == Other.ObjectPath; }
	friend uint32 GetTypeHash(const FSoftObjectPtr& Ptr) { return GetTypeHash(Ptr.ObjectPath); }
	void Serialize(FArchive& Ar);

private:
	FSoftObjectPath ObjectPath;
	// Mutable so that the const getters can update it.
	mutable FWeakObjectPtr WeakPtr;
};

template<typename T>
class TSoftObjectPtr
{
public:
	TSoftObjectPtr() = default;
	TSoftObjectPtr(std::nullptr_t) {}
	TSoftObjectPtr(const FSoftObjectPath& Path) : SoftObjectPtr(Path) {}
	template<typename U>
		requires std::is_convertible_v<U*, T*>
	TSoftObjectPtr(const U* Object) : SoftObjectPtr(reinterpret_cast<const UObject*>(static_cast<const T*>(Object))) {}
	template<typename U>
		requires std::is_convertible_v<U*, T*>
	TSoftObjectPtr(const TObjectPtr<U>& Object) : TSoftObjectPtr(Object.Get()) {}

	// reinterpret_cast does not adjust the address, so T must have its UObject base at offset
	// zero.
	T* Get() const { return reinterpret_cast<T*>(SoftObjectPtr.Get()); }
	T* LoadSynchronous() const { return reinterpret_cast<T*>(SoftObjectPtr.LoadSynchronous()); }
	T* operator->() const { return Get(); }
	const FSoftObjectPath& ToSoftObjectPath() const { return SoftObjectPtr.ToSoftObjectPath(); }
	FString ToString() const { return SoftObjectPtr.ToString(); }
	FString GetAssetName() const { return ToSoftObjectPath().GetAssetName(); }
	FString GetLongPackageName() const { return ToSoftObjectPath().GetLongPackageName(); }
	bool IsNull() const { return SoftObjectPtr.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	bool IsPending() const { return SoftObjectPtr.IsPending(); }
	void Reset() { SoftObjectPtr.Reset(); }
	// False also for a set path whose object is not loaded; IsNull tells the two cases apart.
	explicit operator bool() const { return IsValid(); }

	friend bool operator==(const TSoftObjectPtr& A, const TSoftObjectPtr& B) { return A.SoftObjectPtr == B.SoftObjectPtr; }
	friend uint32 GetTypeHash(const TSoftObjectPtr& Ptr) { return GetTypeHash(Ptr.SoftObjectPtr); }
	friend FArchive& operator<<(FArchive& Ar, TSoftObjectPtr& Ptr)
	{
		Ptr.SoftObjectPtr.Serialize(Ar);
		return Ar;
	}

private:
	FSoftObjectPtr SoftObjectPtr;
};

template<typename T>
class TSoftClassPtr
{
public:
	TSoftClassPtr() = default;
	TSoftClassPtr(std::nullptr_t) {}
	TSoftClassPtr(const FSoftObjectPath& Path) : SoftObjectPtr(Path) {}
	TSoftClassPtr(const UClass* Class) : SoftObjectPtr(reinterpret_cast<const UObject*>(Class)) {}

	UClass* Get() const;
	UClass* LoadSynchronous() const;
	const FSoftObjectPath& ToSoftObjectPath() const { return SoftObjectPtr.ToSoftObjectPath(); }
	FString ToString() const { return SoftObjectPtr.ToString(); }
	bool IsNull() const { return SoftObjectPtr.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	// Asks about the object before the class check, so a loaded object that Get rejects is neither
	// valid nor pending.
	bool IsPending() const { return SoftObjectPtr.IsPending(); }
	void Reset() { SoftObjectPtr.Reset(); }

	friend bool operator==(const TSoftClassPtr& A, const TSoftClassPtr& B) { return A.SoftObjectPtr == B.SoftObjectPtr; }
	friend uint32 GetTypeHash(const TSoftClassPtr& Ptr) { return GetTypeHash(Ptr.SoftObjectPtr); }

private:
	FSoftObjectPtr SoftObjectPtr;
};

namespace UE::CoreUObject::Private
{
	bool IsClassChildOf(const UObject* Object, const UClass* Base);
}

template<typename T>
UClass* TSoftClassPtr<T>::Get() const
{
	// May be null and is passed on untested, so IsClassChildOf has to accept null.
	UObject* Object = SoftObjectPtr.Get();
	return UE::CoreUObject::Private::IsClassChildOf(Object, T::StaticClass()) ? reinterpret_cast<UClass*>(Object) : nullptr;
}

template<typename T>
UClass* TSoftClassPtr<T>::LoadSynchronous() const
{
	UObject* Object = SoftObjectPtr.LoadSynchronous();
	return UE::CoreUObject::Private::IsClassChildOf(Object, T::StaticClass()) ? reinterpret_cast<UClass*>(Object) : nullptr;
}
