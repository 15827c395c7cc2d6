#pragma once

#include "CoreMinimal.h"
#include "Serialization/Archive.h"

class UChannel;

// The bytes one channel receives in one bunch, read like an archive. A read past the end sets
// the error flag, copies nothing and zero-fills the destination.
class FInBunch : public FArchive
{
public:
	FInBunch(UChannel* InChannel, TConstArrayView<uint8> InBytes, bool bInReliable);

	virtual void Serialize(void* Data, int64 Length) override;
	virtual int64 Tell() override
	{
		return Pos;
	}
	virtual int64 TotalSize() override
	{
		return Bytes.Num();
	}

	int64 GetBitsLeft() const
	{
		return int64(Bytes.Num() - Pos) * 8;
	}
	int64 GetBytesLeft() const
	{
		return Bytes.Num() - Pos;
	}

	UChannel* Channel = nullptr;
	bool bReliable = false;

private:
	TArray<uint8> Bytes;
	int64 Pos = 0;
};

// A bunch being written for a channel. Reliable bunches reach the other end once and in order
// among reliable bunches; unreliable ones arrive at most once, maybe not at all, in any order.
// Writing more than MaxBytes sets the error flag, and a bunch in error is not sent.
class FOutBunch : public FArchive
{
public:
	static constexpr int32 MaxBytes = 1200;

	FOutBunch(UChannel* InChannel, bool bInClose);

	virtual void Serialize(void* Data, int64 Length) override;
	virtual int64 Tell() override
	{
		return Bytes.Num();
	}
	virtual int64 TotalSize() override
	{
		return Bytes.Num();
	}

	const TArray<uint8>& GetBytes() const
	{
		return Bytes;
	}

	UChannel* Channel = nullptr;
	bool bReliable = false;
	bool bClose = false;

private:
	TArray<uint8> Bytes;
};
