/*
 * Ties each object to the global array and the name registry for its lifetime, and answers
 * questions that follow from its outer chain. The constructor takes its identity from the current
 * FObjectInitializer, claims a slot, then enters the registry; the destructor undoes these two in
 * reverse. Internal flags live in the array slot, not in the object, so they are reached through
 * InternalIndex. Path, outermost and containment queries walk GetOuter() upward.
 */
#include "UObject/UObjectBase.h"

#include "ObjectRegistry.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectArray.h"

using namespace UE::CoreUObject::Private;

UObjectBase::UObjectBase()
{
	// The initializer pushed by StaticConstructObject_Internal carries the class, name, outer and
	// flags. Comparing GetObj() with this also rejects an object built inside another's
	// constructor without an initializer of its own.
	FObjectInitializer* Initializer = FObjectInitializer::GetCurrent();
	checkf(Initializer && Initializer->GetObj() == reinterpret_cast<UObject*>(this), TEXT("objects are made with NewObject, never constructed directly"));
	ObjectFlags = Initializer->Flags;
	ClassPrivate = Initializer->Class;
	NamePrivate = Initializer->Name;
	OuterPrivate = Initializer->Outer;
	InternalIndex = GUObjectArray.AllocateUObjectIndex(this);
	if (ClassPrivate)
	{
		FObjectRegistry::Get().AddToHash(reinterpret_cast<UObject*>(this));
	}
}

UObjectBase::~UObjectBase()
{
	// The registry entry goes first, so that a name lookup cannot return an object whose slot is
	// already up for reuse.
	FObjectRegistry::Get().RemoveFromHash(reinterpret_cast<UObject*>(this));
	GUObjectArray.FreeUObjectIndex(this);
	InternalIndex = INDEX_NONE;
}

EInternalObjectFlags UObjectBase::GetInternalFlags() const
{
	const FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex);
	return Item ? Item->GetFlags() : EInternalObjectFlags::None;
}

void UObjectBase::SetInternalFlags(EInternalObjectFlags FlagsToSet) const
{
	if (FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex))
	{
		Item->SetFlags(FlagsToSet);
	}
}

void UObjectBase::ClearInternalFlags(EInternalObjectFlags FlagsToClear) const
{
	if (FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex))
	{
		Item->ClearFlags(FlagsToClear);
	}
}

bool UObjectBase::IsValidLowLevel() const
{
	return GUObjectArray.IsValid(this) && ClassPrivate;
}

namespace
{
	// A subobject directly below a non-package object uses ':'; everything else '.'.
	TCHAR PathSeparatorFor(const UObject* Object)
	{
		// For package /Game/Map holding Map, holding Level, holding Actor, the path is
		// /Game/Map.Map:Level.Actor, as only Level sits directly below an object whose own outer
		// is a package.
		const UObject* Outer = Object->GetOuter();
		if (Outer && !Outer->IsA(UPackage::StaticClass()) && Outer->GetOuter() && Outer->GetOuter()->IsA(UPackage::StaticClass()))
		{
			return TEXT(':');
		}
		return TEXT('.');
	}
}

void UObjectBaseUtility::GetPathName(const UObject* StopOuter, FStringBuilderBase& ResultString) const
{
	const UObject* Self = static_cast<const UObject*>(this);
	if (Self == StopOuter)
	{
		ResultString.Append(TEXT("None"));
		return;
	}
	const UObject* Outer = GetOuter();
	// Recursion writes the outermost name first. StopOuter itself is left out, so the result is
	// relative to it.
	if (Outer && Outer != StopOuter)
	{
		Outer->GetPathName(StopOuter, ResultString);
		ResultString.AppendChar(PathSeparatorFor(Self));
	}
	GetFName().AppendString(ResultString);
}

void UObjectBaseUtility::GetPathName(const UObject* StopOuter, FString& OutPath) const
{
	TStringBuilder<256> Path;
	GetPathName(StopOuter, Path);
	// Appends, so text already in OutPath is kept.
	OutPath.Append(Path.ToView());
}

FString UObjectBaseUtility::GetPathName(const UObject* StopOuter) const
{
	FString Result;
	GetPathName(StopOuter, Result);
	return Result;
}

FString UObjectBaseUtility::GetFullName(const UObject* StopOuter) const
{
	return (GetClass() ? GetClass()->GetName() : FString(TEXT("None"))) + TEXT(" ") + GetPathName(StopOuter);
}

UPackage* UObjectBaseUtility::GetOutermost() const
{
	const UObject* Top = static_cast<const UObject*>(this);
	while (Top->GetOuter())
	{
		Top = Top->GetOuter();
	}
	// The cast relies on StaticConstructObject_Internal placing a non-package without an outer in
	// the transient package, so that the top of a chain is a package.
	return const_cast<UPackage*>(static_cast<const UPackage*>(Top));
}

UObject* UObjectBaseUtility::GetOutermostObject() const
{
	const UObject* Top = static_cast<const UObject*>(this);
	// The walk below stops one level under the top, and a top-level object has no such ancestor.
	if (!Top->GetOuter())
	{
		return nullptr;
	}
	while (Top->GetOuter() && Top->GetOuter()->GetOuter())
	{
		Top = Top->GetOuter();
	}
	return const_cast<UObject*>(Top);
}

bool UObjectBaseUtility::IsA(const UClass* SomeBase) const
{
	return SomeBase && GetClass() && GetClass()->IsChildOf(SomeBase);
}

UObject* UObjectBaseUtility::GetTypedOuter(UClass* Target) const
{
	for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (Outer->IsA(Target))
		{
			return Outer;
		}
	}
	return nullptr;
}

bool UObjectBaseUtility::IsIn(const UObject* SomeOuter) const
{
	for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (Outer == SomeOuter)
		{
			return true;
		}
	}
	// The loop never meets a null outer, so every object counts as being in null. An object is not
	// in itself, because the walk starts at its outer.
	return SomeOuter == nullptr;
}

bool UObjectBaseUtility::IsInPackage(const UPackage* SomePackage) const
{
	return SomePackage != static_cast<const UObject*>(this) && GetOutermost() == SomePackage;
}

bool UObjectBaseUtility::IsTemplate(EObjectFlags TemplateTypes) const
{
	for (const UObjectBaseUtility* Test = this; Test; Test = Test->GetOuter())
	{
		if (Test->HasAnyFlags(TemplateTypes))
		{
			return true;
		}
	}
	return false;
}

void UObjectBaseUtility::MarkAsGarbage()
{
	// Rooted objects silently stay unmarked, so RemoveFromRoot() has to come first to retire one.
	if (!IsRooted())
	{
		SetInternalFlags(EInternalObjectFlags::Garbage);
	}
}

void UObjectBaseUtility::ClearGarbage()
{
	ClearInternalFlags(EInternalObjectFlags::Garbage);
}

void UObjectBaseUtility::AddToRoot()
{
	SetInternalFlags(EInternalObjectFlags::RootSet);
}

void UObjectBaseUtility::RemoveFromRoot()
{
	ClearInternalFlags(EInternalObjectFlags::RootSet);
}

bool IsValid(const UObjectBaseUtility* Test)
{
	return Test && !Test->IsPendingKillOrUnreachable();
}
