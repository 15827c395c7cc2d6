/*
 * Implements a bag whose properties are chosen at run time and whose values sit in one block of
 * memory. MakeLayout turns descriptions into reflected properties with offsets, and SetLayout
 * allocates the block and constructs the values through them. Copied bags share one layout but own
 * separate blocks, so changing the set of properties builds a new layout and carries matching
 * values over. The layout has to outlive the block, because only its properties know how to
 * destroy the values. Serialize writes descriptions first and values after, so that loading can
 * build the layout before reading into it.
 */
#include "StructUtils/InstancedPropertyBag.h"
#include "UObject/UnrealType.h"
#include "UObject/Class.h"
#include "UObject/SoftObjectPath.h"
#include "Templates/AlignmentTemplates.h"

// The shape of a bag, shared between bags and not changed once MakeLayout returns it.
struct FInstancedPropertyBag::FLayout
{
	// Has an entry for every description, including types with no storage; those have a null
	// CachedProperty.
	TArray<FInstancedPropertyBag::FProperty> Properties;
	// Owns the reflected properties that CachedProperty points to. Moving the unique pointers
	// around leaves those addresses valid.
	TArray<TUniquePtr<::FProperty>> Owned;
	int32 Size = 0;
	int32 Alignment = 1;
};

namespace
{
	// The value of an array property of a bag: the element type is known only when the bag is laid
	// out, so each value carries the property of its elements. Elements are bitwise relocatable,
	// as the engine's arrays assume of every reflected type.
	struct FBagArray
	{
		// Borrowed from the FBagArrayProperty that constructed the value, so that property must
		// outlive the array. Stride and the element calls need it to be set.
		const FProperty* Inner = nullptr;
		uint8* Data = nullptr;
		// Counts live elements. After shrinking, the storage may have room for more.
		int32 Num = 0;

		int32 Stride() const
		{
			return Inner->ElementSize;
		}
		uint8* At(const int32 Index) const
		{
			return Data + SIZE_T(Index) * Stride();
		}
		// Room for NewNum elements, the first Num moved over.
		void Reallocate(const int32 NewNum)
		{
			uint8* NewData = NewNum > 0 ? static_cast<uint8*>(FMemory::Malloc(SIZE_T(NewNum) * Stride(), uint32(FMath::Max(Inner->GetMinAlignment(), 8)))) : nullptr;
			if (Num > 0 && NewData)
			{
				FMemory::Memcpy(NewData, Data, SIZE_T(FMath::Min(Num, NewNum)) * Stride());
			}
			// The old block is freed without destroying its elements, because their bytes now live
			// in the new block. NewNum must therefore not be below Num, or the elements cut off
			// would never be destroyed.
			FMemory::Free(Data);
			Data = NewData;
		}
		void InitializeRange(const int32 First, const int32 Count) const
		{
			// The memory is fresh or holds stale bytes of moved elements, so it is cleared before
			// the values are constructed.
			FMemory::Memzero(At(First), SIZE_T(Count) * Stride());
			for (int32 Index = First; Index < First + Count; Index++)
			{
				Inner->InitializeValue(At(Index));
			}
		}
		void DestroyRange(const int32 First, const int32 Count) const
		{
			for (int32 Index = First; Index < First + Count; Index++)
			{
				Inner->DestroyValue(At(Index));
			}
		}
		void Resize(const int32 NewNum)
		{
			// Shrinking destroys the tail but keeps the allocation; growing always reallocates to
			// exactly NewNum elements.
			if (NewNum < Num)
			{
				DestroyRange(NewNum, Num - NewNum);
				Num = NewNum;
				return;
			}
			Reallocate(NewNum);
			InitializeRange(Num, NewNum - Num);
			Num = NewNum;
		}
		void Empty()
		{
			// An array without an element property has no elements to destroy.
			if (Inner)
			{
				DestroyRange(0, Num);
			}
			FMemory::Free(Data);
			Data = nullptr;
			Num = 0;
		}
	};

	FBagArray& AsBagArray(void* Container)
	{
		return *static_cast<FBagArray*>(Container);
	}

	const FScriptContainerOps* GetBagArrayOps()
	{
		// Built once on first use and shared by all array properties of bags.
		static const FScriptContainerOps Ops = []
		{
			FScriptContainerOps Result;
			Result.Size = sizeof(FBagArray);
			Result.Alignment = alignof(FBagArray);
			// Only FBagArrayProperty constructs values: it knows their element property.
			Result.Construct = [](void* C) { ::new (C) FBagArray(); };
			Result.Destruct = [](void* C) { AsBagArray(C).Empty(); AsBagArray(C).~FBagArray(); };
			Result.CopyAssign = [](void* D, const void* S)
			{
				FBagArray& Dest = AsBagArray(D);
				const FBagArray& Source = *static_cast<const FBagArray*>(S);
				// Emptying the destination would otherwise destroy the very elements about to be
				// copied.
				if (&Dest == &Source)
				{
					return;
				}
				Dest.Empty();
				// The destination keeps its own element property, since the source's belongs to a
				// layout that may go away first. AddProperty relies on this when it copies arrays
				// out of the old bag.
				Dest.Inner = Dest.Inner ? Dest.Inner : Source.Inner;
				if (!Dest.Inner || Source.Num == 0)
				{
					return;
				}
				// Constructs the elements first, because CopyCompleteValue assigns to values that
				// already exist.
				Dest.Resize(Source.Num);
				for (int32 Index = 0; Index < Source.Num; Index++)
				{
					Dest.Inner->CopyCompleteValue(Dest.At(Index), Source.At(Index));
				}
			};
			Result.Num = [](const void* C) { return static_cast<const FBagArray*>(C)->Num; };
			Result.Empty = [](void* C, int32) { AsBagArray(C).Empty(); };
			Result.GetData = [](void* C) { return static_cast<void*>(AsBagArray(C).Data); };
			Result.Resize = [](void* C, const int32 NewNum) { AsBagArray(C).Resize(FMath::Max(NewNum, 0)); };
			Result.InsertZeroed = [](void* C, const int32 Index, const int32 Count)
			{
				FBagArray& Array = AsBagArray(C);
				const int32 OldNum = Array.Num;
				// Num still holds the old count here, so Reallocate carries over the existing
				// elements.
				Array.Reallocate(OldNum + Count);
				// With 5 elements, inserting 3 at index 2 moves elements 2 to 4 up to 5 to 7.
				// Slots 2 to 4 are then constructed anew and Num becomes 8. The two ranges can
				// overlap when fewer are inserted, hence Memmove.
				FMemory::Memmove(Array.At(Index + Count), Array.At(Index), SIZE_T(OldNum - Index) * Array.Stride());
				Array.InitializeRange(Index, Count);
				Array.Num = OldNum + Count;
			};
			Result.RemoveAt = [](void* C, const int32 Index, const int32 Count)
			{
				FBagArray& Array = AsBagArray(C);
				// Only the removed elements are destroyed. Removing 2 at index 1 from 5 moves
				// elements 3 and 4 down to 1 and 2; the bytes they leave behind are past the new
				// Num of 3 and are not destroyed again.
				Array.DestroyRange(Index, Count);
				FMemory::Memmove(Array.At(Index), Array.At(Index + Count), SIZE_T(Array.Num - Index - Count) * Array.Stride());
				Array.Num -= Count;
			};
			return Result;
		}();
		return &Ops;
	}

	class FBagArrayProperty final : public FArrayProperty
	{
	public:
		FBagArrayProperty(const FName Name, TUniquePtr<FProperty> InInner)
			: FArrayProperty(FFieldVariant(), Name, RF_NoFlags, GetBagArrayOps())
		{
			// Release stops the unique pointer from freeing the element property, which the array
			// property now holds.
			Inner = InInner.Release();
		}

	protected:
		void InitializeValueInternal(void* Dest, const int32 Count) const override
		{
			// Gives each value its element property; the plain Construct operation leaves it null,
			// and such an array could not be resized.
			for (int32 Index = 0; Index < Count; Index++)
			{
				::new (static_cast<uint8*>(Dest) + Index * ElementSize) FBagArray{Inner};
			}
		}
	};

	TUniquePtr<FProperty> MakeProperty(const FPropertyBagPropertyDesc& Desc);

	// Arrays of any value type the bag holds, arrays of arrays included; sets are not held.
	TUniquePtr<FProperty> MakeContainerProperty(const FPropertyBagPropertyDesc& Desc)
	{
		// Reads the outermost container, so the list must not be empty; MakeProperty checks that.
		if (Desc.ContainerTypes[0] != EPropertyBagContainerType::Array)
		{
			return nullptr;
		}
		FPropertyBagPropertyDesc ElementDesc = Desc;
		// Peels off one level before recursing: an Int32 with {Array, Array} becomes {Array}, then
		// a plain integer property, which is wrapped in an array property twice on the way back.
		ElementDesc.ContainerTypes.RemoveAt(0);
		TUniquePtr<FProperty> Inner = MakeProperty(ElementDesc);
		// An element type without a property makes the whole array unsupported.
		if (!Inner)
		{
			return nullptr;
		}
		return MakeUnique<FBagArrayProperty>(Desc.Name, MoveTemp(Inner));
	}

	// The reflected property holding a value of Desc's type; null for types the bag holds no value of.
	TUniquePtr<FProperty> MakeProperty(const FPropertyBagPropertyDesc& Desc)
	{
		if (Desc.ContainerTypes.Num() > 0)
		{
			return MakeContainerProperty(Desc);
		}
		const FFieldVariant NoOwner;
		const UObject* TypeObject = Desc.ValueTypeObject;
		switch (Desc.ValueType)
		{
		case EPropertyBagPropertyType::Bool:
		{
			TUniquePtr<FBoolProperty> Property = MakeUnique<FBoolProperty>(NoOwner, Desc.Name);
			// Stores the value as a whole native bool rather than as one bit of a shared byte.
			Property->SetBoolSize(sizeof(bool), true);
			return Property;
		}
		case EPropertyBagPropertyType::Byte:
		// Bytes and enums share one-byte storage; Enum stays null when the type object is not an
		// enum.
		case EPropertyBagPropertyType::Enum:
		{
			TUniquePtr<FByteProperty> Property = MakeUnique<FByteProperty>(NoOwner, Desc.Name);
			Property->Enum = const_cast<UEnum*>(Cast<UEnum>(TypeObject));
			return Property;
		}
		case EPropertyBagPropertyType::Int32: return MakeUnique<FIntProperty>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::Int64: return MakeUnique<FInt64Property>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::UInt32: return MakeUnique<FUInt32Property>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::UInt64: return MakeUnique<FUInt64Property>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::Float: return MakeUnique<FFloatProperty>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::Double: return MakeUnique<FDoubleProperty>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::Name: return MakeUnique<FNameProperty>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::String: return MakeUnique<FStrProperty>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::Text: return MakeUnique<FTextProperty>(NoOwner, Desc.Name);
		case EPropertyBagPropertyType::Struct:
		{
			UScriptStruct* Struct = const_cast<UScriptStruct*>(Cast<UScriptStruct>(TypeObject));
			// A struct's size comes from its type, so there can be no property without one. The
			// object cases below accept a missing class.
			if (!Struct)
			{
				return nullptr;
			}
			return MakeUnique<FStructProperty>(NoOwner, Desc.Name, RF_NoFlags, Struct);
		}
		case EPropertyBagPropertyType::Object:
		{
			TUniquePtr<FObjectProperty> Property = MakeUnique<FObjectProperty>(NoOwner, Desc.Name);
			Property->PropertyClass = const_cast<UClass*>(Cast<UClass>(TypeObject));
			return Property;
		}
		case EPropertyBagPropertyType::Class:
		{
			TUniquePtr<FClassProperty> Property = MakeUnique<FClassProperty>(NoOwner, Desc.Name);
			// The value is itself a class, so PropertyClass is UClass, while the description's
			// type goes into MetaClass as the limit on which class it may be.
			Property->PropertyClass = UClass::StaticClass();
			Property->MetaClass = const_cast<UClass*>(Cast<UClass>(TypeObject));
			return Property;
		}
		case EPropertyBagPropertyType::SoftObject:
		{
			TUniquePtr<FSoftObjectProperty> Property = MakeUnique<FSoftObjectProperty>(NoOwner, Desc.Name);
			Property->PropertyClass = const_cast<UClass*>(Cast<UClass>(TypeObject));
			return Property;
		}
		default: return nullptr;
		}
	}

	bool SameDesc(const FPropertyBagPropertyDesc& A, const FPropertyBagPropertyDesc& B)
	{
		// Flags and IDs are left out, so AddProperty keeps a value when only those change.
		return A.Name == B.Name && A.ValueType == B.ValueType && A.ValueTypeObject == B.ValueTypeObject && A.ContainerTypes == B.ContainerTypes;
	}
}

FInstancedPropertyBag::FInstancedPropertyBag(const FInstancedPropertyBag& Other)
{
	// Shares the layout with Other and copies the values into a new block.
	SetLayout(Other.Layout, &Other);
}

FInstancedPropertyBag::FInstancedPropertyBag(FInstancedPropertyBag&& Other)
	: Layout(MoveTemp(Other.Layout))
	, Memory(Other.Memory)
{
	// Other is left as a valid empty bag, so its destructor does not free the block now held here.
	Other.Layout.Reset();
	Other.Memory = nullptr;
}

FInstancedPropertyBag& FInstancedPropertyBag::operator=(const FInstancedPropertyBag& Other)
{
	if (this != &Other)
	{
		SetLayout(Other.Layout, &Other);
	}
	return *this;
}

FInstancedPropertyBag& FInstancedPropertyBag::operator=(FInstancedPropertyBag&& Other)
{
	if (this != &Other)
	{
		// Has to come before Layout is replaced, since the old values are destroyed through the
		// old layout.
		FreeMemory();
		Layout = MoveTemp(Other.Layout);
		Memory = Other.Memory;
		Other.Layout.Reset();
		Other.Memory = nullptr;
	}
	return *this;
}

FInstancedPropertyBag::~FInstancedPropertyBag()
{
	FreeMemory();
}

int32 FInstancedPropertyBag::GetNumPropertiesInType() const
{
	return Layout ? Layout->Properties.Num() : 0;
}

TConstArrayView<FInstancedPropertyBag::FProperty> FInstancedPropertyBag::GetProperties() const
{
	// The view points into the layout, so it must not be used after the bag changes or drops that
	// layout.
	return Layout ? TConstArrayView<FProperty>(Layout->Properties) : TConstArrayView<FProperty>();
}

const FInstancedPropertyBag::FProperty* FInstancedPropertyBag::FindPropertyByName(const FName Name) const
{
	return Layout ? Layout->Properties.FindByPredicate([&](const FProperty& Property) { return Property.Desc.Name == Name; }) : nullptr;
}

const FInstancedPropertyBag::FProperty* FInstancedPropertyBag::FindPropertyByID(const FGuid& ID) const
{
	return Layout ? Layout->Properties.FindByPredicate([&](const FProperty& Property) { return Property.ID == ID; }) : nullptr;
}

// Adds a property or replaces the one of the same name in its place. The layout is rebuilt as a
// whole because a new type can shift the offsets after it. With {A: Int32, B: Float}, adding A as
// Double gives {A: Double, B: Float}; B keeps its value and A starts at its default.
void FInstancedPropertyBag::AddProperty(const FPropertyBagPropertyDesc& Desc, const FGuid& ID)
{
	TArray<TTuple<FPropertyBagPropertyDesc, FGuid>> Descs;
	bool bReplaced = false;
	for (const FProperty& Property : GetProperties())
	{
		if (Property.Desc.Name == Desc.Name)
		{
			Descs.Add({Desc, ID});
			bReplaced = true;
		}
		else
		{
			Descs.Add({Property.Desc, Property.ID});
		}
	}
	if (!bReplaced)
	{
		Descs.Add({Desc, ID});
	}

	// Keeps the old layout and values alive until the copying below is done, and leaves this bag
	// empty for SetLayout.
	FInstancedPropertyBag Old = MoveTemp(*this);
	SetLayout(MakeLayout(Descs), nullptr);
	// Values survive for properties whose name and type are unchanged.
	for (const FProperty& Property : GetProperties())
	{
		const FProperty* Previous = Old.FindPropertyByName(Property.Desc.Name);
		// Properties without storage have nothing to copy, and a changed type leaves the new value
		// at its default.
		if (Property.CachedProperty && Previous && Previous->CachedProperty && SameDesc(Previous->Desc, Property.Desc))
		{
			// Each side uses its own property to find the value, since the offsets may differ
			// between the layouts.
			Property.CachedProperty->CopyCompleteValue(Property.CachedProperty->ContainerPtrToValuePtr<void>(Memory), Previous->CachedProperty->ContainerPtrToValuePtr<void>(Old.Memory));
		}
	}
}

TSharedRef<const FInstancedPropertyBag::FLayout> FInstancedPropertyBag::MakeLayout(TConstArrayView<TTuple<FPropertyBagPropertyDesc, FGuid>> Descs)
{
	const TSharedRef<FLayout> NewLayout = MakeShared<FLayout>();
	for (const TTuple<FPropertyBagPropertyDesc, FGuid>& It : Descs)
	{
		FProperty& Property = NewLayout->Properties.AddDefaulted_GetRef();
		Property.Desc = It.Get<0>();
		Property.ID = It.Get<1>();
		TUniquePtr<::FProperty> Reflected = MakeProperty(Property.Desc);
		// An unsupported type keeps its description in the bag but takes no space.
		if (!Reflected)
		{
			continue;
		}
		const int32 Alignment = FMath::Max(Reflected->GetMinAlignment(), 1);
		// Rounds up to the type's alignment: a Bool, a Double and an Int32 land at offsets 0, 8
		// and 16, for a size of 20 and an alignment of 8.
		Reflected->Offset_Internal = Align(NewLayout->Size, Alignment);
		NewLayout->Size = Reflected->Offset_Internal + Reflected->GetSize();
		// The block needs the strictest alignment among its members for these offsets to hold in
		// memory.
		NewLayout->Alignment = FMath::Max(NewLayout->Alignment, Alignment);
		Property.CachedProperty = Reflected.Get();
		NewLayout->Owned.Add(MoveTemp(Reflected));
	}
	return NewLayout;
}

void FInstancedPropertyBag::Reset()
{
	FreeMemory();
	Layout.Reset();
}

void FInstancedPropertyBag::InitializeFromBagStruct(const FInstancedPropertyBag& Other)
{
	// Takes only the shape of Other; the values start at their defaults, even when Other is this
	// bag.
	SetLayout(Other.Layout, nullptr);
}

void FInstancedPropertyBag::SetLayout(const TSharedPtr<const FLayout>& NewLayout, const FInstancedPropertyBag* ValuesFrom)
{
	// NewLayout may be owned by ValuesFrom == this only through the copy paths, which exclude self.
	const TSharedPtr<const FLayout> Keep = NewLayout;
	// Runs while Layout still describes the current block.
	FreeMemory();
	Layout = Keep;
	// A layout without properties is stored as no layout at all, so an empty bag has neither a
	// layout nor memory.
	if (!Layout || Layout->Properties.Num() == 0)
	{
		Layout.Reset();
		return;
	}
	// The minimum of one byte covers a layout in which no property has storage.
	Memory = static_cast<uint8*>(FMemory::Malloc(FMath::Max(Layout->Size, 1), Layout->Alignment));
	for (const TUniquePtr<::FProperty>& Property : Layout->Owned)
	{
		// Values are constructed before being copied over. The same property addresses both
		// blocks, so ValuesFrom must use this very layout.
		Property->InitializeValue_InContainer(Memory);
		if (ValuesFrom && ValuesFrom->Memory)
		{
			Property->CopyCompleteValue(Property->ContainerPtrToValuePtr<void>(Memory), Property->ContainerPtrToValuePtr<void>(ValuesFrom->Memory));
		}
	}
}

void FInstancedPropertyBag::FreeMemory()
{
	// Destroys the values and frees the block but leaves Layout set, so callers go on to replace
	// or reset it.
	if (Memory && Layout)
	{
		for (const TUniquePtr<::FProperty>& Property : Layout->Owned)
		{
			Property->DestroyValue_InContainer(Memory);
		}
	}
	FMemory::Free(Memory);
	Memory = nullptr;
}

// Compares by position, so two bags with the same properties in a different order are not
// identical.
bool FInstancedPropertyBag::Identical(const FInstancedPropertyBag* Other, const uint32 PortFlags) const
{
	if (!Other || GetNumPropertiesInType() != Other->GetNumPropertiesInType())
	{
		return false;
	}
	for (int32 Index = 0; Index < GetNumPropertiesInType(); Index++)
	{
		const FProperty& A = GetProperties()[Index];
		const FProperty& B = Other->GetProperties()[Index];
		// The negations compare only whether both sides have storage, not the pointers, which
		// differ between separately built layouts.
		if (!SameDesc(A.Desc, B.Desc) || A.ID != B.ID || !A.CachedProperty != !B.CachedProperty)
		{
			return false;
		}
		if (A.CachedProperty && !A.CachedProperty->Identical(A.CachedProperty->ContainerPtrToValuePtr<void>(Memory), B.CachedProperty->ContainerPtrToValuePtr<void>(Other->Memory), PortFlags))
		{
			return false;
		}
	}
	return true;
}

// Layout in the archive is the property count, the descriptions, then the values. Problems are
// reported through the archive's error state while the return value stays true, and a failed load
// leaves the bag empty.
bool FInstancedPropertyBag::Serialize(FArchive& Ar)
{
	int32 Num = GetNumPropertiesInType();
	Ar << Num;
	if (Ar.IsLoading())
	{
		// Done before any check, so an early exit does not leave old values behind.
		Reset();
		// Every property takes at least a name, a type and an ID.
		if (Num < 0 || (Ar.TotalSize() > 0 && int64(Num) * 4 > Ar.TotalSize() - Ar.Tell()))
		{
			// A count of 1,000 with 3,999 bytes left ends up here. The product is taken in 64 bits
			// so that a huge count cannot overflow, and an archive that reports no size skips this
			// part of the test.
			Ar.SetError();
			return true;
		}
		TArray<TTuple<FPropertyBagPropertyDesc, FGuid>> Descs;
		for (int32 Index = 0; Index < Num && !Ar.IsError(); Index++)
		{
			FPropertyBagPropertyDesc Desc;
			FGuid ID;
			uint8 ValueType = 0;
			FString TypeObjectPath;
			uint64 Flags = 0;
			int32 NumContainers = 0;
			Ar << Desc.Name << ValueType << TypeObjectPath << Flags << ID << NumContainers;
			// Checked before the number is cast to the enum. The limit of 8 containers also bounds
			// how deep MakeProperty recurses.
			if (ValueType > uint8(EPropertyBagPropertyType::UInt64) || NumContainers < 0 || NumContainers > 8)
			{
				Ar.SetError();
				break;
			}
			// A type that is gone would leave its value unread and the rest misread.
			UObject* TypeObject = TypeObjectPath.IsEmpty() ? nullptr : FSoftObjectPath(TypeObjectPath).ResolveObject();
			// An empty path means the property has no type object, which is fine. ResolveObject
			// finds only objects already in memory, so a type that is not loaded counts as an
			// error too.
			if (!TypeObjectPath.IsEmpty() && !TypeObject)
			{
				Ar.SetError();
				break;
			}
			for (int32 Container = 0; Container < NumContainers; Container++)
			{
				uint8 ContainerType = 0;
				Ar << ContainerType;
				if (ContainerType > uint8(EPropertyBagContainerType::Set))
				{
					// The loop runs on for the few containers left; the error then ends the outer
					// loop and keeps the layout from being built.
					Ar.SetError();
				}
				Desc.ContainerTypes.Add(EPropertyBagContainerType(ContainerType));
			}
			Desc.ValueType = EPropertyBagPropertyType(ValueType);
			Desc.ValueTypeObject = TypeObject;
			Desc.PropertyFlags = EPropertyFlags(Flags);
			// A name given twice keeps its first place and its last type, as AddProperty does.
			TTuple<FPropertyBagPropertyDesc, FGuid>* Existing = Descs.FindByPredicate([&](const TTuple<FPropertyBagPropertyDesc, FGuid>& It) { return It.Get<0>().Name == Desc.Name; });
			if (Existing)
			{
				*Existing = {Desc, ID};
			}
			else
			{
				Descs.Add({Desc, ID});
			}
		}
		// Values are read into a separate bag, so an error halfway through does not leave this one
		// partly filled.
		FInstancedPropertyBag Loaded;
		if (!Ar.IsError())
		{
			Loaded.SetLayout(MakeLayout(Descs), nullptr);
			for (const FProperty& Property : Loaded.GetProperties())
			{
				// Properties without storage are skipped here and when saving alike, which keeps
				// the values that follow aligned with the stream.
				if (Property.CachedProperty)
				{
					Property.CachedProperty->SerializeItem(Ar, Property.CachedProperty->ContainerPtrToValuePtr<void>(Loaded.Memory));
				}
			}
		}
		if (!Ar.IsError())
		{
			*this = MoveTemp(Loaded);
		}
		return true;
	}

	for (const FProperty& Property : GetProperties())
	{
		// The archive operator takes references it may write to, so the fields are copied into
		// locals first.
		FName Name = Property.Desc.Name;
		uint8 ValueType = uint8(Property.Desc.ValueType);
		FString TypeObjectPath = Property.Desc.ValueTypeObject ? FSoftObjectPath(Property.Desc.ValueTypeObject).ToString() : FString();
		uint64 Flags = uint64(Property.Desc.PropertyFlags);
		FGuid ID = Property.ID;
		int32 NumContainers = Property.Desc.ContainerTypes.Num();
		// The order and widths here must match the reads in the loading branch.
		Ar << Name << ValueType << TypeObjectPath << Flags << ID << NumContainers;
		for (const EPropertyBagContainerType Container : Property.Desc.ContainerTypes)
		{
			uint8 ContainerType = uint8(Container);
			Ar << ContainerType;
		}
	}
	// A second pass, because loading needs every description before it can place the first value.
	for (const FProperty& Property : GetProperties())
	{
		if (Property.CachedProperty)
		{
			Property.CachedProperty->SerializeItem(Ar, Property.CachedProperty->ContainerPtrToValuePtr<void>(Memory));
		}
	}
	return true;
}
