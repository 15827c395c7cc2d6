/*
 * Serializes to and from memory at a moving Offset: the writer grows its buffer as needed, while
 * the reader refuses to go past its view.
 */
#include "Serialization/VoxelArchive.h"

FVoxelArchiveWriter::FVoxelArchiveWriter()
{
	SetIsSaving(true);
	SetIsPersistent(true);
	SetWantBinaryPropertySerialization(true);
}

void FVoxelArchiveWriter::Serialize(void* Data, const int64 Length)
{
	if (Length <= 0)
	{
		return;
	}
	// Grows only when writing past the end; an Offset further back overwrites existing bytes.
	if (Offset + Length > Bytes.Num())
	{
		Bytes.SetNumUninitialized(Offset + Length, EAllowShrinking::No);
	}
	FMemory::Memcpy(Bytes.GetData() + Offset, Data, SIZE_T(Length));
	Offset += Length;
}

FVoxelArchiveReader::FVoxelArchiveReader(const TConstArrayView64<uint8> InBytes)
	: Bytes(InBytes)
{
	SetIsLoading(true);
	SetIsPersistent(true);
	SetWantBinaryPropertySerialization(true);
}

void FVoxelArchiveReader::Serialize(void* Data, const int64 Length)
{
	if (Length == 0 || IsError())
	{
		return;
	}
	// Comparing with the bytes left, not with Offset + Length, keeps a huge Length from
	// overflowing the sum.
	if (Length < 0 || Offset < 0 || Length > Bytes.Num() - Offset)
	{
		SetError();
		return;
	}
	FMemory::Memcpy(Data, Bytes.GetData() + Offset, SIZE_T(Length));
	Offset += Length;
}

const uint8* FVoxelArchiveReader::GetRemainingBytesInPlace(int64& OutNum)
{
	return RemainingInPlace(OutNum, Bytes.GetData(), Bytes.Num());
}
