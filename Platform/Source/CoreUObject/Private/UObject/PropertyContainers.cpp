/*
 * Implements array, set and map properties over type-erased operations: Ops constructs, copies,
 * searches and walks a container, while the inner properties handle single elements. Text import
 * fills a temporary container and assigns it at the end, so a bad list leaves the destination as
 * it was. Loading works on the destination itself and stops at the first archive error. Set
 * elements and map keys are read whole before they are inserted, because their place depends on
 * their content. The set and map helpers hold lists of element pointers that must be renewed
 * whenever the container changes.
 */
#include "UObject/UnrealType.h"

#include "PropertyTextUtils.h"
#include "UObject/GCObject.h"

#include <cstring>

using namespace UE::CoreUObject::Private;

IMPLEMENT_FIELD(FArrayProperty)
IMPLEMENT_FIELD(FSetProperty)
IMPLEMENT_FIELD(FMapProperty)

namespace
{
	// One initialised value of a property, for reading elements before they go in a container.
	class FTemporaryValue
	{
	public:
		explicit FTemporaryValue(const FProperty* InProperty)
			: Property(InProperty)
		{
			// Keys are read this way once per element loaded: a small one lives here, not on the heap.
			const SIZE_T Size = SIZE_T(FMath::Max(Property->GetSize(), 1));
			const SIZE_T Alignment = SIZE_T(FMath::Max(Property->GetMinAlignment(), 8));
			// Alignment has been raised to at least 8, so a 12-byte key aligned to 4 uses the 64
			// inline bytes, while an 80-byte value goes to the heap. Memory may point into this
			// very object, which is why copying is deleted.
			Memory = Size <= sizeof(Inline) && Alignment <= alignof(FInline) ? static_cast<void*>(Inline.Bytes) : FMemory::Malloc(Size, uint32(Alignment));
			std::memset(Memory, 0, Size);
			Property->InitializeValue(Memory);
		}
		~FTemporaryValue()
		{
			Property->DestroyValue(Memory);
			// The value is destroyed above while its memory still exists; inline memory then goes
			// with the object.
			if (Memory != Inline.Bytes)
			{
				FMemory::Free(Memory);
			}
		}
		FTemporaryValue(const FTemporaryValue&) = delete;
		FTemporaryValue& operator=(const FTemporaryValue&) = delete;

		void* Get() const { return Memory; }

	private:
		struct alignas(16) FInline
		{
			uint8 Bytes[64];
		};

		const FProperty* Property;
		void* Memory = nullptr;
		FInline Inline;
	};

	// A container value of the whole property, so a failed import leaves the original untouched.
	class FTemporaryContainer
	{
	public:
		// Made through the property, so that a property whose values need more than their ops
		// (a property bag's arrays know their elements) makes it as it makes its own values.
		explicit FTemporaryContainer(const FScriptContainerProperty* InProperty)
			: Property(InProperty)
		{
			const FScriptContainerOps* Ops = Property->Ops;
			Memory = FMemory::Malloc(SIZE_T(Ops->Size), uint32(FMath::Max(Ops->Alignment, 8)));
			std::memset(Memory, 0, SIZE_T(Ops->Size));
			Property->InitializeValue(Memory);
		}
		~FTemporaryContainer()
		{
			Property->DestroyValue(Memory);
			FMemory::Free(Memory);
		}
		FTemporaryContainer(const FTemporaryContainer&) = delete;
		FTemporaryContainer& operator=(const FTemporaryContainer&) = delete;

		void* Get() const { return Memory; }

	private:
		const FScriptContainerProperty* Property;
		void* Memory = nullptr;
	};

	// A container's element count from an archive: never negative, never more elements than
	// the bytes left can hold, and within the archive's size limit once in memory.
	bool SerializeCount(FArchive& Ar, int32& Num, const FProperty* Property, int64 MinBytesPerElement, int64 BytesPerElementInMemory)
	{
		// Saving just passes Num through. On loading, a refused count sets the archive's error and
		// returns false, and the caller must stop before making elements, as Num still holds the
		// bad number.
		Ar << Num;
		if (Ar.IsLoading())
		{
			if (!UE::Serialization::Private::CheckLoadedCount(Ar, Num, MinBytesPerElement, BytesPerElementInMemory))
			{
				UE_LOG(LogTemp, Error, TEXT("%s: corrupt element count %d"), *Property->GetName(), Num);
				Ar.SetError();
				return false;
			}
		}
		return true;
	}

	// Loading makes every element with InitializeValue before reading into it, so a structure
	// element needs to store only where it differs from its structure's default.
	const void* ElementDefaults(const FProperty* Element)
	{
		// Every container saves through here: its field class is checked instead of a cast.
		if (!Element->GetClass()->IsChildOf(FStructProperty::StaticClass()))
		{
			return nullptr;
		}
		const FStructProperty* StructProperty = static_cast<const FStructProperty*>(Element);
		return StructProperty->Struct ? StructProperty->Struct->GetDefaultStructInstance() : nullptr;
	}

	// "(a,b,c)", the form ImportList reads back: calls ExportElement for each index in turn.
	template<typename ExportType>
	void ExportList(FString& ValueStr, int32 Num, ExportType&& ExportElement)
	{
		ValueStr += TEXT("(");
		for (int32 Index = 0; Index < Num; ++Index)
		{
			// The comma goes before each element but the first, so an empty container gives "()",
			// which ImportList accepts.
			if (Index > 0)
			{
				ValueStr += TEXT(",");
			}
			ExportElement(Index);
		}
		ValueStr += TEXT(")");
	}

	// "(a,b,c)": calls ReadElement at each element; false on malformed text.
	template<typename ReadType>
	const TCHAR* ImportList(const TCHAR* Buffer, const FProperty* Property, FOutputDevice* ErrorText, ReadType&& ReadElement)
	{
		Buffer = SkipWhitespace(Buffer);
		if (*Buffer != TEXT('('))
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: missing opening parenthesis"), *Property->GetName()));
			return nullptr;
		}
		Buffer = SkipWhitespace(Buffer + 1);
		// An empty list ends here without calling ReadElement, so importing "()" leaves the
		// property with an empty container.
		if (*Buffer == TEXT(')'))
		{
			return Buffer + 1;
		}
		for (;;)
		{
			// ReadElement returns the position after its element, or null to stop the whole
			// import. For "(1, 2)" it is called at the 1 and at the 2; the comma and the space are
			// skipped here.
			Buffer = ReadElement(SkipWhitespace(Buffer));
			if (!Buffer)
			{
				return nullptr;
			}
			Buffer = SkipWhitespace(Buffer);
			if (*Buffer == TEXT(')'))
			{
				return Buffer + 1;
			}
			if (*Buffer != TEXT(','))
			{
				ReportImportError(ErrorText, FString::Printf(TEXT("%s: expected ',' or ')'"), *Property->GetName()));
				return nullptr;
			}
			++Buffer;
		}
	}
}

FScriptContainerProperty::FScriptContainerProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, const FScriptContainerOps* InOps)
	: FProperty(InOwner, InName, InObjectFlags)
	, Ops(InOps)
{
	// The size of one container object, which is also the step between containers in the loops
	// below.
	ElementSize = InOps->Size;
}

void FScriptContainerProperty::InitializeValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ops->Construct(static_cast<uint8*>(Dest) + Index * ElementSize);
	}
}

void FScriptContainerProperty::DestroyValueInternal(void* Dest, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ops->Destruct(static_cast<uint8*>(Dest) + Index * ElementSize);
	}
}

// Assigns over containers that must already be constructed, unlike InitializeValueInternal, which
// takes raw memory.
void FScriptContainerProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ops->CopyAssign(static_cast<uint8*>(Dest) + Index * ElementSize, static_cast<const uint8*>(Src) + Index * ElementSize);
	}
}

FArrayProperty::~FArrayProperty()
{
	delete Inner;
}

FString FArrayProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TArray<%s>"), *Inner->GetCPPType());
}

FString FArrayProperty::GetTypeDescriptor() const
{
	// The element's descriptor is nested, so an array of plain bytes reads
	// "ArrayProperty(ByteProperty)" and SameType can tell it from an array of another kind.
	return FString::Printf(TEXT("ArrayProperty(%s)"), *Inner->GetTypeDescriptor());
}

bool FArrayProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	FScriptArrayHelper Left(this, A);
	const int32 Num = Left.Num();
	// A missing value stands for an empty array.
	if (!B)
	{
		return Num == 0;
	}
	FScriptArrayHelper Right(this, B);
	if (Num != Right.Num())
	{
		return false;
	}
	// Elements are compared by position, so order matters here, as it doesn't for sets and maps.
	for (int32 Index = 0; Index < Num; ++Index)
	{
		if (!Inner->Identical(Left.GetRawPtr(Index), Right.GetRawPtr(Index), PortFlags))
		{
			return false;
		}
	}
	return true;
}

void FArrayProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	FScriptArrayHelper Helper(this, PropertyValue);
	ExportList(ValueStr, Helper.Num(), [&](int32 Index)
	{
		// PPF_Delimited tells the element that commas and parentheses surround its text;
		// FPrimaryAssetId, for one, writes itself in quotes under this flag.
		Inner->ExportTextItem_Direct(ValueStr, Helper.GetRawPtr(Index), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
	});
}

const TCHAR* FArrayProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FTemporaryContainer Temporary(this);
	FScriptArrayHelper Helper(this, Temporary.Get());
	const TCHAR* After = ImportList(Buffer, this, ErrorText, [&](const TCHAR* Element)
	{
		// The element is added to the temporary array first and read in place; if it fails, it
		// goes away with the temporary.
		const int32 Index = Helper.AddValue();
		return Inner->ImportText_Direct(Element, Helper.GetRawPtr(Index), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
	});
	if (After)
	{
		Ops->CopyAssign(Data, Temporary.Get());
	}
	return After;
}

void FArrayProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	FScriptArrayHelper Helper(this, Value);
	int32 Num = Helper.Num();
	// The smallest stored size of an element limits the count: with at least 4 bytes each and 40
	// bytes left, a count above 10 can't be true.
	if (!SerializeCount(Ar, Num, this, Inner->GetMinSerializedSize(), Inner->ElementSize))
	{
		return;
	}
	if (!Ar.IsLoading())
	{
		const void* ElementDefault = Ar.IsSaving() ? ElementDefaults(Inner) : nullptr;
		for (int32 Index = 0; Index < Num && !Ar.IsError(); ++Index)
		{
			Inner->SerializeItem(Ar, Helper.GetRawPtr(Index), ElementDefault);
		}
		return;
	}
	// Elements are made in steps that an archive without a known size sizes by the data read.
	Helper.EmptyValues();
	// Each pass adds a batch, reads it and moves Done on: with Num 1000 and steps of 256, Done
	// goes 256, 512, 768, 1000. A step has to be at least 1 for the loop to end. An error stops it
	// with the elements made so far still in the array.
	for (int32 Done = 0; Done < Num && !Ar.IsError();)
	{
		const int32 Now = int32(UE::Serialization::Private::NextLoadStep(Ar, Done, Num, Inner->ElementSize, Inner->GetMinSerializedSize()));
		Helper.AddValues(Now);
		for (int32 Index = Done; Index < Done + Now && !Ar.IsError(); ++Index)
		{
			// The pointer is fetched for each element and not kept across passes, since AddValues
			// may move the storage.
			Inner->SerializeItem(Ar, Helper.GetRawPtr(Index), nullptr);
		}
		Done += Now;
	}
}

void FArrayProperty::CollectReferences(void* Value, FReferenceCollector& Collector) const
{
	FScriptArrayHelper Helper(this, Value);
	for (int32 Index = 0; Index < Helper.Num(); ++Index)
	{
		Inner->CollectReferences(Helper.GetRawPtr(Index), Collector);
	}
}

// Lists pointers to the elements so that they can be reached by index. Const is cast away so that
// one helper serves both reading and changing; for a set that is really const, just the reading
// calls may be used.
FScriptSetHelper::FScriptSetHelper(const FSetProperty* InProperty, const void* InSet)
	: Property(InProperty)
	, Set(const_cast<void*>(InSet))
{
	Refresh();
}

// An index is a position in this list, not in the set's own storage. Any change to the set may
// move elements, so each changing method lists them again, and a change made directly through Ops
// needs a Refresh as well.
void FScriptSetHelper::Refresh()
{
	Elements.Reset();
	Property->Ops->ForEach(Set, [this](void* Key, void*) { Elements.Add(Key); });
}

// Relists the whole set on each call, so adding n elements this way takes time that grows with n
// squared. Import and loading add through Ops and avoid that.
void FScriptSetHelper::AddElement(const void* Element)
{
	Property->Ops->AddElement(Set, Element);
	Refresh();
}

void FScriptSetHelper::EmptyElements(int32 Slack)
{
	Property->Ops->Empty(Set, Slack);
	Refresh();
}

int32 FScriptSetHelper::FindElementIndex(const void* Element) const
{
	// Find gives the address of the stored element, and the index comes from searching the list
	// for that address, so the list must be current.
	void* Found = Property->Ops->Find(Set, Element);
	return Found ? Elements.Find(Found) : INDEX_NONE;
}

FSetProperty::~FSetProperty()
{
	delete ElementProp;
}

FString FSetProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TSet<%s>"), *ElementProp->GetCPPType());
}

FString FSetProperty::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("SetProperty(%s)"), *ElementProp->GetTypeDescriptor());
}

bool FSetProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Counts first: the helpers list every element, and most comparisons (against an empty
	// default) end at the count.
	const int32 Num = Ops->Num(A);
	// A null B stands for an empty set. Past this point both sets hold the same nonzero number of
	// elements.
	if (!B || Num == 0 || Num != Ops->Num(B))
	{
		return B ? Num == Ops->Num(B) : Num == 0;
	}
	FScriptSetHelper Left(this, A);
	FScriptSetHelper Right(this, B);
	// With equal counts and no element held twice, finding each left element on the right is
	// enough: {1,2} against {2,3} fails at 1.
	for (int32 Index = 0; Index < Left.Num(); ++Index)
	{
		if (Right.FindElementIndex(Left.GetElementPtr(Index)) == INDEX_NONE)
		{
			return false;
		}
	}
	return true;
}

void FSetProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	FScriptSetHelper Helper(this, PropertyValue);
	ExportList(ValueStr, Helper.Num(), [&](int32 Index)
	{
		ElementProp->ExportTextItem_Direct(ValueStr, Helper.GetElementPtr(Index), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
	});
}

const TCHAR* FSetProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FTemporaryContainer Temporary(this);
	const TCHAR* After = ImportList(Buffer, this, ErrorText, [&](const TCHAR* Element) -> const TCHAR*
	{
		// A fresh value for each element, so nothing carries over from the one before; it joins
		// the set only after it has been read whole.
		FTemporaryValue Value(ElementProp);
		const TCHAR* End = ElementProp->ImportText_Direct(Element, Value.Get(), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
		if (End)
		{
			Ops->AddElement(Temporary.Get(), Value.Get());
		}
		return End;
	});
	if (After)
	{
		Ops->CopyAssign(Data, Temporary.Get());
	}
	return After;
}

void FSetProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	if (Ar.IsLoading())
	{
		int32 Num = 0;
		if (!SerializeCount(Ar, Num, this, ElementProp->GetMinSerializedSize(), ElementProp->ElementSize))
		{
			return;
		}
		// Room is reserved for the first load step and not for Num outright, so the stored count
		// alone doesn't decide how much memory is taken.
		Ops->Empty(Value, int32(UE::Serialization::Private::NextLoadStep(Ar, 0, Num, ElementProp->ElementSize, ElementProp->GetMinSerializedSize())));
		for (int32 Index = 0; Index < Num && !Ar.IsError(); ++Index)
		{
			FTemporaryValue Element(ElementProp);
			ElementProp->SerializeItem(Ar, Element.Get(), nullptr);
			if (!Ar.IsError())
			{
				Ops->AddElement(Value, Element.Get());
			}
		}
		return;
	}
	// Walked in place: a helper would list every element first.
	int32 Num = Ops->Num(Value);
	// Loading reads exactly this many elements, so the count has to equal the number of calls that
	// ForEach makes below.
	Ar << Num;
	const void* ElementDefault = Ar.IsSaving() ? ElementDefaults(ElementProp) : nullptr;
	Ops->ForEach(Value, [&](void* Element, void*)
	{
		ElementProp->SerializeItem(Ar, Element, ElementDefault);
	});
}

void FSetProperty::CollectReferences(void* Value, FReferenceCollector& Collector) const
{
	FScriptSetHelper Helper(this, Value);
	for (int32 Index = 0; Index < Helper.Num(); ++Index)
	{
		ElementProp->CollectReferences(Helper.GetElementPtr(Index), Collector);
	}
}

FScriptMapHelper::FScriptMapHelper(const FMapProperty* InProperty, const void* InMap)
	: Property(InProperty)
	, Map(const_cast<void*>(InMap))
{
	Refresh();
}

// Both lists are filled in the same walk, so one index names a key and its value. They are out of
// date after any change to the map until this runs again.
void FScriptMapHelper::Refresh()
{
	Keys.Reset();
	Values.Reset();
	Property->Ops->ForEach(Map, [this](void* Key, void* Value)
	{
		Keys.Add(Key);
		Values.Add(Value);
	});
}

// Returns the value slot for Key, adding a pair if there is none. The pointer outlives the
// Refresh, which only lists, but not necessarily a later change to the map.
uint8* FScriptMapHelper::FindOrAdd(const void* Key)
{
	uint8* Value = static_cast<uint8*>(Property->Ops->FindOrAdd(Map, Key));
	Refresh();
	return Value;
}

uint8* FScriptMapHelper::FindValueFromKey(const void* Key) const
{
	return static_cast<uint8*>(Property->Ops->Find(Map, Key));
}

void FScriptMapHelper::AddPair(const void* Key, const void* Value)
{
	uint8* Slot = static_cast<uint8*>(Property->Ops->FindOrAdd(Map, Key));
	// A key that is already present keeps its slot and has its value overwritten.
	Property->ValueProp->CopySingleValue(Slot, Value);
	Refresh();
}

void FScriptMapHelper::EmptyValues(int32 Slack)
{
	Property->Ops->Empty(Map, Slack);
	Refresh();
}

int32 FScriptMapHelper::FindMapIndexWithKey(const void* Key) const
{
	// For a map, Find gives the address of the value and not of the key, so the search goes
	// through Values.
	void* Value = Property->Ops->Find(Map, Key);
	return Value ? Values.Find(Value) : INDEX_NONE;
}

FMapProperty::~FMapProperty()
{
	delete KeyProp;
	delete ValueProp;
}

FString FMapProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return FString::Printf(TEXT("TMap<%s, %s>"), *KeyProp->GetCPPType(), *ValueProp->GetCPPType());
}

FString FMapProperty::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("MapProperty(%s,%s)"), *KeyProp->GetTypeDescriptor(), *ValueProp->GetTypeDescriptor());
}

bool FMapProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Counts first: the helpers list every element, and most comparisons (against an empty
	// default) end at the count.
	const int32 Num = Ops->Num(A);
	if (!B || Num == 0 || Num != Ops->Num(B))
	{
		return B ? Num == Ops->Num(B) : Num == 0;
	}
	FScriptMapHelper Left(this, A);
	FScriptMapHelper Right(this, B);
	for (int32 Index = 0; Index < Left.Num(); ++Index)
	{
		// Counts are equal and keys unique, so looking up each left key on the right covers both
		// maps. A missing key or a differing value settles it.
		const uint8* Other = Right.FindValueFromKey(Left.GetKeyPtr(Index));
		if (!Other || !ValueProp->Identical(Left.GetValuePtr(Index), Other, PortFlags))
		{
			return false;
		}
	}
	return true;
}

void FMapProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	FScriptMapHelper Helper(this, PropertyValue);
	// Each pair has its own parentheses inside those of the list: keys 1 and 2 with values 5 and 6
	// give "((1,5),(2,6))".
	ExportList(ValueStr, Helper.Num(), [&](int32 Index)
	{
		ValueStr += TEXT("(");
		KeyProp->ExportTextItem_Direct(ValueStr, Helper.GetKeyPtr(Index), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
		ValueStr += TEXT(",");
		ValueProp->ExportTextItem_Direct(ValueStr, Helper.GetValuePtr(Index), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
		ValueStr += TEXT(")");
	});
}

const TCHAR* FMapProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FTemporaryContainer Temporary(this);
	const TCHAR* After = ImportList(Buffer, this, ErrorText, [&](const TCHAR* Pair) -> const TCHAR*
	{
		if (*Pair != TEXT('('))
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: each entry is (Key,Value)"), *GetName()));
			return nullptr;
		}
		FTemporaryValue Key(KeyProp);
		const TCHAR* Cursor = KeyProp->ImportText_Direct(SkipWhitespace(Pair + 1), Key.Get(), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
		Cursor = Cursor ? SkipWhitespace(Cursor) : nullptr;
		if (!Cursor || *Cursor != TEXT(','))
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: malformed map entry"), *GetName()));
			return nullptr;
		}
		// The key is complete by now and can be inserted; the value is then read straight into its
		// slot in the temporary map. A repeated key gets the slot it already has, so for integers
		// "((1,5),(1,7))" ends as the single pair 1 and 7.
		void* Value = Ops->FindOrAdd(Temporary.Get(), Key.Get());
		Cursor = ValueProp->ImportText_Direct(SkipWhitespace(Cursor + 1), Value, OwnerObject, PortFlags | PPF_Delimited, ErrorText);
		Cursor = Cursor ? SkipWhitespace(Cursor) : nullptr;
		if (!Cursor || *Cursor != TEXT(')'))
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: malformed map entry"), *GetName()));
			return nullptr;
		}
		return Cursor + 1;
	});
	if (After)
	{
		Ops->CopyAssign(Data, Temporary.Get());
	}
	return After;
}

void FMapProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	if (Ar.IsLoading())
	{
		int32 Num = 0;
		// A stored pair takes at least both minimum sizes together. The size in memory is summed
		// in 64 bits, so two large element sizes can't overflow an int32.
		if (!SerializeCount(Ar, Num, this, KeyProp->GetMinSerializedSize() + ValueProp->GetMinSerializedSize(), int64(KeyProp->ElementSize) + ValueProp->ElementSize))
		{
			return;
		}
		Ops->Empty(Value, int32(UE::Serialization::Private::NextLoadStep(Ar, 0, Num, int64(KeyProp->ElementSize) + ValueProp->ElementSize, KeyProp->GetMinSerializedSize() + ValueProp->GetMinSerializedSize())));
		for (int32 Index = 0; Index < Num && !Ar.IsError(); ++Index)
		{
			FTemporaryValue Key(KeyProp);
			KeyProp->SerializeItem(Ar, Key.Get(), nullptr);
			// Checked before the insertion, so that a half-read key doesn't enter the map.
			if (Ar.IsError())
			{
				break;
			}
			// FindOrAdd doesn't tell whether the key was new, so the count does: 3 before and 3
			// after means it was already there, 3 and then 4 means it was added.
			const int32 NumBefore = Ops->Num(Value);
			void* Slot = Ops->FindOrAdd(Value, Key.Get());
			if (Ops->Num(Value) == NumBefore)
			{
				// A key stored twice: the later value is read over a fresh one, as values are
				// saved against their default.
				ValueProp->DestroyValue(Slot);
				ValueProp->InitializeValue(Slot);
			}
			ValueProp->SerializeItem(Ar, Slot, nullptr);
		}
		return;
	}
	// Walked in place: a helper would list every pair first.
	int32 Num = Ops->Num(Value);
	Ar << Num;
	const void* KeyDefault = Ar.IsSaving() ? ElementDefaults(KeyProp) : nullptr;
	const void* ValueDefault = Ar.IsSaving() ? ElementDefaults(ValueProp) : nullptr;
	// Each key is followed at once by its value, the order in which the loading branch reads them.
	Ops->ForEach(Value, [&](void* Key, void* PairValue)
	{
		KeyProp->SerializeItem(Ar, Key, KeyDefault);
		ValueProp->SerializeItem(Ar, PairValue, ValueDefault);
	});
}

void FMapProperty::CollectReferences(void* Value, FReferenceCollector& Collector) const
{
	FScriptMapHelper Helper(this, Value);
	for (int32 Index = 0; Index < Helper.Num(); ++Index)
	{
		// Keys are visited as well as values, since either may hold references.
		KeyProp->CollectReferences(Helper.GetKeyPtr(Index), Collector);
		ValueProp->CollectReferences(Helper.GetValuePtr(Index), Collector);
	}
}
