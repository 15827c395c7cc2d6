/*
 * Reads switches, key=value pairs, tokens, commands and lines out of null-terminated text such as
 * a command line. Param and the Value overloads search the whole stream through FindOutsideQuotes,
 * ignoring case, and leave the stream itself where it was; the numeric, bool and FName forms take
 * the value as a string first and then convert it. Token, Command and Line instead consume text
 * from the front and move the caller's pointer, so repeated calls walk through the input. No state
 * is kept between calls.
 */
#include "Misc/Parse.h"

#include "Containers/UnrealString.h"
#include "Misc/CString.h"
#include "Misc/Char.h"
#include "Misc/NumberText.h"
#include "UObject/NameTypes.h"

namespace
{
	// Characters that may form part of a name, so that "Key=" inside "OtherKey=" is not a match.
	bool IsNameChar(TCHAR Char)
	{
		return FChar::IsAlnum(Char) || Char == TEXT('_') || Char == TEXT('.');
	}

	// Calls Visitor(Position) for every place outside double quotes where Find starts
	// (ignoring case), until the visitor returns true; returns that position or null.
	template <typename VisitorType>
	const TCHAR* FindOutsideQuotes(const TCHAR* Stream, const TCHAR* Find, VisitorType&& Visitor)
	{
		// An empty Find would match at every position, so it counts as not found, like a null
		// argument.
		if (!Stream || !Find || !*Find)
		{
			return nullptr;
		}
		const int32 FindLen = FCString::Strlen(Find);
		bool bInQuotes = false;
		for (const TCHAR* It = Stream; *It; ++It)
		{
			// The quote itself is skipped too, so a search text that begins with a quote never
			// matches. An unclosed quote hides the rest of the stream.
			if (*It == TEXT('"'))
			{
				bInQuotes = !bInQuotes;
				continue;
			}
			// The visitor runs only after the whole text matched, so it may read
			// Position[FindLen], which is at worst the terminator. Param relies on this.
			if (!bInQuotes && FCString::Strnicmp(It, Find, FindLen) == 0 && Visitor(It))
			{
				return It;
			}
		}
		return nullptr;
	}

	// The start of the value after "Key=", or null.
	const TCHAR* FindValueStart(const TCHAR* Stream, const TCHAR* Match)
	{
		// For Match "Key=", the text "OtherKey=1 -Key=2" has its first hit refused because 'r'
		// stands before it; the search goes on and the value starts at "2".
		const TCHAR* Found = FindOutsideQuotes(Stream, Match, [Stream, Match](const TCHAR* Position)
			{
				// A match ending in a name character ("Key") must not run on into a longer name.
				return (Position == Stream || !IsNameChar(Position[-1]) || !IsNameChar(Match[0]));
			});
		return Found ? Found + FCString::Strlen(Match) : nullptr;
	}

	template <typename T>
	bool NumericValue(const TCHAR* Stream, const TCHAR* Match, T& OutValue)
	{
		FString Text;
		if (!FParse::Value(Stream, Match, Text))
		{
			return false;
		}
		return UE::Core::Private::ParseNumberStrict(*Text, OutValue);
	}
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* InParam)
{
	// Checked here as well as in FindOutsideQuotes, because Strlen below needs a real string.
	if (!InParam || !*InParam)
	{
		return false;
	}
	const int32 ParamLen = FCString::Strlen(InParam);
	// InParam is given without its dash: "log" is found in "run -log" but not in "-logfile", where
	// 'f' follows, nor in "pre-log", where the dash does not start a word.
	return FindOutsideQuotes(Stream, InParam, [Stream, ParamLen](const TCHAR* Position)
		{
			// Only '-' introduces a switch: on this platform '/' starts paths.
			const bool bSwitchStart = Position > Stream && Position[-1] == TEXT('-') && (Position - 1 == Stream || FChar::IsWhitespace(Position[-2]));
			const TCHAR After = Position[ParamLen];
			return bSwitchStart && (After == 0 || FChar::IsWhitespace(After));
		}) != nullptr;
}

// A key with nothing after it still succeeds and gives an empty Value. When the key is not found,
// neither Value nor OptStreamGotTo is written.
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator, const TCHAR** OptStreamGotTo)
{
	const TCHAR* Start = FindValueStart(Stream, Match);
	if (!Start)
	{
		return false;
	}
	const TCHAR* End = Start;
	if (*Start == TEXT('"'))
	{
		++Start;
		End = Start;
		while (*End && *End != TEXT('"'))
		{
			++End;
		}
		Value = FString::ConstructFromPtrSize(Start, int32(End - Start));
		if (*End == TEXT('"'))
		{
			// Step over the closing quote so that OptStreamGotTo lies behind the whole value; with
			// an unclosed quote End already rests on the terminator.
			++End;
		}
	}
	else
	{
		// With the flag set, Key=a,b gives "a"; without it, "a,b". Quoted values ignore the flag.
		while (*End && !FChar::IsWhitespace(*End) && !(bShouldStopOnSeparator && (*End == TEXT(',') || *End == TEXT(')'))))
		{
			++End;
		}
		Value = FString::ConstructFromPtrSize(Start, int32(End - Start));
	}
	if (OptStreamGotTo)
	{
		*OptStreamGotTo = End;
	}
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FName& Name)
{
	FString Text;
	// An empty value counts as missing here, and Name keeps what it held.
	if (!Value(Stream, Match, Text) || Text.IsEmpty())
	{
		return false;
	}
	Name = FName(*Text);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, bool& OnOff)
{
	return Bool(Stream, Match, OnOff);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int8& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint8& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int16& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint16& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int64& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint64& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, double& Value)
{
	return NumericValue(Stream, Match, Value);
}

bool FParse::Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff)
{
	FString Text;
	return Value(Stream, Match, Text) && UE::Core::Private::ParseBoolStrict(*Text, OnOff);
}

bool FParse::Token(const TCHAR*& Str, FString& Arg, bool bUseEscape)
{
	Arg.Empty();
	if (!Str)
	{
		return false;
	}
	while (FChar::IsWhitespace(*Str))
	{
		++Str;
	}
	if (!*Str)
	{
		return false;
	}
	if (*Str == TEXT('"'))
	{
		++Str;
		while (*Str && *Str != TEXT('"'))
		{
			if (bUseEscape && *Str == TEXT('\\') && (Str[1] == TEXT('"') || Str[1] == TEXT('\\')))
			{
				++Str;
			}
			Arg.AppendChar(*Str++);
		}
		if (*Str == TEXT('"'))
		{
			++Str;
		}
		// An empty pair of quotes is a token too, so true can come with an empty Arg.
		return true;
	}
	// A quoted part inside a token (-Key="a b") stays part of it, quotes included.
	bool bInQuotes = false;
	while (*Str && (bInQuotes || !FChar::IsWhitespace(*Str)))
	{
		if (*Str == TEXT('"'))
		{
			bInQuotes = !bInQuotes;
		}
		Arg.AppendChar(*Str++);
	}
	return true;
}

bool FParse::Command(const TCHAR** Stream, const TCHAR* Match, bool bParseMightTriggerExecution)
{
	if (!Stream || !*Stream || !Match || !*Match)
	{
		return false;
	}
	const TCHAR* Cursor = *Stream;
	while (FChar::IsWhitespace(*Cursor))
	{
		++Cursor;
	}
	const int32 MatchLen = FCString::Strlen(Match);
	// "open" accepts "Open map" and leaves the stream at "map", but refuses "opened". On a refusal
	// the caller's pointer has not moved, so another command can be tried.
	if (FCString::Strnicmp(Cursor, Match, MatchLen) != 0 || IsNameChar(Cursor[MatchLen]))
	{
		return false;
	}
	Cursor += MatchLen;
	while (FChar::IsWhitespace(*Cursor))
	{
		++Cursor;
	}
	*Stream = Cursor;
	return true;
}

bool FParse::Line(const TCHAR** Stream, FString& Result, bool bExact)
{
	Result.Empty();
	if (!Stream || !*Stream)
	{
		return false;
	}
	// A reference to the caller's pointer, so each step below moves the stream itself.
	const TCHAR*& Cursor = *Stream;
	bool bGotSomething = false;
	bool bInQuotes = false;
	bool bInComment = false;
	while (*Cursor && *Cursor != TEXT('\n') && *Cursor != TEXT('\r'))
	{
		// Outside exact mode, "//" starts a comment and '|' chains the next command on the same line.
		if (!bExact && !bInQuotes && Cursor[0] == TEXT('/') && Cursor[1] == TEXT('/'))
		{
			// Stays set until the line ends, so a '|' inside the comment does not split it. Text
			// before the slashes is kept.
			bInComment = true;
		}
		if (!bExact && !bInQuotes && !bInComment && *Cursor == TEXT('|'))
		{
			break;
		}
		if (*Cursor == TEXT('"'))
		{
			bInQuotes = !bInQuotes;
		}
		bGotSomething = true;
		if (!bInComment)
		{
			Result.AppendChar(*Cursor);
		}
		++Cursor;
	}
	// Taken before the line end is stepped over: it makes a blank line return true with an empty
	// Result, while the end of the stream returns false.
	const bool bHadMore = *Cursor != 0;
	if (*Cursor == TEXT('|'))
	{
		++Cursor;
	}
	else
	{
		// "\r\n" goes as one line end, so it does not yield an extra blank line; either character
		// alone works too.
		if (*Cursor == TEXT('\r'))
		{
			++Cursor;
		}
		if (*Cursor == TEXT('\n'))
		{
			++Cursor;
		}
	}
	return bHadMore || bGotSomething;
}
