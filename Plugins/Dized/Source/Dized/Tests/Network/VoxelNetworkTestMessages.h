#pragma once

#include "CoreMinimal.h"
#include "Network/VoxelNetworkMessage.h"
#include "VoxelNetworkTestMessages.generated.h"

// Bytes with an int32 count in front; a count beyond what is left is an archive error.
inline void SerializeTestBytes(FArchive& Ar, TArray<uint8>& Bytes)
{
	int32 Num = Bytes.Num();
	Ar << Num;
	if (Ar.IsLoading())
	{
		if (Ar.IsError() || Num < 0 || Num > Ar.TotalSize() - Ar.Tell())
		{
			Ar.SetError();
			return;
		}
		Bytes.SetNumUninitialized(Num);
	}
	Ar.Serialize(Bytes.GetData(), Bytes.Num());
}

USTRUCT()
struct FVoxelTestServerMessage : public FVoxelNetworkServerToClientMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	TArray<uint8> Data;

	virtual void Serialize(FArchive& Ar) override
	{
		SerializeTestBytes(Ar, Data);
	}
};

USTRUCT()
struct FVoxelTestOtherServerMessage : public FVoxelNetworkServerToClientMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	int32 Value = 0;
	// Whether the last read came through a network archive.
	bool bReadFromNetwork = false;

	virtual void Serialize(FArchive& Ar) override
	{
		Ar << Value;
		if (Ar.IsLoading())
		{
			bReadFromNetwork = Ar.IsNetArchive();
		}
	}
};

USTRUCT()
struct FVoxelTestClientMessage : public FVoxelNetworkClientToServerMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	static inline int32 NumConstructed = 0;

	FVoxelTestClientMessage()
	{
		++NumConstructed;
	}

	TArray<uint8> Data;

	virtual void Serialize(FArchive& Ar) override
	{
		SerializeTestBytes(Ar, Data);
	}
};
