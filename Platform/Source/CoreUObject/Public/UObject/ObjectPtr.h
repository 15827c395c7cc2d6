#pragma once

#include "CoreMinimal.h"

class UObject;

// A reference to an object held by a reflected property. Same storage as a raw pointer; the
// collector finds it through the property.
template<typename T>
class TObjectPtr
{
public:
	using ElementType = T;

	TObjectPtr() = default;
	TObjectPtr(std::nullptr_t) {}
	TObjectPtr(T* InObject) : Object(InObject) {}
	template<typename U>
		requires std::is_convertible_v<U*, T*>
	TObjectPtr(const TObjectPtr<U>& Other) : Object(Other.Get()) {}

	TObjectPtr& operator=(T* InObject)
	{
		Object = InObject;
		return *this;
	}
	TObjectPtr& operator=(std::nullptr_t)
	{
		Object = nullptr;
		return *this;
	}

	T* Get() const { return Object; }
	operator T*() const { return Object; }
	T* operator->() const { return Object; }
	T& operator*() const { return *Object; }
	explicit operator bool() const { return Object != nullptr; }

	friend bool operator==(const TObjectPtr& A, const TObjectPtr& B) { return A.Object == B.Object; }
	// A template, so the raw pointer binds without a conversion: with a plain const T* parameter,
	// comparing with a T* would tie with the built-in pointer comparison through operator T*.
	template<typename U>
		requires std::is_convertible_v<U*, const T*>
	friend bool operator==(const TObjectPtr& A, U* B) { return A.Object == B; }
	friend bool operator==(const TObjectPtr& A, std::nullptr_t) { return A.Object == nullptr; }
	friend uint32 GetTypeHash(const TObjectPtr& Ptr) { return GetTypeHash(static_cast<const void*>(Ptr.Object)); }

	friend FArchive& operator<<(FArchive& Ar, TObjectPtr& Ptr)
	{
		UObject* Raw = reinterpret_cast<UObject*>(Ptr.Object);
		Ar << Raw;
		Ptr.Object = reinterpret_cast<T*>(Raw);
		return Ar;
	}

private:
	T* Object = nullptr;
};

static_assert(sizeof(TObjectPtr<UObject>) == sizeof(UObject*), "TObjectPtr must have the storage of a raw pointer");

template<typename T>
T* ToRawPtr(const TObjectPtr<T>& Ptr)
{
	return Ptr.Get();
}

template<typename T>
T* ToRawPtr(T* Ptr)
{
	return Ptr;
}
