/*
 * Computes SHA-1 digests with nettle and compares, prints and hashes the results. An FSHA1 takes
 * any number of Update calls, then Final, then GetHash; Finalize and HashBuffer bundle these
 * steps. Reset starts a new message.
 */
#include "Misc/SecureHash.h"

#include "Misc/Crc.h"

#include <cstring>

FString FSHAHash::ToString() const
{
	static constexpr char Digits[] = "0123456789ABCDEF";
	TCHAR Text[41];
	for (int32 Index = 0; Index < 20; ++Index)
	{
		// The high half comes first, so byte 0x3F gives "3F"; 20 bytes make 40 digits and a
		// terminator.
		Text[Index * 2] = TCHAR(Digits[Hash[Index] >> 4]);
		Text[Index * 2 + 1] = TCHAR(Digits[Hash[Index] & 0xF]);
	}
	Text[40] = 0;
	return FString(Text);
}

bool operator==(const FSHAHash& A, const FSHAHash& B)
{
	return std::memcmp(A.Hash, B.Hash, sizeof(A.Hash)) == 0;
}

uint32 GetTypeHash(const FSHAHash& Value)
{
	return FCrc::MemCrc32(Value.Hash, sizeof(Value.Hash));
}

FSHA1::FSHA1()
{
	Reset();
}

void FSHA1::Reset()
{
	sha1_init(&Context);
	std::memset(Digest, 0, sizeof(Digest));
	bFinalized = false;
}

void FSHA1::Update(const uint8* Data, uint64 Len)
{
	if (!Data || Len == 0 || bFinalized)
	{
		return;
	}
	// nettle takes a size_t, which on this platform holds any uint64.
	static_assert(sizeof(size_t) >= sizeof(uint64));
	sha1_update(&Context, size_t(Len), Data);
}

void FSHA1::UpdateWithString(const TCHAR* Data, uint32 Len)
{
	// Len counts characters, not bytes. The in-memory units are hashed, so the digest depends on
	// their size and byte order.
	Update(reinterpret_cast<const uint8*>(Data), uint64(Len) * sizeof(TCHAR));
}

void FSHA1::Final()
{
	// sha1_digest resets the context, so a second run would overwrite Digest with that of an empty
	// message.
	if (bFinalized)
	{
		return;
	}
	sha1_digest(&Context, DigestSize, Digest);
	bFinalized = true;
}

void FSHA1::GetHash(uint8* OutHash) const
{
	// Before Final this copies the zeros that Reset left. OutHash needs room for DigestSize bytes.
	std::memcpy(OutHash, Digest, DigestSize);
}

FSHAHash FSHA1::Finalize()
{
	Final();
	FSHAHash Result;
	GetHash(Result.Hash);
	return Result;
}

void FSHA1::HashBuffer(const void* Data, uint64 DataSize, uint8* OutHash)
{
	FSHA1 Sha;
	Sha.Update(static_cast<const uint8*>(Data), DataSize);
	Sha.Final();
	Sha.GetHash(OutHash);
}

FSHAHash FSHA1::HashBuffer(const void* Data, uint64 DataSize)
{
	FSHAHash Result;
	HashBuffer(Data, DataSize, Result.Hash);
	return Result;
}
