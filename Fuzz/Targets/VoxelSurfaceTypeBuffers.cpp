// Surface-type buffers read from outside bytes: the first byte picks the buffer (0 single surface
// types, 1 blends), the rest is its body. A refused buffer is empty; a loaded blend buffer has no
// element of more than 15 layers, and each element can be compared, hashed and interpolated.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

namespace
{
	template <typename BufferType>
	TArray<uint8> SaveBuffer(const uint8 Form, BufferType& Buffer)
	{
		TArray<uint8> Bytes = {Form};
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		Buffer.Serialize(Writer);
		Bytes.Append(Body);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FMemoryReader Reader(Bytes);
	if (Data[0] % 2 == 0)
	{
		FVoxelSurfaceTypeBuffer Types;
		Types.Serialize(Reader);
		if (Reader.IsError())
		{
			Kavri::Fuzz::Require(Types.Num() == 0, "a refused buffer is empty");
		}
		Kavri::Fuzz::Require(int64(Types.Num()) <= int64(Size), "no more elements than the input holds");
		return;
	}

	FVoxelSurfaceTypeBlendBuffer Blends;
	Blends.Serialize(Reader);
	if (Reader.IsError())
	{
		Kavri::Fuzz::Require(Blends.Num() == 0 && Blends.GetAllocatedSize() == 0, "a refused buffer is empty");
		return;
	}
	Kavri::Fuzz::Require(int64(Blends.Num()) <= int64(Size), "no more elements than the input holds");
	for (int32 Index = 0; Index < Blends.Num(); Index++)
	{
		const FVoxelSurfaceTypeBlend& Blend = Blends[Index];
		Kavri::Fuzz::Require(Blend.Num() >= 0 && Blend.Num() <= FVoxelSurfaceTypeBlend::MaxLayers, "layer counts are in range");
		(void)Blend.GetTopLayer();
		(void)Blend.GetLayersSortedByWeight();
	}
	TArray<uint64> Hashes;
	Hashes.SetNumZeroed(Blends.Num());
	Blends.AppendHash(Hashes);
	Kavri::Fuzz::Require(Blends.Identical(Blends), "a loaded buffer equals itself");

	// Loaded blends need not be normalised: the interpolation must still stay in bounds.
	FVoxelFloatBuffer Alpha;
	Alpha.Allocate(1);
	Alpha.Edit(0) = 0.5f;
	const FVoxelSurfaceTypeBlendBuffer Mixed = FVoxelSurfaceTypeBlendBuffer::Lerp(Blends, Blends, Alpha);
	for (int32 Index = 0; Index < Mixed.Num(); Index++)
	{
		Kavri::Fuzz::Require(Mixed[Index].Num() <= FVoxelSurfaceTypeBlend::MaxLayers, "interpolated blends are in range");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FVoxelSurfaceTypeBuffer Types;
	Types.Allocate(3);
	Types.Edit(0) = FVoxelSurfaceType::FromRawValue(2);
	Types.Edit(1) = FVoxelSurfaceType::FromRawValue(5);
	Types.Edit(2) = FVoxelSurfaceType::FromRawValue(0);
	Seeds.Add(SaveBuffer(0, Types));

	FVoxelSurfaceTypeBlendBuffer Blends;
	Blends.AllocateZeroed(3);
	Blends.Edit(0).AddLayer(FVoxelSurfaceType::FromRawValue(2), 65535);
	Blends.Edit(1).AddLayer(FVoxelSurfaceType::FromRawValue(2), 30000);
	Blends.Edit(1).AddLayer(FVoxelSurfaceType::FromRawValue(7), 35535);
	Seeds.Add(SaveBuffer(1, Blends));
	// A megabyte and more: a long buffer of types.
	FVoxelSurfaceTypeBuffer LongTypes;
	LongTypes.Allocate(600000);
	for (int32 Index = 0; Index < 600000; Index++)
	{
		LongTypes.Edit(Index) = FVoxelSurfaceType::FromRawValue(uint16(Index % 9));
	}
	Seeds.Add(SaveBuffer(0, LongTypes));

	FVoxelSurfaceTypeBlendBuffer Constant;
	Constant.AllocateZeroed(1);
	Seeds.Add(SaveBuffer(1, Constant));
}
