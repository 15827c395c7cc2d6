/*
 * Maps each GPU storage type of a metadata channel to its packed byte size and to a pixel format,
 * and converts floats and colours into bytes for such layouts. The size and format switches have
 * to agree on component type and order. The byte and half colour writers build on the scalar
 * converters, and the colour writers fill memory that the caller provides.
 */
#include "Metadata/VoxelMetadataGPUType.h"
#include "Math/Float16.h"

#include <cstring>

int32 GetVoxelMetadataGPUTypeSize(const EVoxelMetadataGPUType Type)
{
	switch (Type)
	{
	case EVoxelMetadataGPUType::Byte: return 1;
	case EVoxelMetadataGPUType::Byte2: return 2;
	case EVoxelMetadataGPUType::Byte3: return 3;
	case EVoxelMetadataGPUType::Byte4: return 4;
	case EVoxelMetadataGPUType::Half: return 2;
	case EVoxelMetadataGPUType::Half2: return 4;
	case EVoxelMetadataGPUType::Half3: return 6;
	case EVoxelMetadataGPUType::Half4: return 8;
	case EVoxelMetadataGPUType::Float: return 4;
	case EVoxelMetadataGPUType::Float2: return 8;
	case EVoxelMetadataGPUType::Float3: return 12;
	case EVoxelMetadataGPUType::Float4: return 16;
	case EVoxelMetadataGPUType::UInt: return 4;
	case EVoxelMetadataGPUType::UInt2: return 8;
	case EVoxelMetadataGPUType::UInt3: return 12;
	case EVoxelMetadataGPUType::UInt4: return 16;
	case EVoxelMetadataGPUType::Octahedron: return 2;
	}
	return 1;
}

// No three-component format is used here, so those types widen to four: Byte3 is 3 bytes packed
// but 4 per texel, Half3 is 6 against 8, and Float3 and UInt3 are 12 against 16.
EPixelFormat GetVoxelMetadataGPUTypePixelFormat(const EVoxelMetadataGPUType Type)
{
	switch (Type)
	{
	case EVoxelMetadataGPUType::Byte: return PF_R8;
	case EVoxelMetadataGPUType::Byte2: return PF_R8G8;
	case EVoxelMetadataGPUType::Byte3: return PF_B8G8R8A8;
	case EVoxelMetadataGPUType::Byte4: return PF_B8G8R8A8;
	case EVoxelMetadataGPUType::Half: return PF_R16F;
	case EVoxelMetadataGPUType::Half2: return PF_G16R16F;
	case EVoxelMetadataGPUType::Half3: return PF_FloatRGBA;
	case EVoxelMetadataGPUType::Half4: return PF_FloatRGBA;
	case EVoxelMetadataGPUType::Float: return PF_R32_FLOAT;
	case EVoxelMetadataGPUType::Float2: return PF_G32R32F;
	case EVoxelMetadataGPUType::Float3: return PF_A32B32G32R32F;
	case EVoxelMetadataGPUType::Float4: return PF_A32B32G32R32F;
	case EVoxelMetadataGPUType::UInt: return PF_R32_UINT;
	case EVoxelMetadataGPUType::UInt2: return PF_R32G32_UINT;
	case EVoxelMetadataGPUType::UInt3: return PF_R32G32B32A32_UINT;
	case EVoxelMetadataGPUType::UInt4: return PF_R32G32B32A32_UINT;
	case EVoxelMetadataGPUType::Octahedron: return PF_R8G8;
	}
	return PF_R8;
}

namespace FVoxelMetadataGPUUtilities
{
	// Floors instead of rounding: 0.5 scales to 127.9995 and gives 127, while 1 gives 255. Larger
	// values stop at 255.
	uint8 FloatToByte(const float Value)
	{
		// The comparisons are false for NaN, which therefore lands on 0.
		const float Scaled = FMath::FloorToFloat(255.999f * Value);
		if (!(Scaled > 0.f))
		{
			return 0;
		}
		return Scaled >= 255.f ? 255 : uint8(Scaled);
	}

	uint16 FloatToHalf(const float Value)
	{
		return FFloat16::FloatToHalfBits(Value);
	}

	// Rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128, where FloatToByte gives 127. NaN and
	// negative values fail the first test and give 0.
	uint8 UnitFloatToByte(const float Value)
	{
		if (!(Value > 0.f))
		{
			return 0;
		}
		const float Clamped = Value < 1.f ? Value : 1.f;
		return uint8(Clamped * 255.f + 0.5f);
	}

	// Blue goes first to match PF_B8G8R8A8: opaque red is written as 0, 0, 255, 255. No sRGB curve
	// is applied.
	void WriteColorByte4(const FLinearColor& Color, uint8* Destination)
	{
		Destination[0] = UnitFloatToByte(Color.B);
		Destination[1] = UnitFloatToByte(Color.G);
		Destination[2] = UnitFloatToByte(Color.R);
		Destination[3] = UnitFloatToByte(Color.A);
	}

	void WriteColorHalf4(const FLinearColor& Color, uint8* Destination)
	{
		const uint16 Halves[4] = {FloatToHalf(Color.R), FloatToHalf(Color.G), FloatToHalf(Color.B), FloatToHalf(Color.A)};
		// Copied as bytes because Destination need not be aligned for uint16. It must have room
		// for 8 bytes.
		std::memcpy(Destination, Halves, sizeof(Halves));
	}

	void WriteColorFloat4(const FLinearColor& Color, uint8* Destination)
	{
		const float Floats[4] = {Color.R, Color.G, Color.B, Color.A};
		std::memcpy(Destination, Floats, sizeof(Floats));
	}
}
