/*
 * Turns pin values into text and back, and converts a value of one pin type into another.
 * ExportToString and ImportFromString switch on the internal type, hand buffers to the array
 * versions and treat some common structures by hand before falling back to property text.
 * TryConvert tries typed rules first and uses text as the last resort, exporting the source and
 * importing it into this value. The type this value already has is the target, so it must be set
 * beforehand. The rule stage may rewrite the source it is given, so callers need to pass a value
 * they can spare.
 */
#include "PinValues/VoxelPinValue.h"
#include "PinValues/VoxelPinValueOps.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Utilities/VoxelTextUtilities.h"
#include "Misc/CString.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UnrealType.h"

namespace
{
	// Compares by identity, so a null Struct simply matches nothing; the conversions below rely on
	// this for sources that aren't structures.
	template <typename T>
	bool IsStruct(const UScriptStruct* Struct)
	{
		return Struct == TBaseStructure<T>::Get();
	}

	// A plain number is read as a float, as users type single-precision values.
	bool TryParsePlainNumber(const FString& Text, double& OutValue)
	{
		// Atof gives 0 for text that is no number, so the text is checked first; a false result
		// lets callers try other forms.
		if (!FVoxelUtilities::IsNumeric(Text))
		{
			return false;
		}
		// Going through single precision means that 16777217 comes out as 16777216.
		OutValue = double(FCString::Atof(*Text));
		return true;
	}

	bool MatchesAny(const FString& Text, std::initializer_list<const TCHAR*> Names)
	{
		for (const TCHAR* Name : Names)
		{
			if (Text.Equals(Name, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	}

	// An object already in memory is found without loading, and a blocking load follows just for a
	// path that isn't null. Empty text therefore yields null at once.
	UObject* ResolveOrLoad(const FString& Text)
	{
		const FSoftObjectPath Path(Text);
		UObject* Object = Path.ResolveObject();
		if (!Object && !Path.IsNull())
		{
			Object = Path.TryLoad();
		}
		return Object;
	}

	// Accepts a named constant, FVector(n), a plain number or the form InitFromString reads, tried
	// in that order. A single number fills the three components.
	bool ImportVector(const FString& Text, FVector& Vector)
	{
		struct FConstant
		{
			const TCHAR* Name;
			FVector Value;
		};
		static const FConstant Constants[] =
		{
			{ TEXT("ZeroVector"), FVector(0, 0, 0) },
			{ TEXT("OneVector"), FVector(1, 1, 1) },
			{ TEXT("ForwardVector"), FVector(1, 0, 0) },
			{ TEXT("RightVector"), FVector(0, 1, 0) },
			{ TEXT("UpVector"), FVector(0, 0, 1) },
		};
		for (const FConstant& Constant : Constants)
		{
			// The temporary strings last until the whole condition has been evaluated, so the
			// pointers in the list stay valid throughout MatchesAny.
			if (MatchesAny(Text, { *(FString(TEXT("FVector::")) + Constant.Name), *(FString(TEXT("FVector3f::")) + Constant.Name) }))
			{
				Vector = Constant.Value;
				return true;
			}
		}

		if (Text.StartsWith(TEXT("FVector("), ESearchCase::IgnoreCase) && Text.EndsWith(TEXT(")"), ESearchCase::IgnoreCase))
		{
			// Drops the 8 characters of the prefix and the closing bracket: FVector(2.5) has
			// length 12, so 3 characters from index 8 give 2.5. Anything inside that isn't one
			// number is refused without trying the later forms.
			const FString Inner = Text.Mid(8, Text.Len() - 9);
			double Value = 0;
			if (!TryParsePlainNumber(Inner, Value))
			{
				return false;
			}
			Vector = FVector(Value);
			return true;
		}

		double Value = 0;
		if (TryParsePlainNumber(Text, Value))
		{
			Vector = FVector(Value);
			return true;
		}
		return Vector.InitFromString(Text);
	}

	bool ImportVector2D(const FString& Text, FVector2D& Vector)
	{
		if (Text.Equals(TEXT("FVector2D::ZeroVector"), ESearchCase::IgnoreCase))
		{
			Vector = FVector2D(0, 0);
			return true;
		}
		if (Text.Equals(TEXT("FVector2D::One()"), ESearchCase::IgnoreCase))
		{
			Vector = FVector2D(1, 1);
			return true;
		}
		double Value = 0;
		if (TryParsePlainNumber(Text, Value))
		{
			Vector = FVector2D(Value, Value);
			return true;
		}
		return Vector.InitFromString(Text);
	}
}

FString FVoxelPinValueBase::ExportToString() const
{
	if (!IsValid() || Type.IsWildcard())
	{
		return {};
	}
	if (Type.IsBuffer())
	{
		return ExportArrayToString();
	}

	switch (Type.GetInternalType())
	{
	case EVoxelPinInternalType::Bool: return bBool ? TEXT("true") : TEXT("false");
	// Six decimals are kept, so 0.0000001 is written as 0.000000 and reads back as zero.
	case EVoxelPinInternalType::Float: return FString::Printf(TEXT("%f"), double(Float));
	case EVoxelPinInternalType::Double: return FString::Printf(TEXT("%f"), Double);
	case EVoxelPinInternalType::UInt16: return FString::Printf(TEXT("%u"), uint32(UInt16));
	case EVoxelPinInternalType::Int32: return FString::Printf(TEXT("%d"), Int32);
	case EVoxelPinInternalType::Int64: return FString::Printf(TEXT("%lld"), static_cast<long long>(Int64));
	case EVoxelPinInternalType::Name: return Name.ToString();
	case EVoxelPinInternalType::Byte:
	{
		// Entries are written by name, which ImportFromString looks up before it tries digits.
		if (const UEnum* Enum = GetEnum())
		{
			return Enum->GetNameStringByValue(Byte);
		}
		return FString::Printf(TEXT("%u"), uint32(Byte));
	}
	// The full object path is written so that ResolveOrLoad can find the class again; null becomes
	// empty text, which reads back as null.
	case EVoxelPinInternalType::Class: return Class ? FSoftObjectPath(Class.Get()).ToString() : FString();
	case EVoxelPinInternalType::Object: return Object ? FSoftObjectPath(Object.Get()).ToString() : FString();
	case EVoxelPinInternalType::Struct: break;
	default: return {};
	}

	const UScriptStruct* ScriptStruct = Struct.GetScriptStruct();
	const void* Memory = Struct.GetStructMemory();
	if (IsStruct<FVector>(ScriptStruct))
	{
		const FVector& V = *static_cast<const FVector*>(Memory);
		return FString::Printf(TEXT("%f,%f,%f"), V.X, V.Y, V.Z);
	}
	if (IsStruct<FRotator>(ScriptStruct) || IsStruct<FQuat>(ScriptStruct))
	{
		// A quaternion is written as the angles of its rotator, the terms ImportStructFromString
		// parses for both types.
		const FRotator R = IsStruct<FQuat>(ScriptStruct) ? static_cast<const FQuat*>(Memory)->Rotator() : *static_cast<const FRotator*>(Memory);
		return FString::Printf(TEXT("P=%f,Y=%f,R=%f"), R.Pitch, R.Yaw, R.Roll);
	}
	if (IsStruct<FColor>(ScriptStruct))
	{
		const FColor& C = *static_cast<const FColor*>(Memory);
		return FString::Printf(TEXT("%d,%d,%d,%d"), int32(C.R), int32(C.G), int32(C.B), int32(C.A));
	}
	if (IsStruct<FTransform>(ScriptStruct))
	{
		return static_cast<const FTransform*>(Memory)->ToString();
	}
	if (ScriptStruct == FVoxelDoubleVector::StaticStruct())
	{
		const FVoxelDoubleVector& V = *static_cast<const FVoxelDoubleVector*>(Memory);
		return FString::Printf(TEXT("%f,%f,%f"), V.X, V.Y, V.Z);
	}

	// Property text needs a property to describe the memory, so a temporary one is built for the
	// structure and lives just for this call.
	const TUniquePtr<FStructProperty> Property = FVoxelUtilities::MakeStructProperty(ScriptStruct);
	return FVoxelUtilities::PropertyToText(*Property, Memory);
}

// Reads Text as this value's own type, which doesn't change here. A true result doesn't prove that
// the text was well formed: the numeric cases take what the C-style parsers return, so abc imports
// into a float as 0.
bool FVoxelPinValueBase::ImportFromString(const FString& Text)
{
	if (!IsValid() || Type.IsWildcard())
	{
		return false;
	}
	if (Type.IsBuffer())
	{
		return ImportArrayFromString(Text);
	}

	switch (Type.GetInternalType())
	{
	case EVoxelPinInternalType::Bool: bBool = Text.ToBool(); return true;
	case EVoxelPinInternalType::Float: Float = FCString::Atof(*Text); return true;
	case EVoxelPinInternalType::Double: Double = FCString::Atod(*Text); return true;
	case EVoxelPinInternalType::UInt16:
	{
		// Parsed as 64 bits so that clamping sees the real number: 70000 becomes 65535 and -5
		// becomes 0, where a direct cast of 70000 would give 4464.
		const int64 Value = FCString::Strtoi64(*Text, nullptr, 10);
		UInt16 = uint16(FMath::Clamp<int64>(Value, 0, 65535));
		return true;
	}
	case EVoxelPinInternalType::Int32: Int32 = FCString::Strtoi(*Text, nullptr, 10); return true;
	case EVoxelPinInternalType::Int64: Int64 = FCString::Strtoi64(*Text, nullptr, 10); return true;
	case EVoxelPinInternalType::Name: Name = FName(*Text); return true;
	case EVoxelPinInternalType::Byte:
	{
		int64 Value = INDEX_NONE;
		const UEnum* Enum = GetEnum();
		if (Enum)
		{
			Value = Enum->GetValueByNameString(Text);
		}
		// An entry may also be given by its number: 3 isn't an entry name, so the lookup returns
		// INDEX_NONE and the digits are parsed.
		if (!Enum || Value == INDEX_NONE)
		{
			Value = FCString::Strtoi64(*Text, nullptr, 10);
		}
		// Unlike UInt16, a byte out of range is refused: 256 fails and the old value stays, while
		// 255 passes.
		if (Value < 0 || Value > 255)
		{
			return false;
		}
		Byte = uint8(Value);
		return true;
	}
	case EVoxelPinInternalType::Class:
	{
		// Text that leads to no class clears the reference and counts as success. A class outside
		// the pin's base class fails and keeps the old one.
		UClass* NewClass = Cast<UClass>(ResolveOrLoad(Text));
		if (!NewClass)
		{
			Class = nullptr;
			return true;
		}
		if (!NewClass->IsChildOf(Cast<UClass>(Type.GetInternalField())))
		{
			return false;
		}
		Class = NewClass;
		return true;
	}
	case EVoxelPinInternalType::Object:
	{
		// Follows the same rules as the class case, with IsA because an instance is being tested
		// rather than a class.
		UObject* NewObject = ResolveOrLoad(Text);
		if (!NewObject)
		{
			Object = nullptr;
			return true;
		}
		if (!NewObject->IsA(Cast<UClass>(Type.GetInternalField())))
		{
			return false;
		}
		Object = NewObject;
		return true;
	}
	case EVoxelPinInternalType::Struct: return ImportStructFromString(Text);
	default: return false;
	}
}

// The instance goes back to its defaults before parsing, so the previous contents are lost even
// when the import then fails. Empty text and {} are complete inputs that ask for those defaults.
bool FVoxelPinValueBase::ImportStructFromString(const FString& Text)
{
	UScriptStruct* ScriptStruct = Struct.GetScriptStruct();
	Struct.InitializeAs(ScriptStruct);
	if (Text.IsEmpty() || Text == TEXT("{}"))
	{
		return true;
	}

	void* Memory = Struct.GetStructMemory();
	if (IsStruct<FVector>(ScriptStruct))
	{
		return ImportVector(Text, *static_cast<FVector*>(Memory));
	}
	if (IsStruct<FVector2D>(ScriptStruct))
	{
		return ImportVector2D(Text, *static_cast<FVector2D*>(Memory));
	}
	if (IsStruct<FRotator>(ScriptStruct))
	{
		// The reset has already produced the default rotator, so this spelling needs no write.
		if (Text.Equals(TEXT("FRotator::ZeroRotator"), ESearchCase::IgnoreCase))
		{
			return true;
		}
		return static_cast<FRotator*>(Memory)->InitFromString(Text);
	}
	if (IsStruct<FQuat>(ScriptStruct))
	{
		FQuat& Quat = *static_cast<FQuat*>(Memory);
		if (Text.Equals(TEXT("FQuat::Identity"), ESearchCase::IgnoreCase))
		{
			Quat = FQuat::Identity;
			return true;
		}
		// Parsed as pitch, yaw and roll and then turned into a quaternion; on bad text Quat keeps
		// what the reset gave it.
		FRotator Rotator;
		if (!Rotator.InitFromString(Text))
		{
			return false;
		}
		Quat = Rotator.Quaternion();
		return true;
	}
	if (IsStruct<FColor>(ScriptStruct))
	{
		FColor& Color = *static_cast<FColor*>(Memory);
		if (Text.Equals(TEXT("FColor::Black"), ESearchCase::IgnoreCase))
		{
			Color = FColor(0, 0, 0, 255);
			return true;
		}
		if (Text.Equals(TEXT("FColor::White"), ESearchCase::IgnoreCase))
		{
			Color = FColor(255, 255, 255, 255);
			return true;
		}
		return Color.InitFromString(Text);
	}
	if (IsStruct<FTransform>(ScriptStruct))
	{
		// A failure here isn't final: the text goes on to StructFromText below, whereas the
		// vector, rotator and colour branches return their own parser's result.
		if (static_cast<FTransform*>(Memory)->InitFromString(Text))
		{
			return true;
		}
	}
	else if (ScriptStruct == FVoxelDoubleVector::StaticStruct())
	{
		FVoxelDoubleVector& Vector = *static_cast<FVoxelDoubleVector*>(Memory);
		double Value = 0;
		// Goes through FVector for its parser. The components are copied over just once parsing
		// has succeeded, so bad text leaves the defaults in place.
		FVector Parsed(0);
		if (TryParsePlainNumber(Text, Value))
		{
			Parsed = FVector(Value);
		}
		else if (!Parsed.InitFromString(Text))
		{
			return false;
		}
		Vector = FVoxelDoubleVector(Parsed.X, Parsed.Y, Parsed.Z);
		return true;
	}
	else if (ScriptStruct == FVoxelDoubleVector2D::StaticStruct())
	{
		FVoxelDoubleVector2D& Vector = *static_cast<FVoxelDoubleVector2D*>(Memory);
		double Value = 0;
		FVector2D Parsed(0, 0);
		if (TryParsePlainNumber(Text, Value))
		{
			Parsed = FVector2D(Value, Value);
		}
		else if (!Parsed.InitFromString(Text))
		{
			return false;
		}
		Vector = FVoxelDoubleVector2D(Parsed.X, Parsed.Y);
		return true;
	}
	else if (IsStruct<FVector4>(ScriptStruct))
	{
		// Two spellings are recognised by hand; other text goes on to StructFromText.
		if (Text.Equals(TEXT("FVector4::Zero()"), ESearchCase::IgnoreCase))
		{
			*static_cast<FVector4*>(Memory) = FVector4(0, 0, 0, 0);
			return true;
		}
		if (Text.Equals(TEXT("FVector4::One()"), ESearchCase::IgnoreCase))
		{
			*static_cast<FVector4*>(Memory) = FVector4(1, 1, 1, 1);
			return true;
		}
	}

	if (!FVoxelUtilities::StructFromText(ScriptStruct, Text, Memory))
	{
		// What a failed import wrote halfway is not kept.
		Struct.InitializeAs(ScriptStruct);
		return false;
	}
	return true;
}

bool FVoxelPinValueBase::TryConvert(FVoxelPinValueBase& Other)
{
	if (TryConvertByRule(Other))
	{
		return true;
	}
	// TryConvertByRule returns false both for pairs it has no rule for and for buffers or invalid
	// values, so the latter are sorted out again before text is tried.
	if (Type.IsBuffer() || Other.Type.IsBuffer() || !Other.IsValid() || !IsValid())
	{
		return false;
	}
	// A double of 2.7 going to an int32, if the ops don't take it, is exported as 2.700000 and
	// imported as 2. The source exported is the one the rule stage may have normalised, not
	// necessarily the caller's original.
	return ImportFromString(Other.ExportToString());
}

// Reduces many source types to float, FVector2D, FVector or FLinearColor by rewriting Other step
// by step, then tries TryConvertDirect and finally the ops found for this type. Equal types are
// copied at once, buffers included. Other stays rewritten even when the result is false.
bool FVoxelPinValueBase::TryConvertByRule(FVoxelPinValueBase& Other)
{
	if (Other.Type == Type)
	{
		*this = Other;
		return true;
	}
	if (Type.IsBuffer() || Other.Type.IsBuffer() || !Other.IsValid() || !IsValid())
	{
		return false;
	}

	// Ahead of the normalisation, which takes integers through float and loses those above 2^24.
	if (Other.Type.GetInternalType() == EVoxelPinInternalType::Int32)
	{
		if (Type.GetInternalType() == EVoxelPinInternalType::Int64)
		{
			Int64 = Other.Int32;
			return true;
		}
		if (Type.GetInternalType() == EVoxelPinInternalType::Double)
		{
			Double = Other.Int32;
			return true;
		}
	}

	// Refreshed after each rewrite that a later test depends on, because the steps form a chain: a
	// quaternion becomes a rotator, and that becomes a vector of pitch, yaw and roll. Reordering
	// them would break the chain.
	const UScriptStruct* OtherStruct = Other.Type.GetInternalType() == EVoxelPinInternalType::Struct ? Other.Struct.GetScriptStruct() : nullptr;
	if (IsStruct<FColor>(OtherStruct))
	{
		const FColor Color = Other.Get<FColor>();
		Other = FVoxelPinValueBase(FVoxelPinType::Make<FLinearColor>());
		Other.Get<FLinearColor>() = FLinearColor(Color.R, Color.G, Color.B, Color.A);
		OtherStruct = Other.Struct.GetScriptStruct();
	}
	if (IsStruct<FQuat>(OtherStruct))
	{
		const FRotator Rotator = Other.Get<FQuat>().Rotator();
		Other = FVoxelPinValueBase(FVoxelPinType::Make<FRotator>());
		Other.Get<FRotator>() = Rotator;
		OtherStruct = Other.Struct.GetScriptStruct();
	}
	if (IsStruct<FRotator>(OtherStruct))
	{
		const FRotator Rotator = Other.Get<FRotator>();
		Other = FVoxelPinValueBase(FVoxelPinType::Make<FVector>());
		Other.Get<FVector>() = FVector(Rotator.Pitch, Rotator.Yaw, Rotator.Roll);
		OtherStruct = Other.Struct.GetScriptStruct();
	}
	// Reached by int32 sources whose target is neither Int64 nor Double. The number is copied out
	// first, since the next assignment replaces Other whole.
	if (Other.Type.GetInternalType() == EVoxelPinInternalType::Int32)
	{
		const int32 Value = Other.Int32;
		Other = FVoxelPinValueBase(FVoxelPinType::Make<float>());
		Other.Float = float(Value);
	}
	if (IsStruct<FIntPoint>(OtherStruct))
	{
		const FIntPoint Point = Other.Get<FIntPoint>();
		Other = FVoxelPinValueBase(FVoxelPinType::Make<FVector2D>());
		Other.Get<FVector2D>() = FVector2D(Point.X, Point.Y);
		OtherStruct = Other.Struct.GetScriptStruct();
	}
	if (IsStruct<FIntVector>(OtherStruct))
	{
		const FIntVector Point = Other.Get<FIntVector>();
		Other = FVoxelPinValueBase(FVoxelPinType::Make<FVector>());
		Other.Get<FVector>() = FVector(Point.X, Point.Y, Point.Z);
	}

	// Normalising may have reached this very type (a quaternion going to a vector).
	if (Other.Type == Type)
	{
		*this = Other;
		return true;
	}
	if (TryConvertDirect(Other))
	{
		return true;
	}
	if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(Type, EVoxelPinValueOpsUsage::TryConvert))
	{
		if (Ops->TryConvert(*this, Other))
		{
			return true;
		}
	}
	return false;
}

// Expects a source already reduced by TryConvertByRule. Pairs of the same kind return false, as
// equal types were copied before this call.
bool FVoxelPinValueBase::TryConvertDirect(const FVoxelPinValueBase& Other)
{
	// The source as up to four components, by its normalised kind.
	double Source[4] = {};
	int32 NumSource = 0;
	const UScriptStruct* OtherStruct = Other.Type.GetInternalType() == EVoxelPinInternalType::Struct ? Other.Struct.GetScriptStruct() : nullptr;
	if (Other.Type.GetInternalType() == EVoxelPinInternalType::Float)
	{
		// A scalar is spread over the four slots, alpha included: 0.5 going to a colour gives 0.5
		// in each channel. With NumSource at 1 it skips the fill-in below, which would force alpha
		// to 1.
		Source[0] = Source[1] = Source[2] = Source[3] = Other.Float;
		NumSource = 1;
	}
	else if (IsStruct<FVector2D>(OtherStruct))
	{
		const FVector2D& V = Other.Get<FVector2D>();
		Source[0] = V.X;
		Source[1] = V.Y;
		NumSource = 2;
	}
	else if (IsStruct<FVector>(OtherStruct))
	{
		const FVector& V = Other.Get<FVector>();
		Source[0] = V.X;
		Source[1] = V.Y;
		Source[2] = V.Z;
		NumSource = 3;
	}
	else if (IsStruct<FLinearColor>(OtherStruct))
	{
		const FLinearColor& C = Other.Get<FLinearColor>();
		Source[0] = C.R;
		Source[1] = C.G;
		Source[2] = C.B;
		Source[3] = C.A;
		NumSource = 4;
	}
	else
	{
		return false;
	}

	// A vector becoming a colour gets 0 for a missing blue and 1 for a missing alpha.
	if (NumSource == 2)
	{
		Source[2] = 0;
		Source[3] = 1;
	}
	else if (NumSource == 3)
	{
		Source[3] = 1;
	}

	// Toward zero; a value outside the int32 range saturates and NaN gives 0, where a bare cast
	// would be undefined.
	const auto Truncate = [](const double Value)
	{
		if (!(Value == Value))
		{
			return 0;
		}
		// Both int32 bounds are exact as doubles, so the clamped number fits the cast: -1.7 gives
		// -1 and 3000000000 gives 2147483647.
		return int32(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32)));
	};
	const UScriptStruct* ThisStruct = Type.GetInternalType() == EVoxelPinInternalType::Struct ? Struct.GetScriptStruct() : nullptr;
	if (Type.GetInternalType() == EVoxelPinInternalType::Float)
	{
		// Narrowing keeps the first component, so the vector (3, 4, 5) becomes 3.
		if (NumSource == 1)
		{
			return false;
		}
		Float = float(Source[0]);
		return true;
	}
	if (Type.GetInternalType() == EVoxelPinInternalType::Int32)
	{
		Int32 = Truncate(Source[0]);
		return true;
	}
	if (IsStruct<FVector2D>(ThisStruct) && NumSource != 2)
	{
		Get<FVector2D>() = FVector2D(Source[0], Source[1]);
		return true;
	}
	if (IsStruct<FVector>(ThisStruct) && NumSource != 3)
	{
		Get<FVector>() = FVector(Source[0], Source[1], Source[2]);
		return true;
	}
	if (IsStruct<FLinearColor>(ThisStruct) && NumSource != 4)
	{
		Get<FLinearColor>() = FLinearColor(float(Source[0]), float(Source[1]), float(Source[2]), float(Source[3]));
		return true;
	}
	if (IsStruct<FIntPoint>(ThisStruct))
	{
		// The components are truncated one by one and extra ones are dropped: (2.9, -1.2, 7)
		// becomes (2, -1).
		Get<FIntPoint>() = FIntPoint(Truncate(Source[0]), Truncate(Source[1]));
		return true;
	}
	if (IsStruct<FIntVector>(ThisStruct))
	{
		Get<FIntVector>() = FIntVector(Truncate(Source[0]), Truncate(Source[1]), Truncate(Source[2]));
		return true;
	}
	// Targets without a direct rule, Double and Int64 among them, end here so that the ops and
	// then the text route get their turn.
	return false;
}
