#pragma once

#include "CoreMinimal.h"

class FOutputDevice;
class FProperty;

// Helpers shared by the properties' text import and export.
namespace UE::CoreUObject::Private
{
	const TCHAR* SkipWhitespace(const TCHAR* Buffer);
	// Skips one value up to the ',' or ')' that ends it, respecting quotes and nesting.
	const TCHAR* SkipDelimitedValue(const TCHAR* Buffer);
	// "text" with \" \\ \n \t escapes.
	void AppendQuotedString(FString& Out, const FString& Value);
	// Reads a quoted string at Buffer; null when it is not one or is unterminated.
	const TCHAR* ReadQuotedString(const TCHAR* Buffer, FString& Out);
	// Reads text up to the end of a delimited value (',' or ')' at depth 0) or, undelimited, to the end.
	const TCHAR* ReadUnquotedValue(const TCHAR* Buffer, FString& Out, bool bDelimited);
	void ReportImportError(FOutputDevice* ErrorText, const FString& Message, bool bWarning = false);
	// Whether a property takes part in text export with these port flags.
	bool ShouldPortProperty(const FProperty* Property, uint32 PortFlags);
}
