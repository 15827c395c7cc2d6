#pragma once

// Numbers, durations and distances as short texts for stats and messages ("1.5m", "12.3ms",
// "-2.500M"). Pure functions, any thread.

#include "CoreTypes.h"
#include "Containers/StringView.h"
#include "Containers/UnrealString.h"
#include "Internationalization/Text.h"

namespace FVoxelUtilities
{
	// Unit values of distances, as the engine's unit enumeration numbers them.
	enum class EVoxelDistanceUnit : uint8
	{
		Millimeters = 1,
		Centimeters = 2,
		Meters = 3,
		Kilometers = 4,
	};

	// A duration with its unit (h, m, s, ms, us or ns) and at least one fractional digit:
	// 90 s gives "1.5m", 0.0123 s "12.3ms". ExtraDigits allows that many more digits.
	[[nodiscard]] FText SecondsToText(double Seconds, int32 ExtraDigits = 0);
	[[nodiscard]] FString SecondsToString(double Seconds, int32 ExtraDigits = 0);

	// A number with a K, M, G or T suffix once it is above 1000, written with
	// NumSignificantDigits digits: -2500000 with 4 digits gives "-2.500M".
	[[nodiscard]] FText FormatNumber(double Value, int32 NumSignificantDigits = 4);
	[[nodiscard]] FString NumberToString(double Value, int32 NumSignificantDigits = 4);

	// A distance given in centimetres, in mm below 1 cm, cm below 1 m, m below 100 m and km
	// from there: 10000 cm with 4 digits gives "0.1000km". OutUnit is the unit's
	// EVoxelDistanceUnit value and OutNumFractionalDigits the digits written after the point.
	[[nodiscard]] FString DistanceToString(double Centimeters, int32 NumSignificantDigits, uint8& OutUnit, int32& OutNumFractionalDigits);
	[[nodiscard]] FString DistanceToString(double Centimeters, int32 NumSignificantDigits = 4);

	// Whether the text reads as a number literal: an optional sign, digits, an optional
	// fraction, an optional lower-case exponent and an optional trailing "f". "1.", "." and
	// "e5" pass; "1E5", "1e" and "1.5.2" do not.
	[[nodiscard]] bool IsNumeric(FStringView Text);

	// Turns a compiler's type name into a source spelling: drops "class ", "struct " and
	// "enum ", trims, and writes pointers as "Type*".
	[[nodiscard]] FString CleanupTypeName(FString Name);
}
