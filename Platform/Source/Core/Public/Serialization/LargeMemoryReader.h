#pragma once

#include "CoreTypes.h"
#include "Serialization/MemoryArchive.h"

enum class ELargeMemoryReaderFlags : uint8
{
	None = 0,
	// The reader frees the buffer (with FMemory::Free) when it is destroyed.
	TakeOwnership = 1 << 0,
	Persistent = 1 << 1,
};

// Reads from a caller's buffer with a 64-bit size.
class FLargeMemoryReader : public FMemoryArchive
{
public:
	FLargeMemoryReader(const uint8* InData, int64 InNum, ELargeMemoryReaderFlags InFlags = ELargeMemoryReaderFlags::None,
		const FName InArchiveName = FName());
	virtual ~FLargeMemoryReader() override;

	FLargeMemoryReader(const FLargeMemoryReader&) = delete;
	FLargeMemoryReader& operator=(const FLargeMemoryReader&) = delete;

	virtual void Serialize(void* Data, int64 Num) override;
	virtual FString GetArchiveName() const override;
	virtual int64 TotalSize() override;

	const uint8* GetData() const
	{
		return Bytes;
	}

private:
	const uint8* Bytes;
	int64 NumBytes;
	bool bOwnsBuffer;
	const FName ArchiveName;
};
