/*
 * Provides two colour types: a four-float colour for arithmetic and a four-byte colour for storage
 * and packing. Float arithmetic works on all four channels, alpha included, and does not clamp, so
 * values may leave the 0 to 1 range until GetClamped or a conversion to bytes is applied. The byte
 * colour overlays its channels with one 32-bit word, which equality and hashing use directly.
 * Conversions that treat the bytes as sRGB are kept apart from ReinterpretAsLinear, which only
 * rescales them, so the caller has to know how the bytes were encoded. The named constants are
 * defined at the end, where both types are complete.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

enum class EGammaSpace : uint8
{
	Linear,
	Pow22,
	sRGB,
	Invalid,
};

// A colour with float components in linear space.
struct FLinearColor
{
	// The four floats must stay adjacent and in this order, because Component indexes them from
	// the address of R.
	float R = 0;
	float G = 0;
	float B = 0;
	float A = 0;

	static const FLinearColor White;
	static const FLinearColor Gray;
	static const FLinearColor Black;
	static const FLinearColor Transparent;
	static const FLinearColor Red;
	static const FLinearColor Green;
	static const FLinearColor Blue;
	static const FLinearColor Yellow;

	constexpr FLinearColor() = default;
	explicit constexpr FLinearColor(EForceInit) {}
	// Alpha defaults to 1, so a colour given by three values is opaque, whereas the default
	// constructor leaves alpha at 0.
	constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
	// Decodes R, G and B from sRGB; alpha is linear.
	FLinearColor(const FColor& Color);
	// A three-component vector has no alpha to supply, so the colour becomes opaque; the
	// four-component overloads take alpha from W.
	explicit constexpr FLinearColor(const FVector3f& Vector) : R(Vector.X), G(Vector.Y), B(Vector.Z), A(1.0f) {}
	explicit constexpr FLinearColor(const FVector3d& Vector) : R(float(Vector.X)), G(float(Vector.Y)), B(float(Vector.Z)), A(1.0f) {}
	explicit constexpr FLinearColor(const FVector4f& Vector) : R(Vector.X), G(Vector.Y), B(Vector.Z), A(Vector.W) {}
	explicit constexpr FLinearColor(const FVector4d& Vector) : R(float(Vector.X)), G(float(Vector.Y)), B(float(Vector.Z)), A(float(Vector.W)) {}

	// The sRGB transfer function at byte / 255, for the 256 byte values.
	static const float* GetSRGBToLinearTable();

	[[nodiscard]] static FLinearColor FromSRGBColor(const FColor& Color);
	[[nodiscard]] static FLinearColor FromPow22Color(const FColor& Color);

	// Index runs from 0 for R to 3 for A and is not checked.
	[[nodiscard]] float& Component(int32 Index) { return (&R)[Index]; }
	[[nodiscard]] const float& Component(int32 Index) const { return (&R)[Index]; }

	[[nodiscard]] constexpr FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
	[[nodiscard]] constexpr FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
	// Multiplies channel by channel, alpha too, so tinting with a colour whose alpha is 0.5 also
	// halves the alpha.
	[[nodiscard]] constexpr FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
	[[nodiscard]] constexpr FLinearColor operator/(const FLinearColor& C) const { return FLinearColor(R / C.R, G / C.G, B / C.B, A / C.A); }
	[[nodiscard]] constexpr FLinearColor operator*(float S) const { return FLinearColor(R * S, G * S, B * S, A * S); }
	[[nodiscard]] constexpr FLinearColor operator/(float S) const
	{
		// One division and four multiplications replace four divisions, so the last bit can differ
		// from dividing each channel. With S equal to 0 the reciprocal is infinite: non-zero
		// channels become infinite and zero channels become NaN.
		const float InvS = 1.0f / S;
		return FLinearColor(R * InvS, G * InvS, B * InvS, A * InvS);
	}
	[[nodiscard]] friend constexpr FLinearColor operator*(float S, const FLinearColor& C) { return C * S; }

	constexpr FLinearColor& operator+=(const FLinearColor& C) { R += C.R; G += C.G; B += C.B; A += C.A; return *this; }
	constexpr FLinearColor& operator-=(const FLinearColor& C) { R -= C.R; G -= C.G; B -= C.B; A -= C.A; return *this; }
	constexpr FLinearColor& operator*=(const FLinearColor& C) { R *= C.R; G *= C.G; B *= C.B; A *= C.A; return *this; }
	constexpr FLinearColor& operator/=(const FLinearColor& C) { R /= C.R; G /= C.G; B /= C.B; A /= C.A; return *this; }
	constexpr FLinearColor& operator*=(float S) { R *= S; G *= S; B *= S; A *= S; return *this; }
	constexpr FLinearColor& operator/=(float S)
	{
		const float InvS = 1.0f / S;
		R *= InvS; G *= InvS; B *= InvS; A *= InvS;
		return *this;
	}

	// Compares exactly, so a colour holding a NaN is unequal even to itself; Equals is the version
	// that allows for rounding.
	[[nodiscard]] constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	[[nodiscard]] constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }

	[[nodiscard]] bool Equals(const FLinearColor& C, float Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		// Each channel is compared on its own and the test is strict: a difference equal to
		// Tolerance fails, and a Tolerance of 0 matches nothing. A NaN in either colour also gives
		// false.
		return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance && FMath::Abs(B - C.B) < Tolerance && FMath::Abs(A - C.A) < Tolerance;
	}

	[[nodiscard]] FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const
	{
		// The same limits apply to alpha as to the colour channels.
		return FLinearColor(FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax), FMath::Clamp(A, InMin, InMax));
	}

	[[nodiscard]] constexpr FLinearColor CopyWithNewOpacity(float NewOpacity) const { return FLinearColor(R, G, B, NewOpacity); }

	// Alpha takes part here and in GetMin, so an opaque dark colour such as (0.2, 0.1, 0, 1) has a
	// maximum of 1.
	[[nodiscard]] float GetMax() const { return FMath::Max(FMath::Max(FMath::Max(R, G), B), A); }
	[[nodiscard]] float GetMin() const { return FMath::Min(FMath::Min(FMath::Min(R, G), B), A); }
	// The weights add up to 1, so a grey keeps its own value: (0.5, 0.5, 0.5) gives 0.5. Alpha is
	// ignored.
	[[nodiscard]] float GetLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
	// The squares are compared, so the limit for a channel's magnitude is the square root of
	// UE_DELTA. Alpha is ignored.
	[[nodiscard]] bool IsAlmostBlack() const { return FMath::Square(R) < UE_DELTA && FMath::Square(G) < UE_DELTA && FMath::Square(B) < UE_DELTA; }

	[[nodiscard]] static float Dist(const FLinearColor& V1, const FLinearColor& V2)
	{
		// Alpha counts as a fourth dimension, so two colours that differ only in opacity are still
		// apart.
		return FMath::Sqrt(FMath::Square(V2.R - V1.R) + FMath::Square(V2.G - V1.G) + FMath::Square(V2.B - V1.B) + FMath::Square(V2.A - V1.A));
	}

	[[nodiscard]] FLinearColor Desaturate(float Desaturation) const;

	// R = hue in degrees, G = saturation, B = value; alpha kept.
	[[nodiscard]] FLinearColor LinearRGBToHSV() const;
	// Reads R as hue in degrees (taken modulo 360), G as saturation and B as value.
	[[nodiscard]] FLinearColor HSVToLinearRGB() const;
	[[nodiscard]] static FLinearColor MakeFromHSV8(uint8 H, uint8 S, uint8 V);
	[[nodiscard]] static FLinearColor MakeRandomColor();
	[[nodiscard]] static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);

	// Clamps to [0, 1] and rounds to bytes; with bSRGB, R, G and B are encoded to sRGB first.
	[[nodiscard]] FColor ToFColor(bool bSRGB) const;
	[[nodiscard]] FColor ToFColorSRGB() const;
	// Rounds each clamped component to the nearest byte.
	[[nodiscard]] FColor QuantizeRound() const;
	// Truncates (component * 255.999) to a byte, the older quantisation.
	[[nodiscard]] FColor Quantize() const;

	// "(R=1.000000,G=0.000000,B=0.000000,A=1.000000)"
	[[nodiscard]] FString ToString() const;
	// Reads "R= G= B=" and an optional "A=" (1 when missing).
	bool InitFromString(const FString& InSourceString);

	// Infinite channels are reported too, since the test is for finite values.
	[[nodiscard]] bool ContainsNaN() const { return !FMath::IsFinite(R) || !FMath::IsFinite(G) || !FMath::IsFinite(B) || !FMath::IsFinite(A); }

	[[nodiscard]] friend uint32 GetTypeHash(const FLinearColor& Color)
	{
		// The channels are combined one after another in R, G, B, A order, so the position of a
		// value affects the hash and not just the set of values.
		return HashCombine(HashCombine(HashCombine(GetTypeHash(Color.R), GetTypeHash(Color.G)), GetTypeHash(Color.B)), GetTypeHash(Color.A));
	}
};

// An 8-bit colour stored as bytes B, G, R, A in memory, so that the packed 32-bit value reads 0xAARRGGBB.
struct alignas(4) FColor
{
	union
	{
		struct
		{
			// The byte order matters to the overlay with Bits: on a little-endian platform the
			// first byte is the lowest, which puts B in bits 0 to 7 and A in bits 24 to 31.
			uint8 B;
			uint8 G;
			uint8 R;
			uint8 A;
		};
		uint32 Bits;
	};

	static const FColor White;
	static const FColor Black;
	static const FColor Transparent;
	static const FColor Red;
	static const FColor Green;
	static const FColor Blue;
	static const FColor Yellow;
	static const FColor Cyan;
	static const FColor Magenta;
	static const FColor Orange;
	static const FColor Purple;
	static const FColor Turquoise;
	static const FColor Silver;
	static const FColor Emerald;

	constexpr FColor() : B(0), G(0), R(0), A(0) {}
	explicit constexpr FColor(EForceInit) : B(0), G(0), R(0), A(0) {}
	// Arguments come in R, G, B, A order although the bytes are stored B first. Alpha defaults to
	// 255, so three arguments give an opaque colour.
	constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
	// The packed value 0xAARRGGBB.
	explicit constexpr FColor(uint32 InColor) : Bits(InColor) {}

	// Writing through this reference changes all four channels at once.
	[[nodiscard]] uint32& DWColor() { return Bits; }
	[[nodiscard]] const uint32& DWColor() const { return Bits; }

	// One word comparison covers all four channels, alpha included, so two colours that look alike
	// but differ in alpha are unequal.
	[[nodiscard]] bool operator==(const FColor& C) const { return Bits == C.Bits; }
	[[nodiscard]] bool operator!=(const FColor& C) const { return Bits != C.Bits; }

	// Saturating per-channel add.
	void operator+=(const FColor& C)
	{
		// The sum is formed in 32 bits and capped before narrowing: 200 + 100 gives 300 and is
		// stored as 255, where plain narrowing would leave 44. Alpha is added in the same way.
		R = uint8(FMath::Min(int32(R) + int32(C.R), 255));
		G = uint8(FMath::Min(int32(G) + int32(C.G), 255));
		B = uint8(FMath::Min(int32(B) + int32(C.B), 255));
		A = uint8(FMath::Min(int32(A) + int32(C.A), 255));
	}

	// The four packers shift channel values instead of reading Bits, so their results don't depend
	// on the platform's byte order. For R=0x11, G=0x22, B=0x33, A=0x44 they give 0x44112233,
	// 0x44332211, 0x11223344 and 0x33221144 in turn. The names list channels from the highest byte
	// down.
	[[nodiscard]] constexpr uint32 ToPackedARGB() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }
	[[nodiscard]] constexpr uint32 ToPackedABGR() const { return (uint32(A) << 24) | (uint32(B) << 16) | (uint32(G) << 8) | uint32(R); }
	[[nodiscard]] constexpr uint32 ToPackedRGBA() const { return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | uint32(A); }
	[[nodiscard]] constexpr uint32 ToPackedBGRA() const { return (uint32(B) << 24) | (uint32(G) << 16) | (uint32(R) << 8) | uint32(A); }

	[[nodiscard]] constexpr FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }

	// Each byte divided by 255, no gamma decoding.
	[[nodiscard]] FLinearColor ReinterpretAsLinear() const
	{
		// A byte of 128 becomes about 0.502 here; decoding it as sRGB would give a much darker
		// value.
		return FLinearColor(float(R) / 255.f, float(G) / 255.f, float(B) / 255.f, float(A) / 255.f);
	}

	// "RRGGBBAA", upper-case.
	[[nodiscard]] FString ToHex() const;
	// Accepts an optional '#' then RGB, RRGGBB or RRGGBBAA (alpha 255 when absent);
	// any other text gives all four bytes 0.
	[[nodiscard]] static FColor FromHex(const FString& HexString);

	[[nodiscard]] static FColor MakeRandomColor();
	[[nodiscard]] static FColor MakeRedToGreenColorFromScalar(float Scalar);

	// "(R=255,G=0,B=0,A=255)"
	[[nodiscard]] FString ToString() const;
	// Reads "R= G= B=" and an optional "A=" (255 when missing).
	bool InitFromString(const FString& InSourceString);

	// The packed word is the hash itself, so different colours never share a hash value and equal
	// ones always do.
	[[nodiscard]] friend uint32 GetTypeHash(const FColor& Color) { return Color.Bits; }
};

// A size of exactly four bytes lets the channels and Bits cover the same storage with no padding.
static_assert(sizeof(FColor) == 4, "FColor is four bytes");

// The definitions stand outside the struct because a constexpr object needs a complete type, which
// FLinearColor is not inside its own body.
inline constexpr FLinearColor FLinearColor::White(1.f, 1.f, 1.f);
inline constexpr FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
inline constexpr FLinearColor FLinearColor::Black(0, 0, 0);
// Alpha has to be written out here, since leaving it off would give opaque black.
inline constexpr FLinearColor FLinearColor::Transparent(0, 0, 0, 0);
inline constexpr FLinearColor FLinearColor::Red(1.f, 0, 0);
inline constexpr FLinearColor FLinearColor::Green(0, 1.f, 0);
inline constexpr FLinearColor FLinearColor::Blue(0, 0, 1.f);
inline constexpr FLinearColor FLinearColor::Yellow(1.f, 1.f, 0);

inline constexpr FColor FColor::White(255, 255, 255);
inline constexpr FColor FColor::Black(0, 0, 0);
inline constexpr FColor FColor::Transparent(0, 0, 0, 0);
inline constexpr FColor FColor::Red(255, 0, 0);
inline constexpr FColor FColor::Green(0, 255, 0);
inline constexpr FColor FColor::Blue(0, 0, 255);
inline constexpr FColor FColor::Yellow(255, 255, 0);
inline constexpr FColor FColor::Cyan(0, 255, 255);
inline constexpr FColor FColor::Magenta(255, 0, 255);
inline constexpr FColor FColor::Orange(243, 156, 18);
inline constexpr FColor FColor::Purple(169, 7, 228);
inline constexpr FColor FColor::Turquoise(26, 188, 156);
inline constexpr FColor FColor::Silver(189, 195, 199);
inline constexpr FColor FColor::Emerald(46, 204, 113);
