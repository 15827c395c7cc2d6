/*
 * Converts colours between 8-bit, linear float, HSV, hexadecimal and text forms. 8-bit input
 * becomes linear through a lookup table or a plain 2.2 power, and goes back through the sRGB curve
 * or a plain quantiser. The HSV functions reuse FLinearColor, with hue in degrees in R, saturation
 * in G and value in B, so such a value must pass through HSVToLinearRGB before it serves as a
 * colour. Alpha skips the sRGB curve throughout.
 */
#include "Math/Color.h"
#include "Math/UnrealMathUtility.h"
#include "Misc/Char.h"

#include <array>
#include <cmath>
#include <limits>

namespace UE::Math
{
	bool ParseMathTextValue(const FString& Text, const TCHAR* Key, double& OutValue);
}

namespace
{
	// A component from text: a number beyond the float range is refused rather than converted.
	bool ParseFloatComponent(const FString& Text, const TCHAR* Key, float& OutValue)
	{
		double Parsed = 0;
		// Written as a negated <= so that NaN, for which every ordered comparison is false, is
		// refused too. OutValue stays untouched on failure.
		if (!UE::Math::ParseMathTextValue(Text, Key, Parsed) || !(std::abs(Parsed) <= double(std::numeric_limits<float>::max())))
		{
			return false;
		}
		OutValue = float(Parsed);
		return true;
	}

	// IEC 61966-2-1 encoding of a linear value in [0, 1].
	float LinearToSRGB(float Value)
	{
		return Value <= 0.0031308f ? Value * 12.92f : std::pow(Value, 1.0f / 2.4f) * 1.055f - 0.055f;
	}

	uint8 QuantizeUnit(float Value)
	{
		// Adding 0.5 before the floor rounds to nearest: 0.5 becomes 127.5, then 128. The clamp
		// comes first, so 1.0 reaches 255.5 and still floors to 255.
		return uint8(FMath::FloorToInt(FMath::Clamp(Value, 0.0f, 1.0f) * 255.0f + 0.5f));
	}

}

const float* FLinearColor::GetSRGBToLinearTable()
{
	// Built once, on the first call; C++ makes that initialisation safe when several threads
	// arrive together.
	static const std::array<float, 256> Table = []
	{
		std::array<float, 256> Result{};
		for (int32 Index = 0; Index < 256; ++Index)
		{
			const double C = double(Index) / 255.0;
			// The linear piece covers indices 0 to 10, since 10 / 255 is about 0.0392; index 11,
			// about 0.0431, is the first to use the power.
			Result[Index] = float(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
		}
		return Result;
	}();
	return Table.data();
}

FLinearColor::FLinearColor(const FColor& Color)
{
	const float* Table = GetSRGBToLinearTable();
	R = Table[Color.R];
	G = Table[Color.G];
	B = Table[Color.B];
	A = float(Color.A) / 255.0f;
}

FLinearColor FLinearColor::FromSRGBColor(const FColor& Color)
{
	return FLinearColor(Color);
}

FLinearColor FLinearColor::FromPow22Color(const FColor& Color)
{
	// A pure power without the linear piece near black, so ToFColorSRGB is not its exact inverse.
	return FLinearColor(
		std::pow(float(Color.R) / 255.0f, 2.2f),
		std::pow(float(Color.G) / 255.0f, 2.2f),
		std::pow(float(Color.B) / 255.0f, 2.2f),
		float(Color.A) / 255.0f);
}

FLinearColor FLinearColor::Desaturate(float Desaturation) const
{
	const float Lum = GetLuminance();
	return FMath::Lerp(*this, FLinearColor(Lum, Lum, Lum, 0), Desaturation);
}

FLinearColor FLinearColor::LinearRGBToHSV() const
{
	const float RGBMin = FMath::Min3(R, G, B);
	const float RGBMax = FMath::Max3(R, G, B);
	const float RGBRange = RGBMax - RGBMin;

	float Hue = 0.0f;
	if (RGBMax != RGBMin)
	{
		if (RGBMax == R)
		{
			// The quotient lies in [-1, 1] here, so the offset and wrap keep hue in [0, 360). For
			// (1, 0, 0.5) it is -0.5, giving -30 and then 330.
			Hue = FMath::Fmod((((G - B) / RGBRange) * 60.0f) + 360.0f, 360.0f);
		}
		else if (RGBMax == G)
		{
			Hue = (((B - R) / RGBRange) * 60.0f) + 120.0f;
		}
		else
		{
			Hue = (((R - G) / RGBRange) * 60.0f) + 240.0f;
		}
	}
	// Black has no range to divide by; grey also ends with saturation 0, and its hue stays 0.
	const float Saturation = RGBMax == 0.0f ? 0.0f : RGBRange / RGBMax;
	return FLinearColor(Hue, Saturation, RGBMax, A);
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
	const float Hue = R;
	const float Saturation = G;
	const float Value = B;

	const float HDiv60 = Hue / 60.0f;
	const float HDiv60Floor = std::floor(HDiv60);
	const float HDiv60Fraction = HDiv60 - HDiv60Floor;

	// In order: the largest channel, the smallest, one falling across the sextant and one rising.
	// The swizzle row assigns them to R, G and B. Hue 90 with full saturation and value has floor
	// 1 and fraction 0.5, so row {2, 0, 1} gives (0.5, 1, 0).
	const float RGBValues[4] = {
		Value,
		Value * (1.0f - Saturation),
		Value * (1.0f - (HDiv60Fraction * Saturation)),
		Value * (1.0f - ((1.0f - HDiv60Fraction) * Saturation)),
	};
	static constexpr uint32 RGBSwizzle[6][3] = {
		{0, 3, 1},
		{2, 0, 1},
		{1, 0, 3},
		{1, 2, 0},
		{3, 1, 0},
		{0, 1, 2},
	};
	// The sextant wraps every 360 degrees, negative hues included.
	int64 Sextant = int64(HDiv60Floor) % 6;
	// The remainder takes the sign of the dividend. Hue -30 has floor -1, which becomes sextant 5,
	// the same as hue 330.
	if (Sextant < 0)
	{
		Sextant += 6;
	}
	return FLinearColor(RGBValues[RGBSwizzle[Sextant][0]], RGBValues[RGBSwizzle[Sextant][1]], RGBValues[RGBSwizzle[Sextant][2]], A);
}

FLinearColor FLinearColor::MakeFromHSV8(uint8 H, uint8 S, uint8 V)
{
	return FLinearColor(float(H) * 360.0f / 255.0f, float(S) / 255.0f, float(V) / 255.0f).HSVToLinearRGB();
}

FLinearColor FLinearColor::MakeRandomColor()
{
	// FRand stays below 1, so truncation gives 0 to 254. That leaves out 255, which MakeFromHSV8
	// maps to 360 degrees, the same red as 0.
	const uint8 Hue = uint8(FMath::FRand() * 255.f);
	return MakeFromHSV8(Hue, 255, 255);
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
	const FLinearColor FromHSV = From.LinearRGBToHSV();
	const FLinearColor ToHSV = To.LinearRGBToHSV();

	float FromHue = FromHSV.R;
	float ToHue = ToHSV.R;
	// Go the short way round the hue circle.
	if (FMath::Abs(FromHue - ToHue) > 180.0f)
	{
		// Raising the smaller hue by a full turn shortens the path: 350 and 10 become 350 and 370,
		// whose midpoint 360 wraps to 0 below.
		if (ToHue > FromHue)
		{
			FromHue += 360.0f;
		}
		else
		{
			ToHue += 360.0f;
		}
	}

	float NewHue = FMath::Lerp(FromHue, ToHue, Progress);
	NewHue = FMath::Fmod(NewHue, 360.0f);
	// Both hues are non-negative, so this matters when Progress lies outside [0, 1]; Fmod keeps
	// the negative sign.
	if (NewHue < 0.0f)
	{
		NewHue += 360.0f;
	}

	const float NewSaturation = FMath::Lerp(FromHSV.G, ToHSV.G, Progress);
	const float NewValue = FMath::Lerp(FromHSV.B, ToHSV.B, Progress);
	const float NewAlpha = FMath::Lerp(From.A, To.A, Progress);
	return FLinearColor(NewHue, NewSaturation, NewValue, NewAlpha).HSVToLinearRGB();
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
	return bSRGB ? ToFColorSRGB() : QuantizeRound();
}

FColor FLinearColor::ToFColorSRGB() const
{
	return FColor(
		QuantizeUnit(LinearToSRGB(FMath::Clamp(R, 0.0f, 1.0f))),
		QuantizeUnit(LinearToSRGB(FMath::Clamp(G, 0.0f, 1.0f))),
		QuantizeUnit(LinearToSRGB(FMath::Clamp(B, 0.0f, 1.0f))),
		QuantizeUnit(A));
}

FColor FLinearColor::QuantizeRound() const
{
	return FColor(QuantizeUnit(R), QuantizeUnit(G), QuantizeUnit(B), QuantizeUnit(A));
}

FColor FLinearColor::Quantize() const
{
	auto Truncate = [](float Value)
	{
		// Truncates where QuantizeRound rounds: 0.5 gives 127 here and 128 there. The factor just
		// under 256 divides [0, 1] into nearly equal steps and takes 1.0 to 255.
		return uint8(FMath::Clamp(FMath::TruncToInt(Value * 255.999f), 0, 255));
	};
	return FColor(Truncate(R), Truncate(G), Truncate(B), Truncate(A));
}

FString FLinearColor::ToString() const
{
	return FString::Printf(TEXT("(R=%f,G=%f,B=%f,A=%f)"), double(R), double(G), double(B), double(A));
}

// Resets to opaque black first, and that is what remains when R, G or B is missing or refused.
bool FLinearColor::InitFromString(const FString& InSourceString)
{
	R = G = B = 0.0f;
	A = 1.0f;
	float ParsedR = 0, ParsedG = 0, ParsedB = 0, ParsedA = 1;
	const bool bSuccessful = ParseFloatComponent(InSourceString, TEXT("R="), ParsedR)
		&& ParseFloatComponent(InSourceString, TEXT("G="), ParsedG)
		&& ParseFloatComponent(InSourceString, TEXT("B="), ParsedB);
	if (bSuccessful)
	{
		// Alpha is optional: the result is ignored, and ParsedA keeps its 1 when the key is absent
		// or out of range.
		ParseFloatComponent(InSourceString, TEXT("A="), ParsedA);
		R = ParsedR;
		G = ParsedG;
		B = ParsedB;
		A = ParsedA;
	}
	return bSuccessful;
}

FString FColor::ToHex() const
{
	return FString::Printf(TEXT("%02X%02X%02X%02X"), unsigned(R), unsigned(G), unsigned(B), unsigned(A));
}

FColor FColor::FromHex(const FString& HexString)
{
	const TCHAR* Text = *HexString;
	int32 Length = HexString.Len();
	if (Length > 0 && Text[0] == TEXT('#'))
	{
		++Text;
		--Length;
	}

	int32 Digits[8];
	// Checked after the optional '#' is skipped; it also bounds the writes to Digits, which holds
	// eight entries.
	if (Length != 3 && Length != 6 && Length != 8)
	{
		return FColor(ForceInit);
	}
	for (int32 Index = 0; Index < Length; ++Index)
	{
		Digits[Index] = FChar::HexDigitValue(Text[Index]);
		if (Digits[Index] < 0)
		{
			return FColor(ForceInit);
		}
	}

	if (Length == 3)
	{
		// Multiplying by 17 repeats the digit, as in the CSS short form: 8 becomes 136, which is
		// 0x88, and F becomes 255.
		return FColor(uint8(Digits[0] * 17), uint8(Digits[1] * 17), uint8(Digits[2] * 17), 255);
	}
	const uint8 NewR = uint8(Digits[0] * 16 + Digits[1]);
	const uint8 NewG = uint8(Digits[2] * 16 + Digits[3]);
	const uint8 NewB = uint8(Digits[4] * 16 + Digits[5]);
	const uint8 NewA = Length == 8 ? uint8(Digits[6] * 16 + Digits[7]) : uint8(255);
	return FColor(NewR, NewG, NewB, NewA);
}

FColor FColor::MakeRandomColor()
{
	return FLinearColor::MakeRandomColor().ToFColor(true);
}

FColor FColor::MakeRedToGreenColorFromScalar(float Scalar)
{
	// Each ramp is full over one half of the range, so the middle is yellow rather than dark: 0.25
	// gives (255, 127, 0) and 0.5 gives (255, 255, 0).
	const float RedScalar = FMath::Clamp((1.0f - Scalar) / 0.5f, 0.f, 1.f);
	const float GreenScalar = FMath::Clamp(Scalar / 0.5f, 0.f, 1.f);
	return FColor(uint8(FMath::TruncToInt(255 * RedScalar)), uint8(FMath::TruncToInt(255 * GreenScalar)), 0);
}

FString FColor::ToString() const
{
	return FString::Printf(TEXT("(R=%i,G=%i,B=%i,A=%i)"), int(R), int(G), int(B), int(A));
}

bool FColor::InitFromString(const FString& InSourceString)
{
	R = G = B = 0;
	A = 255;
	double ParsedR = 0, ParsedG = 0, ParsedB = 0, ParsedA = 255;
	const bool bSuccessful = UE::Math::ParseMathTextValue(InSourceString, TEXT("R="), ParsedR)
		&& UE::Math::ParseMathTextValue(InSourceString, TEXT("G="), ParsedG)
		&& UE::Math::ParseMathTextValue(InSourceString, TEXT("B="), ParsedB);
	if (bSuccessful)
	{
		UE::Math::ParseMathTextValue(InSourceString, TEXT("A="), ParsedA);
		// Clamping before the cast makes 300 end as 255, and the cast then drops any fraction.
		R = uint8(FMath::Clamp(ParsedR, 0.0, 255.0));
		G = uint8(FMath::Clamp(ParsedG, 0.0, 255.0));
		B = uint8(FMath::Clamp(ParsedB, 0.0, 255.0));
		A = uint8(FMath::Clamp(ParsedA, 0.0, 255.0));
	}
	return bSuccessful;
}
