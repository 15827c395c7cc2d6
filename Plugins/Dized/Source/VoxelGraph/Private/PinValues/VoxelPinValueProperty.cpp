/*
 * Moves pin values between FVoxelPinValue and the raw memory of reflected properties.
 * MakeFromProperty derives the pin type from the property and reads either one value or the
 * elements of an array; ExportToProperty goes the other way once the two types are known to agree.
 * Both end in a per-value pair, ReadUniformProperty and WriteUniformProperty, which pick a branch
 * by property kind and by stored type respectively. Memory must point at the property's own value,
 * not at the object or structure that contains it.
 */
#include "PinValues/VoxelPinValue.h"
#include "UObject/UnrealType.h"
#include "UObject/SoftObjectPtr.h"

namespace
{
	// A Float value may go into a double property of the same buffer-ness.
	bool CanExportAs(const FVoxelPinType& ValueType, const FVoxelPinType& PropertyType)
	{
		// Allowed because WriteUniformProperty can widen a float itself: a float array {1.5, 2}
		// fills an array of doubles with 1.5 and 2.0. Equal buffer-ness keeps a single float out
		// of an array.
		if (ValueType.GetInternalType() == EVoxelPinInternalType::Float &&
			PropertyType.GetInternalType() == EVoxelPinInternalType::Double &&
			ValueType.IsBuffer() == PropertyType.IsBuffer())
		{
			return true;
		}
		return ValueType.CanBeUsedAs(PropertyType);
	}
}

// A successful read fills the member that matches the property kind and leaves Type alone, so the
// value must already have been built with the property's type, as MakeFromProperty does.
void FVoxelPinValueBase::ReadUniformProperty(const FProperty& Property, const void* Memory)
{
	// Bools go through the property accessor because a bool may be one bit of a bitfield, which a
	// plain pointer read can't isolate.
	if (const FBoolProperty* BoolProperty = CastField<FBoolProperty>(&Property)) { bBool = BoolProperty->GetPropertyValue(Memory); }
	else if (CastField<FFloatProperty>(&Property)) { Float = *static_cast<const float*>(Memory); }
	else if (CastField<FDoubleProperty>(&Property)) { Double = *static_cast<const double*>(Memory); }
	else if (CastField<FUInt16Property>(&Property)) { UInt16 = *static_cast<const uint16*>(Memory); }
	else if (CastField<FIntProperty>(&Property)) { Int32 = *static_cast<const int32*>(Memory); }
	else if (CastField<FInt64Property>(&Property)) { Int64 = *static_cast<const int64*>(Memory); }
	else if (CastField<FNameProperty>(&Property)) { Name = *static_cast<const FName*>(Memory); }
	else if (CastField<FByteProperty>(&Property)) { Byte = *static_cast<const uint8*>(Memory); }
	else if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(&Property))
	{
		// Enums are stored in a single byte, so one backed by a wider integer turns the value back
		// into a default-constructed one.
		if (!CastField<FByteProperty>(EnumProperty->GetUnderlyingProperty()))
		{
			*this = FVoxelPinValueBase();
			return;
		}
		Byte = *static_cast<const uint8*>(Memory);
	}
	else if (CastField<FClassProperty>(&Property) || CastField<FSoftClassProperty>(&Property))
	{
		// Class properties are themselves object properties, so this branch has to precede the
		// general object one; otherwise the class would land in Object.
		Class = Cast<UClass>(CastField<FObjectPropertyBase>(&Property)->GetObjectPropertyValue(Memory));
	}
	else if (const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(&Property))
	{
		// Soft references resolve without loading.
		Object = ObjectProperty->GetObjectPropertyValue(Memory);
	}
	else if (const FStructProperty* StructProperty = CastField<FStructProperty>(&Property))
	{
		Struct.InitializeAs(StructProperty->Struct, Memory);
	}
	else
	{
		*this = FVoxelPinValueBase();
	}
}

// Writes nothing when the property's kind doesn't match the stored type; Memory then stays as it
// was and the caller gets no report.
void FVoxelPinValueBase::WriteUniformProperty(const FProperty& Property, void* Memory) const
{
	switch (Type.GetInternalType())
	{
	case EVoxelPinInternalType::Bool:
	{
		if (const FBoolProperty* BoolProperty = CastField<FBoolProperty>(&Property))
		{
			BoolProperty->SetPropertyValue(Memory, bBool);
		}
		return;
	}
	case EVoxelPinInternalType::Float:
	{
		if (CastField<FFloatProperty>(&Property)) { *static_cast<float*>(Memory) = Float; }
		else if (CastField<FDoubleProperty>(&Property)) { *static_cast<double*>(Memory) = Float; }
		return;
	}
	case EVoxelPinInternalType::Double: if (CastField<FDoubleProperty>(&Property)) { *static_cast<double*>(Memory) = Double; } return;
	case EVoxelPinInternalType::UInt16: if (CastField<FUInt16Property>(&Property)) { *static_cast<uint16*>(Memory) = UInt16; } return;
	case EVoxelPinInternalType::Int32: if (CastField<FIntProperty>(&Property)) { *static_cast<int32*>(Memory) = Int32; } return;
	case EVoxelPinInternalType::Int64: if (CastField<FInt64Property>(&Property)) { *static_cast<int64*>(Memory) = Int64; } return;
	case EVoxelPinInternalType::Name: if (CastField<FNameProperty>(&Property)) { *static_cast<FName*>(Memory) = Name; } return;
	case EVoxelPinInternalType::Byte:
	{
		const UEnum* Enum = GetEnum();
		if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(&Property))
		{
			// The enums must be the same, since equal numbers can name different entries in two
			// enums. The byte check matters because a one-byte write would set just part of a
			// wider enum.
			if (EnumProperty->GetEnum() == Enum && CastField<FByteProperty>(EnumProperty->GetUnderlyingProperty()))
			{
				*static_cast<uint8*>(Memory) = Byte;
			}
		}
		else if (const FByteProperty* ByteProperty = CastField<FByteProperty>(&Property))
		{
			if (ByteProperty->Enum == Enum)
			{
				*static_cast<uint8*>(Memory) = Byte;
			}
		}
		return;
	}
	case EVoxelPinInternalType::Class:
	{
		const UClass* BaseClass = Cast<UClass>(Type.GetInternalField());
		const UClass* MetaClass = nullptr;
		if (const FClassProperty* ClassProperty = CastField<FClassProperty>(&Property)) { MetaClass = ClassProperty->MetaClass; }
		else if (const FSoftClassProperty* SoftClassProperty = CastField<FSoftClassProperty>(&Property)) { MetaClass = SoftClassProperty->MetaClass; }
		// Tests the declared base class, not the class held: a value typed for pawns fits a
		// property whose meta class is AActor, but one typed for AActor doesn't fit a pawn
		// property, even while it holds a pawn class.
		if (MetaClass && BaseClass && BaseClass->IsChildOf(MetaClass))
		{
			CastField<FObjectPropertyBase>(&Property)->SetObjectPropertyValue(Memory, Class);
		}
		return;
	}
	case EVoxelPinInternalType::Object:
	{
		const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(&Property);
		const bool bObjectKind = CastField<FObjectProperty>(&Property) || CastField<FSoftObjectProperty>(&Property);
		const bool bClassKind = CastField<FClassProperty>(&Property) || CastField<FSoftClassProperty>(&Property);
		// FClassProperty derives from FObjectProperty, so the object test alone would let class
		// properties in. The property's class must be equal to the pin's, not merely related.
		if (ObjectProperty && bObjectKind && !bClassKind && ObjectProperty->PropertyClass == Type.GetInternalField())
		{
			ObjectProperty->SetObjectPropertyValue(Memory, Object);
		}
		return;
	}
	case EVoxelPinInternalType::Struct:
	{
		const FStructProperty* StructProperty = CastField<FStructProperty>(&Property);
		// CopyScriptStruct works by the layout it is called on, so the property, the declared type
		// and the instance held must name the same structure.
		if (StructProperty && StructProperty->Struct == Type.GetInternalField() && Struct.GetScriptStruct() == StructProperty->Struct)
		{
			StructProperty->Struct->CopyScriptStruct(Memory, Struct.GetStructMemory());
		}
		return;
	}
	default: return;
	}
}

FVoxelPinValue FVoxelPinValue::MakeFromProperty(const FProperty& Property, const void* Memory)
{
	FVoxelPinValue Result;
	const FVoxelPinType PropertyType(Property);
	if (!PropertyType.IsValid())
	{
		return Result;
	}

	if (const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(&Property))
	{
		Result.Type = PropertyType;
		const FScriptArrayHelper Helper(ArrayProperty, Memory);
		for (int32 Index = 0; Index < Helper.Num(); Index++)
		{
			// Each element is typed before it is read, and is added even if the read reset it, so
			// indices keep matching the source array.
			FVoxelTerminalPinValue Element(PropertyType.GetInnerType());
			Element.ReadUniformProperty(*ArrayProperty->Inner, Helper.GetRawPtr(Index));
			Result.Array.Add(Element);
		}
		return Result;
	}

	// Assigns just the base part to give Result its type; ReadUniformProperty then supplies the
	// payload.
	static_cast<FVoxelPinValueBase&>(Result) = FVoxelPinValueBase(PropertyType);
	Result.ReadUniformProperty(Property, Memory);
	return Result;
}

void FVoxelPinValue::ExportToProperty(const FProperty& Property, void* Memory) const
{
	if (!IsValid() || !CanExportAs(Type, FVoxelPinType(Property)))
	{
		return;
	}
	if (Type.IsBuffer())
	{
		ExportArrayToProperty(Property, Memory);
		return;
	}
	WriteUniformProperty(Property, Memory);
}

void FVoxelPinValue::ExportArrayToProperty(const FProperty& Property, void* Memory) const
{
	const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(&Property);
	if (!ArrayProperty)
	{
		return;
	}
	const FScriptArrayHelper Helper(ArrayProperty, Memory);
	// Sizing comes first because GetRawPtr needs existing elements. Surplus elements are removed,
	// and an invalid source element leaves its slot as it is.
	Helper.Resize(Array.Num());
	for (int32 Index = 0; Index < Array.Num(); Index++)
	{
		if (Array[Index].IsValid())
		{
			Array[Index].WriteUniformProperty(*ArrayProperty->Inner, Helper.GetRawPtr(Index));
		}
	}
}
