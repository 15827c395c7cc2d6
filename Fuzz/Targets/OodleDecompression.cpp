// The data-compression entry points with 64-bit sizes, sequential and threaded. The input's
// first byte picks the entry point, the next four say how large the output claims to be, the
// rest is the payload. A payload one entry point accepts, the other decodes to the same bytes.

#include "KavriFuzz.h"

#include "Compression/OodleDataCompression.h"

#include <cstring>

namespace
{
	// Room for several chunks, so the threaded path really splits; small enough that no input
	// makes the target allocate much.
	constexpr int64 MaxOutput = 2 << 20;

	// Noise does not compress, so that a payload is as long as its raw bytes.
	TArray<uint8> MakeRaw(int32 Num, bool bNoise = false)
	{
		TArray<uint8> Raw;
		Raw.SetNumUninitialized(Num);
		uint32 Noise = 2463534242u;
		for (int32 Index = 0; Index < Num; Index++)
		{
			Noise ^= Noise << 13;
			Noise ^= Noise >> 17;
			Noise ^= Noise << 5;
			Raw[Index] = bNoise ? uint8(Noise) : uint8((Index * 7) ^ (Index >> 9));
		}
		return Raw;
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 5)
	{
		return;
	}
	const bool bParallel = (Data[0] & 1) != 0;
	uint32 Claimed = 0;
	std::memcpy(&Claimed, Data + 1, 4);
	const int64 OutputSize = int64(Claimed) % (MaxOutput + 1);
	const uint8* Payload = Data + 5;
	const int64 PayloadSize = int64(Size - 5);

	TArray<uint8> Output;
	Output.SetNumUninitialized(int32(OutputSize));
	const bool bDecoded = bParallel
		? FOodleDataCompression::DecompressParallel(Output.GetData(), OutputSize, Payload, PayloadSize)
		: FOodleDataCompression::Decompress(Output.GetData(), OutputSize, Payload, PayloadSize);
	if (!bDecoded)
	{
		return;
	}
	TArray<uint8> Other;
	Other.SetNumUninitialized(int32(OutputSize));
	const bool bOtherDecoded = bParallel
		? FOodleDataCompression::Decompress(Other.GetData(), OutputSize, Payload, PayloadSize)
		: FOodleDataCompression::DecompressParallel(Other.GetData(), OutputSize, Payload, PayloadSize);
	Kavri::Fuzz::Require(bOtherDecoded, "a payload one decoder accepts, the other accepts too");
	Kavri::Fuzz::Require(Other == Output, "both decoders give the same bytes");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	using namespace FOodleDataCompression;
	struct FSeedCase
	{
		int32 Num;
		ECompressor Compressor;
		ECompressionLevel Level;
		bool bCompressParallel;
		bool bNoise = false;
	};
	const FSeedCase Cases[] = {
		{0, ECompressor::Kraken, ECompressionLevel::Normal, false},
		{1, ECompressor::Selkie, ECompressionLevel::HyperFast4, false},
		{5000, ECompressor::Mermaid, ECompressionLevel::Fast, false},
		{600000, ECompressor::Kraken, ECompressionLevel::Normal, true},
		{300000, ECompressor::Leviathan, ECompressionLevel::Optimal2, false},
		// A megabyte and more of payload.
		{int32(MaxOutput), ECompressor::Kraken, ECompressionLevel::Normal, true, true},
	};
	for (const FSeedCase& Case : Cases)
	{
		const TArray<uint8> Raw = MakeRaw(Case.Num, Case.bNoise);
		const int64 Capacity = CompressedBufferSizeNeeded(Case.Num);
		TArray<uint8> Compressed;
		Compressed.SetNumUninitialized(int32(Capacity));
		const int64 CompressedSize = Case.bCompressParallel
			? CompressParallel(Compressed.GetData(), Capacity, Raw.GetData(), Case.Num, Case.Compressor, Case.Level)
			: Compress(Compressed.GetData(), Capacity, Raw.GetData(), Case.Num, Case.Compressor, Case.Level);
		if (CompressedSize <= 0 && Case.Num > 0)
		{
			continue;
		}
		// Each payload once for either decoder.
		for (const uint8 Selector : {uint8(0), uint8(1)})
		{
			TArray<uint8> Seed;
			Seed.Add(Selector);
			const uint32 Claimed = uint32(Case.Num);
			Seed.Append(reinterpret_cast<const uint8*>(&Claimed), 4);
			Seed.Append(Compressed.GetData(), int32(CompressedSize > 0 ? CompressedSize : 0));
			Seeds.Add(MoveTemp(Seed));
		}
	}
}
