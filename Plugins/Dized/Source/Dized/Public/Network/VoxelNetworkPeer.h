#pragma once

// The remote end as a replicated feature sees it (FVoxelNetworkPeer), and why received bytes were
// refused (EVoxelNetworkRefusal): a refused message is dropped and reported, never half applied.

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/Class.h"

struct FVoxelNetworkMessage;

// Why received message bytes were refused.
enum class EVoxelNetworkRefusal : uint8
{
	None,
	TruncatedHeader,
	BadNameLength,
	UnknownStructure,
	NameOnIndexOfAnotherStructure,
	UnknownIndex,
	DigestMismatch,
	WrongDirection,
	PayloadNotReadExactly,
};

const TCHAR* LexToString(EVoxelNetworkRefusal Refusal);

// One remote end as a replicated feature sees it: on a server the peer its server handler made
// for one client, on a client the client handler itself. It numbers the message structures it
// sends and remembers those it was told about, per direction:
//
//     Peer.SendMessage(FMyEditMessage{...});          // nothing until bound to a slot
//     void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override; // each valid message
//
// Message bytes: a header byte (bit 7 a structure name follows, bit 6 a payload digest follows,
// bits 0-5 the structure's index), the structure's reflected name on its first use (an engine
// archive string), the first 16 bytes of the SHA-1 of the payload, then the payload to the end.
// Game thread only.
class FVoxelNetworkPeer : public TSharedFromThis<FVoxelNetworkPeer>
{
public:
	static constexpr int32 MaxStructs = 64;

	FVoxelNetworkPeer() = default;
	virtual ~FVoxelNetworkPeer();
	FVoxelNetworkPeer(const FVoxelNetworkPeer&) = delete;
	FVoxelNetworkPeer& operator=(const FVoxelNetworkPeer&) = delete;

	// On a client handler once its registration is complete; on a server-side peer once it is
	// attached to its slot of a connection.
	virtual void OnRegistered()
	{
	}
	virtual void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
	{
	}

	// Serializes the message and sends it on the peer's slot; nothing while the peer is unbound,
	// and nothing (with a warning) for a 65th structure, whose index would wrap onto another's.
	void SendMessage(const FVoxelNetworkMessage& Message);

	// The bytes of one message, giving its structure the next index on first use. Empty when the
	// structure is new and all MaxStructs indices are taken.
	TArray<uint8> SerializeMessage(const FVoxelNetworkMessage& Message);

	// Sends the message as shared bytes and returns them, null when nothing was sent: bytes sent
	// again with SendSerialized cost no second copy while the transport still holds them.
	TSharedPtr<const TArray<uint8>> SendMessageShared(const FVoxelNetworkMessage& Message);
	void SendSerialized(const TSharedRef<const TArray<uint8>>& Bytes);

	// The message the bytes hold, or null (with the reason) when they are refused. Only
	// structures deriving from DirectionBase are looked up and built; a name arriving on an
	// index that holds another structure is refused. Reads stay within the bytes, and nothing
	// is allocated beyond them before the digest has been checked. The payload is read as a
	// network archive, so that a message's own limits on what a peer may send apply.
	static TSharedPtr<FVoxelNetworkMessage> DeserializeMessage(const uint8* Data, int32 Num, TMap<int32, UScriptStruct*>& ReceivedStructs,
		const UScriptStruct* DirectionBase, EVoxelNetworkRefusal* OutRefusal = nullptr);

	uint64 HandlerId = 0;
	// Sends message bytes on the peer's slot; empty until a connection binds the peer.
	TFunction<void(TArray<uint8>&&)> SendFunction;
	// Sends shared message bytes on the slot without copying them; where a connection did not set
	// it, SendFunction takes a copy.
	TFunction<void(const TSharedRef<const TArray<uint8>>&)> SendSharedFunction;
	// Index to structure, for receiving; an index keeps its first structure.
	TMap<int32, UScriptStruct*> ReceivedStructs;
	// Structure to index, for sending, in the order first sent.
	TMap<UScriptStruct*, int32> StructIndices;

	// Set by the connection that holds a server-side peer. OnDetach lets its server handler give
	// it up (the connection empties its slot); OnDestroyed, run by the destructor, closes the
	// slot when it still maps to the peer's identifier.
	TFunction<void()> OnDetach;
	TFunction<void()> OnDestroyed;
};
