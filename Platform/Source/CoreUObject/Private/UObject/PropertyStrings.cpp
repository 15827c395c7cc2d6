/*
 * Converts name, string and text values to and from export text and archives. The three share two
 * helpers that must stay in step: ImportStringValue decides from the first visible character and
 * PPF_Delimited how to read, and ExportStringValue chooses quoting to match. Text values add two
 * macro forms on top. An import stores its result after parsing has succeeded, so a failed one
 * leaves the old value.
 */
#include "UObject/UnrealType.h"
#include "Serialization/NameAsString.h"

#include "PropertyTextUtils.h"

using namespace UE::CoreUObject::Private;

IMPLEMENT_FIELD(FNameProperty)
IMPLEMENT_FIELD(FStrProperty)
IMPLEMENT_FIELD(FTextProperty)

namespace
{
	// A string value: quoted (escapes honoured), or up to the end of the value.
	const TCHAR* ImportStringValue(const TCHAR* Buffer, FString& Out, int32 PortFlags)
	{
		const TCHAR* Start = SkipWhitespace(Buffer);
		if (*Start == TEXT('"'))
		{
			return ReadQuotedString(Start, Out);
		}
		// In a list the value ends at a comma or closing parenthesis outside nested parentheses,
		// and is trimmed.
		if (PortFlags & PPF_Delimited)
		{
			return ReadUnquotedValue(Start, Out, true);
		}
		// Copies from Buffer, not Start: undelimited text is the whole value, so its leading
		// spaces belong to it.
		Out = Buffer;
		return Buffer + FCString::Strlen(Buffer);
	}

	// Text values "INVTEXT(...)" and "NSLOCTEXT(...)" read as their source string.
	bool OpensTextMacro(const TCHAR* Text)
	{
		// The lengths 8 and 10 include the opening parenthesis, so a plain word such as INVTEXT is
		// not taken for a macro. FTextProperty's import skips the same counts.
		return FCString::Strncmp(Text, TEXT("INVTEXT("), 8) == 0 || FCString::Strncmp(Text, TEXT("NSLOCTEXT("), 10) == 0;
	}

	// Undelimited, the value reads back whole unless it would open as a quoted string (or, for
	// a text value, as a text macro): such a value is written quoted.
	void ExportStringValue(FString& ValueStr, const FString& Value, int32 PortFlags, bool bReadsMacros = false)
	{
		// Looks past leading blanks because import does too. Undelimited, the value "a" with its
		// quotes is written as "\"a\""; written bare, it would read back as a without them.
		const TCHAR* const Start = SkipWhitespace(*Value);
		if ((PortFlags & PPF_Delimited) || *Start == TEXT('"') || (bReadsMacros && OpensTextMacro(Start)))
		{
			AppendQuotedString(ValueStr, Value);
		}
		else
		{
			ValueStr += Value;
		}
	}
}

void FNameProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ExportStringValue(ValueStr, GetPropertyValue(PropertyValue).ToString(), PortFlags);
}

const TCHAR* FNameProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FString Text;
	const TCHAR* After = ImportStringValue(Buffer, Text, PortFlags);
	if (!After)
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: unterminated name"), *GetName()));
		return nullptr;
	}
	SetPropertyValue(Data, FName(*Text));
	return After;
}

void FNameProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	// Such an archive gets the name itself, not text, so it can inspect or change it.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		Ar << *GetPropertyValuePtr(Value);
		return;
	}
	// Always as text, whatever the archive does with names.
	UE::Serialization::SerializeNameAsString(Ar, *GetPropertyValuePtr(Value));
}

bool FStrProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// The == of FString ignores case, so Equals is used: Abc and abc differ. A null B stands for
	// an empty string.
	return B ? GetPropertyValue(A).Equals(GetPropertyValue(B), ESearchCase::CaseSensitive) : GetPropertyValue(A).IsEmpty();
}

void FStrProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ExportStringValue(ValueStr, GetPropertyValue(PropertyValue), PortFlags);
}

const TCHAR* FStrProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	FString Text;
	const TCHAR* After = ImportStringValue(Buffer, Text, PortFlags);
	if (!After)
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: unterminated string"), *GetName()));
		return nullptr;
	}
	SetPropertyValue(Data, Text);
	return After;
}

void FStrProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	Ar << *GetPropertyValuePtr(Value);
}

bool FTextProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Compares the visible strings, so two texts with the same wording but different keys are
	// equal.
	return B ? GetPropertyValue(A).ToString().Equals(GetPropertyValue(B).ToString(), ESearchCase::CaseSensitive) : GetPropertyValue(A).IsEmpty();
}

void FTextProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ExportStringValue(ValueStr, GetPropertyValue(PropertyValue).ToString(), PortFlags, true);
}

const TCHAR* FTextProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const
{
	// INVTEXT("...") and NSLOCTEXT("ns", "key", "...") read as their source string.
	const TCHAR* Start = SkipWhitespace(Buffer);
	FString Text;
	const TCHAR* After = nullptr;
	if (!OpensTextMacro(Start))
	{
		After = ImportStringValue(Buffer, Text, PortFlags);
	}
	else if (FCString::Strncmp(Start, TEXT("INVTEXT("), 8) == 0)
	{
		After = ReadQuotedString(SkipWhitespace(Start + 8), Text);
		After = After ? SkipWhitespace(After) : nullptr;
		After = (After && *After == TEXT(')')) ? After + 1 : nullptr;
	}
	else
	{
		FString Part;
		After = SkipWhitespace(Start + 10);
		// Reads three quoted strings, with a comma needed after the first two. Part is emptied by
		// each read, so the last one remains: NSLOCTEXT("Menu", "Quit", "Exit") leaves Part as
		// Exit after Index 2. A null After ends the loop early and reaches the error below.
		for (int32 Index = 0; After && Index < 3; ++Index)
		{
			After = ReadQuotedString(SkipWhitespace(After), Part);
			After = After ? SkipWhitespace(After) : nullptr;
			if (After && Index < 2)
			{
				After = *After == TEXT(',') ? After + 1 : nullptr;
			}
		}
		Text = Part;
		After = (After && *After == TEXT(')')) ? After + 1 : nullptr;
	}
	if (!After)
	{
		ReportImportError(ErrorText, FString::Printf(TEXT("%s: malformed text value"), *GetName()));
		return nullptr;
	}
	// FromString builds the text from the source string alone; a namespace and key read above are
	// not carried over.
	SetPropertyValue(Data, FText::FromString(Text));
	return After;
}

void FTextProperty::SerializeItem(FArchive& Ar, void* Value, const void* Defaults) const
{
	// The archive gets the display string, without namespace or key. Unless it is loading, the
	// stored value is not touched.
	FString Text = GetPropertyValue(Value).ToString();
	Ar << Text;
	if (Ar.IsLoading())
	{
		SetPropertyValue(Value, FText::FromString(Text));
	}
}
