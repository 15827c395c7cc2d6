#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

enum class EGuidFormats
{
	// "00000000000000000000000000000000": 32 upper-case hexadecimal digits.
	Digits,
	// "00000000000000000000000000000000": 32 lower-case hexadecimal digits.
	DigitsLower,
	// "00000000-0000-0000-0000-000000000000"
	DigitsWithHyphens,
	// "00000000-0000-0000-0000-000000000000", lower case.
	DigitsWithHyphensLower,
	// "{00000000-0000-0000-0000-000000000000}"
	DigitsWithHyphensInBraces,
	// "(00000000-0000-0000-0000-000000000000)"
	DigitsWithHyphensInParentheses,
	// "{0x00000000,0x0000,0x0000,{0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00}}"
	HexValuesInBraces,
	// "00000000-00000000-00000000-00000000"
	UniqueObjectGuid,
};

// A 128-bit identifier as four 32-bit words; all zero is the invalid GUID.
struct FGuid
{
	uint32 A = 0;
	uint32 B = 0;
	uint32 C = 0;
	uint32 D = 0;

	constexpr FGuid() = default;
	constexpr FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}
	// Parses any of the text forms; an unreadable text gives the invalid GUID.
	explicit FGuid(const FString& InGuidStr);

	// A random GUID, never the invalid one; safe to call from any thread.
	[[nodiscard]] static FGuid NewGuid();

	[[nodiscard]] constexpr bool IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }

	[[nodiscard]] uint32& operator[](int32 Index);
	[[nodiscard]] const uint32& operator[](int32 Index) const;

	[[nodiscard]] friend constexpr bool operator==(const FGuid& X, const FGuid& Y)
	{
		return ((X.A ^ Y.A) | (X.B ^ Y.B) | (X.C ^ Y.C) | (X.D ^ Y.D)) == 0;
	}

	[[nodiscard]] friend constexpr bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }

	// Orders by A, then B, C and D.
	[[nodiscard]] friend constexpr bool operator<(const FGuid& X, const FGuid& Y)
	{
		return ((X.A < Y.A) ? true : ((X.A > Y.A) ? false :
			((X.B < Y.B) ? true : ((X.B > Y.B) ? false :
			((X.C < Y.C) ? true : ((X.C > Y.C) ? false :
			((X.D < Y.D) ? true : false)))))));
	}

	[[nodiscard]] FString ToString(EGuidFormats Format = EGuidFormats::Digits) const;
	void AppendString(FString& Out, EGuidFormats Format = EGuidFormats::Digits) const;

	// Reads any of the text forms, told apart by length and punctuation. OutGuid is left
	// unchanged when the text is not a GUID.
	static bool Parse(const FString& GuidString, FGuid& OutGuid);
	// Reads exactly the given form (hexadecimal digits of either case).
	static bool ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid);

	[[nodiscard]] friend uint32 GetTypeHash(const FGuid& Guid)
	{
		return HashCombine(HashCombine(HashCombine(Guid.A, Guid.B), Guid.C), Guid.D);
	}
};

[[nodiscard]] inline FString LexToString(const FGuid& Value)
{
	return Value.ToString();
}
