/*
 * Scans and writes the text form of property values, where quotes, parentheses and commas give
 * structure. The readers take a position in the text and return the one after what they consumed,
 * or null when a quoted string is malformed, so calls can be chained. AppendQuotedString and
 * ReadQuotedString are inverses and must be changed together.
 */
#include "PropertyTextUtils.h"

#include "Misc/OutputDevice.h"
#include "UObject/UnrealType.h"

DEFINE_LOG_CATEGORY_STATIC(LogPropertyText, Log, All);

namespace UE::CoreUObject::Private
{
	const TCHAR* SkipWhitespace(const TCHAR* Buffer)
	{
		while (Buffer && (*Buffer == TEXT(' ') || *Buffer == TEXT('\t') || *Buffer == TEXT('\r') || *Buffer == TEXT('\n')))
		{
			++Buffer;
		}
		return Buffer;
	}

	// Returns the comma or unmatched closing parenthesis that ends the value, or the terminator.
	// For (X=1,Y=2),Z=3 Depth is 1 at the first comma, which is passed, and 0 at the second, which
	// is returned.
	const TCHAR* SkipDelimitedValue(const TCHAR* Buffer)
	{
		int32 Depth = 0;
		while (*Buffer)
		{
			if (*Buffer == TEXT('"'))
			{
				// The content is thrown away; reading it steps over commas and parentheses inside
				// quotes.
				FString Ignored;
				const TCHAR* After = ReadQuotedString(Buffer, Ignored);
				if (!After)
				{
					return Buffer + FCString::Strlen(Buffer);
				}
				Buffer = After;
				continue;
			}
			if (*Buffer == TEXT('('))
			{
				++Depth;
			}
			else if (*Buffer == TEXT(')'))
			{
				// This parenthesis closes the enclosing list, so it is left for the caller.
				if (Depth == 0)
				{
					return Buffer;
				}
				--Depth;
			}
			else if (*Buffer == TEXT(',') && Depth == 0)
			{
				return Buffer;
			}
			++Buffer;
		}
		return Buffer;
	}

	void AppendQuotedString(FString& Out, const FString& Value)
	{
		Out += TEXT('"');
		for (TCHAR Char : Value)
		{
			switch (Char)
			{
			case TEXT('"'): Out += TEXT("\\\""); break;
			case TEXT('\\'): Out += TEXT("\\\\"); break;
			case TEXT('\n'): Out += TEXT("\\n"); break;
			case TEXT('\r'): Out += TEXT("\\r"); break;
			case TEXT('\t'): Out += TEXT("\\t"); break;
			default: Out += Char; break;
			}
		}
		Out += TEXT('"');
	}

	const TCHAR* ReadQuotedString(const TCHAR* Buffer, FString& Out)
	{
		if (*Buffer != TEXT('"'))
		{
			return nullptr;
		}
		++Buffer;
		Out.Empty();
		while (*Buffer && *Buffer != TEXT('"'))
		{
			// A backslash at the very end has no partner; checking Buffer[1] keeps the scan from
			// stepping over the terminator.
			if (*Buffer == TEXT('\\') && Buffer[1])
			{
				++Buffer;
				switch (*Buffer)
				{
				case TEXT('n'): Out += TEXT('\n'); break;
				case TEXT('r'): Out += TEXT('\r'); break;
				case TEXT('t'): Out += TEXT('\t'); break;
				// A quote or backslash stands for itself, and so does an unknown escape: \q gives
				// q.
				default: Out += *Buffer; break;
				}
				++Buffer;
				continue;
			}
			Out += *Buffer;
			++Buffer;
		}
		if (*Buffer != TEXT('"'))
		{
			return nullptr;
		}
		return Buffer + 1;
	}

	const TCHAR* ReadUnquotedValue(const TCHAR* Buffer, FString& Out, bool bDelimited)
	{
		Out.Empty();
		if (!bDelimited)
		{
			Out = Buffer;
			Out.TrimStartAndEndInline();
			return Buffer + FCString::Strlen(Buffer);
		}
		const TCHAR* End = SkipDelimitedValue(Buffer);
		Out = FString(int32(End - Buffer), Buffer);
		Out.TrimStartAndEndInline();
		return End;
	}

	void ReportImportError(FOutputDevice* ErrorText, const FString& Message, bool bWarning)
	{
		if (ErrorText)
		{
			ErrorText->Log(bWarning ? ELogVerbosity::Warning : ELogVerbosity::Error, *Message);
		}
		else if (bWarning)
		{
			UE_LOG(LogPropertyText, Warning, TEXT("%s"), *Message);
		}
		else
		{
			UE_LOG(LogPropertyText, Error, TEXT("%s"), *Message);
		}
	}

	bool ShouldPortProperty(const FProperty* Property, uint32 PortFlags)
	{
		// A property with either transient flag is still ported when PortFlags holds at least one
		// of the three exceptions.
		if (Property->HasAnyPropertyFlags(CPF_Transient | CPF_TextExportTransient) && !(PortFlags & (PPF_IncludeTransient | PPF_Copy | PPF_Duplicate)))
		{
			return false;
		}
		return true;
	}
}

const TCHAR* FPropertyHelpers::ReadToken(const TCHAR* Buffer, FString& Out, bool bDottedNames)
{
	using namespace UE::CoreUObject::Private;
	Out.Empty();
	Buffer = SkipWhitespace(Buffer);
	if (*Buffer == TEXT('"'))
	{
		return ReadQuotedString(Buffer, Out);
	}
	auto IsTokenChar = [bDottedNames](TCHAR Char)
	{
		// With dotted names a path such as /Game/Maps/Town.Town is one token; without them reading
		// stops at the first slash and the token is empty.
		return (Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('A') && Char <= TEXT('Z')) || (Char >= TEXT('0') && Char <= TEXT('9')) || Char == TEXT('_') || Char == TEXT('-') || Char == TEXT('+')
			|| (bDottedNames && (Char == TEXT('.') || Char == TEXT('/') || Char == TEXT(':') || Char == TEXT('\'')));
	};
	// An empty token is not an error here: Buffer is returned where it stopped, and the caller has
	// to test Out.
	while (*Buffer && IsTokenChar(*Buffer))
	{
		Out += *Buffer;
		++Buffer;
	}
	return Buffer;
}
