#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Serialization/MemoryWriter.h"

// A memory writer that is its own byte array.
class FBufferArchive : public FMemoryWriter, public TArray<uint8>
{
public:
	// The writer only keeps a reference to the array base here; nothing reads it before the
	// base is constructed.
	explicit FBufferArchive(bool bIsPersistent = false, const FName InArchiveName = FName())
		: FMemoryWriter(static_cast<TArray<uint8>&>(*this), bIsPersistent, false, InArchiveName)
	{
	}

	virtual FString GetArchiveName() const override
	{
		return ArchiveName.IsNone() ? FString(TEXT("FBufferArchive")) : ArchiveName.ToString();
	}
};
