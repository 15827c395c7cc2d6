// The local runtime of a height sculpt: edit order, cancelling, invalid contexts, asset binding.

#include "Sculpt/SculptHeightActorTestUtilities.h"

#include <gtest/gtest.h>
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"

using namespace SculptHeightTest;

namespace
{
	// Applying it does nothing, because the tests supply the resulting root themselves through
	// FManualRuntime.
	class FTestModifierRuntime : public FVoxelHeightModifierRuntime
	{
	public:
		FVoxelBox2D GetBounds() const override
		{
			return FVoxelBox2D(FVector2D(-10., -10.), FVector2D(10., 10.));
		}
		void Apply(const FVoxelHeightModifierContext&) const override
		{
		}
	};

	struct FTestModifier : FVoxelHeightModifier
	{
		// A non-null runtime is what gets an edit accepted: the plain FVoxelHeightModifier used
		// further down yields none, and ApplyModifier then returns an invalid future.
		TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const override
		{
			return MakeShared<FTestModifierRuntime>();
		}
	};

	// A local runtime whose edits the test completes by hand, with the root it chooses.
	class FManualRuntime : public FVoxelSculptHeightLocalRuntime
	{
	public:
		using FVoxelSculptHeightLocalRuntime::FVoxelSculptHeightLocalRuntime;

		// One promise per started edit, in starting order, so the count also tells how many edits
		// have begun. It is mutable because StartApply is const.
		mutable TArray<TVoxelPromise<FVoxelBulkData>> Started;
		bool bValidContext = true;

	protected:
		FVoxelHeightSculptApplyContext MakeApplyContext(AVoxelSculptHeight&) const override
		{
			// Validity is the one thing set here, as the overridden StartApply ignores the rest of
			// the context.
			FVoxelHeightSculptApplyContext Context;
			Context.bValid = bValidContext;
			return Context;
		}
		TVoxelFuture<FVoxelBulkData> StartApply(const FVoxelHeightSculptApplyContext&, const TSharedRef<FVoxelHeightModifierRuntime>&) const override
		{
			// The edit keeps running until the test sets this promise. A later start may move the
			// array's storage, so tests go through the index and keep no reference to an element.
			Started.Emplace();
			return Started.Last().GetFuture();
		}
	};

	// Has to be called before the first edit, since edits go to whichever runtime the actor holds
	// at that moment.
	TSharedRef<FManualRuntime> MakeManual(AVoxelSculptHeight& Actor)
	{
		const TSharedRef<FManualRuntime> Runtime = MakeShared<FManualRuntime>(Actor);
		Actor.Runtime = Runtime;
		return Runtime;
	}

	TSharedRef<FVoxelBulkData> RootValue(const FVoxelBulkPtr& Ptr)
	{
		// The pointer must be loaded: ToSharedRef asserts on null.
		return Ptr.GetValue().ToSharedRef();
	}
}

TEST(VoxelSculptHeightRuntimeTest, EditsOfOneFrameApplyOneAfterTheOtherInOrder)
{
	AVoxelSculptHeight* Actor = NewSculpt();
	const TSharedRef<FManualRuntime> Runtime = MakeManual(*Actor);
	const FVoxelBulkPtr First = MakeRoot({{1, MakeNearPtr(1.f)}});
	const FVoxelBulkPtr Second = MakeRoot({{1, MakeNearPtr(2.f)}});

	TArray<int32> Completed;
	const FVoxelFuture A = Actor->ApplyModifier(MakeShared<FTestModifier>());
	const FVoxelFuture B = Actor->ApplyModifier(MakeShared<FTestModifier>());
	A.Then(EVoxelTaskThread::GameThread, [&] { Completed.Add(1); });
	B.Then(EVoxelTaskThread::GameThread, [&] { Completed.Add(2); });
	// Checked without pumping: the first edit starts inside ApplyModifier itself, while the second
	// stays queued.
	ASSERT_EQ(Runtime->Started.Num(), 1) << "the second edit waits for the first";

	Runtime->Started[0].Set(RootValue(First));
	// Setting the promise is not enough; the result is taken over on the game thread. This one
	// pump shows the first root, completes A and starts the second edit.
	PumpGameThread();
	EXPECT_TRUE(A.IsComplete());
	EXPECT_FALSE(B.IsComplete());
	EXPECT_EQ(Runtime->Data.GetHash(), First.GetHash());
	ASSERT_EQ(Runtime->Started.Num(), 2) << "started once the first is shown";

	Runtime->Started[1].Set(RootValue(Second));
	PumpGameThread();
	EXPECT_TRUE(B.IsComplete());
	EXPECT_EQ(Runtime->Data.GetHash(), Second.GetHash());
	// The callbacks record their own order, which the completion checks above do not show.
	EXPECT_EQ(Completed, (TArray<int32>{1, 2}));
}

TEST(VoxelSculptHeightRuntimeTest, SetSculptDataCompletesRunningAndQueuedEditsUnapplied)
{
	AVoxelSculptHeight* Actor = NewSculpt();
	const TSharedRef<FManualRuntime> Runtime = MakeManual(*Actor);
	const FVoxelBulkPtr Loaded = MakeRoot({{9, MakeNearPtr(9.f)}});

	const FVoxelFuture Running = Actor->ApplyModifier(MakeShared<FTestModifier>());
	const FVoxelFuture Queued = Actor->ApplyModifier(MakeShared<FTestModifier>());
	Runtime->SetSculptData(Loaded, MakeShared<FVoxelEmptyBulkLoader>());
	// Both futures complete within SetSculptData, before any pump, so a caller that waits on one
	// is not left hanging by the replacement.
	EXPECT_TRUE(Running.IsComplete());
	EXPECT_TRUE(Queued.IsComplete());
	EXPECT_EQ(Runtime->Data.GetHash(), Loaded.GetHash());

	// The result of the edit that was running comes too late to be shown.
	Runtime->Started[0].Set(RootValue(MakeRoot({{1, MakeNearPtr(1.f)}})));
	PumpGameThread();
	EXPECT_EQ(Runtime->Data.GetHash(), Loaded.GetHash());
	EXPECT_EQ(Runtime->Started.Num(), 1) << "the queued edit never started";
}

TEST(VoxelSculptHeightRuntimeTest, AnEqualRootChangesNothing)
{
	AVoxelSculptHeight* Actor = NewSculpt(MakeRoot({{4, MakeNearPtr(4.f)}}));
	// Keeps the object and not its hash: the hash would be equal even if SetData had swapped in
	// the new root, so only the same object proves that nothing was replaced.
	const TSharedPtr<FVoxelBulkData> Before = Actor->Runtime->Data.GetValue();

	// The same content in new objects: equal by hash.
	Actor->Runtime->SetData(MakeRoot({{4, MakeNearPtr(4.f)}}));
	EXPECT_EQ(Actor->Runtime->Data.GetValue(), Before);
}

TEST(VoxelSculptHeightRuntimeTest, AnEditWithoutAValidContextCompletesUnappliedAndReports)
{
	// The first case keeps the sculpt's own runtime, which finds no world to edit in. The second
	// swaps in a manual runtime that reports an invalid context.
	struct FCase
	{
		const char* Name;
		bool bManual;
	};
	for (const FCase& Case : {FCase{"no world", false}, FCase{"invalid context", true}})
	{
		SCOPED_TRACE(Case.Name);
		const FVoxelBulkPtr Root = MakeRoot({{4, MakeNearPtr(4.f)}});
		AVoxelSculptHeight* Actor = NewSculpt(Root);
		if (Case.bManual)
		{
			MakeManual(*Actor)->bValidContext = false;
		}

		FMessageLog Log;
		const FVoxelFuture Edit = Actor->ApplyModifier(MakeShared<FTestModifier>());
		// No pump comes before this check, so the future has to be complete when ApplyModifier
		// returns.
		EXPECT_TRUE(Edit.IsComplete()) << "a synchronous caller would wait for ever";
		EXPECT_TRUE(Log.Contains(TEXT("Cannot sculpt")));
		// The manual case replaced the runtime that was made with Root, so the comparison is left
		// to the other case.
		if (!Case.bManual)
		{
			EXPECT_EQ(Actor->Runtime->Data.GetHash(), Root.GetHash());
		}
	}

	// A modifier without a runtime queues nothing.
	EXPECT_FALSE(NewSculpt()->ApplyModifier(MakeShared<FVoxelHeightModifier>()).IsValid());
}

TEST(VoxelSculptHeightRuntimeTest, UnbindingAnAssetKeepsTheLoaderUnlessEveryChunkLoaded)
{
	for (const bool bLoadable : {true, false})
	{
		SCOPED_TRACE(bLoadable ? "loadable" : "a chunk is missing");
		AVoxelSculptHeight* Actor = NewSculpt();
		const TSharedPtr<FVoxelSculptHeightLocalRuntime> Runtime = Actor->Runtime->GetLocal();
		UVoxelSculptHeightAsset* Asset = NewObject<UVoxelSculptHeightAsset>();
		Asset->SetData(bLoadable ? MakeRoot({{2, MakeNearPtr(2.f)}}) : MakeUnloadableRoot());
		Runtime->BindAsset(Asset);
		EXPECT_EQ(Runtime->Data.GetHash(), Asset->Data.GetHash());
		// Taken while the asset is bound, to tell after unbinding whether the runtime still uses
		// it.
		const TSharedRef<FVoxelBulkLoader> AssetLoader = Runtime->GetBulkLoader();

		FMessageLog Log;
		Runtime->BindAsset(nullptr);
		// With every chunk loaded the asset's loader is no longer needed and is replaced. With an
		// unloadable chunk it stays, being the remaining way to that chunk, and the failure is
		// reported. The data keeps its hash in both cases.
		EXPECT_EQ(Runtime->GetBulkLoader() == AssetLoader, !bLoadable);
		EXPECT_EQ(Log.Contains(TEXT("could not be loaded")), !bLoadable);
		EXPECT_EQ(Runtime->Data.GetHash(), Asset->Data.GetHash());
	}
}

TEST(VoxelSculptHeightRuntimeTest, BoundSculptsFollowEveryChangeOfTheirAsset)
{
	AVoxelSculptHeight* First = NewSculpt();
	AVoxelSculptHeight* Second = NewSculpt();
	UVoxelSculptHeightAsset* Asset = NewObject<UVoxelSculptHeightAsset>();
	First->Runtime->GetLocal()->BindAsset(Asset);
	Second->Runtime->GetLocal()->BindAsset(Asset);

	const FVoxelBulkPtr Edited = MakeRoot({{6, MakeNearPtr(6.f)}});
	Asset->SetData(Edited);
	// Both sculpts follow within SetData, without a pump.
	EXPECT_EQ(First->Runtime->Data.GetHash(), Edited.GetHash());
	EXPECT_EQ(Second->Runtime->Data.GetHash(), Edited.GetHash());

	// After unbinding, the old subscription no longer acts.
	First->Runtime->GetLocal()->BindAsset(nullptr);
	Asset->SetData(MakeRoot({{7, MakeNearPtr(7.f)}}));
	// The asset has moved on to the root made from 7, while the unbound sculpt keeps the one made
	// from 6.
	EXPECT_EQ(First->Runtime->Data.GetHash(), Edited.GetHash());
}
