// The runtime base: what a runtime takes from its stamp, the stamp hash, and update requests from
// any thread.

#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampTestStamps.h"
#include "Tasks/VoxelTaskContext.h"

#include <thread>

// The level range is clamped to 0..20, so {-5, 40} becomes 0..20. An Intersect stamp ignores its
// own range: {3, 4} gives 0..20, while Additive and Override keep 3..4.
TEST(VoxelStampRuntime, LODRange)
{
	struct FCase
	{
		int32 Min;
		int32 Max;
		EVoxelVolumeBlendMode BlendMode;
		int32 ExpectedMin;
		int32 ExpectedMax;
	};
	const FCase Cases[] = {
		{-5, 40, EVoxelVolumeBlendMode::Additive, 0, 20},
		{3, 4, EVoxelVolumeBlendMode::Additive, 3, 4},
		{3, 4, EVoxelVolumeBlendMode::Intersect, 0, 20},
		{3, 4, EVoxelVolumeBlendMode::Override, 3, 4},
		{0, 32, EVoxelVolumeBlendMode::Subtractive, 0, 20},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.LODRange = {Case.Min, Case.Max};
		Stamp.BlendMode = Case.BlendMode;
		const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
		ASSERT_TRUE(Runtime);
		EXPECT_EQ(Runtime->GetLODMin(), Case.ExpectedMin) << Case.Min << " " << Case.Max;
		EXPECT_EQ(Runtime->GetLODMax(), Case.ExpectedMax) << Case.Min << " " << Case.Max;
	}

	FVoxelHeightStamp Height;
	Height.LODRange = {-5, 40};
	// Built directly rather than through Create, so the range has to be ready after construction
	// alone.
	EXPECT_EQ(FVoxelHeightStampRuntime(Height).GetLODMin(), 0);
	EXPECT_EQ(FVoxelHeightStampRuntime(Height).GetLODMax(), 20);
}

TEST(VoxelStampRuntime, HashCoversStructureAndEveryProperty)
{
	FVoxelStampTestShapeStamp Stamp;
	const uint64 Hash = FVoxelStampRuntime::HashStamp(Stamp);
	// Two separate default stamps hash alike: the hash depends on values, not on addresses.
	EXPECT_EQ(FVoxelStampRuntime::HashStamp(FVoxelStampTestShapeStamp()), Hash);

	// The edits touch a property of the structure itself, inherited ones, and members nested in a
	// transform, a range and a seed.
	const TFunction<void(FVoxelStampTestShapeStamp&)> Edits[] = {
		[](FVoxelStampTestShapeStamp& S) { S.Radius = 51.f; },
		[](FVoxelStampTestShapeStamp& S) { S.Priority = 1; },
		[](FVoxelStampTestShapeStamp& S) { S.Transform.SetTranslation(FVector(0, 0, 1)); },
		[](FVoxelStampTestShapeStamp& S) { S.LODRange.Max = 3; },
		[](FVoxelStampTestShapeStamp& S) { S.BlendMode = EVoxelVolumeBlendMode::Subtractive; },
		[](FVoxelStampTestShapeStamp& S) { S.StampSeed.Seed = TEXT("ABCDEFGH"); },
		[](FVoxelStampTestShapeStamp& S) { S.bApplyOnVoid = false; },
	};
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Edits)); Index++)
	{
		// Each edit starts from a fresh default stamp, so exactly one property differs from the
		// baseline.
		FVoxelStampTestShapeStamp Edited;
		Edits[Index](Edited);
		EXPECT_NE(FVoxelStampRuntime::HashStamp(Edited), Hash) << Index;
	}
	EXPECT_NE(FVoxelStampRuntime::HashStamp(FVoxelVolumeStamp()), Hash) << "the structure counts";
}

namespace
{
	// Makes the stamps' runtimes in one batch and checks each hash against the stamp hashed alone.
	TArray<FVoxelStampRuntimeRequest> CreateAndCheckBatchHashes(const TArray<TSharedRef<FVoxelStamp>>& Stamps)
	{
		TArray<FVoxelStampRuntimeRequest> Requests;
		Requests.SetNum(Stamps.Num());
		for (int32 Index = 0; Index < Stamps.Num(); Index++)
		{
			// The batch gets copies, and the single hash is taken from the untouched original, so
			// nothing the batch does to its stamps can affect the comparison.
			Requests[Index].Stamp = Stamps[Index]->MakeSharedCopy<FVoxelStamp>();
		}
		FVoxelStampRuntime::CreateRuntimes({}, Requests);
		for (int32 Index = 0; Index < Stamps.Num(); Index++)
		{
			// EXPECT and a plain check are used because the ASSERT macros return without a value,
			// which doesn't compile in a function that returns an array.
			EXPECT_TRUE(Requests[Index].Runtime) << Index;
			if (Requests[Index].Runtime)
			{
				EXPECT_EQ(Requests[Index].Runtime->GetStampHash(), FVoxelStampRuntime::HashStamp(*Stamps[Index])) << Index;
			}
		}
		return Requests;
	}
}

TEST(VoxelStampRuntime, BatchHashesEqualSingleHashes)
{
	// A batch remembers the last values it hashed: stamps that repeat, alternate or change one
	// property at a time, of two structures in turn, must each hash as they do alone.
	TArray<TSharedRef<FVoxelStamp>> Stamps;
	for (int32 Index = 0; Index < 200; Index++)
	{
		// Indices 3, 10, 17 and so on are plain volume stamps, which puts a change of structure
		// between runs of shape stamps.
		if (Index % 7 == 3)
		{
			const TSharedRef<FVoxelVolumeStamp> Volume = MakeShared<FVoxelVolumeStamp>();
			Volume->Priority = Index % 2;
			Stamps.Add(Volume);
			continue;
		}
		const TSharedRef<FVoxelStampTestShapeStamp> Shape = MakeShared<FVoxelStampTestShapeStamp>();
		// The properties change with different periods (3, 4, 5, 6, 9 and 11), so neighbouring
		// stamps share some values and differ in others. Index 0 has radius 50 and priority 0,
		// index 1 has radius 51 and priority 1.
		Shape->Radius = Index % 3 == 0 ? 50.f : 51.f;
		Shape->Priority = Index % 4;
		Shape->Transform.SetTranslation(FVector(Index % 5, 0, 0));
		Shape->bApplyOnVoid = Index % 6 != 0;
		Shape->LODRange.Max = Index % 9 == 0 ? 3 : 20;
		Shape->BlendMode = Index % 11 == 0 ? EVoxelVolumeBlendMode::Subtractive : EVoxelVolumeBlendMode::Additive;
		Stamps.Add(Shape);
	}
	CreateAndCheckBatchHashes(Stamps);
}

TEST(VoxelStampRuntime, BatchHashesOfEmptyAndFilledContainersEqualSingleHashes)
{
	// A batch hashes an empty array, string or structure of those once per property: stamps whose
	// containers are empty, filled and empty again must each hash as they do alone.
	TArray<TSharedRef<FVoxelStamp>> Stamps;
	// The periods 3, 4 and 5 first line up again after 60, so each combination of remainders
	// occurs exactly once. Index 0 fills nothing, index 7 only the seed, index 58 all three
	// containers.
	for (int32 Index = 0; Index < 60; Index++)
	{
		const TSharedRef<FVoxelStampTestShapeStamp> Shape = MakeShared<FVoxelStampTestShapeStamp>();
		if (Index % 3 == 1)
		{
			Shape->StampSeed.Seed = TEXT("ABCDEFGH");
		}
		if (Index % 4 == 2)
		{
			// A null entry still makes the array non-empty, and the hash has to tell it from an
			// empty one.
			Shape->AdditionalLayers.Add(nullptr);
		}
		if (Index % 5 == 3)
		{
			Shape->MetadataOverrides.Overrides.AddDefaulted();
		}
		Stamps.Add(Shape);
	}
	const TArray<FVoxelStampRuntimeRequest> Requests = CreateAndCheckBatchHashes(Stamps);
	// Stops the test before the loop below dereferences a runtime that was not made.
	for (const int32 Index : {0, 1, 2, 3})
	{
		ASSERT_TRUE(Requests[Index].Runtime) << Index;
	}
	// Empty, a seed, a layer entry, an override: four hashes.
	for (const int32 Index : {1, 2, 3})
	{
		EXPECT_NE(Requests[Index].Runtime->GetStampHash(), Requests[0].Runtime->GetStampHash()) << Index;
	}
}

TEST(VoxelStampRuntime, CreateFromTheStampsRuntimeStructure)
{
	EXPECT_EQ(FVoxelStampRuntime::FindRuntimeStruct(*FVoxelVolumeStamp::StaticStruct()), FVoxelVolumeStampRuntime::StaticStruct());
	EXPECT_EQ(FVoxelStampRuntime::FindRuntimeStruct(*FVoxelHeightStamp::StaticStruct()), FVoxelHeightStampRuntime::StaticStruct());
	EXPECT_EQ(FVoxelStampRuntime::FindRuntimeStruct(*FVoxelStampTestShapeStamp::StaticStruct()), FVoxelStampTestShapeStampRuntime::StaticStruct());
	EXPECT_EQ(FVoxelStampRuntime::FindRuntimeStruct(*FVoxelStampTestGraphStamp::StaticStruct()), FVoxelHeightStampRuntime::StaticStruct()) << "a base's runtime";
	EXPECT_EQ(FVoxelStampRuntime::FindRuntimeStruct(*FVoxelStamp::StaticStruct()), FVoxelStampRuntime::StaticStruct());

	UVoxelVolumeLayer* Extra = NewObject<UVoxelVolumeLayer>();
	FVoxelStampTestShapeStamp Stamp;
	Stamp.Radius = 10.f;
	Stamp.Transform.SetTranslation(FVector(1, 2, 3));
	// One null and one duplicate, to show how the two layer lists treat them differently.
	Stamp.AdditionalLayers = {nullptr, Extra, Extra};
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector(100, 0, -100));
	ASSERT_TRUE(Runtime);
	ASSERT_EQ(Runtime->GetStruct(), FVoxelStampTestShapeStampRuntime::StaticStruct());
	EXPECT_EQ(Runtime->AsShared(), Runtime.ToSharedRef());
	EXPECT_FALSE(Runtime->bFailed);
	EXPECT_NE(&Runtime->GetStamp(), static_cast<const FVoxelStamp*>(&Stamp)) << "a copy";
	// The typed pointer must aim at the runtime's own copy. If it aimed at the caller's stamp,
	// later edits there would show through and it would dangle once that stamp is gone.
	EXPECT_EQ(static_cast<FVoxelStampTestShapeStampRuntime&>(*Runtime).ShapeStamp, &Runtime->GetStamp()) << "the typed pointer";
	EXPECT_EQ(Runtime->GetLocalBounds().Max.X, 10.);
	// The offset passed to Create is added to the stamp's translation: (1, 2, 3) + (100, 0, -100)
	// = (101, 2, -97). It has no part in the hash, which still equals that of the stamp passed in.
	EXPECT_EQ(Runtime->GetTransform().GetTranslation(), FVector(101, 2, -97));
	EXPECT_EQ(Runtime->GetStampHash(), FVoxelStampRuntime::HashStamp(Stamp));
	// The main layer and the three additional entries make 4. GetLayers drops the null and the
	// repeated entry, which leaves Extra, plus the default layer if there is one.
	ASSERT_EQ(Runtime->GetAllLayers().Num(), 4) << "null layers keep their place";
	EXPECT_EQ(Runtime->GetAllLayers()[1], FVoxelObjectPtr());
	const TArray<FVoxelObjectPtr> Filed = Runtime->GetLayers();
	EXPECT_EQ(Filed.Num(), UVoxelVolumeLayer::GetDefaultLayer() ? 2 : 1);
	EXPECT_TRUE(Filed.Contains(FVoxelObjectPtr(Extra)));

	EXPECT_FALSE(Runtime->IsStampModified());
	Runtime->GetMutableStamp().Priority = 3;
	EXPECT_TRUE(Runtime->IsStampModified());

	Stamp.bFailInitialize = true;
	const TSharedPtr<FVoxelStampRuntime> Failed = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	// A failed Initialize still yields a runtime, with bFailed set. A null check alone doesn't
	// tell a caller that initialization succeeded.
	ASSERT_TRUE(Failed);
	EXPECT_TRUE(Failed->bFailed);
	Extra->MarkAsGarbage();
}

TEST(VoxelStampRuntime, ParameterOverridesAreDroppedAfterInitialization)
{
	FVoxelStampTestGraphStamp Stamp;
	FVoxelParameterValueOverride Override;
	Override.bEnable = true;
	Override.Value = FVoxelPinValue::Make(2.f);
	Stamp.ParameterOverrides.GuidToValueOverride.Add(FGuid(1, 2, 3, 4), Override);
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(Runtime);
	EXPECT_TRUE(static_cast<const FVoxelStampTestGraphStamp&>(Runtime->GetStamp()).ParameterOverrides.GuidToValueOverride.IsEmpty());
	EXPECT_EQ(Stamp.ParameterOverrides.GuidToValueOverride.Num(), 1) << "the stamp itself keeps them";
	// If the hash were taken after the reset, two stamps that differ only in their overrides would
	// get the same one.
	EXPECT_EQ(Runtime->GetStampHash(), FVoxelStampRuntime::HashStamp(Stamp)) << "hashed before the reset";
}

using FVoxelStampRuntimeUpdateTest = FVoxelStampRegistrationTest;

TEST_F(FVoxelStampRuntimeUpdateTest, RequestUpdateFromAWorkerUpdatesOnTheGameThread)
{
	FVoxelStampTestShapeStamp Stamp;
	Stamp.Layer = Layer;
	FVoxelStampRef Ref(Stamp);
	FVoxelStampRef::Register(&Ref, 1, *Owner);
	FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
	// Uses up the pending registration, so the results of later flushes tell only about the
	// update.
	EXPECT_TRUE(Manager.FlushPendingStamps());
	const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Ref);
	ASSERT_TRUE(Runtime);
	// The runtime refers to its holder weakly. A strong reference would keep the holder alive and
	// the stamp registered after the last FVoxelStampRef is dropped.
	EXPECT_EQ(Runtime->WeakHolder.Pin(), Ref.Holder);

	// Written before the thread starts, so the worker and this thread don't touch the stamp at the
	// same time.
	Ref.GetStamp()->Priority = 8;
	std::thread Worker([Runtime]
	{
		Runtime->RequestUpdate();
	});
	Worker.join();
	EXPECT_FALSE(Manager.FlushPendingStamps()) << "nothing reaches the manager off the game thread";
	EXPECT_EQ(FVoxelStampRef::GetRuntime(Ref), Runtime);

	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_TRUE(Manager.FlushPendingStamps());
	const TSharedPtr<const FVoxelStampRuntime> Updated = FVoxelStampRef::GetRuntime(Ref);
	ASSERT_TRUE(Updated);
	EXPECT_NE(Updated, Runtime);
	EXPECT_EQ(Updated->GetStamp().Priority, 8);

	// Once the holder is gone a request does nothing.
	const TSharedPtr<const FVoxelStampRuntime> Orphan = Updated;
	// Drops the last strong reference to the holder on the game thread, which unregisters the
	// stamp. Orphan keeps the runtime itself alive, so requests can still be made on it, first
	// from a worker and then from this thread.
	Ref = FVoxelStampRef();
	EXPECT_TRUE(Manager.FlushPendingStamps()) << "the dropped holder unregistered";
	std::thread Late([Orphan]
	{
		Orphan->RequestUpdate();
	});
	Late.join();
	FVoxelTaskContext::FlushGameThreadTasks();
	Orphan->RequestUpdate();
	EXPECT_FALSE(Manager.FlushPendingStamps());
	EXPECT_EQ(Manager.FindOrAddLayerList(FVoxelObjectPtr(Layer))->Num(), 0);
}
