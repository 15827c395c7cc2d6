/*
 * Archives for channel data: one reads its bytes through an advancing position, the other appends
 * to its bytes up to a fixed limit.
 */
#include "Net/DataBunch.h"

FInBunch::FInBunch(UChannel* InChannel, TConstArrayView<uint8> InBytes, bool bInReliable)
	: Channel(InChannel)
	, bReliable(bInReliable)
	, Bytes(InBytes.GetData(), InBytes.Num())
{
	SetIsLoading(true);
	SetIsNetArchive(true);
}

void FInBunch::Serialize(void* Data, int64 Length)
{
	if (Length <= 0)
	{
		return;
	}
	if (IsError() || Length > Bytes.Num() - Pos)
	{
		SetError();
		// A failed read still gives the caller defined zeros, and Pos stays put.
		FMemory::Memzero(Data, Length);
		return;
	}
	FMemory::Memcpy(Data, Bytes.GetData() + Pos, Length);
	Pos += Length;
}

FOutBunch::FOutBunch(UChannel* InChannel, bool bInClose)
	: Channel(InChannel)
	, bClose(bInClose)
{
	SetIsSaving(true);
	SetIsNetArchive(true);
}

void FOutBunch::Serialize(void* Data, int64 Length)
{
	if (Length <= 0 || IsError())
	{
		return;
	}
	// Comparing against the remaining room avoids the overflow that adding a huge Length could
	// cause.
	if (Length > MaxBytes - Bytes.Num())
	{
		SetError();
		return;
	}
	Bytes.Append(static_cast<const uint8*>(Data), int32(Length));
}
