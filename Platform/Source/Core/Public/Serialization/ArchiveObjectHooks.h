#pragma once

#include "CoreTypes.h"

class FArchive;
class UObject;
class FField;
struct FObjectPtr;
struct FSoftObjectPath;
struct FSoftObjectPtr;
struct FWeakObjectPtr;
struct FLazyObjectPtr;

// How an archive without object support of its own stores the object model's reference types.
// The object model fills these in at start-up (Core cannot see its types); an empty entry makes
// the archive's default set the error flag. Archives that know better override the virtual
// operators instead.
struct FArchiveObjectHooks
{
	void (*SerializeObject)(FArchive& Ar, UObject*& Value) = nullptr;
	void (*SerializeField)(FArchive& Ar, FField*& Value) = nullptr;
	void (*SerializeObjectPtr)(FArchive& Ar, FObjectPtr& Value) = nullptr;
	void (*SerializeSoftObjectPath)(FArchive& Ar, FSoftObjectPath& Value) = nullptr;
	void (*SerializeSoftObjectPtr)(FArchive& Ar, FSoftObjectPtr& Value) = nullptr;
	void (*SerializeWeakObjectPtr)(FArchive& Ar, FWeakObjectPtr& Value) = nullptr;
	void (*SerializeLazyObjectPtr)(FArchive& Ar, FLazyObjectPtr& Value) = nullptr;

	static FArchiveObjectHooks& Get();
};
