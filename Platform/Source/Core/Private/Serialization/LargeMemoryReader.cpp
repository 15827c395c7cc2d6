/*
 * Reads from a raw memory block with 64-bit sizes, using the shared bounds-checked copy in
 * SerializeFromBuffer. The block is not copied, so it must outlive the reader.
 */
#include "Serialization/LargeMemoryReader.h"

#include "HAL/UnrealMemory.h"

FLargeMemoryReader::FLargeMemoryReader(const uint8* InData, int64 InNum, ELargeMemoryReaderFlags InFlags, const FName InArchiveName)
	: Bytes(InData)
	, NumBytes(InData && InNum > 0 ? InNum : 0)
	, bOwnsBuffer((uint8(InFlags) & uint8(ELargeMemoryReaderFlags::TakeOwnership)) != 0)
	, ArchiveName(InArchiveName)
{
	SetIsLoading(true);
	SetIsPersistent((uint8(InFlags) & uint8(ELargeMemoryReaderFlags::Persistent)) != 0);
}

FLargeMemoryReader::~FLargeMemoryReader()
{
	// An owned buffer must come from FMemory, as it is released there.
	if (bOwnsBuffer && Bytes)
	{
		FMemory::Free(const_cast<uint8*>(Bytes));
	}
}

void FLargeMemoryReader::Serialize(void* Data, int64 Num)
{
	SerializeFromBuffer(Data, Num, Bytes, NumBytes);
}

FString FLargeMemoryReader::GetArchiveName() const
{
	return ArchiveName.IsNone() ? FString(TEXT("FLargeMemoryReader")) : ArchiveName.ToString();
}

int64 FLargeMemoryReader::TotalSize()
{
	return NumBytes;
}
