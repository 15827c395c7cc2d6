#pragma once

#include "CoreMinimal.h"
#include "Math/RandomStream.h"

// Num bytes that depend on the seed, to tell messages apart byte for byte.
inline TArray<uint8> MakeTestBytes(int32 Num, int32 Seed)
{
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(Num);
	FRandomStream Random(Seed);
	for (uint8& Byte : Bytes)
	{
		Byte = uint8(Random.GetUnsignedInt());
	}
	return Bytes;
}
