/*
 * Stands in for both ends of height sculpt replication with edits that are plain integers, so a
 * test can compare the order of edits instead of terrain. Ids travel inside test modifiers; each
 * StartApply override reads the Id from the modifier's runtime and has ApplyTestEdit append it to
 * a copy of the base root's list. The client completes an application at once, while the server
 * can hold it until CompleteHeld. Both are made through Create, which sets WeakSelf.
 */
#pragma once

#include "CoreMinimal.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Sculpt/Height/VoxelSculptHeightServer.h"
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
	// The cast below is unchecked, so the struct is compared first. A base with edits 1, 2 and Id
	// 3 gives a new root with 1, 2, 3; the base itself is not changed.
	if (Base.GetStruct() == FVoxelSculptHeightTestRoot::StaticStruct())
	{
		Edits = static_cast<const FVoxelSculptHeightTestRoot&>(*Base.GetValue()).Edits;
	}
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
		// Can only be set here, as no shared reference exists while the constructor runs.
		Client->WeakSelf = Client;
		return Client;
	}

	// Set to false to make MakeApplyContext fail.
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
		// The promise is set before its future is returned, so the caller gets a completed future.
		// The cast requires that the runtime came from a test modifier.
		Promise.Set(ApplyTestEdit(Base, static_cast<const FVoxelSculptHeightTestModifierRuntime&>(*Runtime).Id).GetValue().ToSharedRef());
		return Promise.GetFuture();
	}
};

// The server with the same edits, a manual clock, and applications held back on request.
class FVoxelSculptHeightTestServer : public FVoxelSculptHeightServer
{
public:
	static TSharedRef<FVoxelSculptHeightTestServer> Create()
	{
		const TSharedRef<FVoxelSculptHeightTestServer> Server =
			MakeShareable(new FVoxelSculptHeightTestServer(*NewObject<AVoxelSculptHeight>(GetTransientPackage())));
		Server->WeakSelf = Server;
		return Server;
	}

	bool bContextValid = true;
	// Held applications complete only through CompleteHeld.
	bool bHoldApplications = false;
	// Stands still until a test changes it.
	double Time = 1000.0;
	int32 NumApplied = 0;
	// Each promise with the result already computed for it.
	TArray<TPair<TVoxelPromise<FVoxelBulkData>, FVoxelBulkPtr>> Held;

	void CompleteHeld()
	{
		for (const auto& It : MoveTemp(Held))
		{
			It.Key.Set(It.Value.GetValue().ToSharedRef());
		}
		// Emptied so that a second call does not set the same promises again.
		Held.Reset();
	}
	const TArray<int32>& GetEdits() const
	{
		// Static, so that a reference can be returned when Data holds no test root.
		static const TArray<int32> None;
		return Data.GetStruct() == FVoxelSculptHeightTestRoot::StaticStruct() ? static_cast<const FVoxelSculptHeightTestRoot&>(*Data.GetValue()).Edits : None;
	}

protected:
	using FVoxelSculptHeightServer::FVoxelSculptHeightServer;

	virtual double GetTime() const override
	{
		return Time;
	}
	virtual bool MakeApplyContext(FVoxelHeightSculptApplyContext& OutContext) const override
	{
		OutContext.bValid = bContextValid;
		return bContextValid;
	}
	virtual TVoxelFuture<FVoxelBulkData> StartApply(const FVoxelHeightSculptApplyContext& Context, const TSharedRef<FVoxelHeightModifierRuntime>& Runtime) override
	{
		++NumApplied;
		const TVoxelPromise<FVoxelBulkData> Promise;
		// Computed from Data as it is now, even when held: with edits 1 and Id 2 the held result
		// stays 1, 2 whatever Data becomes before CompleteHeld.
		const FVoxelBulkPtr Result = ApplyTestEdit(Data, static_cast<const FVoxelSculptHeightTestModifierRuntime&>(*Runtime).Id);
		if (bHoldApplications)
		{
			Held.Add({Promise, Result});
		}
		else
		{
			Promise.Set(Result.GetValue().ToSharedRef());
		}
		return Promise.GetFuture();
	}
};
