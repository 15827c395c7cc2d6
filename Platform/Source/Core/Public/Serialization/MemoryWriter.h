#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Serialization/MemoryArchive.h"
#include "Serialization/SerializationLog.h"

#include <cstring>
#include <limits>
#include <type_traits>

// Writes into a caller's byte array at the current position, growing it as needed. Writing
// after a seek backwards overwrites in place; a seek past the end leaves a zero-filled gap.
template <int IndexSize>
class TMemoryWriterBase : public FMemoryArchive
{
	static_assert(IndexSize == 32 || IndexSize == 64, "byte arrays have 32- or 64-bit counts");

public:
	using ArrayType = std::conditional_t<IndexSize == 32, TArray<uint8>, TArray64<uint8>>;

	// bSetOffset starts writing at the end of what the array already holds.
	TMemoryWriterBase(ArrayType& InBytes, bool bIsPersistent = false, bool bSetOffset = false, const FName InArchiveName = FName())
		: Bytes(InBytes)
		, ArchiveName(InArchiveName)
	{
		SetIsSaving(true);
		SetIsPersistent(bIsPersistent);
		if (bSetOffset)
		{
			Offset = Bytes.Num();
		}
	}

	virtual void Serialize(void* Data, int64 Num) override
	{
		if (Num <= 0)
		{
			return;
		}
		const int64 End = Offset + Num;
		if (End > int64(std::numeric_limits<typename ArrayType::SizeType>::max()))
		{
			// Orderly failure instead of a count that wraps.
			UE_LOG(LogSerialization, Error, TEXT("%s: writing %lld bytes at %lld passes the array's size limit"),
				*GetArchiveName(), (long long)Num, (long long)Offset);
			SetCriticalError();
			return;
		}
		const int64 OldNum = Bytes.Num();
		if (End > OldNum)
		{
			Bytes.AddUninitialized(typename ArrayType::SizeType(End - OldNum));
			if (Offset > OldNum)
			{
				std::memset(Bytes.GetData() + OldNum, 0, size_t(Offset - OldNum));
			}
		}
		// Most writes are a field of a few bytes: those are copied inline, not through the library.
		uint8* const Target = Bytes.GetData() + Offset;
		switch (Num)
		{
		case 1: std::memcpy(Target, Data, 1); break;
		case 2: std::memcpy(Target, Data, 2); break;
		case 4: std::memcpy(Target, Data, 4); break;
		case 8: std::memcpy(Target, Data, 8); break;
		default: std::memcpy(Target, Data, size_t(Num)); break;
		}
		Offset = End;
	}

	virtual uint8* GetSavedBytesInPlace(int64 Position, int64 Num) override
	{
		if (!IsSaving() || IsError() || Position < 0 || Num < 0 || Position > int64(Bytes.Num()) - Num)
		{
			return nullptr;
		}
		return Bytes.GetData() + Position;
	}

	virtual FString GetArchiveName() const override
	{
		return ArchiveName.IsNone() ? FString(TEXT("FMemoryWriter")) : ArchiveName.ToString();
	}

	virtual int64 TotalSize() override
	{
		return Bytes.Num();
	}

protected:
	ArrayType& Bytes;
	const FName ArchiveName;
};

class FMemoryWriter : public TMemoryWriterBase<32>
{
public:
	using TMemoryWriterBase<32>::TMemoryWriterBase;
};

class FMemoryWriter64 : public TMemoryWriterBase<64>
{
public:
	using TMemoryWriterBase<64>::TMemoryWriterBase;
};
