#pragma once

// The authority of a replicated volume sculpt. Edits, its own and its clients', are applied one
// at a time in arrival order and each is announced to every client with the root hashes before
// and after it; replaced roots stay answerable for "voxel.volume.sculpt.OldBulkDataDuration"
// seconds so that a client still showing one can pull its chunks. A client's edit is held to the
// bounds of FVoxelSculptPeerEdits (its box when it is taken from the queue, the queue when it
// arrives); a refused one is logged, completes unapplied and is announced to nobody.
//
//     const TSharedRef<FVoxelSculptVolumeServerOwner> Server = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeServerOwner>(FVoxelObjectPtr(SculptActor));
//     FVoxelNetworkManager::RegisterServerHandler(Server, World, HandlerId);
//     Server->ApplyModifier(Modifier); // completes once applied and announced
//
// Game thread only.

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "Tasks/VoxelTicker.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelVolumeSculptRegistrations.h"


class FVoxelSculptVolumeServerPeer;

class FVoxelSculptVolumeServerOwner : public FVoxelNetworkServerHandler, public FVoxelSculptVolumeDataOwner, public FVoxelTicker
{
public:
	struct FInFlight
	{
		FGuid Guid;
		TArray<uint8> ModifierBytes;
		FVoxelPromise Promise;
		TVoxelFuture<FVoxelSculptVolumeData> Result;
	};
	struct FQueued
	{
		FGuid Guid;
		TArray<uint8> ModifierBytes;
		FVoxelPromise Promise;
		TSharedRef<FVoxelVolumeModifierRuntime> Runtime;
		// A client's edit, held to the clients' bounds; it keeps counting in all clients' share
		// once its connection is gone.
		bool bFromPeer = false;
		TWeakPtr<FVoxelSculptVolumeServerPeer> Peer;
	};
	struct FOldData
	{
		FVoxelBulkPtr Data;
		double ExpiryTime = 0.;
	};

	TSharedRef<FVoxelBulkLoader> Loader;
	TOptional<FInFlight> InFlight;
	TArray<FQueued> Queue;
	TMap<FVoxelBulkHash, FOldData> OldDatas;

	explicit FVoxelSculptVolumeServerOwner(const FVoxelObjectPtr& InActor);
	virtual ~FVoxelSculptVolumeServerOwner() override;

	// One peer per client connection (the replication messages' code).
	TSharedRef<FVoxelNetworkPeer> MakePeer() override;

	TSharedRef<FVoxelBulkLoader> GetBulkLoader() const override
	{
		return Loader;
	}
	void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) override;
	FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier) override;
	void SetData(const FVoxelBulkPtr& NewData) override;
	bool ProcessNextModifier() override;
	void Tick() override;

	// Queues a modifier under Guid, not held to the bounds of a client's edits.
	FVoxelFuture ApplyModifierWithGuid(const FGuid& Guid, const TSharedRef<const FVoxelVolumeModifier>& Modifier);
	// Queues a modifier a client sent under Guid, unless the client's or all clients' share of
	// the queue is full (then logged, and the future is empty).
	FVoxelFuture ApplyModifierFromPeer(FVoxelSculptVolumeServerPeer& Peer, const FGuid& Guid, const TSharedRef<const FVoxelVolumeModifier>& Modifier);

	// The current root or a replaced one still kept, by hash; null otherwise.
	FVoxelBulkPtr FindData(const FVoxelBulkHash& Hash) const;

	void Reset();

	// Monotonic seconds; tests override it.
	virtual double GetTime() const;

	// The message side (with the replication messages, VoxelSculptVolumeOwnerMessages.cpp):
	// announcements to every client and the bytes of a serialized modifier.
	void SendSetSculptData(const FVoxelBulkPtr& NewData);
	void SendApplyModifier(const FGuid& Guid, TArray<uint8>&& ModifierBytes, const FVoxelBulkHash& OldHash, const FVoxelBulkHash& NewHash);
	static TArray<uint8> SerializeModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier);
};
