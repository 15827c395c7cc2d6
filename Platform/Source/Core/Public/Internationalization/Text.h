/*
 * Holds display strings and turns numbers and patterns into them. A text is one string plus a
 * culture-invariant flag, so comparison, case change and emptiness tests all work directly on that
 * string. For formatting, each argument is first converted into an FFormatArgumentValue, the
 * values are gathered in an array in call order, and Format puts them into the pattern by index.
 * The options struct controls how AsNumber and AsPercent write their digits.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

#include <initializer_list>
#include <limits>
#include <type_traits>

enum ERoundingMode : int32
{
	// 2.5 -> 2, 3.5 -> 4
	HalfToEven,
	// 2.5 -> 3, -2.5 -> -3
	HalfFromZero,
	// 2.5 -> 2, -2.5 -> -2
	HalfToZero,
	// Away from zero whatever the fraction: 2.1 -> 3, -2.1 -> -3.
	FromZero,
	// Drops the fraction: 2.9 -> 2, -2.9 -> -2.
	ToZero,
	// 2.9 -> 2, -2.1 -> -3
	ToNegativeInfinity,
	// 2.1 -> 3, -2.9 -> -2
	ToPositiveInfinity,
};

// How FText::AsNumber writes a number. The defaults are those of the English culture:
// "," groups thousands, "." separates the fraction, half rounds to even, and at most
// three fractional digits are shown.
struct FNumberFormattingOptions
{
	bool AlwaysSign = false;
	bool UseGrouping = true;
	ERoundingMode RoundingMode = HalfToEven;
	int32 MinimumIntegralDigits = 1;
	// For an IEEE double this is 308 + 15 + 1 = 324, more integral digits than a finite double can
	// have, so the default does not cut any off.
	int32 MaximumIntegralDigits = std::numeric_limits<double>::max_exponent10 + std::numeric_limits<double>::digits10 + 1;
	int32 MinimumFractionalDigits = 0;
	int32 MaximumFractionalDigits = 3;

	// Each setter changes this object and returns it, so calls can be chained on one options
	// value.
	FNumberFormattingOptions& SetAlwaysSign(bool bValue)
	{
		AlwaysSign = bValue;
		return *this;
	}
	FNumberFormattingOptions& SetUseGrouping(bool bValue)
	{
		UseGrouping = bValue;
		return *this;
	}
	FNumberFormattingOptions& SetRoundingMode(ERoundingMode Value)
	{
		RoundingMode = Value;
		return *this;
	}
	FNumberFormattingOptions& SetMinimumIntegralDigits(int32 Value)
	{
		MinimumIntegralDigits = Value;
		return *this;
	}
	FNumberFormattingOptions& SetMaximumIntegralDigits(int32 Value)
	{
		MaximumIntegralDigits = Value;
		return *this;
	}
	FNumberFormattingOptions& SetMinimumFractionalDigits(int32 Value)
	{
		MinimumFractionalDigits = Value;
		return *this;
	}
	FNumberFormattingOptions& SetMaximumFractionalDigits(int32 Value)
	{
		MaximumFractionalDigits = Value;
		return *this;
	}

	// Both return a reference to a const object; copy it before changing a setting.
	static const FNumberFormattingOptions& DefaultWithGrouping();
	static const FNumberFormattingOptions& DefaultNoGrouping();
};

class FText;

// One argument of FText::Format: a number (formatted with the default options) or text.
class FFormatArgumentValue
{
public:
	// The constructors are implicit so that plain numbers and texts can be passed straight to
	// FText::Format. Smaller integers and bool promote to int32. An FString is not accepted and
	// has to become an FText first.
	FFormatArgumentValue(int32 Value);
	FFormatArgumentValue(uint32 Value);
	FFormatArgumentValue(int64 Value);
	FFormatArgumentValue(uint64 Value);
	FFormatArgumentValue(float Value);
	FFormatArgumentValue(double Value);
	FFormatArgumentValue(const FText& Value);
	FFormatArgumentValue(FText&& Value);

	[[nodiscard]] FString ToFormattedString() const;

private:
	// The argument is kept only as a string, so its numeric type and value cannot be recovered
	// from here.
	FString Formatted;
};

using FFormatOrderedArguments = TArray<FFormatArgumentValue>;

// Display text. There is a single culture and no localisation: a text is its string,
// and the LOCTEXT macros only carry the source text.
class FText
{
public:
	FText() = default;

	[[nodiscard]] static FText FromString(const FString& String);
	[[nodiscard]] static FText FromString(FString&& String);
	[[nodiscard]] static FText FromStringView(FStringView String);
	[[nodiscard]] static FText FromName(const FName& Name);
	[[nodiscard]] static FText AsCultureInvariant(const FString& String);
	[[nodiscard]] static FText AsCultureInvariant(FString&& String);
	[[nodiscard]] static const FText& GetEmpty();

	// One overload per numeric type keeps a call from being ambiguous, and lets 64-bit integers
	// above 2^53 be passed without the loss a conversion to double would bring.
	[[nodiscard]] static FText AsNumber(double Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(float Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(int8 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(int16 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(int32 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(int64 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(uint8 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(uint16 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(uint32 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(uint64 Value, const FNumberFormattingOptions* Options = nullptr);
	// Value 0.5 shows as "50%"; the options apply to the percentage.
	[[nodiscard]] static FText AsPercent(double Value, const FNumberFormattingOptions* Options = nullptr);

	// Replaces {0}, {1}, ... by the arguments; "`{" writes a literal brace. A reference
	// past the arguments stays in the text as written.
	[[nodiscard]] static FText Format(const FText& Pattern, const FFormatOrderedArguments& Arguments);
	// The constraint leaves a call with a ready-made argument array to the overload above, because
	// an array cannot construct an FFormatArgumentValue. Without it, a non-const array would match
	// this template better.
	template <typename... ArgTypes>
		requires(sizeof...(ArgTypes) > 0 && (std::is_constructible_v<FFormatArgumentValue, ArgTypes &&> && ...))
	[[nodiscard]] static FText Format(const FText& Pattern, ArgTypes&&... Args)
	{
		// The fold over the comma operator adds the arguments from left to right, so their
		// position is their index: with the arguments 3 and 0.5, {0} is 3 and {1} is 0.5.
		FFormatOrderedArguments Arguments;
		(Arguments.Add(FFormatArgumentValue(Forward<ArgTypes>(Args))), ...);
		// Arguments is already the array type, so this picks the non-template overload and does
		// not recurse.
		return Format(Pattern, Arguments);
	}

	[[nodiscard]] const FString& ToString() const
	{
		return String;
	}
	[[nodiscard]] bool IsEmpty() const
	{
		return String.IsEmpty();
	}
	[[nodiscard]] bool IsEmptyOrWhitespace() const
	{
		// A text of blanks alone is empty once trimmed; the stored string stays as it is.
		return String.TrimStartAndEnd().IsEmpty();
	}
	[[nodiscard]] bool IsCultureInvariant() const
	{
		return bCultureInvariant;
	}
	// Exact, case-sensitive comparison of the displayed strings.
	[[nodiscard]] bool EqualTo(const FText& Other) const
	{
		return String.Equals(Other.String, ESearchCase::CaseSensitive);
	}
	[[nodiscard]] bool EqualToCaseIgnored(const FText& Other) const
	{
		return String.Equals(Other.String, ESearchCase::IgnoreCase);
	}
	// Compares the strings as EqualTo does, so two separately made texts with the same characters
	// are identical. The culture-invariant flag does not count.
	[[nodiscard]] bool IdenticalTo(const FText& Other) const
	{
		return EqualTo(Other);
	}
	[[nodiscard]] FText ToUpper() const
	{
		// The result is built from the string alone; this text's culture-invariant flag is not
		// passed on.
		return FromString(String.ToUpper());
	}
	[[nodiscard]] FText ToLower() const
	{
		return FromString(String.ToLower());
	}

private:
	FString String;
	bool bCultureInvariant = false;
};

[[nodiscard]] inline FString LexToString(const FText& Text)
{
	return Text.ToString();
}

// These macros wrap the argument in TEXT, so it must be a string literal, not a variable.
#define INVTEXT(Text) FText::AsCultureInvariant(FString(TEXT(Text)))
// Key is dropped in the expansion, so two uses with the same key and different literals give
// different texts.
#define LOCTEXT(Key, Text) FText::FromString(FString(TEXT(Text)))
#define NSLOCTEXT(Namespace, Key, Text) FText::FromString(FString(TEXT(Text)))
