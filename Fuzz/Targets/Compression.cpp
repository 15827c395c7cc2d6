// Decompression of outside bytes through the compression entry points: the input's first four
// bytes say how large the output claims to be, the rest is the compressed stream.

#include "KavriFuzz.h"

#include "Misc/Compression.h"

#include <cstring>

namespace
{
	// Large enough for every seed, small enough that no input makes the target allocate much.
	constexpr int32 MaxOutput = 1 << 20;
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 4)
	{
		return;
	}
	uint32 Claimed = 0;
	std::memcpy(&Claimed, Data, 4);
	const int32 OutputSize = int32(Claimed % uint32(MaxOutput + 1));
	TArray<uint8> Output;
	Output.SetNumUninitialized(OutputSize);
	FCompression::UncompressMemory(NAME_Oodle, Output.GetData(), OutputSize, Data + 4, int32(Size - 4));
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// The largest is as long as the target takes, and noise, so that its compressed form is a
	// megabyte and more.
	for (const int32 Num : {0, 1, 100, 5000, 70000, MaxOutput})
	{
		TArray<uint8> Raw;
		Raw.SetNumUninitialized(Num);
		uint32 Noise = 2463534242u;
		for (int32 Index = 0; Index < Num; Index++)
		{
			Noise ^= Noise << 13;
			Noise ^= Noise >> 17;
			Noise ^= Noise << 5;
			Raw[Index] = Num > 100000 ? uint8(Noise) : uint8((Index * 7) ^ (Index >> 5));
		}
		int32 CompressedSize = FCompression::CompressMemoryBound(NAME_Oodle, Num);
		TArray<uint8> Seed;
		Seed.SetNumUninitialized(4 + CompressedSize);
		const uint32 Claimed = uint32(Num);
		std::memcpy(Seed.GetData(), &Claimed, 4);
		if (FCompression::CompressMemory(NAME_Oodle, Seed.GetData() + 4, CompressedSize, Raw.GetData(), Num))
		{
			Seed.SetNum(4 + CompressedSize);
			Seeds.Add(MoveTemp(Seed));
		}
	}
}
