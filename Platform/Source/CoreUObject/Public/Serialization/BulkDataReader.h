#pragma once

#include "CoreMinimal.h"
#include "Serialization/BulkData.h"
#include "Serialization/MemoryArchive.h"

// Reads a byte bulk data locked read-only for the archive's lifetime; a read past the end sets
// the error flag and yields zeroes.
class FBulkDataReader : public FMemoryArchive
{
public:
	explicit FBulkDataReader(FByteBulkData& InBulkData, bool bIsPersistent = false);
	virtual ~FBulkDataReader() override;

	virtual void Serialize(void* Data, int64 Num) override;
	virtual int64 TotalSize() override
	{
		return Size;
	}
	virtual FString GetArchiveName() const override
	{
		return TEXT("FBulkDataReader");
	}

private:
	FByteBulkData& BulkData;
	const uint8* Buffer = nullptr;
	int64 Size = 0;
};
