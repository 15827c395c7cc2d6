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
		// Nearly every write appends a few bytes to an array that has room for them.
		const int64 OldNum = Bytes.Num();
		if (Offset == OldNum && Num > 0 && Num <= int64(Bytes.Max()) - OldNum)
		{
			Bytes.AddUninitialized(typename ArrayType::SizeType(Num));
			CopyBytes(Bytes.GetData() + OldNum, Data, Num);
			Offset = OldNum + Num;
			return;
		}
		SerializeAnywhere(Data, Num);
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

private:
	// Writes at any position: growing the array, filling a gap left by a seek past the end.
	void SerializeAnywhere(void* Data, int64 Num)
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
		CopyBytes(Bytes.GetData() + Offset, Data, Num);
		Offset = End;
	}

	// Most writes are a field of a few bytes: those are copied inline, not through the library.
	static void CopyBytes(uint8* Target, const void* Data, const int64 Num)
	{
		switch (Num)
		{
		case 1: std::memcpy(Target, Data, 1); break;
		case 2: std::memcpy(Target, Data, 2); break;
		case 4: std::memcpy(Target, Data, 4); break;
		case 8: std::memcpy(Target, Data, 8); break;
		default: std::memcpy(Target, Data, size_t(Num)); break;
		}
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
