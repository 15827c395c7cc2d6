#pragma once

#include "CoreTypes.h"
#include "Serialization/Archive.h"

// Base of the archives over bytes in memory: a position (Offset) that Tell reports and Seek
// sets. Names are stored in their text form (see FArchive), object references are refused.
class FMemoryArchive : public FArchive
{
public:
	using FArchive::operator<<;

	virtual FString GetArchiveName() const override;

	virtual int64 Tell() override
	{
		return Offset;
	}

	// A negative position is an error and leaves the position unchanged.
	virtual void Seek(int64 InPos) override;

protected:
	FMemoryArchive() = default;

	// The reading step shared by every memory reader: copies Num bytes at Offset out of
	// Source, or, when they are not all there (or the archive is already in error), sets the
	// error flag, zero-fills Data and leaves Offset alone.
	void SerializeFromBuffer(void* Data, int64 Num, const uint8* Source, int64 SourceSize);
	// The rest of Source from Offset, for GetRemainingBytesInPlace.
	const uint8* RemainingInPlace(int64& OutNum, const uint8* Source, int64 SourceSize) const
	{
		if (!IsLoading() || IsError() || Offset < 0 || Offset > SourceSize || !Source)
		{
			OutNum = 0;
			return nullptr;
		}
		OutNum = SourceSize - Offset;
		return Source + Offset;
	}

	int64 Offset = 0;
};
