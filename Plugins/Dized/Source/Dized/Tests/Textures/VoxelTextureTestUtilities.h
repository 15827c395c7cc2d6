/*
 * Builds in-memory texture payloads for the tests from a plain list of texels in row order. The
 * buffer is filled first, then wrapped in a payload with its sizes and format, so texel (x, y) is
 * value x + y * SizeX.
 */
#pragma once

#include "Textures/VoxelTexture.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"

// Payloads built texel by texel for the texture tests.
namespace TextureTestPayloads
{
	// The sizes are stored as given and not compared with Values.Num(), which lets tests build
	// broken payloads such as 2 by 2 with three values.
	template <typename BufferType, typename ValueType>
	TSharedRef<FVoxelTextureData> Make(const int32 SizeX, const int32 SizeY, const TArray<ValueType>& Values)
	{
		const TSharedRef<BufferType> Buffer = MakeShared<BufferType>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->Edit(Index) = Values[Index];
		}
		const TSharedRef<FVoxelTextureData> Data = MakeShared<FVoxelTextureData>();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->Format = FVoxelTextureData::GetFormat(*Buffer);
		Data->Buffer = Buffer;
		return Data;
	}

	// Texel i holds i (as a float).
	inline TSharedRef<FVoxelTextureData> MakeIndexed(const int32 SizeX, const int32 SizeY)
	{
		TArray<float> Values;
		for (int32 Index = 0; Index < SizeX * SizeY; Index++)
		{
			Values.Add(float(Index));
		}
		return Make<FVoxelFloatBuffer>(SizeX, SizeY, Values);
	}

	// Linear colours are stored as four separate float planes, so the texels are split by channel
	// here instead of going through Make.
	inline TSharedRef<FVoxelTextureData> MakeLinearColor(const int32 SizeX, const int32 SizeY, const TArray<FLinearColor>& Values)
	{
		const TSharedRef<FVoxelLinearColorBuffer> Buffer = MakeShared<FVoxelLinearColorBuffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->R.Edit(Index) = Values[Index].R;
			Buffer->G.Edit(Index) = Values[Index].G;
			Buffer->B.Edit(Index) = Values[Index].B;
			Buffer->A.Edit(Index) = Values[Index].A;
		}
		const TSharedRef<FVoxelTextureData> Data = MakeShared<FVoxelTextureData>();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->Format = EVoxelTextureDataFormat::LinearColor;
		Data->Buffer = Buffer;
		return Data;
	}
}
