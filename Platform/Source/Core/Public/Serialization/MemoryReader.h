#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Serialization/MemoryArchive.h"

// Reads from a caller's byte array, which must outlive the reader. Reading past the end (or
// past SetLimitSize) sets the error flag and yields zeroes.
class FMemoryReader : public FMemoryArchive
{
public:
	explicit FMemoryReader(const TArray<uint8>& InBytes, bool bIsPersistent = false);

	virtual void Serialize(void* Data, int64 Num) override;
	virtual FString GetArchiveName() const override;
	virtual int64 TotalSize() override;
	virtual const uint8* GetRemainingBytesInPlace(int64& OutNum) override;

	// Reads stop at this many bytes even when the array holds more.
	void SetLimitSize(int64 NewLimitSize)
	{
		LimitSize = NewLimitSize;
	}

private:
	const TArray<uint8>& Bytes;
	int64 LimitSize = INT64_MAX;
};

// Reads from a view of bytes that must outlive the reader.
class FMemoryReaderView : public FMemoryArchive
{
public:
	explicit FMemoryReaderView(TArrayView<const uint8> InBytes, bool bIsPersistent = false);

	virtual void Serialize(void* Data, int64 Num) override;
	virtual FString GetArchiveName() const override;
	virtual int64 TotalSize() override;
	virtual const uint8* GetRemainingBytesInPlace(int64& OutNum) override;

	void SetLimitSize(int64 NewLimitSize)
	{
		LimitSize = NewLimitSize;
	}

private:
	const uint8* Bytes;
	int64 NumBytes;
	int64 LimitSize = INT64_MAX;
};
