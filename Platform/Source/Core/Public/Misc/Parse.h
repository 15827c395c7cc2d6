#pragma once

#include "CoreTypes.h"

class FString;
class FName;

// Parsing of command lines and command text. Matching ignores case. A switch is a whole
// token: "-Name" preceded by the start or whitespace and followed by the end or whitespace.
// A value is the text after "Key=" up to whitespace (or a ',' / ')' separator), or a
// double-quoted text without its quotes; "Key=" must start a token or follow a non-name character.
// The numeric forms fail, leaving the value untouched, when the text is not a number of that type.
struct FParse
{
	// Finds the switch "-InParam" (the '-' is not part of InParam).
	static bool Param(const TCHAR* Stream, const TCHAR* InParam);

	static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator = true, const TCHAR** OptStreamGotTo = nullptr);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FName& Name);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, bool& OnOff);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int8& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint8& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int16& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint16& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int64& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint64& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, float& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, double& Value);

	// "Key=On/True/Yes" or "Key=Off/False/No" (any case), or a number (non-zero is true); anything else fails.
	static bool Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff);

	// Reads the next token, skipping whitespace: a double-quoted text (without its quotes; with
	// bUseEscape, \" and \\ inside it stand for " and \) or text up to whitespace. Advances Str past it.
	// False when only whitespace remains.
	static bool Token(const TCHAR*& Str, FString& Arg, bool bUseEscape);

	// If Stream starts (after whitespace) with the word Match, skips it and the following whitespace.
	static bool Command(const TCHAR** Stream, const TCHAR* Match, bool bParseMightTriggerExecution = true);

	// Reads up to the end of the line (without the line break) and advances past it; false at the end of the text.
	static bool Line(const TCHAR** Stream, FString& Result, bool bExact = false);
};
