#pragma once

// What a volume sculpt actor's data live in: the current root (never null, always loaded), the
// loader of its unloaded chunks, and a first-in, first-out queue of edits applied one at a time,
// each on the result of the one before.
//
//     const FVoxelFuture Done = SculptActor->SculptDataOwner->ApplyModifier(Modifier);
//     Done.Then(EVoxelTaskThread::GameThread, [] { /* adopted, or dropped by SetSculptData */ });
//
// Game thread only; continuations hold the owner weakly. Every promise handed out is completed:
// when the edit is adopted, when SetSculptData or destruction drops it, or when the actor
// cannot build a sculpt context at its turn (the layer checks report why).

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"

class AVoxelSculptVolume;
class FVoxelBulkLoader;
class FVoxelVolumeModifierRuntime;
class FVoxelSculptVolumeLocalOwner;
class UVoxelSculptVolumeAsset;
struct FVoxelSculptVolumeData;
struct FVoxelVolumeModifier;
struct FVoxelVolumeSculptContext;

// Owners are made with Create, which gives them their weak self-reference (the server and client
// owners also derive from the network layer's shared base).
class FVoxelSculptVolumeDataOwner
{
public:
	const FVoxelObjectPtr Actor;
	FVoxelBulkPtr Data;

	template <typename OwnerType, typename... ArgTypes>
	static TSharedRef<OwnerType> Create(ArgTypes&&... Args)
	{
		const TSharedRef<OwnerType> Owner = MakeShared<OwnerType>(Forward<ArgTypes>(Args)...);
		Owner->WeakOwner = Owner;
		return Owner;
	}

	explicit FVoxelSculptVolumeDataOwner(const FVoxelObjectPtr& InActor);
	virtual ~FVoxelSculptVolumeDataOwner() = default;

	virtual TSharedRef<FVoxelBulkLoader> GetBulkLoader() const = 0;
	virtual void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) = 0;
	// Empty (complete) when the modifier makes no runtime.
	virtual FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier) = 0;
	virtual TSharedPtr<FVoxelSculptVolumeLocalOwner> AsLocalOwner()
	{
		return nullptr;
	}
	// Adopts NewData: invalidates "VoxelSculptVolume" over what changed and updates the stamp's
	// runtime (game thread; elsewhere only the swap happens). Same hash: nothing.
	virtual void SetData(const FVoxelBulkPtr& NewData);

	// One step of the queue; true when it changed something. Callers repeat it.
	virtual bool ProcessNextModifier() = 0;
	void ProcessAll();

	// Builds the actor's sculpt context; unset when the actor is gone or the layer checks fail.
	virtual TOptional<FVoxelVolumeSculptContext> MakeSculptContext() const;
	// The application of Runtime to Base; tests override it.
	virtual TVoxelFuture<FVoxelSculptVolumeData> StartApply(const FVoxelBulkPtr& Base, const TSharedRef<FVoxelBulkLoader>& Loader, const FVoxelVolumeSculptContext& Context, const TSharedRef<FVoxelVolumeModifierRuntime>& Runtime) const;

protected:
	TWeakPtr<FVoxelSculptVolumeDataOwner> WeakOwner;

	// Runs ProcessAll once Result completes (now when it already has), holding the owner weakly.
	void RepumpAfter(const FVoxelFuture& Result);
	virtual void OnRepumped()
	{
	}
};

// The owner of an actor that does not replicate, and of every actor outside play.
class FVoxelSculptVolumeLocalOwner : public FVoxelSculptVolumeDataOwner
{
public:
	struct FInFlight
	{
		FVoxelPromise Promise;
		TVoxelFuture<FVoxelSculptVolumeData> Result;
	};
	struct FQueued
	{
		FVoxelPromise Promise;
		TSharedRef<FVoxelVolumeModifierRuntime> Runtime;
	};

	TSharedRef<FVoxelBulkLoader> Loader;
	// The bound external asset and the token of its change subscription.
	FVoxelObjectPtr Asset;
	TSharedRef<int32> AssetBinding = MakeShared<int32>(0);
	TOptional<FInFlight> InFlight;
	TArray<FQueued> Queue;

	explicit FVoxelSculptVolumeLocalOwner(const FVoxelObjectPtr& InActor);
	virtual ~FVoxelSculptVolumeLocalOwner() override;

	TSharedRef<FVoxelBulkLoader> GetBulkLoader() const override;
	void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) override;
	FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier) override;
	TSharedPtr<FVoxelSculptVolumeLocalOwner> AsLocalOwner() override;
	bool ProcessNextModifier() override;

	// Completes InFlight and every queued edit without applying them.
	void Reset();

	// The asset binding (its own source, with the assets): null keeps the data with the level.
	void BindAsset(UVoxelSculptVolumeAsset* NewAsset);
	// In an editor world every adopted version is also stored into the bound asset.
	void WriteToAsset(const FVoxelBulkPtr& NewData) const;
};
