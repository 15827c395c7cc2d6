#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"

// A class reference restricted to T and its subclasses (stored as a plain class pointer).
template<typename T>
class TSubclassOf
{
public:
	TSubclassOf() = default;
	TSubclassOf(std::nullptr_t) {}
	TSubclassOf(UClass* From) : Class(From) {}
	template<typename U>
		requires std::is_base_of_v<T, U>
	TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get()) {}

	TSubclassOf& operator=(UClass* From)
	{
		Class = From;
		return *this;
	}

	// Null when the stored class is not a T.
	UClass* Get() const { return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr; }
	UClass* operator*() const { return Get(); }
	UClass* operator->() const { return Get(); }
	operator UClass*() const { return Get(); }
	T* GetDefaultObject() const { return Class ? static_cast<T*>(Get()->GetDefaultObject()) : nullptr; }

	friend bool operator==(const TSubclassOf& A, const TSubclassOf& B) { return A.Class == B.Class; }
	friend uint32 GetTypeHash(const TSubclassOf& Value) { return GetTypeHash(static_cast<const void*>(Value.Class)); }

private:
	UClass* Class = nullptr;
};
