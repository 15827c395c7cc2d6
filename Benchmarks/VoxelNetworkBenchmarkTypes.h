#pragma once

#include "CoreMinimal.h"
#include "Network/VoxelNetworkMessage.h"
#include "VoxelNetworkBenchmarkTypes.generated.h"

// The payload is the bytes themselves: a message runs to its end, so no count is needed.
inline void SerializeBenchmarkBytes(FArchive& Ar, TArray<uint8>& Bytes)
{
	if (Ar.IsLoading())
	{
		Bytes.SetNumUninitialized(int32(Ar.TotalSize() - Ar.Tell()));
	}
	Ar.Serialize(Bytes.GetData(), Bytes.Num());
}

USTRUCT()
struct FVoxelBenchmarkEchoRequest : public FVoxelNetworkClientToServerMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	TArray<uint8> Data;

	virtual void Serialize(FArchive& Ar) override
	{
		SerializeBenchmarkBytes(Ar, Data);
	}
};

USTRUCT()
struct FVoxelBenchmarkEchoReply : public FVoxelNetworkServerToClientMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	TArray<uint8> Data;

	virtual void Serialize(FArchive& Ar) override
	{
		SerializeBenchmarkBytes(Ar, Data);
	}
};
