/*
 * Finds objects by class, outer or base type by walking the global object array, so a query costs
 * time in proportion to all slots, not to the matches. Iterators do the general filtering, and the
 * functions add a condition on top before they call an operation or fill an array. Results are
 * appended to what the array already holds. They come in slot order, which says nothing about age
 * since freed slots are reused.
 */
#include "UObject/UObjectHash.h"

#include "ObjectRegistry.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectArray.h"
#include "UObject/UObjectIterator.h"

using namespace UE::CoreUObject::Private;

FObjectIterator::FObjectIterator(UClass* InClass, bool bOnlyGCedObjects, EObjectFlags AdditionalExclusionFlags, EInternalObjectFlags InInternalExclusionFlags)
	: Class(InClass)
	, ExclusionFlags(AdditionalExclusionFlags)
	, InternalExclusionFlags(InInternalExclusionFlags | EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable)
{
	EnsureObjectSystem();
	// Garbage and unreachable objects are excluded whatever the caller passes. Advancing here
	// leaves a new iterator on its first match.
	Advance();
}

void FObjectIterator::Advance()
{
	Current = nullptr;
	// Read anew at each step, so objects made during a walk can still turn up: at index 10 of 50,
	// a new one in slot 50 is visited, but one in freed slot 7 is not.
	const int32 Num = GUObjectArray.GetObjectArrayNum();
	while (++Index < Num)
	{
		FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
		if (!Item || !Item->Object || Item->HasAnyFlags(InternalExclusionFlags))
		{
			continue;
		}
		UObject* Object = reinterpret_cast<UObject*>(Item->Object);
		if (!Object->GetClass() || Object->HasAnyFlags(ExclusionFlags) || (Class && !Object->IsA(Class)))
		{
			continue;
		}
		Current = Object;
		return;
	}
}

void ForEachObjectOfClass(const UClass* ClassToLookFor, TFunctionRef<void(UObject*)> Operation, bool bIncludeDerivedClasses, EObjectFlags ExcludeFlags, EInternalObjectFlags ExclusionInternalFlags)
{
	for (FObjectIterator It(const_cast<UClass*>(ClassToLookFor), false, ExcludeFlags, ExclusionInternalFlags); It; ++It)
	{
		if (bIncludeDerivedClasses || It->GetClass() == ClassToLookFor)
		{
			Operation(*It);
		}
	}
}

void GetObjectsOfClass(const UClass* ClassToLookFor, TArray<UObject*>& Results, bool bIncludeDerivedClasses, EObjectFlags ExcludeFlags, EInternalObjectFlags ExclusionInternalFlags)
{
	ForEachObjectOfClass(ClassToLookFor, [&Results](UObject* Object) { Results.Add(Object); }, bIncludeDerivedClasses, ExcludeFlags, ExclusionInternalFlags);
}

void ForEachObjectWithOuter(const UObject* Outer, TFunctionRef<void(UObject*)> Operation, bool bIncludeNestedObjects, EObjectFlags ExclusionFlags, EInternalObjectFlags ExclusionInternalFlags)
{
	for (FObjectIterator It(nullptr, false, ExclusionFlags, ExclusionInternalFlags); It; ++It)
	{
		// With a null Outer the nested form takes every object the iterator yields, since
		// IsIn(nullptr) is true; the direct form takes those without an outer, such as packages.
		if (bIncludeNestedObjects ? (It->IsIn(Outer) && *It != Outer) : It->GetOuter() == Outer)
		{
			Operation(*It);
		}
	}
}

void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects, EObjectFlags ExclusionFlags, EInternalObjectFlags ExclusionInternalFlags)
{
	ForEachObjectWithOuter(Outer, [&Results](UObject* Object) { Results.Add(Object); }, bIncludeNestedObjects, ExclusionFlags, ExclusionInternalFlags);
}

void GetObjectsWithPackage(const UPackage* Package, TArray<UObject*>& Results, bool bIncludeNestedObjects, EObjectFlags ExclusionFlags)
{
	GetObjectsWithOuter(Package, Results, bIncludeNestedObjects, ExclusionFlags);
}

void GetDerivedClasses(const UClass* ClassToLookFor, TArray<UClass*>& Results, bool bRecursive)
{
	for (TObjectIterator<UClass> It(RF_NoFlags); It; ++It)
	{
		if (*It == ClassToLookFor)
		{
			continue;
		}
		// For A, its child B and B's child C, asking about A gives B alone, or B and C when
		// recursive.
		if (bRecursive ? It->IsChildOf(ClassToLookFor) : It->GetSuperClass() == ClassToLookFor)
		{
			Results.Add(*It);
		}
	}
}

void GetDerivedStructs(const UScriptStruct* Base, TArray<UScriptStruct*>& Results)
{
	for (TObjectIterator<UScriptStruct> It(RF_NoFlags); It; ++It)
	{
		// IsChildOf() is true for Base itself, hence the first test.
		if (*It != Base && It->IsChildOf(Base))
		{
			Results.Add(*It);
		}
	}
}
