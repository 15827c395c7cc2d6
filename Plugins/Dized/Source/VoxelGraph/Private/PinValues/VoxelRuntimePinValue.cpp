/*
 * Builds, prints and exports the values a graph uses at run time. Scalars sit in plain members,
 * while structures and buffers are held as a structure descriptor plus shared memory.
 * MakeFromPinValue converts a stored FVoxelPinValue, recursing for array elements; ToString and
 * ExportToProperty lead back out, the latter by way of FVoxelPinValue for scalars. Type is the
 * declared pin type and Struct describes the memory really held; the two can differ, so code that
 * reads SharedStructMemory has to go by Struct. A failed conversion returns a default-constructed
 * value, which callers detect with IsValid.
 */
#include "PinValues/VoxelRuntimePinValue.h"
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "PinValues/VoxelPinValue.h"
#include "PinValues/VoxelPinValueOps.h"
#include "PinValues/VoxelRuntimeStruct.h"
#include "PinTypes/VoxelSeed.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Utilities/VoxelTextUtilities.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UnrealType.h"

// The declared type comes from BaseClass, not from the class held, so a pin of a base class can
// carry a derived one. The relation between the two isn't checked here.
FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeClass(UClass* InClass, const UClass* BaseClass)
{
	FVoxelRuntimePinValue Result;
	Result.Type = FVoxelPinType::MakeClass(BaseClass);
	Result.Class = InClass;
	return Result;
}

FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeStruct(const UScriptStruct* InStruct, const void* Memory)
{
	FVoxelRuntimePinValue Result;
	Result.Type = FVoxelPinType::MakeStruct(InStruct);
	Result.SetStruct(InStruct, Memory);
	return Result;
}

// Holds a reference to the caller's instance instead of going through SetStruct. The caller must
// not change Value afterwards, since the change would show in each runtime value that shares it.
FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeStructSharing(const UScriptStruct& InStruct, const TSharedRef<const void>& Value)
{
	FVoxelRuntimePinValue Result;
	Result.Type = FVoxelPinType::MakeStruct(&InStruct);
	Result.Struct = &InStruct;
	// Runtime values never write their instance: the const is only given up for the member's type.
	Result.SharedStructMemory = ConstCastSharedRef<void>(Value);
	return Result;
}

// Leaves Type to the caller. A null Memory asks for a default instance, which is how
// InitializeDefaultStruct uses it.
void FVoxelRuntimePinValue::SetStruct(const UScriptStruct* InStruct, const void* Memory)
{
	check(InStruct);
	Struct = InStruct;
	SharedStructMemory = FVoxelUtilities::MakeSharedStruct(InStruct, Memory);
}

// Accepts a held structure equal to or derived from ExpectedStruct, as a derived layout starts
// with its parent's. The pointer belongs to the shared memory, so it must not outlive the last
// holder.
const void* FVoxelRuntimePinValue::GetDerivedStructMemory(const UScriptStruct* ExpectedStruct) const
{
	// Reading an instance as a larger structure than it is would run off its memory.
	const UScriptStruct* HeldStruct = GetStruct();
	check(HeldStruct && SharedStructMemory && HeldStruct->IsChildOf(ExpectedStruct));
	return SharedStructMemory.Get();
}

// Takes over the contents of Buffer, so the caller shouldn't count on them afterwards. The inner
// type is fetched first because the receiving buffer has to be created with it before the move.
FVoxelRuntimePinValue FVoxelRuntimePinValue::Make(FVoxelBuffer&& Buffer)
{
	const FVoxelPinType InnerType = Buffer.GetInnerType();
	const TSharedRef<FVoxelBuffer> NewBuffer = FVoxelBuffer::MakeEmpty(InnerType);
	NewBuffer->MoveFrom(Buffer);

	FVoxelRuntimePinValue Result;
	Result.Type = InnerType.GetBufferType();
	Result.Struct = NewBuffer->GetStruct();
	Result.SharedStructMemory = NewBuffer;
	return Result;
}

namespace
{
	// The order of the tests matters: the field is checked for null before it is asked for its
	// class.
	bool IsUserDefinedStruct(const FVoxelPinType& Type)
	{
		return
			Type.GetInternalType() == EVoxelPinInternalType::Struct &&
			Type.GetInternalField() &&
			Type.GetInternalField()->IsA(UUserDefinedStruct::StaticClass());
	}
}

// A terminal value can't itself be an array, so for an array pin it is wrapped: a single 3 becomes
// the array {3} and then a buffer with one element. Other pins take the value as it is.
FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeFromPinValue(const FVoxelPinType& RuntimeType, const FVoxelTerminalPinValue& Element, const FVoxelPinValueContext& Context)
{
	if (!RuntimeType.IsBufferArray())
	{
		return MakeFromPinValue(RuntimeType, FVoxelPinValue(Element), Context);
	}

	FVoxelPinValue Array(Element.GetType().GetBufferArrayType());
	Array.GetArray().Add(Element);
	Array.Fixup();
	return MakeFromPinValue(RuntimeType, Array, Context);
}

FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeFromPinValue(const FVoxelPinType& RuntimeType, const FVoxelPinValue& Value, const FVoxelPinValueContext& Context)
{
	// The comparison uses the exposed type because that is the form stored values have: an object
	// reference, for example, where the runtime type is a structure built from it.
	if (RuntimeType.IsWildcard() || !Value.GetType().CanBeUsedAs(RuntimeType.GetExposedType()))
	{
		return {};
	}

	FVoxelRuntimePinValue Result;
	if (RuntimeType.IsBuffer())
	{
		const FVoxelPinType InnerType = RuntimeType.GetInnerType();
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(InnerType);
		if (Value.GetType().IsBuffer())
		{
			const TArray<FVoxelTerminalPinValue>& Elements = Value.GetArray();
			Buffer->Allocate(Elements.Num());
			for (int32 Index = 0; Index < Elements.Num(); Index++)
			{
				const FVoxelRuntimePinValue Element = MakeFromPinValue(InnerType, FVoxelPinValue(Elements[Index]), Context);
				// One element that can't be converted fails the whole array, so a valid result has
				// the same count and order as the stored one. An empty array passes and gives a
				// buffer with no elements.
				if (!Element.IsValid())
				{
					return {};
				}
				Buffer->SetGeneric(Index, Element);
			}
		}
		else
		{
			// A single value may go into a buffer pin and becomes a buffer of one element. It is
			// converted first, so nothing is allocated for a value that fails.
			const FVoxelRuntimePinValue Element = MakeFromPinValue(InnerType, Value, Context);
			if (!Element.IsValid())
			{
				return {};
			}
			Buffer->Allocate(1);
			Buffer->SetGeneric(0, Element);
		}
		Result.Struct = Buffer->GetStruct();
		Result.SharedStructMemory = Buffer;
		Result.Type = RuntimeType;
		return Result;
	}

	switch (RuntimeType.GetInternalType())
	{
	case EVoxelPinInternalType::Bool: Result.Bool = Value.Get<bool>(); break;
	case EVoxelPinInternalType::Float: Result.Float = Value.Get<float>(); break;
	case EVoxelPinInternalType::Double: Result.Double = Value.Get<double>(); break;
	case EVoxelPinInternalType::UInt16: Result.UInt16 = Value.Get<uint16>(); break;
	case EVoxelPinInternalType::Int32: Result.Int32 = Value.Get<int32>(); break;
	case EVoxelPinInternalType::Int64: Result.Int64 = Value.Get<int64>(); break;
	case EVoxelPinInternalType::Name: Result.Name = Value.Get<FName>(); break;
	case EVoxelPinInternalType::Byte: Result.Byte = Value.Get<uint8>(); break;
	case EVoxelPinInternalType::Class: Result.Class = Value.GetClass(); break;
	case EVoxelPinInternalType::Struct:
	{
		const FVoxelPinType& StoredType = Value.GetType();
		// The order of these branches decides the conversion: seeds and objects are recognised by
		// what is stored, ops are then looked up by the runtime type, and a plain copy is the last
		// choice. Moving the copy up would bypass the ops for types that could also be copied.
		if (Value.IsUniformStruct(FVoxelExposedSeed::StaticStruct()))
		{
			Result = Make(Value.Get<FVoxelExposedSeed>().ToSeed());
		}
		else if (StoredType.GetInternalType() == EVoxelPinInternalType::Object)
		{
			// The lookup goes from the runtime structure to the pin type that can build it from an
			// object; without an entry the conversion fails.
			const TSharedRef<const FVoxelObjectPinType>* PinType = FVoxelObjectPinType::GetStructToPinType().Find(Cast<UScriptStruct>(RuntimeType.GetInternalField()));
			if (!PinType)
			{
				return {};
			}
			const FVoxelInstancedStruct RuntimeStruct = (*PinType)->MakeStructValue(Value.GetObject());
			if (!RuntimeStruct.IsValid())
			{
				return {};
			}
			Result.Struct = RuntimeStruct.GetScriptStruct();
			// Shares the instance that RuntimeStruct holds, which stays alive through this pointer
			// once the local is gone.
			Result.SharedStructMemory = RuntimeStruct.GetSharedStructMemory();
		}
		else if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(RuntimeType, EVoxelPinValueOpsUsage::MakeRuntimeValue))
		{
			Result = Ops->MakeRuntimeValue(Value, Context);
			if (!Result.IsValid())
			{
				return {};
			}
		}
		else if (IsUserDefinedStruct(RuntimeType) && Value.GetStruct().GetScriptStruct() == RuntimeType.GetInternalField())
		{
			// Blueprint structures have no layout known to the graph: their members are read one by one.
			Result = FVoxelRuntimeStruct::MakeValue(*Value.GetStruct().GetScriptStruct(), Value.GetStruct().GetStructMemory(), Context);
		}
		else if (StoredType.CanBeUsedAs(RuntimeType) && Value.GetStruct().IsValid())
		{
			// Uses the stored instance's own structure, which may derive from the requested one,
			// so members added by the derived structure aren't cut off.
			Result.SetStruct(Value.GetStruct().GetScriptStruct(), Value.GetStruct().GetStructMemory());
		}
		else
		{
			return {};
		}
		break;
	}
	default: return {};
	}

	// Done last because some branches above assign a whole new Result, type included. The declared
	// type is then the requested one whichever branch ran.
	Result.Type = RuntimeType;
	return Result;
}

// Needs Type to be set already. Scalars are left alone, and a struct type whose field isn't a
// script struct gets no instance.
void FVoxelRuntimePinValue::InitializeDefaultStruct()
{
	if (Type.IsBuffer())
	{
		// An array starts with no elements, whereas a plain buffer gets the default content for
		// its inner type.
		const TSharedRef<FVoxelBuffer> Buffer = Type.IsBufferArray()
			? FVoxelBuffer::MakeEmpty(Type.GetInnerType())
			: FVoxelBuffer::MakeDefault(Type.GetInnerType());
		Struct = Buffer->GetStruct();
		SharedStructMemory = Buffer;
		return;
	}
	if (Type.GetInternalType() == EVoxelPinInternalType::Struct)
	{
		if (const UScriptStruct* TypeStruct = Cast<UScriptStruct>(Type.GetInternalField()))
		{
			SetStruct(TypeStruct, nullptr);
		}
	}
}

namespace
{
	FString Number(const double Value)
	{
		return FVoxelUtilities::NumberToString(Value, 4);
	}

	// "X=1 Y=2" and the like: labelled components joined by spaces.
	template <typename ComponentType, int32 Count>
	FString Labelled(const TCHAR* const (&Labels)[Count], const ComponentType (&Components)[Count], const TFunctionRef<FString(ComponentType)> Format)
	{
		FString Result;
		for (int32 Index = 0; Index < Count; Index++)
		{
			// The space goes before each component but the first, so 1 and 2 with three decimals
			// give "X=1.000 Y=2.000" without a trailing blank.
			if (Index > 0)
			{
				Result += TEXT(" ");
			}
			Result += Labels[Index];
			Result += Format(Components[Index]);
		}
		return Result;
	}

	// Empty when the structure has no format of its own here.
	FString FormatStruct(const UScriptStruct* Struct, const void* Memory, const bool bPrecise)
	{
		static const TCHAR* const XY[] = { TEXT("X="), TEXT("Y=") };
		static const TCHAR* const XYZ[] = { TEXT("X="), TEXT("Y="), TEXT("Z=") };
		static const TCHAR* const XYZW[] = { TEXT("X="), TEXT("Y="), TEXT("Z="), TEXT("W=") };
		static const TCHAR* const RGBA[] = { TEXT("R="), TEXT("G="), TEXT("B="), TEXT("A=") };

		// Precise vectors show three decimals, so 1.5 reads 1.500. Precise colours use
		// SanitizeFloat instead, which trims trailing zeros and leaves 0.5 as 0.5.
		const auto Precise3 = [](const double Value) { return FString::Printf(TEXT("%3.3f"), Value); };
		const auto Sanitized = [](const double Value) { return FString::SanitizeFloat(Value); };
		const auto Integer = [](const int64 Value) { return FString::Printf(TEXT("%lld"), static_cast<long long>(Value)); };
		const auto Loose = [](const double Value) { return Number(Value); };
		// TFunctionRef doesn't own what it refers to, so the lambdas above must stay named locals
		// that last as long as Real, Color and Int are used.
		const TFunctionRef<FString(double)> Real = bPrecise ? TFunctionRef<FString(double)>(Precise3) : TFunctionRef<FString(double)>(Loose);
		const TFunctionRef<FString(double)> Color = bPrecise ? TFunctionRef<FString(double)>(Sanitized) : TFunctionRef<FString(double)>(Loose);
		// Precise mode prints the integer itself. The loose form passes through double, which
		// holds each integer exactly just up to 2^53: 9007199254740993 would turn into
		// 9007199254740992.
		const auto IntegerText = [&](const int64 Value) { return bPrecise ? Integer(Value) : Number(double(Value)); };
		const TFunctionRef<FString(int64)> Int = IntegerText;

		if (Struct == TBaseStructure<FVector2D>::Get())
		{
			const FVector2D& V = *static_cast<const FVector2D*>(Memory);
			return Labelled<double, 2>(XY, { V.X, V.Y }, Real);
		}
		if (Struct == FVoxelDoubleVector2D::StaticStruct())
		{
			const FVoxelDoubleVector2D& V = *static_cast<const FVoxelDoubleVector2D*>(Memory);
			return Labelled<double, 2>(XY, { V.X, V.Y }, Real);
		}
		if (Struct == TBaseStructure<FVector>::Get())
		{
			const FVector& V = *static_cast<const FVector*>(Memory);
			return Labelled<double, 3>(XYZ, { V.X, V.Y, V.Z }, Real);
		}
		if (Struct == FVoxelDoubleVector::StaticStruct())
		{
			const FVoxelDoubleVector& V = *static_cast<const FVoxelDoubleVector*>(Memory);
			return Labelled<double, 3>(XYZ, { V.X, V.Y, V.Z }, Real);
		}
		if (Struct == TBaseStructure<FLinearColor>::Get())
		{
			const FLinearColor& C = *static_cast<const FLinearColor*>(Memory);
			return Labelled<double, 4>(RGBA, { C.R, C.G, C.B, C.A }, Color);
		}
		if (Struct == FVoxelDoubleLinearColor::StaticStruct())
		{
			const FVoxelDoubleLinearColor& C = *static_cast<const FVoxelDoubleLinearColor*>(Memory);
			return Labelled<double, 4>(RGBA, { C.R, C.G, C.B, C.A }, Color);
		}
		if (Struct == TBaseStructure<FIntPoint>::Get())
		{
			const FIntPoint& P = *static_cast<const FIntPoint*>(Memory);
			return Labelled<int64, 2>(XY, { P.X, P.Y }, Int);
		}
		if (Struct == TBaseStructure<FIntVector>::Get())
		{
			const FIntVector& P = *static_cast<const FIntVector*>(Memory);
			return Labelled<int64, 3>(XYZ, { P.X, P.Y, P.Z }, Int);
		}
		if (Struct == TBaseStructure<FIntVector4>::Get())
		{
			const FIntVector4& P = *static_cast<const FIntVector4*>(Memory);
			return Labelled<int64, 4>(XYZW, { P.X, P.Y, P.Z, P.W }, Int);
		}
		if (Struct == TBaseStructure<FInt64Point>::Get())
		{
			const FInt64Point& P = *static_cast<const FInt64Point*>(Memory);
			return Labelled<int64, 2>(XY, { P.X, P.Y }, Int);
		}
		if (Struct == TBaseStructure<FInt64Vector>::Get())
		{
			const FInt64Vector& P = *static_cast<const FInt64Vector*>(Memory);
			return Labelled<int64, 3>(XYZ, { P.X, P.Y, P.Z }, Int);
		}
		if (Struct == TBaseStructure<FInt64Vector4>::Get())
		{
			const FInt64Vector4& P = *static_cast<const FInt64Vector4*>(Memory);
			return Labelled<int64, 4>(XYZW, { P.X, P.Y, P.Z, P.W }, Int);
		}
		// Rotations ignore bPrecise and show six decimals in both modes. A quaternion is converted
		// first, so it prints as angles rather than as its four components.
		if (Struct == TBaseStructure<FRotator>::Get() || Struct == TBaseStructure<FQuat>::Get())
		{
			const FRotator Rotator = Struct == TBaseStructure<FQuat>::Get()
				? static_cast<const FQuat*>(Memory)->Rotator()
				: *static_cast<const FRotator*>(Memory);
			return FString::Printf(TEXT("P=%f Y=%f R=%f"), Rotator.Pitch, Rotator.Yaw, Rotator.Roll);
		}
		if (Struct == TBaseStructure<FColor>::Get())
		{
			return static_cast<const FColor*>(Memory)->ToString();
		}
		return {};
	}
}

// Empty text can stand for an invalid value, a buffer, a null class or a missing instance, so
// callers can't tell these apart from the result.
FString FVoxelRuntimePinValue::ToString(const bool bPrecise, const bool bFormatStructs) const
{
	if (!Type.IsValid() || Type.IsBuffer())
	{
		return {};
	}

	const auto Scalar = [&](const TCHAR* Format, const auto Value)
	{
		// Format matters in precise mode alone, and must then fit the type passed. The loose form
		// turns integers into doubles as well, with the same 2^53 limit as in FormatStruct.
		return bPrecise ? FString::Printf(Format, Value) : Number(double(Value));
	};

	switch (Type.GetInternalType())
	{
	case EVoxelPinInternalType::Bool: return Bool ? TEXT("true") : TEXT("false");
	case EVoxelPinInternalType::Float: return Scalar(TEXT("%f"), double(Float));
	case EVoxelPinInternalType::Double: return Scalar(TEXT("%f"), Double);
	case EVoxelPinInternalType::UInt16: return Scalar(TEXT("%u"), uint32(UInt16));
	case EVoxelPinInternalType::Int32: return Scalar(TEXT("%d"), Int32);
	case EVoxelPinInternalType::Int64: return Scalar(TEXT("%lld"), static_cast<long long>(Int64));
	case EVoxelPinInternalType::Name: return Name.ToString();
	case EVoxelPinInternalType::Byte:
	{
		if (const UEnum* Enum = Cast<UEnum>(Type.GetInternalField()))
		{
			return Enum->GetNameStringByValue(Byte);
		}
		return FString::Printf(TEXT("%u"), uint32(Byte));
	}
	case EVoxelPinInternalType::Class: return Class ? FSoftObjectPath(Class).ToString() : FString();
	case EVoxelPinInternalType::Struct: break;
	default: return {};
	}

	if (!Struct || !SharedStructMemory)
	{
		return {};
	}
	// With bFormatStructs off, structures skip the labelled form and go straight to the ops or the
	// fallbacks below. An empty result from FormatStruct leads the same way.
	if (bFormatStructs)
	{
		FString Formatted = FormatStruct(Struct, SharedStructMemory.Get(), bPrecise);
		if (!Formatted.IsEmpty())
		{
			return Formatted;
		}
	}
	if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(Type, EVoxelPinValueOpsUsage::ToString))
	{
		return Ops->ToString(*this);
	}

	const FVoxelPinType ExposedType = Type.GetExposedType();
	// The held structure is tested rather than Type, because the cast below has to agree with the
	// memory, while Type may still name the declared structure.
	if (Struct == FVoxelRuntimeStruct::StaticStruct())
	{
		const FVoxelRuntimeStruct& RuntimeStruct = *static_cast<const FVoxelRuntimeStruct*>(SharedStructMemory.Get());
		TArray<FString> Members;
		Members.Reserve(RuntimeStruct.PropertyNameToValue.Num());
		for (const auto& It : RuntimeStruct.PropertyNameToValue)
		{
			// Members pass false, so a nested vector doesn't use the labelled form inside this
			// comma-separated list. In precise mode an int32 Count of 2 and a true bool On give
			// "Count=2,On=true", in the order the map yields them.
			Members.Add(It.Key.ToString() + TEXT("=") + It.Value.ToString(bPrecise, false));
		}
		return FString::Join(Members, TEXT(","));
	}
	// Values that aren't exposed as objects are printed by reflection, using the structure really
	// held.
	if (ExposedType.IsBuffer() || ExposedType.GetInternalType() != EVoxelPinInternalType::Object)
	{
		const TUniquePtr<FStructProperty> Property = FVoxelUtilities::MakeStructProperty(Struct);
		return FVoxelUtilities::PropertyToText(*Property, SharedStructMemory.Get());
	}

	// "Invalid" means that no object pin type is registered for the held structure; "None" means
	// that there is one, but its object didn't resolve.
	const TSharedRef<const FVoxelObjectPinType>* PinType = FVoxelObjectPinType::GetStructToPinType().Find(Struct);
	if (!PinType)
	{
		return TEXT("Invalid");
	}
	const UObject* Object = (*PinType)->GetObject(Struct, SharedStructMemory.Get()).Resolve();
	return Object ? Object->GetName() : TEXT("None");
}

void FVoxelRuntimePinValue::ExportToProperty(const FProperty& Property, void* Memory) const
{
	if (!Type.IsValid() || Type.IsBuffer())
	{
		return;
	}
	const FVoxelPinType ExposedType = Type.GetExposedType();
	const FVoxelPinType PropertyType(Property);
	// The counterpart of CanExportAs for stored values. Buffers have already returned, so just the
	// property side is tested for being one.
	const bool bFloatToDouble =
		ExposedType.GetInternalType() == EVoxelPinInternalType::Float &&
		PropertyType.GetInternalType() == EVoxelPinInternalType::Double &&
		!PropertyType.IsBuffer();
	if (!bFloatToDouble && !ExposedType.CanBeUsedAs(PropertyType))
	{
		return;
	}

	if (Type.GetInternalType() != EVoxelPinInternalType::Struct)
	{
		// Scalars are written as stored values write them.
		FVoxelPinValue Value(Type);
		switch (Type.GetInternalType())
		{
		case EVoxelPinInternalType::Bool: Value.Set(Bool); break;
		case EVoxelPinInternalType::Float: Value.Set(Float); break;
		case EVoxelPinInternalType::Double: Value.Set(Double); break;
		case EVoxelPinInternalType::UInt16: Value.Set(UInt16); break;
		case EVoxelPinInternalType::Int32: Value.Set(Int32); break;
		case EVoxelPinInternalType::Int64: Value.Set(Int64); break;
		case EVoxelPinInternalType::Name: Value.Set(Name); break;
		case EVoxelPinInternalType::Byte: Value.Set(Byte); break;
		case EVoxelPinInternalType::Class: Value.SetClass(Class); break;
		default: return;
		}
		// The stored value compares the types again, then the property kind and, where they apply,
		// the enum or meta class before it writes. Building Value from Type keeps the enum or base
		// class that those checks need.
		Value.ExportToProperty(Property, Memory);
		return;
	}

	if (!Struct || !SharedStructMemory)
	{
		return;
	}
	// An object pin holds a structure at run time, yet its target is an object reference, so
	// object properties are handled before structures. The branch returns whether or not it wrote.
	if (const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(&Property))
	{
		const bool bObjectKind = CastField<FObjectProperty>(&Property) || CastField<FSoftObjectProperty>(&Property);
		const bool bClassKind = CastField<FClassProperty>(&Property) || CastField<FSoftClassProperty>(&Property);
		const TSharedRef<const FVoxelObjectPinType>* PinType = FVoxelObjectPinType::GetStructToPinType().Find(Struct);
		// The same rule as for stored objects: the property's class must equal the pin's, and
		// class properties are turned away although they derive from object ones.
		if (bObjectKind && !bClassKind && PinType && ExposedType.GetInternalType() == EVoxelPinInternalType::Object &&
			ObjectProperty->PropertyClass == ExposedType.GetInternalField())
		{
			// A reference that resolves to nothing overwrites the property with null instead of
			// leaving its old object.
			ObjectProperty->SetObjectPropertyValue(Memory, (*PinType)->GetObject(Struct, SharedStructMemory.Get()).Resolve());
		}
		return;
	}
	if (const FStructProperty* StructProperty = CastField<FStructProperty>(&Property))
	{
		// CopyScriptStruct reads the source by the property's layout, and Type can differ from the
		// structure held, so both must equal the property's. Otherwise the target keeps its
		// contents.
		if (StructProperty->Struct == Type.GetInternalField() && StructProperty->Struct == Struct)
		{
			StructProperty->Struct->CopyScriptStruct(Memory, SharedStructMemory.Get());
		}
	}
}
