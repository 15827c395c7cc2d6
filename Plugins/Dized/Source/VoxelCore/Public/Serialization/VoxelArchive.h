#pragma once

#include "CoreMinimal.h"
#include "Serialization/MemoryArchive.h"

// The kit's byte archives, named "FVoxelArchive": a writer into a growing byte array and a
// reader over bytes it does not own. Both are persistent and binary.
//
//     FVoxelArchiveWriter Writer;
//     Value.Serialize(Writer);
//     FVoxelArchiveReader Reader(Writer.Bytes);
//     Value.Serialize(Reader);
//     const bool bOk = !Reader.IsError() && Reader.Tell() == Reader.TotalSize();
//
// A read past the end sets the error flag once, copies nothing (the destination keeps its
// value) and every later read is ignored, so callers test the error flag and the end position
// once, after reading. One thread at a time.
class FVoxelArchiveWriter : public FMemoryArchive
{
public:
	using FMemoryArchive::operator<<;

	TArray64<uint8> Bytes;

	FVoxelArchiveWriter();

	virtual void Serialize(void* Data, int64 Length) override;
	virtual int64 TotalSize() override
	{
		return Bytes.Num();
	}
	virtual FString GetArchiveName() const override
	{
		return TEXT("FVoxelArchive");
	}
};

class FVoxelArchiveReader : public FMemoryArchive
{
public:
	using FMemoryArchive::operator<<;

	explicit FVoxelArchiveReader(TConstArrayView64<uint8> InBytes);

	virtual void Serialize(void* Data, int64 Length) override;
	virtual int64 TotalSize() override
	{
		return Bytes.Num();
	}
	virtual FString GetArchiveName() const override
	{
		return TEXT("FVoxelArchive");
	}
	virtual const uint8* GetRemainingBytesInPlace(int64& OutNum) override;

	// No error and every byte consumed.
	bool IsAtCleanEnd()
	{
		return !IsError() && Offset == Bytes.Num();
	}

private:
	TConstArrayView64<uint8> Bytes;
};
