// The volume sculpt Blueprint libraries on a sculpt actor in a game world: empty results and
// their messages, edits through the synchronous and latent forms, saves, and edits that the
// sculpt keeps pending.

#include "Sculpt/VoxelSculptLibraryTestTarget.h"
#include "VoxelVolumeSculptTestUtilities.h"
#include "Sculpt/VoxelSculptBlueprintCalls.h"
#include "Sculpt/Volume/VoxelVolumeSculptBlueprintLibrary.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelVolumeGraphModifier.h"
#include "Sculpt/Volume/VoxelVolumeModifiers.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using namespace VolumeSculptApplyTest;

namespace
{
	using FLibrary = UVoxelVolumeSculptBlueprintLibrary;
	using FBlueprintOnly = UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly;

	// Gives each test a game world of its own and a target that counts fired latent outputs. Tests
	// that need a real sculpt call NewSculpt, then compare results by data hash. Latent nodes
	// advance only when a test polls them, so a test can look at the state between the call and
	// its output.
	class VoxelVolumeSculptLibraryTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;
		UVoxelSculptLibraryTestTarget* Target = nullptr;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Target = NewObject<UVoxelSculptLibraryTestTarget>();
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Runs the game thread tasks that the test left behind, so that they do not run in the
			// middle of the next one.
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		// A sculpt over void on a layer and stack of its own, so that sculpts of one test do not
		// see each other.
		AVoxelSculptVolume* NewSculpt() const
		{
			AVoxelSculptVolume* Sculpt = World->SpawnActor<AVoxelSculptVolume>();
			FVoxelVolumeSculptStamp* Stamp = Sculpt ? Sculpt->GetStamp().GetSculptStamp() : nullptr;
			if (!Stamp)
			{
				// ASSERT macros return without a value and so cannot be used in a function that
				// returns a pointer. This records the failure and lets the function go on to its
				// own return.
				ADD_FAILURE() << "no sculpt stamp";
				return Sculpt;
			}
			UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();
			UVoxelVolumeLayer* Layer = NewObject<UVoxelVolumeLayer>();
			Stack->VolumeLayers.Add(Layer);
			Stamp->Layer = Layer;
			Stamp->StackOverride = Stack;
			return Sculpt;
		}
		// Tests compare hashes across different actors, so equal edits on separate sculpts are
		// expected to give equal hashes.
		static FVoxelBulkHash GetHash(const AVoxelSculptVolume* Sculpt)
		{
			return Sculpt->SculptDataOwner->Data.GetHash();
		}
		void PollLatentActions() const
		{
			// A null object processes the actions of all objects, so the caller need not know
			// which one a node was registered on.
			World->GetLatentActionManager().ProcessLatentActions(nullptr, 0.f);
		}
		// Polls until no action is left; false when some never finish.
		bool PumpLatentActions() const
		{
			// Tasks are flushed before each poll, so that an edit finishing on the game thread is
			// seen by its action in the same pass.
			return FTestGameThread::PumpUntil([&]
			{
				FVoxelTaskContext::FlushGameThreadTasks();
				PollLatentActions();
				return World->GetLatentActionManager().GetNumActions() == 0;
			});
		}
	};
}

TEST_F(VoxelVolumeSculptLibraryTest, ANullActorIsReportedAndGivesEmptyResults)
{
	const FVoxelToolBrush Brush;
	// The graph has to be valid here: a null graph is reported in place of the null actor, as the
	// next test shows.
	const FVoxelVolumeSculptGraphWrapper Graph = FLibrary::MakeVoxelVolumeSculptGraphWrapper(NewObject<UVoxelVolumeSculptGraph>());
	// Each entry returns a future so that one loop can check them all. The three calls that return
	// nothing give back a default future, for which only the message check says something.
	const TArray<TPair<const char*, TFunction<FVoxelFuture()>>> Edits = {
		{"ApplySculptGraph", [&] { return FLibrary::ApplySculptGraph(nullptr, FVector::ZeroVector, 100.f, Graph, FRotator::ZeroRotator); }},
		{"Flatten", [&] { return FLibrary::Flatten(nullptr, FVector::ZeroVector, FVector::UpVector, 100.f, 0.f, 0.f, EVoxelLevelToolType::Both); }},
		{"PaintSurface", [&] { return FLibrary::PaintSurface(nullptr, FVector::ZeroVector, 100.f, 1.f, EVoxelSculptMode::Add, nullptr, FVoxelMetadataOverrides(), Brush); }},
		{"SculptAngle", [&] { return FLibrary::SculptAngle(nullptr, FVector::ZeroVector, 100.f, 1.f, FVector::ZeroVector, FVector::UpVector, EVoxelSDFMergeMode::Union, Brush); }},
		{"SculptCube", [&] { return FLibrary::SculptCube(nullptr, FVector::ZeroVector, FVector(100.), FRotator::ZeroRotator, 0.f, EVoxelSculptMode::Add, 0.f); }},
		{"SculptSphere", [&] { return FLibrary::SculptSphere(nullptr, FVector::ZeroVector, 100.f, EVoxelSculptMode::Add, 0.f); }},
		{"SculptSurface", [&] { return FLibrary::SculptSurface(nullptr, FVector::ZeroVector, 100.f, 1.f, EVoxelSculptMode::Add, Brush); }},
		{"Smooth", [&] { return FLibrary::Smooth(nullptr, FVector::ZeroVector, 100.f, 1.f, Brush); }},
		{"ClearSculptData", [&] { FLibrary::ClearSculptData(nullptr); return FVoxelFuture(); }},
		{"SetSculptAsset", [&] { FLibrary::SetSculptAsset(nullptr, nullptr); return FVoxelFuture(); }},
		{"ClearSculptCache", [&] { FLibrary::ClearSculptCache(nullptr); return FVoxelFuture(); }},
	};
	for (const auto& Edit : Edits)
	{
		SCOPED_TRACE(Edit.Key);
		// A new log for each edit, so the count of one below covers that call alone.
		FMessageLog Log;
		EXPECT_FALSE(Edit.Value().IsValid());
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_EQ(Log.Messages[0], TEXT("SculptActor is invalid"));
	}

	FMessageLog Log;
	// The save is empty too, yet the comparison with the whole array allows just the message about
	// the actor.
	EXPECT_FALSE(FLibrary::LoadFromSave(nullptr, FVoxelVolumeSculptSave()).IsValid());
	EXPECT_EQ(Log.Messages, TArray<FString>{TEXT("SculptActor is null")});
}

TEST_F(VoxelVolumeSculptLibraryTest, ANullGraphIsTheOnlyThingReported)
{
	FMessageLog Log;
	// Both the actor and the graph are null. Exactly one message is expected, so the graph check
	// must end the call before the actor is reported.
	EXPECT_FALSE(FLibrary::ApplySculptGraph(nullptr, FVector::ZeroVector, 100.f, FLibrary::MakeVoxelVolumeSculptGraphWrapper(nullptr), FRotator::ZeroRotator).IsValid());
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_EQ(Log.Messages[0], TEXT("Invalid sculpt graph"));
}

TEST_F(VoxelVolumeSculptLibraryTest, ALatentEditOfANullActorFiresAtTheNextPoll)
{
	FBlueprintOnly::SculptSphereAsync(World, Target->MakeInfo(1), nullptr, FVector::ZeroVector, 100.f, EVoxelSculptMode::Add, 0.f);
	// The output must not fire inside the call itself. It comes with the first poll, even though
	// there is no edit to wait for, and the action is then gone.
	EXPECT_EQ(Target->NumFired, 0);
	PollLatentActions();
	EXPECT_EQ(Target->NumFired, 1);
	EXPECT_EQ(World->GetLatentActionManager().GetNumActions(), 0);

	// Without a world nothing is started and nothing fires.
	FMessageLog Log;
	FBlueprintOnly::SculptSphereAsync(nullptr, Target->MakeInfo(2), nullptr, FVector::ZeroVector, 100.f, EVoxelSculptMode::Add, 0.f);
	EXPECT_TRUE(Log.Contains(TEXT("World is null, cannot execute async")));
	EXPECT_EQ(World->GetLatentActionManager().GetNumActions(), 0);
}

TEST_F(VoxelVolumeSculptLibraryTest, EmptySavesGiveZeroFalseAndInvalid)
{
	const FVoxelVolumeSculptSave Empty;
	FMessageLog Log;
	EXPECT_FALSE(FLibrary::IsValidSave(Empty));
	EXPECT_TRUE(Log.Messages.IsEmpty()) << "IsValidSave is silent";
	EXPECT_EQ(FLibrary::GetSaveSize(Empty), 0);
	EXPECT_FALSE(FLibrary::IsCompressedSave(Empty));
	// One message comes from GetSaveSize and one from IsCompressedSave; IsValidSave was already
	// shown to add none.
	EXPECT_EQ(Log.Messages, (TArray<FString>{TEXT("Save is invalid"), TEXT("Save is invalid")}));

	// A save that held data is reset first, also when the actor is missing.
	FVoxelVolumeSculptSave Save;
	// Gives the save a payload, so that finding it invalid after the call shows that the call
	// reset it.
	Save.Payload = MakeShared<FVoxelSculptSavePayload>();
	EXPECT_FALSE(FLibrary::K2_GetSave(Save, nullptr, true).IsValid());
	EXPECT_FALSE(FLibrary::IsValidSave(Save));
	EXPECT_TRUE(Log.Contains(TEXT("SculptActor is null")));
}

TEST_F(VoxelVolumeSculptLibraryTest, ASphereSavesClearsAndLoadsBack)
{
	AVoxelSculptVolume* Sculpt = NewSculpt();
	const FVoxelBulkHash Empty = GetHash(Sculpt);
	FBlueprintOnly::SculptSphere(Sculpt, FVector(0, 0, 0), 500.f, EVoxelSculptMode::Add, 0.f);
	const FVoxelBulkHash Sculpted = GetHash(Sculpt);
	EXPECT_NE(Sculpted, Empty) << "the synchronous edit is applied on return";

	FVoxelVolumeSculptSave Compressed;
	FVoxelVolumeSculptSave Plain;
	// Both saves are taken from the same sculpt with no edit in between, so their sizes differ by
	// compression alone.
	FBlueprintOnly::GetSave(Compressed, Sculpt, true);
	FBlueprintOnly::GetSave(Plain, Sculpt, false);
	ASSERT_TRUE(FLibrary::IsValidSave(Compressed) && FLibrary::IsValidSave(Plain));
	EXPECT_TRUE(FLibrary::IsCompressedSave(Compressed));
	EXPECT_FALSE(FLibrary::IsCompressedSave(Plain));
	EXPECT_LT(FLibrary::GetSaveSize(Compressed), FLibrary::GetSaveSize(Plain));

	FLibrary::ClearSculptData(Sculpt);
	const FVoxelBulkHash Cleared = GetHash(Sculpt);
	EXPECT_NE(Cleared, Sculpted);
	// The sculpt was cleared just before, so getting the old hash back shows that the compressed
	// save carries all of the hashed data.
	FBlueprintOnly::LoadFromSave(Sculpt, Compressed);
	EXPECT_EQ(GetHash(Sculpt), Sculpted);

	FLibrary::SetSculptAsset(Sculpt, nullptr);
	// The sculpt holds the loaded sphere again at this point, so reaching the cleared hash is a
	// real change.
	EXPECT_EQ(GetHash(Sculpt), Cleared) << "no asset clears as ClearSculptData does";
}

TEST_F(VoxelVolumeSculptLibraryTest, ModifiersReachTheOwnerAsGiven)
{
	// The modifier reaching the owner is what the call built; the owner here only records it.
	class FRecordingOwner : public FVoxelSculptVolumeLocalOwner
	{
	public:
		using FVoxelSculptVolumeLocalOwner::FVoxelSculptVolumeLocalOwner;
		// Shares ownership of the modifier, which keeps the raw pointers taken below valid until
		// the next edit replaces it. Each group of checks therefore comes before the next library
		// call.
		TSharedPtr<const FVoxelVolumeModifier> Last;
		FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier) override
		{
			Last = Modifier;
			// An empty future, as nothing is applied and there is nothing to wait for.
			return {};
		}
	};
	AVoxelSculptVolume* Sculpt = NewSculpt();
	const TSharedRef<FRecordingOwner> Owner = FVoxelSculptVolumeDataOwner::Create<FRecordingOwner>(FVoxelObjectPtr(Sculpt));
	// From here on the library's edits of this actor go to the recording owner.
	Sculpt->SculptDataOwner = Owner;

	FLibrary::SculptAngle(Sculpt, FVector(1, 2, 3), 50.f, -2.f, FVector(0, 0, 10), FVector(0, 0, 2), EVoxelSDFMergeMode::Intersection, FVoxelToolBrush());
	// The type is checked before the cast, so a missing or different modifier gives null and stops
	// at the assert below.
	const FVoxelAngleVolumeModifier* Angle = Owner->Last && Owner->Last->IsA<FVoxelAngleVolumeModifier>() ? static_cast<const FVoxelAngleVolumeModifier*>(Owner->Last.Get()) : nullptr;
	ASSERT_TRUE(Angle);
	// The plane keeps the normal at the length given, and W is the dot product of point and
	// normal: 10 * 2 = 20. A normalised normal would give (0, 0, 1, 10).
	EXPECT_EQ(Angle->Plane, FPlane(0, 0, 2, 20));
	EXPECT_EQ(Angle->Center, FVector(1, 2, 3));
	EXPECT_EQ(Angle->Strength, -2.f) << "unchecked";
	EXPECT_EQ(Angle->MergeMode, EVoxelSDFMergeMode::Intersection);

	FLibrary::SculptCube(Sculpt, FVector(5, 0, 0), FVector(-1, 2, 3), FRotator(10, 20, 30), 0.5f, EVoxelSculptMode::Remove, 0.25f);
	const FVoxelCubeVolumeModifier* Cube = Owner->Last && Owner->Last->IsA<FVoxelCubeVolumeModifier>() ? static_cast<const FVoxelCubeVolumeModifier*>(Owner->Last.Get()) : nullptr;
	ASSERT_TRUE(Cube);
	// The negative X passes through as given, neither made positive nor clamped.
	EXPECT_EQ(Cube->Size, FVector(-1, 2, 3));
	EXPECT_EQ(Cube->Rotation, FRotator(10, 20, 30));
	EXPECT_EQ(Cube->Roundness, 0.5f);
	EXPECT_EQ(Cube->Smoothness, 0.25f);
	EXPECT_EQ(Cube->Mode, EVoxelSculptMode::Remove);

	UVoxelVolumeSculptGraph* Graph = NewObject<UVoxelVolumeSculptGraph>();
	FLibrary::ApplySculptGraph(Sculpt, FVector(10, 20, 30), 40.f, FLibrary::MakeVoxelVolumeSculptGraphWrapper(Graph), FRotator(0, 90, 0));
	const FVoxelGraphVolumeModifier* GraphModifier = Owner->Last && Owner->Last->IsA<FVoxelGraphVolumeModifier>() ? static_cast<const FVoxelGraphVolumeModifier*>(Owner->Last.Get()) : nullptr;
	ASSERT_TRUE(GraphModifier);
	EXPECT_EQ(GraphModifier->Graph.Graph, Graph);
	EXPECT_EQ(GraphModifier->Radius, 40.f);
	// The position and rotation go into the transform and the scale stays one, since the radius is
	// kept apart. The tolerance absorbs rounding in the rotation.
	EXPECT_TRUE(GraphModifier->Transform.Equals(FTransform(FRotator(0, 90, 0).Quaternion(), FVector(10, 20, 30), FVector::OneVector), 1e-9));
}

TEST_F(VoxelVolumeSculptLibraryTest, APendingNodeCalledAgainAppliesNothingAndFiresOnce)
{
	AVoxelSculptVolume* Sculpt = NewSculpt();
	// Two reference sculpts, one with the first sphere and one with both. With centres 2000 apart
	// and radii of 300 the spheres do not touch, so the second always adds something that the hash
	// can show.
	AVoxelSculptVolume* FirstOnly = NewSculpt();
	AVoxelSculptVolume* Both = NewSculpt();
	FBlueprintOnly::SculptSphere(FirstOnly, FVector(0, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f);
	FBlueprintOnly::SculptSphere(Both, FVector(0, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f);
	FBlueprintOnly::SculptSphere(Both, FVector(2000, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f);

	FBlueprintOnly::SculptSphereAsync(World, Target->MakeInfo(7), Sculpt, FVector(0, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f, false);
	// The same id as the call above, which is still pending because nothing has polled since. The
	// final false asks for no second run, so the number of actions stays at one.
	FBlueprintOnly::SculptSphereAsync(World, Target->MakeInfo(7), Sculpt, FVector(2000, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f, false);
	EXPECT_EQ(World->GetLatentActionManager().GetNumActions(), 1);
	ASSERT_TRUE(PumpLatentActions());
	EXPECT_EQ(Target->NumFired, 1);
	EXPECT_EQ(GetHash(Sculpt), GetHash(FirstOnly)) << "the second edit was neither applied nor queued";

	// Asked to, the same node runs again while pending: both edits, one output each.
	FLibrary::ClearSculptData(Sculpt);
	FBlueprintOnly::SculptSphereAsync(World, Target->MakeInfo(8), Sculpt, FVector(0, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f, false);
	FBlueprintOnly::SculptSphereAsync(World, Target->MakeInfo(8), Sculpt, FVector(2000, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f, true);
	ASSERT_TRUE(PumpLatentActions());
	// One output from the first half of the test plus two from here.
	EXPECT_EQ(Target->NumFired, 3);
	EXPECT_EQ(GetHash(Sculpt), GetHash(Both));
}

TEST_F(VoxelVolumeSculptLibraryTest, APendingSaveNeverWritesTheCallersVariable)
{
	AVoxelSculptVolume* Sculpt = NewSculpt();
	FBlueprintOnly::SculptSphere(Sculpt, FVector(0, 0, 0), 300.f, EVoxelSculptMode::Add, 0.f);

	// The variable is gone before the save is made: nothing may write into it afterwards.
	TVoxelFuture<FVoxelVolumeSculptSave> Pending;
	{
		FVoxelVolumeSculptSave Save;
		Pending = FLibrary::K2_GetSave(Save, Sculpt, true);
		// A save done before the call returns is written at once and no future is handed out.
		EXPECT_EQ(FLibrary::IsValidSave(Save), !Pending.IsValid());
	}
	if (Pending.IsValid())
	{
		// Pumped only after Save has been destroyed, so that a late completion happens when the
		// variable no longer exists.
		ASSERT_TRUE(PumpUntilComplete(Pending));
		EXPECT_TRUE(FLibrary::IsValidSave(*Pending.GetValueChecked())) << "the future owns the save";
	}

	// The latent node writes the Blueprint's variable before its output fires (at once when the save
	// is done before the call returns, which a quick worker makes likely).
	FVoxelVolumeSculptSave Save;
	// Save must outlive the pumping below, because the node writes into it when the save is ready.
	FBlueprintOnly::GetSaveAsync(World, Target->MakeInfo(3), Save, Sculpt, false);
	// Waits for the output itself, since the checks below rely on Save being written by the time
	// it fires.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&]
	{
		FVoxelTaskContext::FlushGameThreadTasks();
		PollLatentActions();
		return Target->NumFired > 0;
	}));
	EXPECT_TRUE(FLibrary::IsValidSave(Save));
	EXPECT_FALSE(FLibrary::IsCompressedSave(Save));
}

TEST_F(VoxelVolumeSculptLibraryTest, ASynchronousEditThatStaysPendingReturnsReported)
{
	// A client whose sculpt has not arrived from the server keeps every edit queued.
	AVoxelSculptVolume* Sculpt = NewSculpt();
	Sculpt->SculptDataOwner = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeClientOwner>(FVoxelObjectPtr(Sculpt));

	FMessageLog Log;
	// Kept outside the lambda so that the edit can still be examined after the synchronous call
	// has given up on it.
	FVoxelFuture Edit;
	// False reports that the time ran out. The short limit of 0.05 seconds keeps this part quick,
	// and the edit is left pending, not cancelled.
	EXPECT_FALSE(VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptSphere"), Sculpt, [&]
	{
		Edit = FLibrary::SculptSphere(Sculpt, FVector::ZeroVector, 300.f, EVoxelSculptMode::Add, 0.f);
		return Edit;
	}, 0.05));
	EXPECT_FALSE(Edit.IsComplete()) << "still queued";
	EXPECT_TRUE(Log.Contains(TEXT("SculptSphere is still pending after 0.05 seconds")));

	// The Blueprint form itself gives up after its limit (10 seconds) and returns.
	FBlueprintOnly::SculptSphere(Sculpt, FVector::ZeroVector, 300.f, EVoxelSculptMode::Add, 0.f);
	EXPECT_TRUE(Log.Contains(TEXT("SculptSphere is still pending after 10 seconds")));

	FVoxelVolumeSculptSave Save;
	// Filled beforehand, so that an empty Save afterwards must come from the call. The null actor
	// makes it fail without needing a pending edit.
	Save.Payload = MakeShared<FVoxelSculptSavePayload>();
	FBlueprintOnly::GetSave(Save, nullptr, true);
	EXPECT_FALSE(FLibrary::IsValidSave(Save)) << "a failed synchronous save leaves Save empty";
}
