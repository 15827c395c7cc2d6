#include "PinValues/VoxelPinValue.h"
#include "PinValues/VoxelPinValueOps.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Serialization/Archive.h"
#include "PhysicsEngine/BodyInstance.h"

namespace
{
	// A type can always be used as itself: the usual case is answered without the call.
	FORCEINLINE bool CanBeUsedAs(const FVoxelPinType& Type, const FVoxelPinType& Other)
	{
		return Type == Other || Type.CanBeUsedAs(Other);
	}
}

FVoxelPinValueBase::FVoxelPinValueBase(const FVoxelPinType& InType)
	: Type(InType)
{
	if (!Type.IsBuffer() && Type.GetInternalType() == EVoxelPinInternalType::Struct)
	{
		if (UScriptStruct* TypeStruct = Cast<UScriptStruct>(Type.GetInternalField()))
		{
			Struct.InitializeAs(TypeStruct);
		}
	}
}

bool FVoxelPinValueBase::IsValidOfAnyKind() const
{
	if (!IsValidType(Type))
	{
		return false;
	}
	if (Type.IsBuffer())
	{
		return SupportsArrays();
	}
	if (Type.GetInternalType() == EVoxelPinInternalType::Struct)
	{
		return Struct.GetScriptStruct() == Type.GetInternalField();
	}
	return true;
}

UEnum* FVoxelPinValueBase::GetEnum() const
{
	if (Type.IsBuffer() || Type.GetInternalType() != EVoxelPinInternalType::Byte)
	{
		return nullptr;
	}
	return Cast<UEnum>(Type.GetInternalField());
}

bool FVoxelPinValueBase::IsUniformStruct(const UScriptStruct* InStruct) const
{
	return !Type.IsBuffer() &&
		Type.GetInternalType() == EVoxelPinInternalType::Struct &&
		Type.GetInternalField() == InStruct &&
		Struct.GetScriptStruct() == InStruct;
}

bool FVoxelPinValueBase::operator==(const FVoxelPinValueBase& Other) const
{
	if (Type != Other.Type)
	{
		return false;
	}
	if (!IsValidType(Type))
	{
		return true;
	}
	// A wildcard holds no value to compare.
	if (Type.IsWildcard())
	{
		return false;
	}
	// The shared type is valid: what is left of each value's validity is checked once, below.
	if (Type.IsBuffer())
	{
		return SupportsArrays() && Other.SupportsArrays() && IsArrayIdentical(Other);
	}

	switch (Type.GetInternalType())
	{
	case EVoxelPinInternalType::Bool: return bBool == Other.bBool;
	case EVoxelPinInternalType::Float: return Float == Other.Float;
	case EVoxelPinInternalType::Double: return Double == Other.Double;
	case EVoxelPinInternalType::UInt16: return UInt16 == Other.UInt16;
	case EVoxelPinInternalType::Int32: return Int32 == Other.Int32;
	case EVoxelPinInternalType::Int64: return Int64 == Other.Int64;
	case EVoxelPinInternalType::Name: return Name == Other.Name;
	case EVoxelPinInternalType::Byte: return Byte == Other.Byte;
	case EVoxelPinInternalType::Class: return Class == Other.Class;
	case EVoxelPinInternalType::Object: return Object == Other.Object;
	case EVoxelPinInternalType::Struct:
	{
		// A value whose instance is not of its type's structure is not valid, and so not equal.
		const UField* TypeStruct = Type.GetInternalField();
		return Struct.GetScriptStruct() == TypeStruct &&
			Other.Struct.GetScriptStruct() == TypeStruct &&
			Struct.Identical(&Other.Struct, 0);
	}
	default: return false;
	}
}

void FVoxelPinValueBase::FixupOfAnyKind()
{
	if (Type.IsBuffer())
	{
		FixupArray();
		return;
	}
	switch (Type.GetInternalType())
	{
	case EVoxelPinInternalType::Byte:
	{
		if (const UEnum* Enum = GetEnum())
		{
			const bool bAtHiddenMax = Enum->NumEnums() >= 2 && Byte == Enum->GetMaxEnumValue();
			if (!Enum->IsValidEnumValue(Byte) || bAtHiddenMax)
			{
				Byte = Enum->NumEnums() > 0 ? static_cast<uint8>(Enum->GetValueByIndex(0)) : 0;
			}
		}
		break;
	}
	case EVoxelPinInternalType::Struct:
	{
		// A stored body instance keeps its profile's name; the settings follow the profile as it
		// is now.
		if (Struct.GetScriptStruct() == TBaseStructure<FBodyInstance>::Get() && Struct.GetStructMemory())
		{
			static_cast<FBodyInstance*>(Struct.GetStructMemory())->LoadProfileData(false);
		}
		if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(Type, EVoxelPinValueOpsUsage::Fixup))
		{
			Ops->Fixup(*this);
		}
		break;
	}
	default: break;
	}
}

void FVoxelPinValueBase::ResetTo(const FVoxelPinType& NewType)
{
	static_cast<FVoxelPinValueBase&>(*this) = FVoxelPinValueBase(NewType);
	ResetArray();
}

FVoxelPinValue::FVoxelPinValue(const FVoxelPinType& InType)
	: FVoxelPinValueBase(InType)
{
	FVoxelPinValueBase::Fixup();
}

FVoxelPinValue::FVoxelPinValue(const FVoxelTerminalPinValue& Element)
	: FVoxelPinValueBase(Element)
{
}

FVoxelPinValue FVoxelPinValue::MakeEnum(const UEnum* Enum, const uint8 Value)
{
	FVoxelPinValue Result(FVoxelPinType::MakeEnum(Enum));
	Result.Byte = Value;
	return Result;
}

void FVoxelPinValue::FixupArray()
{
	const FVoxelPinType InnerType = Type.GetInnerType();
	for (FVoxelTerminalPinValue& Element : Array)
	{
		if (Element.IsValid() && CanBeUsedAs(Element.GetType(), InnerType))
		{
			Element.Fixup();
			continue;
		}
		Element = FVoxelTerminalPinValue(InnerType);
		Element.Fixup();
	}
}

bool FVoxelPinValue::IsArrayIdentical(const FVoxelPinValueBase& Other) const
{
	// Only arrays hold elements; a base value on the other side has none.
	const FVoxelPinValue* OtherValue = Other.SupportsArrays() ? static_cast<const FVoxelPinValue*>(&Other) : nullptr;
	if (!OtherValue || Array.Num() != OtherValue->Array.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < Array.Num(); Index++)
	{
		if (!(Array[Index] == OtherValue->Array[Index]))
		{
			return false;
		}
	}
	return true;
}

void FVoxelPinValue::Fixup(const FVoxelPinType& NewType)
{
	if (IsValid() && CanBeUsedAs(Type, NewType))
	{
		// Kept as it is.
	}
	else if (IsValid() && !Type.IsBuffer() && !NewType.IsBuffer())
	{
		FVoxelPinValueBase OldValue = *this;
		ResetTo(NewType);
		TryConvert(OldValue);
	}
	else
	{
		ResetTo(NewType);
	}

	Type = NewType;
	FVoxelPinValueBase::Fixup();
}

namespace
{
	// The name a save stores beside an enumeration byte: None without an enumeration or for a
	// byte that names no enumerator.
	FName GetStoredEnumValueName(const UEnum* Enum, const uint8 Byte)
	{
		return Enum && Enum->IsValidEnumValue(Byte) ? Enum->GetNameByValue(Byte) : FName();
	}
}

bool FVoxelPinValue::Serialize(FArchive& Ar)
{
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	if (Ar.IsSaving())
	{
		EnumValueName = GetStoredEnumValueName(GetEnum(), Byte);
	}
	return false;
}

void FVoxelPinValue::PostSerialize(const FArchive& Ar)
{
	if (!Ar.IsLoading())
	{
		return;
	}
	const UEnum* Enum = GetEnum();
	if (Enum && !EnumValueName.IsNone())
	{
		const int64 Value = Enum->GetValueByName(EnumValueName);
		if (0 <= Value && Value <= 255)
		{
			Byte = static_cast<uint8>(Value);
		}
	}
	// Kept as the next save will store it: a stored name that names nothing here would
	// otherwise make the value differ from its default only until it is saved, which its
	// container would then store as a difference once and not after the next load.
	EnumValueName = GetStoredEnumValueName(Enum, Byte);
}
