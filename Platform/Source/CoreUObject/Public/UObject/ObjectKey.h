/*
 * Gives objects a small value key, made of an index and a serial number, that can be compared,
 * ordered, hashed and later resolved back to a pointer. TObjectKey wraps the untyped key and adds
 * the static type.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

// An object's identity that outlives it: (index, serial) compare equal only for the same object.
struct FObjectKey
{
	FObjectKey() = default;
	FObjectKey(const UObject* Object);

	bool operator==(const FObjectKey& Other) const { return ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber; }
	// Orders by index first and by serial on a tie: (3, 9) sorts before (4, 1), and (4, 1) before
	// (4, 2).
	bool operator<(const FObjectKey& Other) const { return ObjectIndex < Other.ObjectIndex || (ObjectIndex == Other.ObjectIndex && ObjectSerialNumber < Other.ObjectSerialNumber); }
	// The object while it lives, else null.
	UObject* ResolveObjectPtr() const;
	UObject* ResolveObjectPtrEvenIfGarbage() const;
	int32 GetObjectIndex() const { return ObjectIndex; }
	int32 GetSerialNumber() const { return ObjectSerialNumber; }
	friend uint32 GetTypeHash(const FObjectKey& Key) { return HashCombine(uint32(Key.ObjectIndex), uint32(Key.ObjectSerialNumber)); }

private:
	int32 ObjectIndex = INDEX_NONE;
	int32 ObjectSerialNumber = 0;
};

template<typename T>
struct TObjectKey
{
	TObjectKey() = default;
	// The cast lets T be an incomplete type, but it adjusts no address, so T's UObject part must
	// sit at offset 0.
	TObjectKey(const T* Object) : Key(reinterpret_cast<const UObject*>(Object)) {}
	T* ResolveObjectPtr() const { return reinterpret_cast<T*>(Key.ResolveObjectPtr()); }
	bool operator==(const TObjectKey& Other) const { return Key == Other.Key; }
	friend uint32 GetTypeHash(const TObjectKey& K) { return GetTypeHash(K.Key); }

private:
	FObjectKey Key;
};
