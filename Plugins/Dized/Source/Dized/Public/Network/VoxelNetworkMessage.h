#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelVirtualStruct.h"
#include "VoxelNetworkMessage.generated.h"

// The base of every message a replicated feature sends over the voxel channel. A concrete
// message derives from one of the two direction bases and writes and reads its own payload:
//
//     USTRUCT()
//     struct FMyEditMessage : public FVoxelNetworkServerToClientMessage
//     {
//         GENERATED_VIRTUAL_STRUCT_BODY()
//         int32 Radius = 0;
//         virtual void Serialize(FArchive& Ar) override { Ar << Radius; }
//     };
//
// A receiver only builds messages of the direction it expects (server to client at a client,
// client to server at a server), and only when Serialize reads the payload exactly.
USTRUCT()
struct FVoxelNetworkMessage : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	virtual void Serialize(FArchive& Ar)
	{
	}
};

USTRUCT()
struct FVoxelNetworkClientToServerMessage : public FVoxelNetworkMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct FVoxelNetworkServerToClientMessage : public FVoxelNetworkMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
