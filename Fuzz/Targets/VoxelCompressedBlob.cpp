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
	for (const int64 Num : {int64(1), int64(100), int64(5000), int64(300000)})
	{
		TArray64<uint8> Raw;
		Raw.SetNumUninitialized(Num);
		for (int64 Index = 0; Index < Num; Index++)
		{
			Raw[Index] = uint8((Index * 13) ^ (Index >> 6));
		}
		TArray64<uint8> Blob;
		if (FVoxelUtilities::Compress(Raw, Blob, Num > 100000))
		{
			Seeds.Add(TArray<uint8>(Blob.GetData(), int32(Blob.Num())));
		}
	}
}
