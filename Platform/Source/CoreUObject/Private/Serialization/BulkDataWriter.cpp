/*
 * Writes an archive's bytes into bulk data that stays locked for the writer's lifetime.
 */
#include "Serialization/BulkDataWriter.h"
#include "HAL/UnrealMemory.h"

FBulkDataWriter::FBulkDataWriter(FByteBulkData& InBulkData, bool bIsPersistent)
	: BulkData(InBulkData)
{
	SetIsSaving(true);
	SetIsPersistent(bIsPersistent);
	Buffer = static_cast<uint8*>(BulkData.Lock(LOCK_READ_WRITE));
}

FBulkDataWriter::~FBulkDataWriter()
{
	BulkData.Unlock();
}

void FBulkDataWriter::Serialize(void* Data, int64 Num)
{
	if (Num <= 0 || IsError())
	{
		return;
	}
	if (Offset + Num > BulkData.GetBulkDataSize())
	{
		// Growing can move the block, so Buffer is taken again: 4 bytes at offset 6 of 8 need 10.
		Buffer = static_cast<uint8*>(BulkData.Realloc(Offset + Num));
		if (!Buffer)
		{
			SetError();
			return;
		}
	}
	FMemory::Memcpy(Buffer + Offset, Data, SIZE_T(Num));
	Offset += Num;
}
