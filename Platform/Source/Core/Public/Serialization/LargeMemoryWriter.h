#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Serialization/MemoryWriter.h"

namespace UE::Serialization::Private
{
	// Holds the bytes so that they exist before the writer that refers to them.
	struct FLargeMemoryWriterStorage
	{
		TArray64<uint8> Storage;
	};
}

// A writer into its own 64-bit byte buffer, for streams that may pass 2 GiB.
class FLargeMemoryWriter : private UE::Serialization::Private::FLargeMemoryWriterStorage, public FMemoryWriter64
{
public:
	explicit FLargeMemoryWriter(int64 PreAllocateBytes = 0, bool bIsPersistent = false, const TCHAR* InFilename = nullptr)
		: FMemoryWriter64(Storage, bIsPersistent, false, InFilename ? FName(InFilename) : FName())
	{
		Storage.Reserve(PreAllocateBytes > 0 ? PreAllocateBytes : 0);
	}

	virtual FString GetArchiveName() const override
	{
		return ArchiveName.IsNone() ? FString(TEXT("FLargeMemoryWriter")) : ArchiveName.ToString();
	}

	uint8* GetData()
	{
		return Storage.GetData();
	}

	const uint8* GetData() const
	{
		return Storage.GetData();
	}

	TArrayView64<const uint8> GetView() const
	{
		return TArrayView64<const uint8>(Storage.GetData(), Storage.Num());
	}

	void Reserve(int64 Bytes)
	{
		Storage.Reserve(Bytes);
	}
};
