/*
 * Implements reading from memory for an array and for a view, both sharing one offset-based,
 * bounds-checked copy. Each reader passes its data and its limited size on every call, and the
 * base moves Offset only after a successful read.
 */
#include "Serialization/MemoryArchive.h"

#include "Serialization/MemoryReader.h"

#include <algorithm>
#include <cstring>

FString FMemoryArchive::GetArchiveName() const
{
	return FString(TEXT("FMemoryArchive"));
}

void FMemoryArchive::Seek(int64 InPos)
{
	if (InPos < 0)
	{
		SetError();
		return;
	}
	// A position past the end is accepted here; the next non-empty read is what fails.
	Offset = InPos;
}

void FMemoryArchive::SerializeFromBuffer(void* Data, int64 Num, const uint8* Source, int64 SourceSize)
{
	if (Num <= 0)
	{
		return;
	}
	// Subtracting avoids the overflow that Offset + Num could hit. With 10 bytes and Offset 8,
	// reading 3 fails as 3 > 2: the output is zeroed and Offset stays at 8. Once the error is set,
	// later reads give zeros too.
	if (IsError() || Offset < 0 || Offset > SourceSize || Num > SourceSize - Offset)
	{
		SetError();
		std::memset(Data, 0, size_t(Num));
		return;
	}
	std::memcpy(Data, Source + Offset, size_t(Num));
	Offset += Num;
}

FMemoryReader::FMemoryReader(const TArray<uint8>& InBytes, bool bIsPersistent)
	: Bytes(InBytes)
{
	SetIsLoading(true);
	SetIsPersistent(bIsPersistent);
}

// Every read asks for the size: computed here rather than through a call.
static int64 LimitedSize(const int64 Num, const int64 LimitSize)
{
	return std::min<int64>(Num, LimitSize);
}

void FMemoryReader::Serialize(void* Data, int64 Num)
{
	SerializeFromBuffer(Data, Num, Bytes.GetData(), LimitedSize(Bytes.Num(), LimitSize));
}

const uint8* FMemoryReader::GetRemainingBytesInPlace(int64& OutNum)
{
	return RemainingInPlace(OutNum, Bytes.GetData(), LimitedSize(Bytes.Num(), LimitSize));
}

FString FMemoryReader::GetArchiveName() const
{
	return FString(TEXT("FMemoryReader"));
}

int64 FMemoryReader::TotalSize()
{
	return LimitedSize(Bytes.Num(), LimitSize);
}

FMemoryReaderView::FMemoryReaderView(TArrayView<const uint8> InBytes, bool bIsPersistent)
	: Bytes(InBytes.GetData())
	, NumBytes(InBytes.Num())
{
	SetIsLoading(true);
	SetIsPersistent(bIsPersistent);
}

void FMemoryReaderView::Serialize(void* Data, int64 Num)
{
	SerializeFromBuffer(Data, Num, Bytes, LimitedSize(NumBytes, LimitSize));
}

const uint8* FMemoryReaderView::GetRemainingBytesInPlace(int64& OutNum)
{
	return RemainingInPlace(OutNum, Bytes, LimitedSize(NumBytes, LimitSize));
}

FString FMemoryReaderView::GetArchiveName() const
{
	return FString(TEXT("FMemoryReaderView"));
}

int64 FMemoryReaderView::TotalSize()
{
	return LimitedSize(NumBytes, LimitSize);
}
