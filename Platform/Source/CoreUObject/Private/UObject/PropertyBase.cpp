/*
 * Implements what reflected properties share, and the numeric, byte, bool and enum kinds: how a
 * value in raw memory is set up, copied, compared, turned into text and serialized. The base class
 * methods do the common work, such as null checks and container offsets, and pass on to methods
 * that each kind overrides. Import returns the position after the text it used, or null on
 * failure, and writes the destination only once a whole value has parsed. Bytes with an enum and
 * enum properties share two helpers, one reading enum text and one storing values by enumerator
 * name.
 */
#include "UObject/UnrealType.h"

#include "PropertyTextUtils.h"
#include "Serialization/NameAsString.h"
#include "Containers/StringConv.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace UE::CoreUObject::Private;

IMPLEMENT_FIELD(FProperty)
IMPLEMENT_FIELD(FNumericProperty)
IMPLEMENT_FIELD(FInt8Property)
IMPLEMENT_FIELD(FInt16Property)
IMPLEMENT_FIELD(FIntProperty)
IMPLEMENT_FIELD(FInt64Property)
IMPLEMENT_FIELD(FUInt16Property)
IMPLEMENT_FIELD(FUInt32Property)
IMPLEMENT_FIELD(FUInt64Property)
IMPLEMENT_FIELD(FFloatProperty)
IMPLEMENT_FIELD(FDoubleProperty)
IMPLEMENT_FIELD(FByteProperty)
IMPLEMENT_FIELD(FBoolProperty)
IMPLEMENT_FIELD(FEnumProperty)

FProperty::FProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags)
	: FField(InOwner, InName, InObjectFlags)
{
}

// Kinds that depend on an enum or an inner property override this to add it, since SameType
// compares nothing but this text.
FString FProperty::GetTypeDescriptor() const
{
	return GetClass()->GetName();
}

FProperty::~FProperty()
{
	delete TagTextCache.load(std::memory_order_acquire);
}

// Builds the name and type text once and shares it between threads without a lock. Each thread
// that finds no cache builds its own copy, and one compare-exchange decides which is kept. The
// kept text is returned unchanged from then on, so name and type must be settled before the first
// call. The property owns it, and the reference dies with the property.
const FProperty::FTagText& FProperty::BuildTagText() const
{
	if (const FTagText* Cached = TagTextCache.load(std::memory_order_acquire))
	{
		return *Cached;
	}
	FTagText* Built = new FTagText{GetName(), GetTypeDescriptor(), {}};
	// The stored form of a narrow string: int32 count with the terminator, then the bytes.
	const auto AppendNarrow = [&Built](const FString& Text)
	{
		// The terminator counts: "Foo" gives Count 4 and the bytes 4 0 0 0 F o o 0, the last one
		// read from the string's own terminator. Empty text gives a count of 0 and no characters.
		const int32 Count = Text.Len() == 0 ? 0 : Text.Len() + 1;
		const uint8 CountBytes[4] = {uint8(Count), uint8(Count >> 8), uint8(Count >> 16), uint8(Count >> 24)};
		Built->Narrow.Append(CountBytes, 4);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Built->Narrow.Add(uint8((*Text)[Index]));
		}
	};
	const auto IsAscii = [](const FString& Text)
	{
		for (int32 Index = 0; Index < Text.Len(); ++Index)
		{
			if (uint32(Text[Index]) >= 128)
			{
				return false;
			}
		}
		return true;
	};
	// One byte per character is enough only for ASCII. If either text has a wider character,
	// Narrow stays empty, which tells a reader that there is no ready stored form.
	if (IsAscii(Built->Name) && IsAscii(Built->Type))
	{
		AppendNarrow(Built->Name);
		AppendNarrow(Built->Type);
	}
	FTagText* Expected = nullptr;
	// The first thread to replace the null publishes its copy, and release ordering makes the
	// finished text visible to the acquire loads. A thread that loses finds the winner's pointer
	// in Expected, deletes its own copy and returns the winner's.
	if (!TagTextCache.compare_exchange_strong(Expected, Built, std::memory_order_acq_rel, std::memory_order_acquire))
	{
		delete Built;
		return *Expected;
	}
	return *Built;
}

// Nested types count, because descriptors contain them: a byte property with an enum differs from
// a plain one. Null matches nothing.
bool FProperty::SameType(const FProperty* Other) const
{
	return Other && GetTypeDescriptor() == Other->GetTypeDescriptor();
}

void FProperty::InitializeValue(void* Dest) const
{
	InitializeValueInternal(Dest, ArrayDim);
}

void FProperty::DestroyValue(void* Dest) const
{
	DestroyValueInternal(Dest, ArrayDim);
}

void FProperty::CopyCompleteValue(void* Dest, const void* Src) const
{
	if (Dest != Src)
	{
		CopyValuesInternal(Dest, Src, ArrayDim);
	}
}

void FProperty::CopyCompleteValue_InContainer(void* Dest, const void* Src) const
{
	CopyCompleteValue(ContainerPtrToValuePtr(Dest), ContainerPtrToValuePtr(Src));
}

// Resets one element, not the whole fixed array. The old value is destroyed first, because zeroing
// its memory before that would lose whatever it owned.
void FProperty::ClearValue(void* Data) const
{
	DestroyValueInternal(Data, 1);
	std::memset(Data, 0, SIZE_T(ElementSize));
	InitializeValueInternal(Data, 1);
}

bool FProperty::Identical_InContainer(const void* A, const void* B, int32 ArrayIndex, uint32 PortFlags) const
{
	// A null B is passed on as null and not offset, since null plus an offset would look like a
	// real value. The bool and enum comparisons take null as false or zero.
	return Identical(ContainerPtrToValuePtr(A, ArrayIndex), B ? ContainerPtrToValuePtr(B, ArrayIndex) : nullptr, PortFlags);
}

bool FProperty::ExportText_Direct(FString& ValueStr, const void* Data, const void* Delta, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ExportTextItem_Direct(ValueStr, Data, Delta, Parent, PortFlags, ExportRootScope);
	return true;
}

bool FProperty::ExportText_InContainer(int32 Index, FString& ValueStr, const void* Data, const void* Delta, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	return ExportText_Direct(ValueStr, ContainerPtrToValuePtr(Data, Index), Delta ? ContainerPtrToValuePtr(Delta, Index) : nullptr, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyPtr, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const
{
	// Refused here, so that each ImportText_Internal may read Buffer and write its data without
	// checking them again.
	if (!Buffer || !PropertyPtr)
	{
		return nullptr;
	}
	return ImportText_Internal(Buffer, PropertyPtr, PortFlags, OwnerObject, ErrorText);
}

const TCHAR* FProperty::ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const
{
	return ImportText_Direct(Buffer, ContainerPtrToValuePtr(Container), OwnerObject, PortFlags, ErrorText);
}

uint32 FProperty::GetValueTypeHash(const void* Src) const
{
	checkf(HasValueTypeHash(), TEXT("%s has no value hash"), *GetFullName());
	return 0;
}

namespace
{
	// A number at Buffer; Out is its ASCII text. Null when there is none.
	const TCHAR* ReadNumberText(const TCHAR* Buffer, std::string& Out)
	{
		Buffer = SkipWhitespace(Buffer);
		Out.clear();
		// Gathers a run of characters that decimal, hex, exponent, inf or nan spellings can
		// contain, without checking their order; ParseNumber decides whether the run is a number.
		// Each accepted character is ASCII, so the cast to char loses nothing.
		while (*Buffer && ((*Buffer >= TEXT('0') && *Buffer <= TEXT('9')) || *Buffer == TEXT('-') || *Buffer == TEXT('+') || *Buffer == TEXT('.') || *Buffer == TEXT('e') || *Buffer == TEXT('E')
			|| *Buffer == TEXT('x') || *Buffer == TEXT('X') || (*Buffer >= TEXT('a') && *Buffer <= TEXT('f')) || (*Buffer >= TEXT('A') && *Buffer <= TEXT('F')) || *Buffer == TEXT('i') || *Buffer == TEXT('n')))
		{
			Out += char(*Buffer);
			++Buffer;
		}
		// A trailing float suffix ("1.5f") is read and dropped; the f of "inf" is no suffix.
		const bool bInfinity = Out.size() >= 3 && (Out[Out.size() - 3] | 0x20) == 'i' && (Out[Out.size() - 2] | 0x20) == 'n';
		// "1.5f" loses its f here. "0x1F" keeps it because the x marks the F as a digit, and "inf"
		// keeps it through bInfinity.
		if (!Out.empty() && (Out.back() == 'f' || Out.back() == 'F') && Out.find_first_of("xX") == std::string::npos && !bInfinity)
		{
			Out.pop_back();
		}
		return Out.empty() ? nullptr : Buffer;
	}

	// Converts gathered text by the kind of T. Integers are read in base 16 after a "0x" prefix
	// and otherwise in base 10, which is given outright so that a leading zero doesn't mean octal:
	// "010" is ten.
	template<typename T>
	bool ParseNumber(const std::string& Text, T& Out)
	{
		const char* Begin = Text.c_str();
		char* End = nullptr;
		if constexpr (std::is_floating_point_v<T>)
		{
			// The rule text export writes by: "inf", "-inf" and "nan" are read as such; a
			// literal beyond the type's range is an error rather than an infinity.
			return LexTryParseString(Out, UTF8_TO_TCHAR(Begin));
		}
		else if constexpr (std::is_signed_v<T>)
		{
			const bool bHex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
			long long Value = std::strtoll(Begin, &End, bHex ? 16 : 10);
			// No digit was read, as with "abc", whose letters pass ReadNumberText because they
			// could be hex.
			if (End == Begin)
			{
				return false;
			}
			// "1.7" into an integer reads its integer part, as the engine's text import does.
			Out = T(Value);
		}
		else
		{
			const bool bHex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
			if (!bHex && !Text.empty() && Text[0] == '-')
			{
				// A negative number is read as signed and then converted, so "-1" into a uint8
				// gives 255.
				Out = T(std::strtoll(Begin, &End, 10));
			}
			else
			{
				Out = T(std::strtoull(Begin, &End, bHex ? 16 : 10));
			}
			if (End == Begin)
			{
				return false;
			}
		}
		return true;
	}

	// Widening to 64 bits lets one format serve each integer size, and makes int8 and uint8 print
	// as numbers, not as characters.
	template<typename T>
	FString NumberToString(T Value)
	{
		if constexpr (std::is_floating_point_v<T>)
		{
			return LexToSanitizedString(Value);
		}
		else if constexpr (std::is_signed_v<T>)
		{
			return FString::Printf(TEXT("%lld"), (long long)Value);
		}
		else
		{
			return FString::Printf(TEXT("%llu"), (unsigned long long)Value);
		}
	}

	const TCHAR* CppNameOf(const FNumericProperty* Property)
	{
		if (Property->IsA<FInt8Property>()) return TEXT("int8");
		if (Property->IsA<FInt16Property>()) return TEXT("int16");
		if (Property->IsA<FIntProperty>()) return TEXT("int32");
		if (Property->IsA<FInt64Property>()) return TEXT("int64");
		if (Property->IsA<FByteProperty>()) return TEXT("uint8");
		if (Property->IsA<FUInt16Property>()) return TEXT("uint16");
		if (Property->IsA<FUInt32Property>()) return TEXT("uint32");
		if (Property->IsA<FUInt64Property>()) return TEXT("uint64");
		if (Property->IsA<FFloatProperty>()) return TEXT("float");
		// Double is what remains, so a numeric kind without its own test above would be named
		// double too.
		return TEXT("double");
	}
}

template<typename T>
FString TProperty_Numeric<T>::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return CppNameOf(this);
}

template<typename T>
FString TProperty_Numeric<T>::GetNumericPropertyValueToString(const void* Data) const
{
	return NumberToString(*static_cast<const T*>(Data));
}

template<typename T>
void TProperty_Numeric<T>::SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const
{
	std::string Text;
	T Parsed{};
	// Text that isn't a number leaves Data as it was and, unlike in ImportText_Internal, nothing
	// is reported.
	if (ReadNumberText(Value, Text) && ParseNumber(Text, Parsed))
	{
		*static_cast<T*>(Data) = Parsed;
	}
}

template<typename T>
void TProperty_Numeric<T>::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += NumberToString(*static_cast<const T*>(PropertyValue));
}

template<typename T>
const TCHAR* TProperty_Numeric<T>::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	std::string Text;
	const TCHAR* After = ReadNumberText(Buffer, Text);
	T Parsed{};
	if (!After || !ParseNumber(Text, Parsed))
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: not a number: %s"), *this->GetName(), Buffer));
		return nullptr;
	}
	*static_cast<T*>(Data) = Parsed;
	return After;
}

template<typename T>
void TProperty_Numeric<T>::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	Ar << *static_cast<T*>(Value);
}

// The member bodies live in this source file, so other sources can link only the types
// instantiated here; a new numeric type needs its own line.
template class TProperty_Numeric<int8>;
template class TProperty_Numeric<int16>;
template class TProperty_Numeric<int32>;
template class TProperty_Numeric<int64>;
template class TProperty_Numeric<uint8>;
template class TProperty_Numeric<uint16>;
template class TProperty_Numeric<uint32>;
template class TProperty_Numeric<uint64>;
template class TProperty_Numeric<float>;
template class TProperty_Numeric<double>;

FString FByteProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return Enum ? FString::Printf(TEXT("TEnumAsByte<%s>"), *Enum->CppType()) : FString(TEXT("uint8"));
}

FString FByteProperty::GetTypeDescriptor() const
{
	return Enum ? FString::Printf(TEXT("ByteProperty(%s)"), *Enum->GetPathName()) : FString(TEXT("ByteProperty"));
}

void FByteProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	const uint8 Value = *static_cast<const uint8*>(PropertyValue);
	ValueStr += Enum ? Enum->ExportValueText(Value) : FString::Printf(TEXT("%u"), uint32(Value));
}

namespace
{
	// Reads one enum value from quoted or bare text. bDelimited is set for a value inside a
	// container's list, where bare text has to end before the comma or parenthesis that ImportList
	// looks for next. OutValue counts only when the result is not null.
	const TCHAR* ImportEnumValue(const FProperty* Property, UEnum* Enum, const TCHAR* Buffer, int64& OutValue, FOutputDevice* ErrorText, bool bDelimited)
	{
		FString Text;
		const TCHAR* After = Buffer;
		if (*SkipWhitespace(Buffer) == TEXT('"'))
		{
			After = ReadQuotedString(SkipWhitespace(Buffer), Text);
		}
		else
		{
			After = ReadUnquotedValue(Buffer, Text, bDelimited);
		}
		if (!After || !Enum->ImportValueText(Text, OutValue))
		{
			ReportImportError(ErrorText, FString::Printf(TEXT("%s: %s is not a value of %s"), *Property->GetName(), *Text, *Enum->GetName()));
			return nullptr;
		}
		return After;
	}

	// Stores an enum value as text. Saving writes the enumerator's name, or the decimal number if
	// no enumerator has that value, so an unnamed 7 is saved as "7". Loading leaves Value alone
	// when the text can't be resolved, which is why callers pass in the current value.
	void SerializeEnumValue(FArchive& Ar, UEnum* Enum, int64& Value, const FProperty* Property)
	{
		// By enumerator name, so saved data survives renumbering.
		FString Name;
		if (Ar.IsSaving())
		{
			// An enumerator's name is stored as its text, as a name is.
			FName EnumeratorName = Enum->GetNameByValue(Value);
			if (!EnumeratorName.IsNone())
			{
				UE::Serialization::SerializeNameAsString(Ar, EnumeratorName);
				return;
			}
			Name = FString::Printf(TEXT("%lld"), (long long)Value);
		}
		if (Ar.IsLoading())
		{
			// Nearly every stored value is an enumerator's name as saved above: it is found by
			// its stored bytes, without a string. Anything else is read again as text.
			const int64 Start = Ar.Tell();
			FName Stored;
			// A miss has to come back to Start, so the quick path is skipped when Tell gives no
			// usable position.
			if (Start >= 0 && UE::Serialization::TryLoadNameAsString(Ar, Stored))
			{
				const int32 Index = Enum->GetIndexByExactName(Stored);
				// A stored name that matches no enumerator, such as a number saved as text, falls
				// through: the archive returns to Start and the same bytes are read as a string.
				if (Index != INDEX_NONE)
				{
					Value = Enum->GetValueByIndex(Index);
					return;
				}
				Ar.Seek(Start);
			}
		}
		Ar << Name;
		if (Ar.IsLoading() && !Ar.IsError())
		{
			int64 Loaded = 0;
			if (Enum->ImportValueText(Name, Loaded))
			{
				Value = Loaded;
			}
			else
			{
				UE_LOG(LogTemp, Warning, TEXT("%s: unknown value %s of %s; keeping the default"), *Property->GetName(), *Name, *Enum->GetName());
			}
		}
	}
}

const TCHAR* FByteProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	if (!Enum)
	{
		return TProperty_Numeric<uint8>::ImportText_Internal(Buffer, Data, PortFlags, OwnerObject, ErrorText);
	}
	int64 Value = 0;
	const TCHAR* After = ImportEnumValue(this, Enum, Buffer, Value, ErrorText, (PortFlags & PPF_Delimited) != 0);
	if (After)
	{
		*static_cast<uint8*>(Data) = uint8(Value);
	}
	return After;
}

void FByteProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	// Names are used just for loading and saving. Another kind of archive gets the raw byte, as
	// does a byte without an enum.
	if (!Enum || (!Ar.IsLoading() && !Ar.IsSaving()))
	{
		Ar << *static_cast<uint8*>(Value);
		return;
	}
	int64 Number = *static_cast<uint8*>(Value);
	SerializeEnumValue(Ar, Enum, Number, this);
	*static_cast<uint8*>(Value) = uint8(Number);
}

FBoolProperty::FBoolProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags)
	: FProperty(InOwner, InName, InObjectFlags)
{
	ElementSize = 1;
}

// Sets the storage size and the masks that pick the bool out of it. A native bool takes the value
// 1 and has the whole byte as its field. A bitfield uses its own mask for both, so BitMask 4 gives
// ByteMask 4 and FieldMask 4.
void FBoolProperty::SetBoolSize(uint32 Size, bool bIsNativeBool, uint32 BitMask)
{
	FieldSize = uint8(Size);
	ElementSize = int32(Size);
	ByteOffset = 0;
	if (bIsNativeBool)
	{
		ByteMask = 1;
		FieldMask = 0xFF;
	}
	else
	{
		ByteMask = uint8(BitMask);
		FieldMask = uint8(BitMask);
	}
}

FString FBoolProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return IsNativeBool() ? TEXT("bool") : TEXT("uint8");
}

bool FBoolProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Compares the decoded bools and not the bytes, since neighbouring bits of a bitfield may
	// differ.
	return GetPropertyValue(A) == (B ? GetPropertyValue(B) : false);
}

void FBoolProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += GetPropertyValue(PropertyValue) ? TEXT("True") : TEXT("False");
}

const TCHAR* FBoolProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FString Token;
	const TCHAR* After = FPropertyHelpers::ReadToken(Buffer, Token);
	if (!After)
	{
		return nullptr;
	}
	if (Token == TEXT("True") || Token == TEXT("Yes") || Token == TEXT("On") || Token == TEXT("1"))
	{
		SetPropertyValue(Data, true);
	}
	else if (Token == TEXT("False") || Token == TEXT("No") || Token == TEXT("Off") || Token == TEXT("0"))
	{
		SetPropertyValue(Data, false);
	}
	else
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: %s is not a bool"), *GetName(), *Token));
		return nullptr;
	}
	return After;
}

void FBoolProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	// Stored as a whole byte of 0 or 1 whatever the mask, so saved data doesn't depend on which
	// bit holds the bool.
	uint8 Byte = GetPropertyValue(Value) ? 1 : 0;
	Ar << Byte;
	if (Ar.IsLoading())
	{
		// Saving writes nothing above 1, so a larger byte marks the archive as failed and the old
		// value stays.
		if (Byte > 1)
		{
			Ar.SetError();
			return;
		}
		SetPropertyValue(Value, Byte != 0);
	}
}

void FBoolProperty::InitializeValueInternal(void* Dest, int32 Count) const
{
	// Goes through SetPropertyValue and not memset, as a bitfield bool owns just the bit in its
	// mask.
	for (int32 Index = 0; Index < Count; ++Index)
	{
		SetPropertyValue(static_cast<uint8*>(Dest) + Index * ElementSize, false);
	}
}

void FBoolProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		SetPropertyValue(static_cast<uint8*>(Dest) + Index * ElementSize, GetPropertyValue(static_cast<const uint8*>(Src) + Index * ElementSize));
	}
}

FEnumProperty::FEnumProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, UEnum* InEnum, FNumericProperty* InUnderlying)
	: FProperty(InOwner, InName, InObjectFlags)
	, Enum(InEnum)
{
	SetUnderlyingProperty(InUnderlying);
}

FEnumProperty::~FEnumProperty()
{
	delete UnderlyingProp;
}

// The value is stored as the underlying number, so its size comes from there: 4 for an int32, 0
// while none is set. The methods that read or write values need UnderlyingProp to be set.
void FEnumProperty::SetUnderlyingProperty(FNumericProperty* InUnderlying)
{
	UnderlyingProp = InUnderlying;
	ElementSize = InUnderlying ? InUnderlying->ElementSize : 0;
}

FString FEnumProperty::GetCPPType(FString* ExtendedTypeText, uint32 CPPExportFlags) const
{
	return Enum ? Enum->CppType() : FString(TEXT("uint8"));
}

FString FEnumProperty::GetTypeDescriptor() const
{
	return FString::Printf(TEXT("EnumProperty(%s)"), Enum ? *Enum->GetPathName() : TEXT("None"));
}

bool FEnumProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// A null B compares as 0, the value that InitializeValueInternal gives, whether or not the
	// enum has a name for 0.
	return UnderlyingProp->GetSignedIntPropertyValue(A) == (B ? UnderlyingProp->GetSignedIntPropertyValue(B) : 0);
}

void FEnumProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += Enum->ExportValueText(UnderlyingProp->GetSignedIntPropertyValue(PropertyValue));
}

const TCHAR* FEnumProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	int64 Value = 0;
	const TCHAR* After = ImportEnumValue(this, Enum, Buffer, Value, ErrorText, (PortFlags & PPF_Delimited) != 0);
	if (After)
	{
		UnderlyingProp->SetIntPropertyValue(Data, Value);
	}
	return After;
}

void FEnumProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		UnderlyingProp->SerializeItem(Ar, Value, Defaults);
		return;
	}
	int64 Number = UnderlyingProp->GetSignedIntPropertyValue(Value);
	SerializeEnumValue(Ar, Enum, Number, this);
	UnderlyingProp->SetIntPropertyValue(Value, Number);
}

void FEnumProperty::InitializeValueInternal(void* Dest, int32 Count) const
{
	std::memset(Dest, 0, SIZE_T(ElementSize) * SIZE_T(Count));
}

void FEnumProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
	std::memmove(Dest, Src, SIZE_T(ElementSize) * SIZE_T(Count));
}
