/*
 * Reads bulk data as an archive straight from its read-only locked memory, holding that lock from
 * construction until the destructor releases it.
 */
#include "Serialization/BulkDataReader.h"

FBulkDataReader::FBulkDataReader(FByteBulkData& InBulkData, bool bIsPersistent)
	: BulkData(InBulkData)
{
	SetIsLoading(true);
	SetIsPersistent(bIsPersistent);
	Buffer = static_cast<const uint8*>(BulkData.LockReadOnly());
	Size = BulkData.GetBulkDataSize();
}

FBulkDataReader::~FBulkDataReader()
{
	BulkData.Unlock();
}

void FBulkDataReader::Serialize(void* Data, int64 Num)
{
	SerializeFromBuffer(Data, Num, Buffer, Size);
}
