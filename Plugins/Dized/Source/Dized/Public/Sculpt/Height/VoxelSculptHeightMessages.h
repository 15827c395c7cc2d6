#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Network/VoxelNetworkMessage.h"
#include "Serialization/VoxelBulkData.h"
#include "VoxelSculptHeightMessages.generated.h"

// The six messages that keep a replicated height sculpt in step. The server sends its whole state
// shallow (the root inline, its far chunks as hashes), answers chunk requests by hash, and sends
// every edit as the modifier's bytes with the root hashes before and after it:
//
//     FVoxelSculptHeightServerToClientMessage_ApplyModifier Message;
//     Message.Guid = Guid;
//     Message.ModifierBytes = FVoxelBulkPtr::SerializeToBytes(SerializedModifier);
//     Message.PreviousHash = OldData.GetHash();
//     Message.NewHash = NewData.GetHash();
//     Server.SendMessageToAllClients(Message);
//
// Reading is bounded by the bytes: a count larger than what is left, a root that does not read
// back, or a hint that is not a hint structure is an archive error, and the framing then refuses
// the whole message.

USTRUCT()
struct FVoxelSculptHeightServerToClientMessage_InitialLoad : public FVoxelNetworkServerToClientMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// An FVoxelSculptHeightData.
	FVoxelBulkPtr Data;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelSculptHeightServerToClientMessage_SendBulkData : public FVoxelNetworkServerToClientMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash Hash;
	// Empty when the server could not find the hash.
	TArray<uint8> Bytes;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelSculptHeightServerToClientMessage_ApplyModifier : public FVoxelNetworkServerToClientMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FGuid Guid;
	// An FVoxelHeightSerializedModifier as FVoxelBulkPtr::SerializeToBytes writes it.
	TArray<uint8> ModifierBytes;
	FVoxelBulkHash PreviousHash;
	FVoxelBulkHash NewHash;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelSculptHeightServerToClientMessage_SetSculptData : public FVoxelNetworkServerToClientMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// An FVoxelSculptHeightData.
	FVoxelBulkPtr Data;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelSculptHeightClientToServerMessage_RequestBulkData : public FVoxelNetworkClientToServerMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash Hash;
	// Where the chunk sits in the tree, when the client knows it.
	TSharedPtr<FVoxelBulkHintData> Hint;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelSculptHeightClientToServerMessage_ApplyModifier : public FVoxelNetworkClientToServerMessage
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FGuid Guid;
	TArray<uint8> ModifierBytes;

	virtual void Serialize(FArchive& Ar) override;
};
