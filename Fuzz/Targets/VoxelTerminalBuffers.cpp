// A terminal buffer read from outside bytes: the first byte picks the buffer type, the rest is
// its serialized form. A refused input leaves the buffer empty with nothing allocated.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Buffers/VoxelTerminalBuffer.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

namespace
{
	TSharedRef<FVoxelTerminalBuffer> MakeBuffer(const uint8 Selector)
	{
		switch (Selector % 6)
		{
		case 0: return MakeShared<FVoxelBoolBuffer>();
		case 1: return MakeShared<FVoxelFloatBuffer>();
		case 2: return MakeShared<FVoxelInt64Buffer>();
		case 3: return MakeShared<FVoxelNormalBuffer>();
		case 4: return MakeShared<FVoxelNameBuffer>();
		default: return MakeShared<FVoxelClassBuffer>();
		}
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
	const TSharedRef<FVoxelTerminalBuffer> Buffer = MakeBuffer(Data[0]);
	FMemoryReader Reader(Bytes);
	Buffer->Serialize(Reader);
	if (Reader.IsError())
	{
		Kavri::Fuzz::Require(Buffer->Num() == 0 && Buffer->GetAllocatedSize() == 0, "a refused buffer is empty");
		return;
	}
	// Every element takes at least one byte of input, whatever its form.
	Kavri::Fuzz::Require(int64(Buffer->Num()) <= int64(Size), "no more elements than the input holds");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	for (uint8 Selector = 0; Selector < 5; Selector++)
	{
		const TSharedRef<FVoxelTerminalBuffer> Buffer = MakeBuffer(Selector);
		Buffer->AllocateZeroed(3);
		if (Selector == 4)
		{
			FVoxelNameBuffer& Names = static_cast<FVoxelNameBuffer&>(*Buffer);
			Names.Edit(1) = FName(TEXT("Stone"));
		}
		TArray<uint8> Seed = { Selector };
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		Buffer->Serialize(Writer);
		Seed.Append(Body);
		Seeds.Add(Seed);
	}

	// A megabyte and more: a long float buffer.
	const TSharedRef<FVoxelTerminalBuffer> Large = MakeBuffer(1);
	Large->AllocateZeroed(300000);
	TArray<uint8> Seed = {uint8(1)};
	TArray<uint8> Body;
	FMemoryWriter Writer(Body);
	Large->Serialize(Writer);
	Seed.Append(Body);
	Seeds.Add(Seed);
}
