/*
 * Lets a structure act as a property value by forwarding the work to its UScriptStruct. The type
 * queries accept a null Struct and return a fallback, while the calls that touch a value use
 * Struct unchecked, so it must be set before a value is created, compared or copied. Runs of
 * elements are passed on with their Count, and Struct does the stepping.
 */
#include "UObject/UnrealType.h"

#include "PropertyTextUtils.h"
#include "UObject/GCObject.h"

using namespace UE::CoreUObject::Private;

IMPLEMENT_FIELD(FStructProperty)

FStructProperty::FStructProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, UScriptStruct* InStruct)
	: FProperty(InOwner, InName, InObjectFlags)
	, Struct(InStruct)
{
	ElementSize = InStruct ? InStruct->GetStructureSize() : 0;
}

FStructProperty::FStructProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags)
	: FProperty(InOwner, InName, InObjectFlags)
{
}

int32 FStructProperty::GetMinAlignment() const
{
	return Struct ? Struct->GetMinAlignment() : 1;
}

FString FStructProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return Struct ? Struct->GetStructCPPName() : FString(TEXT("None"));
}

FString FStructProperty::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("StructProperty(%s)"), Struct ? *Struct->GetPathName() : TEXT("None"));
}

bool FStructProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	if (!B)
	{
		// Against the default value of the structure.
		B = Struct->GetDefaultStructInstance();
	}
	return Struct->CompareScriptStruct(A, B, PortFlags);
}

void FStructProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	Struct->ExportText(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FStructProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	return Struct->ImportText(Buffer, Data, OwnerObject, PortFlags, ErrorText, GetName());
}

int64 FStructProperty::GetMinSerializedSize() const
{
	// A structure without its own serializer is tagged, and tagged data ends with the "None"
	// tag: an int32 length and five characters.
	const bool bTagged = Struct && !(Struct->GetCppStructOps() && Struct->GetCppStructOps()->HasSerializer());
	// The tagged minimum is 4 + 5 = 9 bytes, the fifth character being the terminator. With a
	// native serializer the layout is not known here, so 1 is returned, as it is without a Struct.
	return bTagged ? int64(sizeof(int32) + 5) : 1;
}

void FStructProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	Struct->SerializeItem(Ar, Value, Defaults);
}

bool FStructProperty::ContainsObjectReference() const
{
	// Native code can report references that are not in reflected members, so its ops are asked as
	// well as the structure.
	return Struct && ((Struct->GetCppStructOps() && Struct->GetCppStructOps()->HasAddStructReferencedObjects()) || Struct->ContainsObjectReference());
}

void FStructProperty::CollectReferences(void* Value, FReferenceCollector& Collector) const
{
	Collector.AddReferencedObjects(Struct, Value);
}

bool FStructProperty::HasValueTypeHash() const
{
	return Struct && Struct->HasStructTypeHash();
}

uint32 FStructProperty::GetValueTypeHash(const void* Src) const
{
	// Call this after HasValueTypeHash has returned true: Struct is not checked here, and a
	// structure may have no hash.
	return Struct->GetStructTypeHash(Src);
}

void FStructProperty::InitializeValueInternal(void* Dest, int32 Count) const
{
	// Dest is unconstructed memory for Count elements in a row; DestroyValueInternal must later
	// run on the same elements.
	Struct->InitializeStruct(Dest, Count);
}

void FStructProperty::DestroyValueInternal(void* Dest, int32 Count) const
{
	Struct->DestroyStruct(Dest, Count);
}

void FStructProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
	// Dest must already hold initialised structures, since this assigns over them.
	Struct->CopyScriptStruct(Dest, Src, Count);
}
