// Compressed blobs as a sculpt save stores them: header checks, then the payload decoder.

#include "KavriFuzz.h"

#include "Utilities/VoxelCompressionUtilities.h"

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TConstArrayView64<uint8> Blob(Data, int64(Size));
	TArray64<uint8> Output;
	(void)FVoxelUtilities::Decompress(Blob, Output, false);
	TArray<uint8> Output32;
	(void)FVoxelUtilities::Decompress(Blob, Output32, true);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// The largest is noise, so that its blob is a megabyte and more.
	for (const int64 Num : {int64(1), int64(100), int64(5000), int64(300000), int64(1100000)})
	{
		TArray64<uint8> Raw;
		Raw.SetNumUninitialized(Num);
		uint32 Noise = 2463534242u;
		for (int64 Index = 0; Index < Num; Index++)
		{
			Noise ^= Noise << 13;
			Noise ^= Noise >> 17;
			Noise ^= Noise << 5;
			Raw[Index] = Num > 1000000 ? uint8(Noise) : uint8((Index * 13) ^ (Index >> 6));
		}
		TArray64<uint8> Blob;
		if (FVoxelUtilities::Compress(Raw, Blob, Num > 100000))
		{
			Seeds.Add(TArray<uint8>(Blob.GetData(), int32(Blob.Num())));
		}
	}

	// A header and a frame that agree on a claim within the ratio bound, over raw blocks that
	// hold a small part of it: the fields a mutation must change together.
	TArray<uint8> Forged;
	const uint32 RawSize = 4000;
	const uint64 PayloadSize = 9 + 3 + RawSize;
	const uint64 Claim = PayloadSize * uint64(FVoxelUtilities::MaxCompressedBlobRatio);
	const uint64 Header[] = {FVoxelUtilities::CompressedBlobMagic, Claim, PayloadSize};
	Forged.Append(reinterpret_cast<const uint8*>(Header), int32(sizeof(Header)));
	Forged.Append(TArray<uint8>{uint8(0x28), uint8(0xB5), uint8(0x2F), uint8(0xFD), uint8(0xA0)});
	Forged.Append(TArray<uint8>{uint8(Claim), uint8(Claim >> 8), uint8(Claim >> 16), uint8(Claim >> 24)});
	const uint32 LastRawBlock = (RawSize << 3) | 1;
	Forged.Append(TArray<uint8>{uint8(LastRawBlock), uint8(LastRawBlock >> 8), uint8(LastRawBlock >> 16)});
	Forged.AddZeroed(int32(RawSize));
	Seeds.Add(MoveTemp(Forged));
}
