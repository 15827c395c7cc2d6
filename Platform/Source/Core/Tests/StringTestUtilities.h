/*
 * Gives the string tests one readable form of text: the ToUtf8 overloads turn raw, string, view
 * and name values into std::string, and the PrintTo overloads let GoogleTest show strings and
 * names in failure messages.
 */
#pragma once

#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

#include <ostream>
#include <string>

// Test expectations compare UTF-8 copies: exact (case-sensitive) and readable when they fail.
inline std::string ToUtf8(const TCHAR* Text)
{
	return FTCHARToUTF8(Text).Get();
}
inline std::string ToUtf8(const FString& Text)
{
	return ToUtf8(*Text);
}
inline std::string ToUtf8(FStringView Text)
{
	// A view need not end in a terminator, so its length has to go along.
	return FTCHARToUTF8(Text.GetData(), Text.Len()).Get();
}
inline std::string ToUtf8(FName Name)
{
	return ToUtf8(Name.ToString());
}

inline void PrintTo(const FString& Text, std::ostream* Stream)
{
	*Stream << '"' << ToUtf8(Text) << '"';
}
inline void PrintTo(FName Name, std::ostream* Stream)
{
	*Stream << "FName(\"" << ToUtf8(Name) << "\", " << Name.GetNumber() << ')';
}
