#pragma once

#include "CoreMinimal.h"
#include "Serialization/BulkData.h"
#include "Serialization/MemoryArchive.h"

// Writes into a byte bulk data at the archive position, growing it; the bulk data is locked for
// writing for the archive's lifetime.
class FBulkDataWriter : public FMemoryArchive
{
public:
	explicit FBulkDataWriter(FByteBulkData& InBulkData, bool bIsPersistent = false);
	virtual ~FBulkDataWriter() override;

	virtual void Serialize(void* Data, int64 Num) override;
	virtual int64 TotalSize() override
	{
		return BulkData.GetBulkDataSize();
	}
	virtual FString GetArchiveName() const override
	{
		return TEXT("FBulkDataWriter");
	}

private:
	FByteBulkData& BulkData;
	uint8* Buffer = nullptr;
};
