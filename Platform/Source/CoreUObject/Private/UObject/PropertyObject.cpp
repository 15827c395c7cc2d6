/*
 * Handles property values that refer to objects, held as a direct pointer, a weak pointer or a
 * soft path. Text export and import sit in the base type and reach the stored value through
 * GetObjectPropertyValue and SetObjectPropertyValue; the soft kind replaces both, because it can
 * name an object that is not loaded. Direct and weak values are saved as path text by one shared
 * helper, and what a loaded path resolves to must pass AllowObject before it is stored. The class
 * kinds narrow AllowObject to classes derived from MetaClass.
 */
#include "UObject/UnrealType.h"

#include "PropertyTextUtils.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <new>

DEFINE_LOG_CATEGORY_STATIC(LogObjectProperty, Log, All);

using namespace UE::CoreUObject::Private;

IMPLEMENT_FIELD(FObjectPropertyBase)
IMPLEMENT_FIELD(FObjectProperty)
IMPLEMENT_FIELD(FClassProperty)
IMPLEMENT_FIELD(FWeakObjectProperty)
IMPLEMENT_FIELD(FSoftObjectProperty)
IMPLEMENT_FIELD(FSoftClassProperty)

namespace
{
	// Object references are stored as path text in serialized data. A saved file never refers
	// to transient objects: they are not saved, and a path to one would not resolve on load.
	void SerializeObjectReference(FArchive& Ar, UObject*& Object, const FObjectPropertyBase* Property)
	{
		// The test needs both saving and persistent, so an in-memory archive keeps its reference
		// to a transient object. The outermost package is tested too, since an object without the
		// flag may live in a transient package.
		const bool bTransientTarget = Object && Ar.IsSaving() && Ar.IsPersistent()
			&& (Object->HasAnyFlags(RF_Transient) || Object->GetOutermost()->HasAnyFlags(RF_Transient));
		FString Path = Object && !bTransientTarget ? Object->GetPathName() : FString(TEXT("None"));
		Ar << Path;
		// After a read error Path cannot be relied on, so Object keeps what the caller passed in.
		// A path that is not found makes it null.
		if (Ar.IsLoading() && !Ar.IsError())
		{
			Object = FObjectPropertyBase::FindImportedObject(Property, nullptr, Property->PropertyClass, nullptr, *Path, PPF_None);
		}
	}
}

FString FObjectPropertyBase::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("%s(%s)"), *GetClass()->GetName(), PropertyClass ? *PropertyClass->GetPathName() : TEXT("None"));
}

bool FObjectPropertyBase::AllowObject(const UObject* Object) const
{
	return !Object || !PropertyClass || Object->IsA(PropertyClass);
}

// Turns path text into an object, first among those in memory, then by loading. Null means either
// that the text named nothing or that the lookup failed, so a caller that must tell these apart
// tests for None first, as ImportText_Internal does.
UObject* FObjectPropertyBase::FindImportedObject(const FProperty* Property, UObject* OwnerObject, UClass* ObjectClass, UClass* RequiredMetaClass, const TCHAR* Text, uint32 PortFlags)
{
	FString Path = Text;
	Path.TrimStartAndEndInline();
	Path.TrimQuotesInline();
	if (Path.IsEmpty() || Path == TEXT("None"))
	{
		return nullptr;
	}
	UObject* Found = StaticFindObject(ObjectClass, nullptr, *Path);
	// Packages under /Script/ hold types registered by native code, not assets on disk, so a miss
	// there is final. The load is quiet; ImportText_Internal reports a miss itself.
	if (!Found && !Path.StartsWith(TEXT("/Script/")))
	{
		Found = StaticLoadObject(ObjectClass, nullptr, *Path, nullptr, LOAD_Quiet | LOAD_NoWarn);
	}
	if (Found && RequiredMetaClass && !(Found->IsA(UClass::StaticClass()) && static_cast<UClass*>(Found)->IsChildOf(RequiredMetaClass)))
	{
		return nullptr;
	}
	return Found;
}

void FObjectPropertyBase::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	// Read through the virtual getter, so a weak pointer whose object is gone is written as None.
	UObject* Object = GetObjectPropertyValue(PropertyValue);
	if (!Object)
	{
		ValueStr += TEXT("None");
		return;
	}
	const FString Path = Object->GetPathName();
	if (PortFlags & PPF_Delimited)
	{
		AppendQuotedString(ValueStr, Path);
	}
	else
	{
		ValueStr += Path;
	}
}

// Data is written on the two successful paths; on failure the old value stays and null is
// returned. An empty token, as in text that begins with a comma, clears the reference just as None
// does.
const TCHAR* FObjectPropertyBase::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FString Text;
	const TCHAR* Start = SkipWhitespace(Buffer);
	const TCHAR* After = *Start == TEXT('"') ? ReadQuotedString(Start, Text) : FPropertyHelpers::ReadToken(Start, Text, true);
	if (!After)
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: malformed object reference"), *GetName()));
		return nullptr;
	}
	if (Text.IsEmpty() || Text == TEXT("None"))
	{
		SetObjectPropertyValue(Data, nullptr);
		return After;
	}
	UObject* Object = FindImportedObject(this, OwnerObject, PropertyClass, nullptr, *Text, PortFlags);
	if (!Object)
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: cannot find object %s"), *GetName(), *Text));
		return nullptr;
	}
	// The lookup was given PropertyClass alone. This virtual check adds the MetaClass rule for
	// class properties, so a class of the wrong family is refused here.
	if (!AllowObject(Object))
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: %s is not a %s"), *GetName(), *Text, PropertyClass ? *PropertyClass->GetName() : TEXT("object")));
		return nullptr;
	}
	SetObjectPropertyValue(Data, Object);
	return After;
}

// GetName has no C++ prefix, so it is added: A and Actor give TObjectPtr<AActor>. Without a
// PropertyClass the result is TObjectPtr<UObject>.
FString FObjectProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TObjectPtr<%s%s>"), PropertyClass ? *PropertyClass->GetPrefixCPP() : TEXT("U"), PropertyClass ? *PropertyClass->GetName() : TEXT("Object"));
}

void FObjectProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	UObject*& Object = *static_cast<UObject**>(Value);
	// Such an archive, a reference collector for instance, works on the pointer itself and gets
	// the slot by reference, so that it can also replace it.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		Ar << Object;
		return;
	}
	// Work on a copy: saving leaves the slot alone, and loading stores into it after the type
	// check.
	UObject* Loaded = Object;
	SerializeObjectReference(Ar, Loaded, this);
	if (Ar.IsLoading())
	{
		if (!AllowObject(Loaded))
		{
			UE_LOG(LogObjectProperty, Warning, TEXT("%s: loaded %s is not a %s; cleared"), *GetName(), *Loaded->GetPathName(), *PropertyClass->GetName());
			Loaded = nullptr;
		}
		Object = Loaded;
	}
}

void FObjectProperty::CollectReferences(void* Value, FReferenceCollector& Collector) const
{
	// Passes the slot itself, not a copy, which lets the collector change or clear the pointer
	// held in the value.
	Collector.AddReferencedObject(*static_cast<UObject**>(Value), nullptr);
}

FString FClassProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TSubclassOf<%s%s>"), MetaClass ? *MetaClass->GetPrefixCPP() : TEXT("U"), MetaClass ? *MetaClass->GetName() : TEXT("Object"));
}

FString FClassProperty::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("ClassProperty(%s)"), MetaClass ? *MetaClass->GetPathName() : TEXT("None"));
}

bool FClassProperty::AllowObject(const UObject* Object) const
{
	// The IsA test must come first, because it makes the cast valid. MetaClass itself passes, as
	// IsChildOf counts a class as its own child.
	return !Object || (Object->IsA(UClass::StaticClass()) && (!MetaClass || static_cast<const UClass*>(Object)->IsChildOf(MetaClass)));
}

FWeakObjectProperty::FWeakObjectProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags)
	: FObjectPropertyBase(InOwner, InName, InObjectFlags)
{
	ElementSize = sizeof(FWeakObjectPtr);
}

FString FWeakObjectProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TWeakObjectPtr<%s%s>"), PropertyClass ? *PropertyClass->GetPrefixCPP() : TEXT("U"), PropertyClass ? *PropertyClass->GetName() : TEXT("Object"));
}

int32 FWeakObjectProperty::GetMinAlignment() const
{
	return alignof(FWeakObjectPtr);
}

UObject* FWeakObjectProperty::GetObjectPropertyValue(const void* PropertyValueAddress) const
{
	return static_cast<const FWeakObjectPtr*>(PropertyValueAddress)->Get();
}

void FWeakObjectProperty::SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const
{
	*static_cast<FWeakObjectPtr*>(PropertyValueAddress) = Value;
}

bool FWeakObjectProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Compares what the two pointers resolve to now, so a stale pointer equals an empty one. A
	// null B stands for an empty value.
	return GetObjectPropertyValue(A) == (B ? GetObjectPropertyValue(B) : nullptr);
}

void FWeakObjectProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	UObject* Object = GetObjectPropertyValue(Value);
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		// A weak pointer does not keep its target alive, so nothing is reported to archives that
		// merely walk references.
		return;
	}
	SerializeObjectReference(Ar, Object, this);
	if (Ar.IsLoading())
	{
		SetObjectPropertyValue(Value, AllowObject(Object) ? Object : nullptr);
	}
}

uint32 FWeakObjectProperty::GetValueTypeHash(const void* Src) const
{
	return GetTypeHash(*static_cast<const FWeakObjectPtr*>(Src));
}

// Dest is raw memory here: placement new starts the lifetime that DestroyValueInternal ends.
// CopyValuesInternal assigns, so it needs Dest already constructed.
void FWeakObjectProperty::InitializeValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		::new (static_cast<FWeakObjectPtr*>(Dest) + Index) FWeakObjectPtr();
	}
}

void FWeakObjectProperty::DestroyValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		(static_cast<FWeakObjectPtr*>(Dest) + Index)->~FWeakObjectPtr();
	}
}

void FWeakObjectProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		static_cast<FWeakObjectPtr*>(Dest)[Index] = static_cast<const FWeakObjectPtr*>(Src)[Index];
	}
}

FSoftObjectProperty::FSoftObjectProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags)
	: FObjectPropertyBase(InOwner, InName, InObjectFlags)
{
	ElementSize = sizeof(FSoftObjectPtr);
}

FString FSoftObjectProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TSoftObjectPtr<%s%s>"), PropertyClass ? *PropertyClass->GetPrefixCPP() : TEXT("U"), PropertyClass ? *PropertyClass->GetName() : TEXT("Object"));
}

int32 FSoftObjectProperty::GetMinAlignment() const
{
	return alignof(FSoftObjectPtr);
}

UObject* FSoftObjectProperty::GetObjectPropertyValue(const void* PropertyValueAddress) const
{
	// Does not load: null also means that the path is set but its object is not in memory.
	return static_cast<const FSoftObjectPtr*>(PropertyValueAddress)->Get();
}

void FSoftObjectProperty::SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const
{
	*static_cast<FSoftObjectPtr*>(PropertyValueAddress) = Value;
}

bool FSoftObjectProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Compares the soft pointers, not their objects, so two different unloaded targets are not
	// taken as equal.
	const FSoftObjectPtr& Left = *static_cast<const FSoftObjectPtr*>(A);
	return B ? Left == *static_cast<const FSoftObjectPtr*>(B) : Left.IsNull();
}

// Replaces the base version, which would write None for a path whose object is not loaded.
void FSoftObjectProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	const FSoftObjectPtr& Value = *static_cast<const FSoftObjectPtr*>(PropertyValue);
	if (Value.IsNull())
	{
		ValueStr += TEXT("None");
	}
	else if (PortFlags & PPF_Delimited)
	{
		AppendQuotedString(ValueStr, Value.ToString());
	}
	else
	{
		ValueStr += Value.ToString();
	}
}

// Stores the path without looking it up, so text naming an object that is not loaded succeeds. The
// one failure is a quoted string left open, and Data is then unchanged.
const TCHAR* FSoftObjectProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FString Text;
	const TCHAR* Start = SkipWhitespace(Buffer);
	const TCHAR* After = *Start == TEXT('"') ? ReadQuotedString(Start, Text) : FPropertyHelpers::ReadToken(Start, Text, true);
	if (!After)
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: malformed soft object path"), *GetName()));
		return nullptr;
	}
	FSoftObjectPtr& Value = *static_cast<FSoftObjectPtr*>(Data);
	if (Text.IsEmpty() || Text == TEXT("None"))
	{
		Value.Reset();
	}
	else
	{
		Value = FSoftObjectPath(Text);
	}
	return After;
}

void FSoftObjectProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	static_cast<FSoftObjectPtr*>(Value)->Serialize(Ar);
}

uint32 FSoftObjectProperty::GetValueTypeHash(const void* Src) const
{
	return GetTypeHash(*static_cast<const FSoftObjectPtr*>(Src));
}

// A soft pointer holds a path that may own memory, so the elements constructed here need
// DestroyValueInternal before their storage is released.
void FSoftObjectProperty::InitializeValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		::new (static_cast<FSoftObjectPtr*>(Dest) + Index) FSoftObjectPtr();
	}
}

void FSoftObjectProperty::DestroyValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		(static_cast<FSoftObjectPtr*>(Dest) + Index)->~FSoftObjectPtr();
	}
}

void FSoftObjectProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		static_cast<FSoftObjectPtr*>(Dest)[Index] = static_cast<const FSoftObjectPtr*>(Src)[Index];
	}
}

FString FSoftClassProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TSoftClassPtr<%s%s>"), MetaClass ? *MetaClass->GetPrefixCPP() : TEXT("U"), MetaClass ? *MetaClass->GetName() : TEXT("Object"));
}

FString FSoftClassProperty::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("SoftClassProperty(%s)"), MetaClass ? *MetaClass->GetPathName() : TEXT("None"));
}

bool FSoftClassProperty::AllowObject(const UObject* Object) const
{
	// Null passes, and the IsA test guards the cast, as in FClassProperty.
	return !Object || (Object->IsA(UClass::StaticClass()) && (!MetaClass || static_cast<const UClass*>(Object)->IsChildOf(MetaClass)));
}
