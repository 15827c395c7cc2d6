/*
 * Implements the reflection types that describe classes, structs and functions at run time, and
 * handles values whose layout is known only through their properties. UStruct's value operations
 * walk the properties one by one. UScriptStruct copies, compares, serializes and converts to text
 * through the native operations in CppStructOps first, and falls back to the property walk where
 * these are absent or decline. Class lookups climb the super chain from the most derived class, so
 * the nearest match wins. Default struct instances and class default objects are made on first
 * request and then shared.
 */
#include "UObject/Class.h"

#include "PropertyTextUtils.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilders.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"

#include <cstring>
#include <set>

DEFINE_LOG_CATEGORY_STATIC(LogClass, Log, All);

IMPLEMENT_INTRINSIC_CLASS(UField, CLASS_Abstract)
IMPLEMENT_INTRINSIC_CLASS(UStruct, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UScriptStruct, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UFunction, CLASS_None)

UClass* UField::GetOwnerClass() const
{
	// The walk starts at the field itself, so a UClass is its own owner class.
	for (const UObject* Object = this; Object; Object = Object->GetOuter())
	{
		if (Object->IsA(UClass::StaticClass()))
		{
			return const_cast<UClass*>(static_cast<const UClass*>(Object));
		}
	}
	return nullptr;
}

UStruct* UField::GetOwnerStruct() const
{
	// A function is a UStruct too, so called on one this returns the function itself, not its
	// class.
	for (const UObject* Object = this; Object; Object = Object->GetOuter())
	{
		if (Object->IsA(UStruct::StaticClass()))
		{
			return const_cast<UStruct*>(static_cast<const UStruct*>(Object));
		}
	}
	return nullptr;
}

FText UField::GetDisplayNameText() const
{
	if (const FString* DisplayName = FindMetaData(TEXT("DisplayName")))
	{
		return FText::FromString(*DisplayName);
	}
	return FText::FromString(GetName());
}

// The struct owns just the properties added to it; inherited ones are deleted by the struct that
// declares them.
UStruct::~UStruct()
{
	for (FProperty* Property : OwnProperties)
	{
		delete Property;
	}
}

// A struct counts as a child of itself, and a null base gives false.
bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
	if (!SomeBase)
	{
		return false;
	}
	for (const UStruct* Struct = this; Struct; Struct = Struct->GetSuperStruct())
	{
		if (Struct == SomeBase)
		{
			return true;
		}
	}
	return false;
}

int32 UStruct::GetStructureSize() const
{
	// Rounds the size up to the alignment so that array elements stay aligned: size 10 with
	// alignment 4 gives 13 / 4 * 4 = 12. The Max keeps an unset alignment of 0 from dividing by
	// zero.
	const int32 Alignment = FMath::Max(MinAlignment, 1);
	return (PropertiesSize + Alignment - 1) / Alignment * Alignment;
}

FProperty* UStruct::FindPropertyByName(FName InName) const
{
	for (TFieldIterator<FProperty> It(this); It; ++It)
	{
		if (It->GetFName() == InName)
		{
			return *It;
		}
	}
	return nullptr;
}

void UStruct::AddCppProperty(FProperty* Property)
{
	// The old tail must be linked before the new property is added, since Last() would otherwise
	// be the property itself. OwnProperties carries ownership, while ChildProperties and Next
	// chain the same properties in the same order.
	if (!OwnProperties.IsEmpty())
	{
		OwnProperties.Last()->Next = Property;
	}
	else
	{
		ChildProperties = Property;
	}
	OwnProperties.Add(Property);
}

void UStruct::Link()
{
	// Only functions have anything to derive here. The values start over on each call, so linking
	// again after adding properties does not count parameters twice.
	if (IsA(UFunction::StaticClass()))
	{
		UFunction* Function = static_cast<UFunction*>(this);
		Function->NumParms = 0;
		// 0xFFFF stays in place when no property carries CPF_ReturnParm, marking a function
		// without a return value.
		Function->ReturnValueOffset = 0xFFFF;
		for (FProperty* Property : OwnProperties)
		{
			if (Property->HasAnyPropertyFlags(CPF_Parm))
			{
				++Function->NumParms;
			}
			if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
			{
				Function->ReturnValueOffset = uint16(Property->Offset_Internal);
			}
		}
	}
}

void UStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
	const int32 Stride = GetStructureSize();
	// Zeroes the padding and any bytes no property covers before the properties set up their own
	// values.
	std::memset(Dest, 0, SIZE_T(Stride) * SIZE_T(ArrayDim));
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		// Elements lie one aligned size apart: with a stride of 12, element 2 starts at byte 24.
		uint8* Element = static_cast<uint8*>(Dest) + Index * Stride;
		for (TFieldIterator<FProperty> It(this); It; ++It)
		{
			It->InitializeValue_InContainer(Element);
		}
	}
}

// Ends the values' lifetimes but leaves the memory allocated; freeing it is up to the caller.
void UStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
	const int32 Stride = GetStructureSize();
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		uint8* Element = static_cast<uint8*>(Dest) + Index * Stride;
		for (TFieldIterator<FProperty> It(this); It; ++It)
		{
			It->DestroyValue_InContainer(Element);
		}
	}
}

// Copies property by property, so padding and members without a property keep what Dest already
// held.
void UStruct::CopyScriptStructProperties(void* Dest, const void* Src, int32 ArrayDim) const
{
	const int32 Stride = GetStructureSize();
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		for (TFieldIterator<FProperty> It(this); It; ++It)
		{
			It->CopyCompleteValue_InContainer(static_cast<uint8*>(Dest) + Index * Stride, static_cast<const uint8*>(Src) + Index * Stride);
		}
	}
}

// Writes the values in iteration order without names or tags, so the reading side must have the
// same properties in the same order.
void UStruct::SerializeBin(FArchive& Ar, void* Data) const
{
	for (TFieldIterator<FProperty> It(this); It; ++It)
	{
		for (int32 Index = 0; Index < It->ArrayDim; ++Index)
		{
			It->SerializeItem(Ar, It->ContainerPtrToValuePtr(Data, Index), nullptr);
		}
	}
}

void UStruct::CollectReferences(const void* Data, FReferenceCollector& Collector) const
{
	for (TFieldIterator<FProperty> It(this); It; ++It)
	{
		// Properties that cannot hold a reference are passed over before their elements are
		// visited.
		if (It->ContainsObjectReference())
		{
			for (int32 Index = 0; Index < It->ArrayDim; ++Index)
			{
				It->CollectReferences(It->ContainerPtrToValuePtr(const_cast<void*>(Data), Index), Collector);
			}
		}
	}
}

bool UStruct::ContainsObjectReference() const
{
	for (TFieldIterator<FProperty> It(this); It; ++It)
	{
		if (It->ContainsObjectReference())
		{
			return true;
		}
	}
	return false;
}

FString UStruct::GetPrefixCPP() const
{
	if (IsA(UClass::StaticClass()))
	{
		return static_cast<const UClass*>(this)->GetPrefixCPPClass();
	}
	return TEXT("F");
}

UScriptStruct::~UScriptStruct()
{
	// The default instance must go before CppStructOps is deleted, because DestroyStruct calls the
	// native destructor through it.
	if (void* Instance = DefaultStructInstance.load(std::memory_order_acquire))
	{
		DestroyStruct(Instance);
		FMemory::Free(Instance);
	}
	delete CppStructOps;
}

const void* UScriptStruct::GetDefaultStructInstance() const
{
	if (void* Instance = DefaultStructInstance.load(std::memory_order_acquire))
	{
		return Instance;
	}
	// At least one byte is requested so that an empty struct still gets an address of its own, and
	// the alignment is never below 16.
	void* Made = FMemory::Malloc(SIZE_T(FMath::Max(GetStructureSize(), 1)), uint32(FMath::Max(GetMinAlignment(), 16)));
	std::memset(Made, 0, SIZE_T(FMath::Max(GetStructureSize(), 1)));
	InitializeStruct(Made);
	void* Expected = nullptr;
	// Threads may build an instance at the same time, but one exchange succeeds. A failed exchange
	// writes the winner's pointer into Expected, so each caller ends up with the same instance.
	// The release half publishes the initialized bytes to the acquire loads above.
	if (!DefaultStructInstance.compare_exchange_strong(Expected, Made, std::memory_order_acq_rel))
	{
		// Another thread made one first.
		DestroyStruct(Made);
		FMemory::Free(Made);
		return Expected;
	}
	return Made;
}

FString UScriptStruct::GetStructCPPName() const
{
	return TEXT("F") + GetName();
}

void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
	if (!CppStructOps)
	{
		UStruct::InitializeStruct(Dest, ArrayDim);
		return;
	}
	const int32 Stride = GetStructureSize();
	std::memset(Dest, 0, SIZE_T(Stride) * SIZE_T(ArrayDim));
	// For a type with a zero constructor the cleared memory already is the constructed value, so
	// no constructor runs.
	if (!CppStructOps->HasZeroConstructor())
	{
		for (int32 Index = 0; Index < ArrayDim; ++Index)
		{
			CppStructOps->Construct(static_cast<uint8*>(Dest) + Index * Stride);
		}
	}
}

void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
	if (!CppStructOps)
	{
		UStruct::DestroyStruct(Dest, ArrayDim);
		return;
	}
	// A type without a destructor needs no work here, and its bytes are left as they are.
	if (CppStructOps->HasDestructor())
	{
		const int32 Stride = GetStructureSize();
		for (int32 Index = 0; Index < ArrayDim; ++Index)
		{
			CppStructOps->Destruct(static_cast<uint8*>(Dest) + Index * Stride);
		}
	}
}

// Dest must hold live values: they are destroyed first, because initializing zeroes the memory and
// would lose whatever they own.
void UScriptStruct::ClearScriptStruct(void* Dest, int32 ArrayDim) const
{
	DestroyStruct(Dest, ArrayDim);
	InitializeStruct(Dest, ArrayDim);
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim) const
{
	// Copy can decline by returning false, in which case the plain memory copy or the property
	// walk does the work.
	if (CppStructOps && CppStructOps->HasCopy() && CppStructOps->Copy(Dest, Src, ArrayDim))
	{
		return;
	}
	if (CppStructOps && CppStructOps->IsPlainOldData())
	{
		std::memcpy(Dest, Src, SIZE_T(GetStructureSize()) * SIZE_T(ArrayDim));
		return;
	}
	CopyScriptStructProperties(Dest, Src, ArrayDim);
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B, uint32 PortFlags) const
{
	if (CppStructOps && CppStructOps->HasIdentical())
	{
		bool bResult = false;
		// The return value tells whether the native comparison was carried out; its answer comes
		// back in bResult. If it declines, the properties are compared instead.
		if (CppStructOps->Identical(A, B, PortFlags, bResult))
		{
			return bResult;
		}
	}
	for (TFieldIterator<FProperty> It(this); It; ++It)
	{
		for (int32 Index = 0; Index < It->ArrayDim; ++Index)
		{
			if (!It->Identical_InContainer(A, B, Index, PortFlags))
			{
				return false;
			}
		}
	}
	return true;
}

bool UScriptStruct::HasStructTypeHash() const
{
	return CppStructOps && CppStructOps->HasGetTypeHash();
}

uint32 UScriptStruct::GetStructTypeHash(const void* Src) const
{
	if (HasStructTypeHash())
	{
		return CppStructOps->GetStructTypeHash(Src);
	}
	uint32 Hash = 0;
	for (TFieldIterator<FProperty> It(this); It; ++It)
	{
		// Properties without a hash are left out, so values that differ only in those hash alike,
		// and a struct with no hashable property gives 0.
		if (It->HasValueTypeHash())
		{
			for (int32 Index = 0; Index < It->ArrayDim; ++Index)
			{
				Hash = HashCombine(Hash, It->GetValueTypeHash(It->ContainerPtrToValuePtr(Src, Index)));
			}
		}
	}
	return Hash;
}

void UScriptStruct::SerializeItem(FArchive& Ar, void* Value, const void* Defaults)
{
	bool bHandled = false;
	if (CppStructOps && CppStructOps->HasSerializer())
	{
		bHandled = CppStructOps->Serialize(Ar, Value);
	}
	if (!bHandled)
	{
		// Reached when there is no native serializer or it returned false. The struct is passed as
		// the type of the defaults only if there are defaults to compare with.
		SerializeTaggedProperties(Ar, static_cast<uint8*>(Value), Defaults ? this : nullptr, static_cast<const uint8*>(Defaults));
	}
	// Runs after either path, so a type can fix itself up however it was serialized.
	if (CppStructOps && CppStructOps->HasPostSerialize())
	{
		CppStructOps->PostSerialize(Ar, Value);
	}
}

// Appends text such as (X=1,Y[2]=5) to ValueStr. Elements identical to their defaults are omitted,
// so a value equal to its defaults throughout gives (). Without defaults, each exportable element
// is written.
bool UScriptStruct::ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags, UObject* ExportRootScope) const
{
	if (CppStructOps && CppStructOps->HasExportTextItem() && CppStructOps->ExportTextItem(ValueStr, Value, Defaults, OwnerObject, PortFlags, ExportRootScope))
	{
		return true;
	}
	ValueStr += TEXT("(");
	bool bFirst = true;
	for (TFieldIterator<FProperty> It(this); It; ++It)
	{
		FProperty* Property = *It;
		if (!UE::CoreUObject::Private::ShouldPortProperty(Property, PortFlags))
		{
			continue;
		}
		for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
		{
			const void* Element = Property->ContainerPtrToValuePtr(Value, Index);
			const void* DefaultElement = Defaults ? Property->ContainerPtrToValuePtr(Defaults, Index) : nullptr;
			if (DefaultElement && Property->Identical(Element, DefaultElement, PortFlags))
			{
				continue;
			}
			if (!bFirst)
			{
				ValueStr += TEXT(",");
			}
			// Cleared only once an element is really written, so skipped ones leave no stray
			// comma.
			bFirst = false;
			ValueStr += Property->GetName();
			if (Property->ArrayDim > 1)
			{
				ValueStr += FString::Printf(TEXT("[%d]"), Index);
			}
			ValueStr += TEXT("=");
			Property->ExportTextItem_Direct(ValueStr, Element, DefaultElement, OwnerObject, PortFlags | PPF_Delimited, ExportRootScope);
		}
	}
	ValueStr += TEXT(")");
	return true;
}

// Returns the position just after the consumed text, or null on failure. Members are written into
// Value as they are read, so those before an error keep their imported values, and members the
// text does not name are left untouched.
const TCHAR* UScriptStruct::ImportText(const TCHAR* InBuffer, void* Value, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText, const FString& StructName, bool bAllowNativeOverride) const
{
	using namespace UE::CoreUObject::Private;
	if (bAllowNativeOverride && CppStructOps && CppStructOps->HasImportTextItem())
	{
		// The native import works on its own pointer, so if it declines, parsing starts again from
		// InBuffer.
		const TCHAR* Buffer = InBuffer;
		if (CppStructOps->ImportTextItem(Buffer, Value, PortFlags, OwnerObject, ErrorText))
		{
			return Buffer;
		}
	}
	const TCHAR* Buffer = SkipWhitespace(InBuffer);
	if (*Buffer != TEXT('('))
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: missing opening parenthesis: %s"), *StructName, InBuffer));
		return nullptr;
	}
	++Buffer;
	for (;;)
	{
		Buffer = SkipWhitespace(Buffer);
		// Checked at the top of each round, so both () and a trailing comma as in (X=1,) are
		// accepted.
		if (*Buffer == TEXT(')'))
		{
			return Buffer + 1;
		}
		if (*Buffer == 0)
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: missing closing parenthesis"), *StructName));
			return nullptr;
		}
		FString MemberName;
		const TCHAR* AfterName = FPropertyHelpers::ReadToken(Buffer, MemberName);
		if (!AfterName || MemberName.IsEmpty())
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: expected a member name at: %s"), *StructName, Buffer));
			return nullptr;
		}
		Buffer = SkipWhitespace(AfterName);
		int32 ArrayIndex = 0;
		if (*Buffer == TEXT('['))
		{
			++Buffer;
			// Digits only, stopped before they overflow: a wrapped index would point in front
			// of the value.
			const TCHAR* const FirstDigit = Buffer;
			bool bOverflow = false;
			while (*Buffer >= TEXT('0') && *Buffer <= TEXT('9'))
			{
				const int32 Digit = int32(*Buffer - TEXT('0'));
				// Tests before multiplying: at 214748364 a further digit 7 still fits, giving
				// 2147483647, while 8 is refused because (MAX_int32 - 8) / 10 is 214748363.
				bOverflow = bOverflow || ArrayIndex > (MAX_int32 - Digit) / 10;
				ArrayIndex = bOverflow ? 0 : ArrayIndex * 10 + Digit;
				++Buffer;
			}
			if (Buffer == FirstDigit || bOverflow || *Buffer != TEXT(']'))
			{
				ReportImportError(ErrorText, FString::Printf(TEXT("%s: malformed index of %s"), *StructName, *MemberName));
				return nullptr;
			}
			Buffer = SkipWhitespace(Buffer + 1);
		}
		if (*Buffer != TEXT('='))
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: expected '=' after %s"), *StructName, *MemberName));
			return nullptr;
		}
		Buffer = SkipWhitespace(Buffer + 1);
		FProperty* Property = FindPropertyByName(FName(*MemberName));
		// An index past the array's end is treated like an unknown member: its value is skipped
		// and the import goes on.
		if (!Property || ArrayIndex < 0 || ArrayIndex >= Property->ArrayDim)
		{
			// Unknown members are skipped, so text from an older layout still imports.
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: unknown member %s"), *StructName, *MemberName), true);
			Buffer = SkipDelimitedValue(Buffer);
		}
		else
		{
			const TCHAR* Result = Property->ImportText_Direct(Buffer, Property->ContainerPtrToValuePtr(Value, ArrayIndex), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
			if (!Result)
			{
				return nullptr;
			}
			Buffer = Result;
		}
		Buffer = SkipWhitespace(Buffer);
		if (*Buffer == TEXT(','))
		{
			++Buffer;
		}
		else if (*Buffer != TEXT(')'))
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: expected ',' or ')' after %s"), *StructName, *MemberName));
			return nullptr;
		}
	}
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
	if (!ClassDefaultObject && bCreateIfNeeded)
	{
		return CreateDefaultObject();
	}
	return ClassDefaultObject;
}

FName UClass::GetDefaultObjectName() const
{
	// A class named Door gets a default object named Default__Door.
	return FName(*(FString(TEXT("Default__")) + GetName()));
}

UObject* UClass::CreateDefaultObject() const
{
	// Nothing is stored in this case, so a later request tries again once a constructor is set.
	if (!ClassConstructor)
	{
		return nullptr;
	}
	// A constructor asking for its own class default object gets null rather than recursing.
	thread_local std::set<const UClass*> ClassesBeingCreated;
	// The set is per thread, so another thread's request for the same class is not mistaken for
	// recursion.
	if (ClassesBeingCreated.count(this))
	{
		return nullptr;
	}
	// The parent's default object is requested first, before this class's own is constructed.
	if (UClass* Super = GetSuperClass())
	{
		Super->GetDefaultObject();
	}
	UECodeGen_Private::LockRegistration();
	// Tested again under the lock, since another thread may have made the object after the
	// caller's check.
	if (!ClassDefaultObject)
	{
		ClassesBeingCreated.insert(this);
		FStaticConstructObjectParameters Params(const_cast<UClass*>(this));
		Params.Outer = GetOuter();
		Params.Name = GetDefaultObjectName();
		Params.SetFlags = EObjectFlags(RF_Public | RF_ClassDefaultObject | RF_ArchetypeObject);
		UObject* Default = StaticConstructObject_Internal(Params);
		ClassesBeingCreated.erase(this);
		// Stored before LoadConfig runs, so a request for the default object during config loading
		// gets this one.
		ClassDefaultObject = Default;
		if (Default)
		{
			Default->LoadConfig();
		}
	}
	UECodeGen_Private::UnlockRegistration();
	return ClassDefaultObject;
}

bool UClass::ImplementsInterface(const UClass* SomeInterface) const
{
	if (!SomeInterface || !SomeInterface->HasAnyClassFlags(CLASS_Interface))
	{
		return false;
	}
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (const FImplementedInterface& Interface : Class->Interfaces)
		{
			// Implementing an interface derived from SomeInterface counts as well, and so do
			// interfaces listed by a super class.
			if (Interface.Class && Interface.Class->IsChildOf(SomeInterface))
			{
				return true;
			}
		}
	}
	return false;
}

// Searches a class's own functions, then its interfaces, and only then moves to the super class,
// so an interface function found here hides one of the same name further up. ExcludeSuper stops
// after the own functions and skips the interfaces too.
UFunction* UClass::FindFunctionByName(FName InName, EIncludeSuperFlag::Type IncludeSuper) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (const TPair<FName, UFunction*>& Entry : Class->FuncMap)
		{
			if (Entry.Key == InName)
			{
				return Entry.Value;
			}
		}
		if (IncludeSuper == EIncludeSuperFlag::ExcludeSuper)
		{
			return nullptr;
		}
		for (const FImplementedInterface& Interface : Class->Interfaces)
		{
			if (Interface.Class)
			{
				if (UFunction* Found = Interface.Class->FindFunctionByName(InName, IncludeSuper))
				{
					return Found;
				}
			}
		}
	}
	return nullptr;
}

// Adding a name again replaces its function, which keeps names unique in the map.
void UClass::AddFunctionToFunctionMap(UFunction* Function, FName FuncName)
{
	for (TPair<FName, UFunction*>& Entry : FuncMap)
	{
		if (Entry.Key == FuncName)
		{
			Entry.Value = Function;
			return;
		}
	}
	FuncMap.Add(TPair<FName, UFunction*>(FuncName, Function));
}

// A repeated name takes the new pointer, so lookups see the latest registration.
void UClass::AddNativeFunction(const TCHAR* InName, FNativeFuncPtr InPointer)
{
	const FName Name(InName);
	for (FNativeFunctionLookup& Entry : NativeFunctionLookupTable)
	{
		if (Entry.Name == Name)
		{
			Entry.Pointer = InPointer;
			return;
		}
	}
	NativeFunctionLookupTable.Add(FNativeFunctionLookup{Name, InPointer});
}

// A subclass's entry hides one of the same name in its super classes; null means no class in the
// chain has it.
FNativeFuncPtr UClass::FindNativeFunction(FName InName) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (const FNativeFunctionLookup& Entry : Class->NativeFunctionLookupTable)
		{
			if (Entry.Name == InName)
			{
				return Entry.Pointer;
			}
		}
	}
	return nullptr;
}

void UClass::CallAddReferencedObjects(UObject* Object, FReferenceCollector& Collector) const
{
	if (ClassAddReferencedObjects)
	{
		ClassAddReferencedObjects(Object, Collector);
	}
}

FString UClass::GetPrefixCPPClass() const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		// The package is checked as well, so a class named Actor in another package does not turn
		// the prefix into A.
		if (Class->GetFName() == FName(TEXT("Actor")) && Class->GetOutermost()->GetFName() == FName(TEXT("/Script/Engine")))
		{
			return TEXT("A");
		}
	}
	return TEXT("U");
}

// Looks at the direct outer only, unlike GetOwnerClass, which climbs the whole outer chain.
UClass* UFunction::GetOuterUClass() const
{
	UObject* Outer = GetOuter();
	return Outer && Outer->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Outer) : nullptr;
}

FProperty* UFunction::GetReturnProperty() const
{
	for (FProperty* Property : OwnProperties)
	{
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			return Property;
		}
	}
	return nullptr;
}

void UFunction::Invoke(UObject* Obj, FFrame& Stack, RESULT_DECL)
{
	// Without a bound function the call does nothing and leaves the result memory as it was.
	if (Func)
	{
		Func(Obj, Stack, RESULT_PARAM);
	}
}
