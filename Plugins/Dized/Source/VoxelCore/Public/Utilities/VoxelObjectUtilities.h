#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/Class.h"

class FByteBulkData;
struct FAssetData;
class FProperty;
class FStructProperty;
class FReferenceCollector;

// Reflected-structure helpers of the kit. Game thread for anything that looks structures up;
// shared instances may be used and released on any thread.
namespace FVoxelUtilities
{
	// A structure of the engine package "/Script/CoreUObject" by name, null when there is none.
	UScriptStruct* FindCoreUObjectStruct(const TCHAR* Name);

	// Every loaded structure deriving from Base (Base itself only when bIncludeBase), in the
	// engine's object iteration order; class defaults and garbage are skipped.
	TArray<UScriptStruct*> GetDerivedStructs(const UScriptStruct* Base, bool bIncludeBase);

	// A new instance of Struct, initialised by the structure and copied from CopyFrom when
	// given, owned by a shared pointer that destroys it through the structure. Virtual
	// structures get their weak self reference set.
	TSharedRef<void> MakeSharedStruct(const UScriptStruct* Struct, const void* CopyFrom = nullptr);

	template <typename T>
	TSharedRef<T> MakeSharedStruct(const UScriptStruct* Struct, const void* CopyFrom = nullptr)
	{
		check(Struct->IsChildOf(T::StaticStruct()));
		return StaticCastSharedRef<T>(MakeSharedStruct(Struct, CopyFrom));
	}

	// A transient structure property without owner, for exporting and importing whole values.
	TUniquePtr<FStructProperty> MakeStructProperty(const UScriptStruct* Struct);

	// Persistent, not a reference collector and not skipping bulk data.
	bool IsPersistentArchive(const FArchive& Ar);

	// Persistent archives only: saving runs Serializer into the bulk data, which then serializes
	// itself with Owner; loading reads the bulk data, runs Serializer over its bytes and frees
	// them. A Serializer that reads past the bytes sets the error of Ar.
	void SerializeBulkData(UObject* Owner, FByteBulkData& BulkData, FArchive& Ar, TFunctionRef<void(FArchive&)> Serializer);

	// A structure reference and its path: on load a null reference is found again by path.
	void SerializeObjectWithPath(FArchive& Ar, UScriptStruct*& Struct);

	// Value hashes of reflected data, used to find identical values within one process (they
	// hash object paths and name texts, so they are stable across runs, but nothing stores them).
	uint64 HashProperty(const FProperty& Property, const void* Memory);
	uint64 HashStruct(const UScriptStruct& Struct, const void* Memory);

	// For a parameter of a reflected function: not the return value, and an out parameter only
	// when it is passed by reference.
	bool IsFunctionInput(const FProperty& Property);

	// The value as the engine's text export writes it, without a default to compare with.
	FString PropertyToText(const FProperty& Property, const void* Memory, int32 PortFlags = 0);
	// Reads a whole structure value from its text form; false for empty or unreadable text.
	bool StructFromText(const UScriptStruct* Struct, const FString& Text, void* Memory);

	// Reports the object references a structure value holds; nothing for a null structure.
	void AddStructReferencedObjects(FReferenceCollector& Collector, const UScriptStruct* Struct, void* Memory);
	// Every asset of the class or a class derived from it, once the registry's initial scan is done.
	TArray<FAssetData> GetAssetsOfClass(const UClass* Class);

	// Appends a non-null object.
	void AddToObjectList(TArray<UObject*>& Objects, UObject* Object);
}
