#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"
#include "Sculpt/Height/VoxelHeightSculptApplyContext.h"

class AVoxelSculptHeight;
class FVoxelBulkLoader;
class FVoxelSculptHeightLocalRuntime;
class FVoxelHeightModifierRuntime;
struct FVoxelHeightModifier;

// What a height sculpt actor's data live in: the current root and the loader of its unloaded
// chunks. SetData shows a new root and invalidates exactly what changed; a root equal by hash
// to the current one changes nothing. Game thread only; continuations hold it weakly.
class FVoxelSculptHeightRuntime : public TSharedFromThis<FVoxelSculptHeightRuntime>
{
public:
	const FVoxelObjectPtr Actor;
	FVoxelBulkPtr Data;

	explicit FVoxelSculptHeightRuntime(const AVoxelSculptHeight& InActor);
	virtual ~FVoxelSculptHeightRuntime() = default;

	virtual TSharedRef<FVoxelBulkLoader> GetBulkLoader() const = 0;
	virtual void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) = 0;
	// Null when the modifier has no runtime.
	virtual FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier) = 0;
	virtual TSharedPtr<FVoxelSculptHeightLocalRuntime> GetLocal()
	{
		return nullptr;
	}
	virtual void SetData(const FVoxelBulkPtr& NewData);
};

// The runtime of an actor that does not replicate: it applies its edits itself, one at a time,
// and keeps a bound asset up to date in editor worlds.
class FVoxelSculptHeightLocalRuntime : public FVoxelSculptHeightRuntime
{
public:
	struct FInFlight
	{
		FVoxelPromise Promise;
		TVoxelFuture<FVoxelBulkData> Result;
	};
	struct FQueued
	{
		FVoxelPromise Promise;
		TSharedRef<FVoxelHeightModifierRuntime> Runtime;
	};

	TSharedRef<FVoxelBulkLoader> Loader;
	TSharedRef<int32> AssetBinding = MakeShared<int32>(0);
	FVoxelObjectPtr Asset;
	TOptional<FInFlight> InFlight;
	TArray<FQueued> Queue;

	explicit FVoxelSculptHeightLocalRuntime(const AVoxelSculptHeight& InActor);

	TSharedRef<FVoxelBulkLoader> GetBulkLoader() const override;
	void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) override;
	FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier) override;
	TSharedPtr<FVoxelSculptHeightLocalRuntime> GetLocal() override;

	// Null keeps the data with the level.
	void BindAsset(class UVoxelSculptHeightAsset* NewAsset);
	// Whether it did something.
	bool Step();
	// In an editor world every adopted version is also stored into the bound asset.
	void WriteToAsset(const FVoxelBulkPtr& NewData) const;

protected:
	virtual FVoxelHeightSculptApplyContext MakeApplyContext(AVoxelSculptHeight& SculptActor) const;
	virtual TVoxelFuture<FVoxelBulkData> StartApply(const FVoxelHeightSculptApplyContext& Context, const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime) const;

private:
	// Completes the edit being applied and every queued one without applying them.
	void Cancel();
};
