#include "Misc/SecureHash.h"

#include "Misc/Crc.h"

#include <cstring>

namespace
{
	uint32 RotateLeft(uint32 Value, int32 Shift)
	{
		return (Value << Shift) | (Value >> (32 - Shift));
	}
}

FString FSHAHash::ToString() const
{
	static constexpr char Digits[] = "0123456789ABCDEF";
	TCHAR Text[41];
	for (int32 Index = 0; Index < 20; ++Index)
	{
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
	State[0] = 0x67452301u;
	State[1] = 0xEFCDAB89u;
	State[2] = 0x98BADCFEu;
	State[3] = 0x10325476u;
	State[4] = 0xC3D2E1F0u;
	TotalBytes = 0;
	BufferedBytes = 0;
	std::memset(Buffer, 0, sizeof(Buffer));
	std::memset(Digest, 0, sizeof(Digest));
	bFinalized = false;
}

void FSHA1::Transform(const uint8* Block)
{
	uint32 W[80];
	for (int32 Index = 0; Index < 16; ++Index)
	{
		W[Index] = (uint32(Block[Index * 4]) << 24) | (uint32(Block[Index * 4 + 1]) << 16)
			| (uint32(Block[Index * 4 + 2]) << 8) | uint32(Block[Index * 4 + 3]);
	}
	for (int32 Index = 16; Index < 80; ++Index)
	{
		W[Index] = RotateLeft(W[Index - 3] ^ W[Index - 8] ^ W[Index - 14] ^ W[Index - 16], 1);
	}

	uint32 A = State[0];
	uint32 B = State[1];
	uint32 C = State[2];
	uint32 D = State[3];
	uint32 E = State[4];
	// Four loops of twenty rounds, one per round function, keep the rounds free of branches.
	auto Round = [&](uint32 F, uint32 K, uint32 Word)
	{
		const uint32 Temp = RotateLeft(A, 5) + F + E + K + Word;
		E = D;
		D = C;
		C = RotateLeft(B, 30);
		B = A;
		A = Temp;
	};
#pragma GCC unroll 20
	for (int32 Index = 0; Index < 20; ++Index)
	{
		Round((B & C) | (~B & D), 0x5A827999u, W[Index]);
	}
#pragma GCC unroll 20
	for (int32 Index = 20; Index < 40; ++Index)
	{
		Round(B ^ C ^ D, 0x6ED9EBA1u, W[Index]);
	}
#pragma GCC unroll 20
	for (int32 Index = 40; Index < 60; ++Index)
	{
		Round((B & C) | (B & D) | (C & D), 0x8F1BBCDCu, W[Index]);
	}
#pragma GCC unroll 20
	for (int32 Index = 60; Index < 80; ++Index)
	{
		Round(B ^ C ^ D, 0xCA62C1D6u, W[Index]);
	}
	State[0] += A;
	State[1] += B;
	State[2] += C;
	State[3] += D;
	State[4] += E;
}

void FSHA1::Update(const uint8* Data, uint64 Len)
{
	if (!Data || Len == 0)
	{
		return;
	}
	TotalBytes += Len;
	if (BufferedBytes > 0)
	{
		const uint64 Take = Len < uint64(64 - BufferedBytes) ? Len : uint64(64 - BufferedBytes);
		std::memcpy(Buffer + BufferedBytes, Data, Take);
		BufferedBytes += uint32(Take);
		Data += Take;
		Len -= Take;
		if (BufferedBytes < 64)
		{
			return;
		}
		Transform(Buffer);
		BufferedBytes = 0;
	}
	while (Len >= 64)
	{
		Transform(Data);
		Data += 64;
		Len -= 64;
	}
	if (Len > 0)
	{
		std::memcpy(Buffer, Data, Len);
		BufferedBytes = uint32(Len);
	}
}

void FSHA1::UpdateWithString(const TCHAR* Data, uint32 Len)
{
	Update(reinterpret_cast<const uint8*>(Data), uint64(Len) * sizeof(TCHAR));
}

void FSHA1::Final()
{
	if (bFinalized)
	{
		return;
	}
	const uint64 BitLength = TotalBytes * 8;
	uint8 Padding[72] = { 0x80 };
	const uint32 PadLength = BufferedBytes < 56 ? 56 - BufferedBytes : 120 - BufferedBytes;
	uint8 LengthBytes[8];
	for (int32 Index = 0; Index < 8; ++Index)
	{
		LengthBytes[Index] = uint8(BitLength >> (56 - Index * 8));
	}
	// TotalBytes must keep the message length, so feed the padding without counting it.
	const uint64 MessageBytes = TotalBytes;
	Update(Padding, PadLength);
	Update(LengthBytes, 8);
	TotalBytes = MessageBytes;

	for (int32 Index = 0; Index < 5; ++Index)
	{
		Digest[Index * 4] = uint8(State[Index] >> 24);
		Digest[Index * 4 + 1] = uint8(State[Index] >> 16);
		Digest[Index * 4 + 2] = uint8(State[Index] >> 8);
		Digest[Index * 4 + 3] = uint8(State[Index]);
	}
	bFinalized = true;
}

void FSHA1::GetHash(uint8* OutHash) const
{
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
