#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"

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

	// A structure reference and its path: on load a null reference is found again by path.
	void SerializeObjectWithPath(FArchive& Ar, UScriptStruct*& Struct);
}
