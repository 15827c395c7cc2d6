#pragma once

// The client end of a replicated volume sculpt. It shows the server's data once the initial load
// arrives, pulls the chunks it samples through its loader, predicts its own edits at once and
// follows the server's order: a prediction whose hash the server confirms is adopted as is,
// others are re-based or dropped.
//
//     const TSharedRef<FVoxelSculptVolumeClientOwner> Client = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeClientOwner>(FVoxelObjectPtr(SculptActor));
//     FVoxelNetworkManager::RegisterClientHandler(Client, World, HandlerId);
//     Client->ApplyModifier(Modifier); // completes once predicted, or applied from the server
//
// Server modifiers go first, in arrival order, and wait while the actor has no sculpt context; a
// result whose hash is not the server's is reported. When the server replaces the whole data,
// modifiers still pending or applying complete unapplied, while predicted states stay (the server
// may yet apply them) until the next server modifier re-bases them. Game thread only.

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"

class FVoxelSculptVolumeClientLoader;
struct FVoxelVolumeSculptDelta;
struct FVoxelSculptVolumeServerToClientMessage_ApplyModifier;

class FVoxelSculptVolumeClientOwner : public FVoxelNetworkClientHandler, public FVoxelSculptVolumeDataOwner
{
public:
	struct FPredictedState
	{
		FGuid Guid;
		TSharedPtr<const FVoxelVolumeSculptDelta> Delta;
		FVoxelBulkPtr Data;
	};
	struct FServerApply
	{
		FGuid Guid;
		FVoxelBulkHash NewHash;
		TVoxelFuture<FVoxelSculptVolumeData> Result;
	};
	struct FLocalApply
	{
		FGuid Guid;
		FVoxelBulkPtr Base;
		FVoxelPromise Promise;
		TVoxelFuture<FVoxelSculptVolumeData> Result;
	};
	struct FPendingModifier
	{
		FGuid Guid;
		FVoxelPromise Promise;
		TSharedPtr<FVoxelVolumeModifierRuntime> Runtime;
	};
	// A server modifier waiting its turn: what the client needs of the server's message.
	struct FPendingServerModifier
	{
		FGuid Guid;
		TArray<uint8> ModifierBytes;
		FVoxelBulkHash OldHash;
		FVoxelBulkHash NewHash;
	};

	const TSharedRef<FVoxelSculptVolumeClientLoader> Loader;
	FVoxelBulkPtr ConfirmedData;
	TArray<FPredictedState> PredictedStates;
	TOptional<FServerApply> ServerApply;
	TOptional<FLocalApply> LocalApply;
	TArray<TSharedRef<FPendingServerModifier>> PendingServerModifiers;
	TArray<TSharedRef<FPendingModifier>> PendingModifiers;

	explicit FVoxelSculptVolumeClientOwner(const FVoxelObjectPtr& InActor);
	virtual ~FVoxelSculptVolumeClientOwner() override;

	TSharedRef<FVoxelBulkLoader> GetBulkLoader() const override;
	// Only the server replaces the whole data: reports "Cannot use SetSculptData on a client".
	void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) override;
	FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier) override;
	bool ProcessNextModifier() override;

	// What the server's messages do (called by the message side's OnMessage).
	void OnInitialLoad(const FVoxelBulkPtr& NewData);
	void OnServerApplyModifier(const TSharedRef<FPendingServerModifier>& Modifier);
	void OnServerSetSculptData(const FVoxelBulkPtr& NewData);

	// The last prediction, else the confirmed data.
	FVoxelBulkPtr GetDisplayedData() const;
	void RefreshDisplayedData();
	// Drops ServerApply, completes LocalApply and the pending modifiers, empties the server queue.
	void Reset();

	// The message side (with the replication messages, VoxelSculptVolumeOwnerMessages.cpp).
	void OnRegistered() override;
	void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override;
	void SendApplyModifier(const FGuid& Guid, TArray<uint8>&& ModifierBytes);
	static TSharedRef<FVoxelSculptVolumeClientLoader> MakeClientLoader();
	// The modifier a serialized form holds; null when the bytes are not one.
	virtual TSharedPtr<const FVoxelVolumeModifier> ReadModifier(const TArray<uint8>& ModifierBytes) const;

protected:
	void OnRepumped() override
	{
		RefreshDisplayedData();
	}

private:
	// True when it consumed the message (applied, adopted or dropped).
	bool ApplyServerModifier(const FPendingServerModifier& Modifier);
};
