#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <nettle/sha1.h>

// A 20-byte SHA-1 digest.
class FSHAHash
{
public:
	uint8 Hash[20] = {};

	// Forty uppercase hexadecimal digits, digest order.
	FString ToString() const;

	friend bool operator==(const FSHAHash& A, const FSHAHash& B);
	friend bool operator!=(const FSHAHash& A, const FSHAHash& B)
	{
		return !(A == B);
	}

	friend uint32 GetTypeHash(const FSHAHash& Value);
};

// Streaming SHA-1 (FIPS 180-4), computed by the system's nettle library. Update any number of
// times, then Final, then GetHash; updates after Final are ignored until Reset. An object is
// used by one thread at a time; copies hash on independently.
class FSHA1
{
public:
	enum { DigestSize = 20 };

	FSHA1();

	void Reset();
	void Update(const uint8* Data, uint64 Len);
	// Hashes the UTF-16 code units of the text as they lie in memory (two bytes each).
	void UpdateWithString(const TCHAR* Data, uint32 Len);
	void Final();
	void GetHash(uint8* OutHash) const;
	// Final and GetHash in one step.
	FSHAHash Finalize();

	static void HashBuffer(const void* Data, uint64 DataSize, uint8* OutHash);
	static FSHAHash HashBuffer(const void* Data, uint64 DataSize);

private:
	sha1_ctx Context;
	uint8 Digest[DigestSize];
	bool bFinalized;
};
