/*
 * Stands in for real voxel edits with lists of integers, so that replication can be tested without
 * sculpting. A state is the list of edit ids applied so far, and an edit appends its id. Server
 * and clients both use ApplyTestEdit, so they reach the same hash only if they apply the same
 * edits in the same order.
 */
#pragma once

#include "CoreMinimal.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "UObject/Package.h"
#include "VoxelSculptHeightClientTestTypes.h"

// A root made of the given edits.
inline FVoxelBulkPtr TestRoot(TArray<int32> Edits)
{
	const TSharedRef<FVoxelSculptHeightTestRoot> Root = MakeShared<FVoxelSculptHeightTestRoot>();
	Root->Edits = MoveTemp(Edits);
	return FVoxelBulkPtr::Create(Root);
}

// The edit every peer of these tests applies: the base's edits (none for any other root) and Id.
inline FVoxelBulkPtr ApplyTestEdit(const FVoxelBulkPtr& Base, int32 Id)
{
	TArray<int32> Edits;
	if (Base.GetStruct() == FVoxelSculptHeightTestRoot::StaticStruct())
	{
		Edits = static_cast<const FVoxelSculptHeightTestRoot&>(*Base.GetValue()).Edits;
	}
	// Order matters: {1, 2} with 100 gives {1, 2, 100}, which is a different root from {1, 100,
	// 2}.
	Edits.Add(Id);
	return TestRoot(MoveTemp(Edits));
}

inline TSharedRef<const FVoxelHeightModifier> TestModifier(int32 Id)
{
	const TSharedRef<FVoxelSculptHeightTestModifier> Modifier = MakeShared<FVoxelSculptHeightTestModifier>();
	Modifier->Id = Id;
	return Modifier;
}

inline TArray<uint8> TestModifierBytes(int32 Id)
{
	FVoxelHeightSerializedModifier Serialized;
	Serialized.Modifier = ConstCastSharedRef<FVoxelHeightModifier>(TestModifier(Id));
	return Serialized.ToBytes();
}

// Applies edits at once with ApplyTestEdit; counts the applications.
class FVoxelSculptHeightTestClient : public FVoxelSculptHeightClient
{
public:
	static TSharedRef<FVoxelSculptHeightTestClient> Create()
	{
		const TSharedRef<FVoxelSculptHeightTestClient> Client =
			MakeShareable(new FVoxelSculptHeightTestClient(*NewObject<AVoxelSculptHeight>(GetTransientPackage())));
		// Can only be set here, once a shared reference to the client exists.
		Client->WeakSelf = Client;
		return Client;
	}

	// Set to false to make the client unable to apply edits.
	bool bContextValid = true;
	int32 NumApplied = 0;

protected:
	using FVoxelSculptHeightClient::FVoxelSculptHeightClient;

	virtual bool MakeApplyContext(FVoxelHeightSculptApplyContext& OutContext) const override
	{
		OutContext.bValid = bContextValid;
		return bContextValid;
	}
	virtual TVoxelFuture<FVoxelBulkData> StartApply(const FVoxelBulkPtr& Base, const FVoxelHeightSculptApplyContext& Context,
		const TSharedRef<FVoxelHeightModifierRuntime>& Runtime) override
	{
		++NumApplied;
		const TVoxelPromise<FVoxelBulkData> Promise;
		// The promise is fulfilled before its future is returned, so no task or tick is needed.
		// The cast requires each modifier to be a test modifier.
		Promise.Set(ApplyTestEdit(Base, static_cast<const FVoxelSculptHeightTestModifierRuntime&>(*Runtime).Id).GetValue().ToSharedRef());
		return Promise.GetFuture();
	}
};
