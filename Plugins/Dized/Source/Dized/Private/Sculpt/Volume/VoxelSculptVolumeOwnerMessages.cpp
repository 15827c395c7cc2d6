// The message side of the replicated volume owners: what they send, and what a client does with
// what it receives.
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeReplication.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSerializedModifier.h"
#include "Startup/VoxelCoreGlobals.h"

// Owner is set before the peer is handed back, because the peer's OnRegistered sends Owner->Data
// and both of its handlers do nothing while Owner is null.
TSharedRef<FVoxelNetworkPeer> FVoxelSculptVolumeServerOwner::MakePeer()
{
	const TSharedRef<FVoxelSculptVolumeServerPeer> Peer = MakeShared<FVoxelSculptVolumeServerPeer>();
	// The peer keeps the owner alive while its connection lasts.
	Peer->Owner = StaticCastSharedPtr<FVoxelSculptVolumeServerOwner>(WeakOwner.Pin());
	return Peer;
}

void FVoxelSculptVolumeServerOwner::SendSetSculptData(const FVoxelBulkPtr& NewData)
{
	FVoxelSculptVolumeServerToClientMessage_SetSculptData Message;
	Message.Data = NewData;
	SendMessageToAllClients(Message);
}

// OldHash and NewHash name the roots before and after the edit. ModifierBytes is moved into the
// message, so the caller must not use it afterwards.
void FVoxelSculptVolumeServerOwner::SendApplyModifier(const FGuid& Guid, TArray<uint8>&& ModifierBytes, const FVoxelBulkHash& OldHash, const FVoxelBulkHash& NewHash)
{
	FVoxelSculptVolumeServerToClientMessage_ApplyModifier Message;
	Message.Guid = Guid;
	Message.ModifierBytes = MoveTemp(ModifierBytes);
	Message.OldHash = OldHash;
	Message.NewHash = NewHash;
	SendMessageToAllClients(Message);
}

TArray<uint8> FVoxelSculptVolumeServerOwner::SerializeModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	FVoxelVolumeSerializedModifier Serialized;
	// The wrapper's field takes a non-const modifier, hence the cast; the wrapper is a local used
	// just to write the bytes.
	Serialized.Modifier = ConstCastSharedRef<FVoxelVolumeModifier>(Modifier);
	return Serialized.ToBytes();
}

TSharedRef<FVoxelBulkLoader> FVoxelSculptVolumeClientOwner::GetBulkLoader() const
{
	return Loader;
}

void FVoxelSculptVolumeClientOwner::OnRegistered()
{
	// This must come before the flush: FlushRequests returns early while Owner does not pin, and
	// the requests would stay queued.
	Loader->Owner = StaticCastSharedPtr<FVoxelSculptVolumeClientOwner>(WeakOwner.Pin());
	// Loads asked before registration could not leave yet.
	Loader->FlushRequests();
}

// Dispatches on the exact struct, which is what makes each static_cast below valid. A message of a
// struct not listed here is ignored.
void FVoxelSculptVolumeClientOwner::OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
{
	UScriptStruct* Struct = Message->GetStruct();
	if (Struct == FVoxelSculptVolumeServerToClientMessage_InitialLoad::StaticStruct())
	{
		OnInitialLoad(static_cast<const FVoxelSculptVolumeServerToClientMessage_InitialLoad&>(*Message).Data);
	}
	else if (Struct == FVoxelSculptVolumeServerToClientMessage_SendBulkData::StaticStruct())
	{
		// Passed as non-const because the loader moves the bytes out of the message.
		Loader->OnSendBulkData(static_cast<FVoxelSculptVolumeServerToClientMessage_SendBulkData&>(*Message));
	}
	else if (Struct == FVoxelSculptVolumeServerToClientMessage_ApplyModifier::StaticStruct())
	{
		auto& Received = static_cast<FVoxelSculptVolumeServerToClientMessage_ApplyModifier&>(*Message);
		const TSharedRef<FPendingServerModifier> Modifier = MakeShared<FPendingServerModifier>();
		Modifier->Guid = Received.Guid;
		// The message is not read again after this, so its bytes are moved into the pending
		// modifier rather than copied.
		Modifier->ModifierBytes = MoveTemp(Received.ModifierBytes);
		Modifier->OldHash = Received.OldHash;
		Modifier->NewHash = Received.NewHash;
		OnServerApplyModifier(Modifier);
	}
	else if (Struct == FVoxelSculptVolumeServerToClientMessage_SetSculptData::StaticStruct())
	{
		OnServerSetSculptData(static_cast<const FVoxelSculptVolumeServerToClientMessage_SetSculptData&>(*Message).Data);
	}
}

// The server sends the same Guid back in its own ApplyModifier message once the edit is applied,
// which ties that message to the edit sent here.
void FVoxelSculptVolumeClientOwner::SendApplyModifier(const FGuid& Guid, TArray<uint8>&& ModifierBytes)
{
	FVoxelSculptVolumeClientToServerMessage_ApplyModifier Message;
	Message.Guid = Guid;
	Message.ModifierBytes = MoveTemp(ModifierBytes);
	SendMessage(Message);
}

TSharedRef<FVoxelSculptVolumeClientLoader> FVoxelSculptVolumeClientOwner::MakeClientLoader()
{
	return MakeShared<FVoxelSculptVolumeClientLoader>();
}

// Returns null when the bytes do not read back, so callers must test the result before using it.
TSharedPtr<const FVoxelVolumeModifier> FVoxelSculptVolumeClientOwner::ReadModifier(const TArray<uint8>& ModifierBytes) const
{
	const TSharedPtr<FVoxelVolumeModifier> Modifier = FVoxelVolumeSerializedModifier::FromBytes(ModifierBytes);
	if (!Modifier)
	{
		UE_LOG(LogVoxel, Warning, TEXT("Dropped a volume sculpt edit whose modifier cannot be read"));
	}
	return Modifier;
}
