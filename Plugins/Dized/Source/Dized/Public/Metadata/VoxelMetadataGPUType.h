#pragma once

#include "CoreMinimal.h"
#include "PixelFormat.h"

// The element format of a metadata channel in the renderer's GPU data pools, and the byte forms
// the channel classes write into them. Three-component types sit in four-component pixel
// formats; a value outside the list sizes and formats as Byte.
//
//     const int32 Bytes = GetVoxelMetadataGPUTypeSize(EVoxelMetadataGPUType::Half4);   // 8
//     Destination[0] = FVoxelMetadataGPUUtilities::FloatToByte(0.5f);                  // 127
//
// Pure functions, any thread.
enum class EVoxelMetadataGPUType : uint8
{
	Byte = 0,
	Byte2 = 1,
	Byte3 = 2,
	Byte4 = 3,
	Half = 4,
	Half2 = 5,
	Half3 = 6,
	Half4 = 7,
	Float = 8,
	Float2 = 9,
	Float3 = 10,
	Float4 = 11,
	UInt = 12,
	UInt2 = 13,
	UInt3 = 14,
	UInt4 = 15,
	Octahedron = 16,
};

int32 GetVoxelMetadataGPUTypeSize(EVoxelMetadataGPUType Type);
EPixelFormat GetVoxelMetadataGPUTypePixelFormat(EVoxelMetadataGPUType Type);

namespace FVoxelMetadataGPUUtilities
{
	// clamp(floor(255.999 * Value), 0, 255); NaN gives 0.
	uint8 FloatToByte(float Value);
	// IEEE 754 half, to nearest with ties to even: overflow gives infinity, NaN 0x7E00, both signed.
	uint16 FloatToHalf(float Value);
	// truncate(clamp(Value, 0, 1) * 255 + 0.5); NaN gives 0.
	uint8 UnitFloatToByte(float Value);

	// Four bytes B, G, R, A.
	void WriteColorByte4(const FLinearColor& Color, uint8* Destination);
	// Four halves R, G, B, A, in native (little-endian) order.
	void WriteColorHalf4(const FLinearColor& Color, uint8* Destination);
	// Four floats R, G, B, A.
	void WriteColorFloat4(const FLinearColor& Color, uint8* Destination);
}
