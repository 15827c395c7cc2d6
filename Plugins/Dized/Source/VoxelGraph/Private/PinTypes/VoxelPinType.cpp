/*
 * Describes a pin's value type as a kind, an optional reflected field (enumeration, class or
 * structure) and two flags, buffer and buffer array. Types are built from reflected properties,
 * editor pin types or saved data; for function parameters, editor pin types and saved data, Fixup
 * then turns a buffer structure into its element type with the buffer flag set. The compatibility
 * tests rest on CanBeUsedAs, which CanBeCastedTo and CanBeLinkedTo extend with their own rules.
 * GetExposedType gives the form a user edits, which property bag descriptions are made from, and
 * GetRuntimeType maps object types to structures.
 */
#include "PinTypes/VoxelPinType.h"
#include "Buffers/VoxelBuffer.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "PinValues/VoxelPinValueOps.h"
#include "PinTypes/VoxelSeed.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/CustomVersion.h"
#include "UObject/UnrealType.h"
#include "Templates/Casts.h"

namespace
{
	// Assets saved by older builds carry this version; nothing reads it back, pin types
	// have no serializer of their own.
	const FCustomVersionRegistration GRegisterVoxelPinTypeCustomVersion(
		FGuid(0xFEDF91A2, 0x4CD4A616, 0xE6623F39, 0xB74053B3),
		1,
		TEXT("VoxelPinTypeVer"));

	// Null and fields that are not structures give false, so callers can pass a field of any kind.
	bool IsBufferStruct(const UField* Field)
	{
		const UScriptStruct* Struct = Cast<UScriptStruct>(Field);
		return Struct && Struct->IsChildOf(FVoxelBuffer::StaticStruct());
	}
}

// Kind and field are stored unchecked; a pair that does not belong together is only told apart
// later by IsValid.
FVoxelPinType FVoxelPinType::Make(const EVoxelPinInternalType Type, const UField* Field)
{
	FVoxelPinType Result;
	Result.InternalType = Type;
	Result.PrivateInternalField = const_cast<UField*>(Field);
	return Result;
}

// A property that matches no branch leaves the default type. Fixup is not run here, so a buffer
// structure stays a structure type, which IsValid refuses.
FVoxelPinType::FVoxelPinType(const FProperty& Property)
{
	// The element goes through this same constructor and is then flagged: an array of floats
	// becomes Float with both the buffer and the array flag set.
	if (const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(&Property))
	{
		*this = FVoxelPinType(*ArrayProperty->Inner).GetBufferArrayType();
	}
	else if (CastField<FBoolProperty>(&Property)) { *this = Make(EVoxelPinInternalType::Bool); }
	else if (CastField<FFloatProperty>(&Property)) { *this = Make(EVoxelPinInternalType::Float); }
	else if (CastField<FDoubleProperty>(&Property)) { *this = Make(EVoxelPinInternalType::Double); }
	else if (CastField<FUInt16Property>(&Property)) { *this = Make(EVoxelPinInternalType::UInt16); }
	else if (CastField<FIntProperty>(&Property)) { *this = Make(EVoxelPinInternalType::Int32); }
	else if (CastField<FInt64Property>(&Property)) { *this = Make(EVoxelPinInternalType::Int64); }
	else if (CastField<FNameProperty>(&Property)) { *this = Make(EVoxelPinInternalType::Name); }
	else if (const FByteProperty* ByteProperty = CastField<FByteProperty>(&Property)) { *this = MakeEnum(ByteProperty->Enum); }
	else if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(&Property)) { *this = MakeEnum(EnumProperty->GetEnum()); }
	// Class properties derive from object properties: test them first.
	else if (const FClassProperty* ClassProperty = CastField<FClassProperty>(&Property)) { *this = MakeClass(ClassProperty->MetaClass); }
	else if (const FSoftClassProperty* SoftClassProperty = CastField<FSoftClassProperty>(&Property)) { *this = MakeClass(SoftClassProperty->MetaClass); }
	else if (const FObjectProperty* ObjectProperty = CastField<FObjectProperty>(&Property)) { *this = MakeObject(ObjectProperty->PropertyClass); }
	else if (const FSoftObjectProperty* SoftObjectProperty = CastField<FSoftObjectProperty>(&Property)) { *this = MakeObject(SoftObjectProperty->PropertyClass); }
	else if (const FStructProperty* StructProperty = CastField<FStructProperty>(&Property)) { *this = MakeStruct(StructProperty->Struct); }
}

// Runs Fixup after the property constructor, so a parameter declared as a buffer structure comes
// out as a buffer of its element type.
FVoxelPinType FVoxelPinType::MakeFromFunctionProperty(const FProperty& Property)
{
	const FStructProperty* StructProperty = CastField<FStructProperty>(&Property);
	// A runtime pin value can hold different types, so the parameter's structure says nothing
	// about the pin and it becomes a wildcard.
	if (StructProperty && StructProperty->Struct == FVoxelRuntimePinValue::StaticStruct())
	{
		return MakeWildcard();
	}
	FVoxelPinType Result(Property);
	Result.Fixup();
	return Result;
}

// Class properties need no entry: FClassProperty derives from FObjectProperty and
// FSoftClassProperty from FSoftObjectProperty, and IsA accepts derived classes.
bool FVoxelPinType::IsSupportedProperty(const FProperty& Property)
{
	return
		Property.IsA<FArrayProperty>() ||
		Property.IsA<FBoolProperty>() ||
		Property.IsA<FFloatProperty>() ||
		Property.IsA<FDoubleProperty>() ||
		Property.IsA<FUInt16Property>() ||
		Property.IsA<FIntProperty>() ||
		Property.IsA<FInt64Property>() ||
		Property.IsA<FNameProperty>() ||
		Property.IsA<FByteProperty>() ||
		Property.IsA<FEnumProperty>() ||
		Property.IsA<FObjectProperty>() ||
		Property.IsA<FSoftObjectProperty>() ||
		Property.IsA<FStructProperty>();
}

// Keeps kind and field and clears both flags, so a uniform type comes back unchanged.
FVoxelPinType FVoxelPinType::GetInnerType() const
{
	FVoxelPinType Result = *this;
	Result.bIsBuffer = false;
	Result.bIsBufferArray = false;
	return Result;
}

// Starting from the inner type drops the array flag: a Float buffer array becomes a plain Float
// buffer.
FVoxelPinType FVoxelPinType::GetBufferType() const
{
	FVoxelPinType Result = GetInnerType();
	Result.bIsBuffer = true;
	return Result;
}

// Going through GetBufferType keeps the rule that a buffer array also has its buffer flag set;
// code that tests only bIsBuffer relies on it.
FVoxelPinType FVoxelPinType::GetBufferArrayType() const
{
	FVoxelPinType Result = GetBufferType();
	Result.bIsBufferArray = true;
	return Result;
}

// Checks that the field suits the kind. The flags are not looked at, so a type and its inner type
// are valid or invalid together, which ToString relies on.
bool FVoxelPinType::IsValid() const
{
	const UField* Field = PrivateInternalField;
	switch (InternalType)
	{
	case EVoxelPinInternalType::Wildcard: return true;
	case EVoxelPinInternalType::Bool:
	case EVoxelPinInternalType::Float:
	case EVoxelPinInternalType::Double:
	case EVoxelPinInternalType::UInt16:
	case EVoxelPinInternalType::Int32:
	case EVoxelPinInternalType::Int64:
	case EVoxelPinInternalType::Name: return Field == nullptr;
	// A byte without an enumeration is a plain number, so null is accepted here, unlike for
	// classes, objects and structures.
	case EVoxelPinInternalType::Byte: return Field == nullptr || Field->IsA<UEnum>();
	case EVoxelPinInternalType::Class:
	case EVoxelPinInternalType::Object: return Cast<UClass>(Field) != nullptr;
	// Buffers are expressed by the flag over an element type; a buffer structure as the field is a
	// form that Fixup has yet to convert.
	case EVoxelPinInternalType::Struct: return Cast<UScriptStruct>(Field) != nullptr && !IsBufferStruct(Field);
	default: return false;
	}
}

// The test has a direction: this type must be the same as Other or more derived. A UTexture2D
// object can be used as UTexture, but not the reverse.
bool FVoxelPinType::CanBeUsedAs(const FVoxelPinType& Other) const
{
	if (InternalType != Other.InternalType)
	{
		return false;
	}
	if (*this == Other)
	{
		return true;
	}
	// A buffer array and a plain buffer of one inner type are interchangeable.
	if (bIsBuffer != Other.bIsBuffer)
	{
		return false;
	}

	switch (InternalType)
	{
	// The field is not compared for these kinds: a byte of one enumeration passes for another, and
	// one class type for another. CanBeLinkedTo adds the stricter class test.
	case EVoxelPinInternalType::Byte:
	case EVoxelPinInternalType::Class: return true;
	case EVoxelPinInternalType::Object:
	{
		const UClass* Class = Cast<UClass>(GetInternalField());
		const UClass* OtherClass = Cast<UClass>(Other.GetInternalField());
		return Class && OtherClass && Class->IsChildOf(OtherClass);
	}
	case EVoxelPinInternalType::Struct:
	{
		const UScriptStruct* Struct = Cast<UScriptStruct>(GetInternalField());
		const UScriptStruct* OtherStruct = Cast<UScriptStruct>(Other.GetInternalField());
		return Struct && OtherStruct && Struct->IsChildOf(OtherStruct);
	}
	// The remaining kinds carry no field, so with kind and buffer flag already equal they match
	// when both fields are null.
	default: return GetInternalField() == nullptr && Other.GetInternalField() == nullptr;
	}
}

// Adds the widening from Float to Double to CanBeUsedAs. Double to Float is not accepted, and a
// uniform value does not cast to a buffer.
bool FVoxelPinType::CanBeCastedTo(const FVoxelPinType& Other) const
{
	if (InternalType == EVoxelPinInternalType::Float &&
		Other.InternalType == EVoxelPinInternalType::Double &&
		bIsBuffer == Other.bIsBuffer)
	{
		return true;
	}
	return CanBeUsedAs(Other);
}

bool FVoxelPinType::CanBeLinkedTo(const FVoxelPinType& Other) const
{
	// CanBeUsedAs lets a buffer array pass for a plain buffer, so links have to compare the array
	// flag themselves.
	if (bIsBufferArray != Other.bIsBufferArray)
	{
		return false;
	}
	// A uniform value may feed a buffer pin.
	if (!CanBeUsedAs(Other) && !CanBeUsedAs(Other.GetInnerType()))
	{
		return false;
	}
	// For the other kinds CanBeUsedAs has already settled the matter. With Float to Float Buffer,
	// the first test fails on the buffer flag and the second, against the inner Float, succeeds;
	// Float Buffer to Float fails both.
	if (InternalType != EVoxelPinInternalType::Class)
	{
		return true;
	}
	// Usable-as accepts any class for a class pin; a link needs the real relation.
	const UClass* Class = Cast<UClass>(GetInternalField());
	const UClass* OtherClass = Cast<UClass>(Other.GetInternalField());
	// A class type without a class on either side is refused, although CanBeUsedAs would let it
	// through.
	return Class && OtherClass && Class->IsChildOf(OtherClass);
}

FString FVoxelPinType::ToString() const
{
	// Must come first: the Class, Object and Struct cases below dereference the field, and only a
	// valid type is sure to have one.
	if (!IsValid())
	{
		return TEXT("INVALID");
	}
	// The inner type has both flags cleared, so this recurses once: Int32 as a buffer reads
	// "Integer Buffer", as a buffer array "Integer Array".
	if (bIsBuffer)
	{
		return GetInnerType().ToString() + (bIsBufferArray ? TEXT(" Array") : TEXT(" Buffer"));
	}

	FString Result;
	switch (InternalType)
	{
	case EVoxelPinInternalType::Bool: Result = TEXT("Boolean"); break;
	case EVoxelPinInternalType::Float: Result = TEXT("Float"); break;
	case EVoxelPinInternalType::Double: Result = TEXT("Double"); break;
	case EVoxelPinInternalType::UInt16: Result = TEXT("uint16"); break;
	case EVoxelPinInternalType::Int32: Result = TEXT("Integer"); break;
	case EVoxelPinInternalType::Int64: Result = TEXT("Integer 64"); break;
	case EVoxelPinInternalType::Name: Result = TEXT("Name"); break;
	case EVoxelPinInternalType::Byte: Result = PrivateInternalField ? PrivateInternalField->GetName() : FString(TEXT("Byte")); break;
	case EVoxelPinInternalType::Class: Result = PrivateInternalField->GetName() + TEXT(" Class"); break;
	case EVoxelPinInternalType::Object: Result = PrivateInternalField->GetName(); break;
	case EVoxelPinInternalType::Struct:
	{
		// Looked up once, on first use, and kept. If a lookup finds nothing, the null test below
		// skips it and the structure's own name is used.
		static const UScriptStruct* const Int64Point = FVoxelUtilities::FindCoreUObjectStruct(TEXT("Int64Point"));
		static const UScriptStruct* const Int64Vector = FVoxelUtilities::FindCoreUObjectStruct(TEXT("Int64Vector"));
		static const UScriptStruct* const Int64Vector4 = FVoxelUtilities::FindCoreUObjectStruct(TEXT("Int64Vector4"));
		const UField* Struct = PrivateInternalField;
		if (Int64Point && Struct == Int64Point) { Result = TEXT("Int64 Point"); }
		else if (Int64Vector && Struct == Int64Vector) { Result = TEXT("Int64 Vector"); }
		else if (Int64Vector4 && Struct == Int64Vector4) { Result = TEXT("Int64 Vector 4"); }
		else { Result = Struct->GetName(); }
		break;
	}
	// Wildcard is the one valid kind without a case above; the others were turned away by IsValid.
	default: Result = TEXT("Wildcard"); break;
	}

	Result.RemoveFromStart(TEXT("Dized "), ESearchCase::IgnoreCase);
	Result.RemoveFromStart(TEXT("EVoxel "), ESearchCase::IgnoreCase);
	return Result;
}

// Wildcards and buffer arrays have no default. Uniform structures may decide through their
// operations; types without such operations, plain buffers included, have one.
bool FVoxelPinType::HasPinDefaultValue() const
{
	if (IsWildcard() || bIsBufferArray)
	{
		return false;
	}
	if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(*this, EVoxelPinValueOpsUsage::HasPinDefaultValue))
	{
		return Ops->HasPinDefaultValue();
	}
	return true;
}

// The order of the tests decides: flags first, then the seed structure, then the type's
// operations, then the object pin types. A type that none of them claims is exposed as itself.
FVoxelPinType FVoxelPinType::GetExposedType() const
{
	if (bIsBufferArray)
	{
		return GetInnerExposedType().GetBufferArrayType();
	}
	if (bIsBuffer)
	{
		// A computed buffer is edited as one value.
		return GetInnerExposedType();
	}
	if (InternalType == EVoxelPinInternalType::Struct && GetInternalField() == FVoxelSeed::StaticStruct())
	{
		return MakeStruct(FVoxelExposedSeed::StaticStruct());
	}
	if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(*this, EVoxelPinValueOpsUsage::GetExposedType))
	{
		return Ops->GetExposedType();
	}
	if (InternalType == EVoxelPinInternalType::Struct)
	{
		// A structure that stands for an asset is edited as an object reference;
		// FVoxelCurveRefPinType, for one, allows UCurveFloat.
		if (const TSharedRef<const FVoxelObjectPinType>* PinType = FVoxelObjectPinType::GetStructToPinType().Find(Cast<UScriptStruct>(GetInternalField())))
		{
			return MakeObject((*PinType)->GetAllowedClass());
		}
	}
	return *this;
}

// Maps uniform objects to the structure that represents them; buffers and other kinds come back
// unchanged.
FVoxelPinType FVoxelPinType::GetRuntimeType() const
{
	if (bIsBuffer || InternalType != EVoxelPinInternalType::Object)
	{
		return *this;
	}

	const TMap<const UClass*, TArray<TSharedRef<const FVoxelObjectPinType>>>& ClassToPinTypes = FVoxelObjectPinType::GetClassToPinTypes();
	// Walks from the class up through its parents, so the nearest registered class wins and a
	// subclass without an entry uses its parent's.
	for (const UClass* Class = Cast<UClass>(GetInternalField()); Class; Class = Class->GetSuperClass())
	{
		if (const TArray<TSharedRef<const FVoxelObjectPinType>>* PinTypes = ClassToPinTypes.Find(Class))
		{
			// An empty list does not end the search, and where a class has several pin types the
			// first one is taken.
			if (PinTypes->Num() > 0)
			{
				return MakeStruct((*PinTypes)[0]->GetStruct());
			}
		}
	}
	// No class, or no registered class up the chain: nothing to map it to.
	return *this;
}

FPropertyBagPropertyDesc FVoxelPinType::MakePropertyBagPropertyDesc() const
{
	if (!IsValid())
	{
		return {};
	}

	// The description is built for the exposed type, by recursion until a type exposes as itself.
	// A chain of exposed types must therefore end in such a type, or the recursion would not stop.
	const FVoxelPinType ExposedInnerType = GetInnerExposedType();
	if (ExposedInnerType != *this)
	{
		FPropertyBagPropertyDesc Result = ExposedInnerType.MakePropertyBagPropertyDesc();
		// The recursion worked on an inner type and lost the flags, so the container is put back
		// here. A plain buffer gets none, as it is edited as one value.
		if (bIsBufferArray)
		{
			Result.ContainerTypes = { EPropertyBagContainerType::Array };
		}
		return Result;
	}

	FPropertyBagPropertyDesc Result;
	switch (InternalType)
	{
	case EVoxelPinInternalType::Bool: Result.ValueType = EPropertyBagPropertyType::Bool; break;
	case EVoxelPinInternalType::Float: Result.ValueType = EPropertyBagPropertyType::Float; break;
	case EVoxelPinInternalType::Double: Result.ValueType = EPropertyBagPropertyType::Double; break;
	case EVoxelPinInternalType::Int32: Result.ValueType = EPropertyBagPropertyType::Int32; break;
	case EVoxelPinInternalType::Int64: Result.ValueType = EPropertyBagPropertyType::Int64; break;
	case EVoxelPinInternalType::Name: Result.ValueType = EPropertyBagPropertyType::Name; break;
	case EVoxelPinInternalType::Byte: Result.ValueType = PrivateInternalField ? EPropertyBagPropertyType::Enum : EPropertyBagPropertyType::Byte; break;
	case EVoxelPinInternalType::Class: Result.ValueType = EPropertyBagPropertyType::Class; break;
	case EVoxelPinInternalType::Object: Result.ValueType = EPropertyBagPropertyType::Object; break;
	case EVoxelPinInternalType::Struct: Result.ValueType = EPropertyBagPropertyType::Struct; break;
	// Kinds without a case, UInt16 and Wildcard among them, give an empty description.
	default: return {};
	}
	// Null for the simple kinds; otherwise the enumeration, class or structure that completes the
	// value type.
	Result.ValueTypeObject = GetInternalField();
	Result.PropertyFlags = CPF_Edit;
	return Result;
}

// Packs the type into editor fields that MakeFromEdGraphPinType unpacks, so both must change
// together. A Float buffer array becomes category "Float", subcategory "Array" and an array
// container.
FEdGraphPinType FVoxelPinType::GetEdGraphPinType() const
{
	return FEdGraphPinType(
		FName(StaticEnum<EVoxelPinInternalType>()->GetNameStringByValue(int64(InternalType))),
		bIsBufferArray ? FName(TEXT("Array")) : FName(),
		GetInternalField(),
		bIsBuffer ? EPinContainerType::Array : EPinContainerType::None);
}

FVoxelPinType FVoxelPinType::MakeFromEdGraphPinType(const FEdGraphPinType& PinType)
{
	if (PinType == FEdGraphPinType())
	{
		return {};
	}

	const UEnum* Enum = StaticEnum<EVoxelPinInternalType>();
	const int64 Value = Enum->GetValueByNameString(PinType.PinCategory.ToString());
	// An unknown category name gives a negative value. The upper bound depends on the order of the
	// enumeration: a kind declared after Struct is turned into the default type, here and in
	// PostSerialize.
	if (Value < 0 || Value > int64(EVoxelPinInternalType::Struct))
	{
		return {};
	}

	FVoxelPinType Result;
	Result.InternalType = EVoxelPinInternalType(Value);
	Result.bIsBuffer = PinType.IsArray();
	// The subcategory counts only together with an array container, so an array flag cannot appear
	// without the buffer flag.
	Result.bIsBufferArray = Result.bIsBuffer && PinType.PinSubCategory == FName(TEXT("Array"));
	// An object that is not a field becomes null, and Fixup then resets the kinds that need one.
	Result.PrivateInternalField = Cast<UField>(PinType.PinSubCategoryObject);
	Result.Fixup();
	return Result;
}

// Works in two steps, buffer structures first, so that the check for an absent field also covers
// the converted type. A type that cannot be repaired becomes the default type.
void FVoxelPinType::Fixup()
{
	if (IsBufferStruct(PrivateInternalField))
	{
		// Old assets named buffers by their structure: keep the array flag, take the element type.
		const bool bWasBufferArray = bIsBufferArray;
		*this = FVoxelBuffer::FindInnerType(CastChecked<UScriptStruct>(PrivateInternalField.Get())).GetBufferType();
		// GetBufferType cleared the array flag, hence the copy taken before. If no element type
		// was found, the whole type is reset.
		bIsBufferArray = bWasBufferArray && InternalType != EVoxelPinInternalType::Invalid;
		if (InternalType == EVoxelPinInternalType::Invalid)
		{
			*this = {};
		}
	}
	// These kinds mean nothing without their field, which can be null when what it referred to did
	// not load. Byte is left out because a null enumeration is valid there.
	if ((InternalType == EVoxelPinInternalType::Class ||
		InternalType == EVoxelPinInternalType::Object ||
		InternalType == EVoxelPinInternalType::Struct) &&
		!PrivateInternalField)
	{
		*this = {};
	}
}

void FVoxelPinType::PostSerialize(const FArchive& Ar)
{
	// Has to run before the validity test, which refuses buffer structures that Fixup can still
	// convert.
	Fixup();
	if (IsValid())
	{
		// What a round trip through the editor pin type gives (normalised flags, no object
		// that is not a field), without looking the kind up by name for every stored type.
		if (InternalType > EVoxelPinInternalType::Struct)
		{
			*this = {};
			return;
		}
		FVoxelPinType Result;
		Result.InternalType = InternalType;
		Result.bIsBuffer = bIsBuffer;
		// Drops an array flag stored without its buffer flag.
		Result.bIsBufferArray = bIsBuffer && bIsBufferArray;
		// Going through UObject makes Cast test the object's actual class instead of starting from
		// the declared UField type.
		Result.PrivateInternalField = Cast<UField>(static_cast<UObject*>(GetInternalField()));
		Result.Fixup();
		*this = Result;
	}
}

uint32 GetTypeHash(const FVoxelPinType& Type)
{
	// Bit 0 holds the array flag, bit 1 the buffer flag, and the kind starts at bit 9, so they do
	// not overlap. Kind 2 with both flags set gives 1024 + 2 + 1 = 1027.
	const uint64 Key =
		((uint64(Type.InternalType) << 9) + (uint64(Type.bIsBuffer) << 1)) |
		uint64(Type.bIsBufferArray);
	const uint64 A = FVoxelUtilities::MurmurHash64(FVoxelUtilities::HashSeed ^ Key);
	// The field is hashed by address, so the result holds only within this run of the process and
	// must not be saved.
	const uint64 B = FVoxelUtilities::MurmurHash64(reinterpret_cast<uint64>(Type.PrivateInternalField.Get()));
	// Adds the upper half of B into the lower one before the cut to 32 bits, which would otherwise
	// discard it.
	return uint32(A ^ (B + (B >> 32) * 23));
}
