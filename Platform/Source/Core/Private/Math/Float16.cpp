/*
 * Converts between 32-bit floats and 16-bit half floats by rearranging their bits. Narrowing
 * rounds to nearest, with ties going to the even result.
 */
#include "Math/Float16.h"

#include <cstring>

uint16 FFloat16::FloatToHalfBits(float Value)
{
	uint32 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));

	const uint16 Sign = uint16((Bits >> 16) & 0x8000);
	const uint32 Abs = Bits & 0x7FFFFFFF;

	if (Abs > 0x7F800000)
	{
		// NaN keeps its sign but loses its payload.
		return uint16(Sign | 0x7E00);
	}
	if (Abs == 0x7F800000)
	{
		return uint16(Sign | 0x7C00);
	}

	// Moves the exponent from bias 127 to bias 15: 1.0 has 127 stored, which becomes 15 and
	// encodes as 0x3C00.
	const int32 Exponent = int32(Abs >> 23) - 127 + 15;
	if (Exponent >= 31)
	{
		return uint16(Sign | 0x7C00);
	}

	if (Exponent <= 0)
	{
		// Below 2^-25 everything rounds to zero.
		if (Exponent < -10)
		{
			return Sign;
		}
		// Subnormal halves have no implied leading bit, so it is made explicit before shifting.
		// For 2^-24, Exponent is -9 and Shift 23, leaving Half at 1.
		const uint32 Mantissa = (Abs & 0x007FFFFF) | 0x00800000;
		const int32 Shift = 14 - Exponent;
		uint32 Half = Mantissa >> Shift;
		const uint32 Remainder = Mantissa & ((1u << Shift) - 1);
		const uint32 Halfway = 1u << (Shift - 1);
		if (Remainder > Halfway || (Remainder == Halfway && (Half & 1)))
		{
			// A carry to 0x400 is already the encoding of the smallest normal half.
			++Half;
		}
		return uint16(Sign | Half);
	}

	uint32 Half = (uint32(Exponent) << 10) | ((Abs >> 13) & 0x3FF);
	const uint32 Remainder = Abs & 0x1FFF;
	// A carry out of the mantissa moves into the exponent, up to infinity.
	if (Remainder > 0x1000 || (Remainder == 0x1000 && (Half & 1)))
	{
		++Half;
	}
	if (Half >= 0x7C00)
	{
		Half = 0x7C00;
	}
	return uint16(Sign | Half);
}

float FFloat16::HalfBitsToFloat(uint16 Half)
{
	const uint32 Sign = uint32(Half & 0x8000) << 16;
	const uint32 Exponent = (Half >> 10) & 0x1F;
	uint32 Mantissa = Half & 0x3FF;

	uint32 Bits;
	if (Exponent == 0)
	{
		if (Mantissa == 0)
		{
			Bits = Sign;
		}
		else
		{
			int32 E = -14;
			// Shifts until the leading bit reaches the implied position: a mantissa of 1 takes ten
			// steps, so E ends at -24.
			while ((Mantissa & 0x400) == 0)
			{
				Mantissa <<= 1;
				--E;
			}
			Mantissa &= 0x3FF;
			Bits = Sign | (uint32(E + 127) << 23) | (Mantissa << 13);
		}
	}
	else if (Exponent == 31)
	{
		Bits = Sign | 0x7F800000 | (Mantissa << 13);
	}
	else
	{
		Bits = Sign | ((Exponent - 15 + 127) << 23) | (Mantissa << 13);
	}

	float Result;
	std::memcpy(&Result, &Bits, sizeof(Result));
	return Result;
}

void FFloat16::Set(float FP32Value)
{
	Encoded = FloatToHalfBits(FP32Value);
}

float FFloat16::GetFloat() const
{
	return HalfBitsToFloat(Encoded);
}
