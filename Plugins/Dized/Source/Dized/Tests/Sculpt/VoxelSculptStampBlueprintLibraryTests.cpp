// The height and volume sculpt stamp Blueprint libraries: what Break gives for an empty
// reference, values stored as given, shared holders against copies, and casts.

#include "Sculpt/Height/VoxelHeightSculptStamp_K2.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp_K2.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Records the text of each message that reaches its consumer while the log is alive. The tests
	// declare it just before the calls under test, so that setup such as NewObject cannot add to
	// the count.
	struct FStampLog
	{
		// Declared before Consumer, so it is constructed first and destroyed last: the consumer's
		// lambda writes here and must not outlive the array.
		TArray<FString> Messages;
		// The lambda captures this, so a log has to stay where it was constructed; copying or
		// moving one would leave the lambda writing to the old object.
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Messages.Add(Message->ToString());
		}};

		// Counts exact matches of the one text and skips other messages, so a caller that must
		// rule those out has to look at Messages.Num() instead.
		int32 NumInvalid() const
		{
			return Messages.FilterByPredicate([](const FString& Message) { return Message == TEXT("Stamp is invalid"); }).Num();
		}
	};

	FVoxelExposedSeed MakeSeed(const TCHAR* Text)
	{
		FVoxelExposedSeed Seed;
		Seed.Seed = Text;
		return Seed;
	}

	// A default-constructed reference already holds a stamp, so an empty one is made by swapping
	// its Holder for a fresh inner that was given none. The Holder itself is not null; only the
	// stamp inside is absent.
	template <typename RefType>
	RefType MakeEmpty()
	{
		RefType Ref;
		Ref.Holder = FVoxelStampRefInner::Create();
		return Ref;
	}

	// The common outputs of Break, filled with values Break must overwrite.
	struct FCommonOutputs
	{
		// One radian about Z, an offset and a scale of two: rotation, translation and scale all
		// differ from identity, so a reset that misses one of them is noticed.
		FTransform Transform = FTransform(FQuat(FVector(0, 0, 1), 1.0), FVector(1, 2, 3), FVector(2));
		EVoxelStampBehavior Behavior = EVoxelStampBehavior::AffectAll;
		int32 Priority = 7;
		float Smoothness = 3.f;
		FVoxelMetadataOverrides MetadataOverrides;
		FVoxelExposedSeed StampSeed = MakeSeed(TEXT("Seed"));
		FVoxelStampLODRange LODRange{1, 2};
		bool bDisableStampSelection = true;
		bool bApplyOnVoid = true;

		// States what Break leaves in the shared outputs for an empty reference. Both the height
		// and the volume block call it, so a change in these values has to hold for both
		// libraries.
		void ExpectReset() const
		{
			// The tolerance of 0.0 asks for the exact identity, not for a transform that is merely
			// close.
			EXPECT_TRUE(Transform.Equals(FTransform::Identity, 0.0));
			EXPECT_EQ(Behavior, EVoxelStampBehavior(0));
			EXPECT_EQ(Priority, 0);
			EXPECT_EQ(Smoothness, 0.f);
			EXPECT_TRUE(StampSeed.Seed.IsEmpty());
			// The range is the one output here that does not become zero. It comes back inverted,
			// Min at the largest int32 and Max at the smallest, so no LOD lies between them; a
			// range of 0 to 0 would still contain LOD 0. The smallest value is written as a
			// subtraction because 2147483648 does not fit an int literal.
			EXPECT_EQ(LODRange.Min, 2147483647);
			EXPECT_EQ(LODRange.Max, -2147483647 - 1);
			EXPECT_FALSE(bDisableStampSelection);
			EXPECT_FALSE(bApplyOnVoid);
		}
	};
}

// Outputs start away from their expected values, so one that Break leaves untouched fails its
// check. One message is expected for the whole call, not one for each output.
TEST(VoxelSculptStampLibraryTest, BreakOfAnEmptyReferenceGivesZerosAndReports)
{
	{
		// Both blocks make nearly the same checks, so the trace tells which library a failure
		// belongs to.
		SCOPED_TRACE("height");
		float ScaleXY = 1.f, TargetPrecision = 1.f, HeightPaddingMultiplier = 1.f;
		bool bStoreRelativeHeights = true, bIsInfinite = true;
		int32 NearMaxLOD = 1, MidMaxLOD = 1;
		UVoxelLayerStack* StackOverride = NewObject<UVoxelLayerStack>();
		UVoxelHeightLayer* Layer = NewObject<UVoxelHeightLayer>();
		EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode(1);
		// Starts with one element, so that Break has to clear the array and not just refrain from
		// adding to it.
		TArray<UVoxelHeightLayer*> AdditionalLayers{Layer};
		FCommonOutputs Common;
		FStampLog Log;
		UVoxelHeightSculptStamp_K2::Break(MakeEmpty<FVoxelHeightSculptStampRef>(), ScaleXY, bStoreRelativeHeights, TargetPrecision, bIsInfinite, NearMaxLOD, MidMaxLOD, StackOverride, Layer, BlendMode, AdditionalLayers, HeightPaddingMultiplier,
			Common.Transform, Common.Behavior, Common.Priority, Common.Smoothness, Common.MetadataOverrides, Common.StampSeed, Common.LODRange, Common.bDisableStampSelection, Common.bApplyOnVoid);
		// An assertion and not an expectation, because the next line indexes the first message.
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_EQ(Log.Messages[0], TEXT("Stamp is invalid"));
		EXPECT_EQ(ScaleXY, 0.f);
		EXPECT_EQ(TargetPrecision, 0.f);
		EXPECT_EQ(HeightPaddingMultiplier, 0.f);
		EXPECT_FALSE(bStoreRelativeHeights);
		EXPECT_FALSE(bIsInfinite);
		EXPECT_EQ(NearMaxLOD, 0);
		EXPECT_EQ(MidMaxLOD, 0);
		EXPECT_EQ(StackOverride, nullptr);
		EXPECT_EQ(Layer, nullptr);
		// Compared as a cast zero, since the rule is a zeroed value, whichever mode that happens
		// to be.
		EXPECT_EQ(BlendMode, EVoxelHeightBlendMode(0));
		EXPECT_TRUE(AdditionalLayers.IsEmpty());
		Common.ExpectReset();
	}
	{
		SCOPED_TRACE("volume");
		float Scale = 1.f, MaxErrorPercentage = 1.f, BoundsExtensionMultiplier = 1.f, MaximumBoundsExtension = 1.f;
		bool bStoreMovableDistances = true, bIsInfinite = true;
		int32 NearMaxLOD = 1, MidMaxLOD = 1;
		UVoxelLayerStack* StackOverride = NewObject<UVoxelLayerStack>();
		UVoxelVolumeLayer* Layer = NewObject<UVoxelVolumeLayer>();
		EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode(1);
		TArray<UVoxelVolumeLayer*> AdditionalLayers{Layer};
		FCommonOutputs Common;
		FStampLog Log;
		// The volume call has two bounds outputs where the height call has one padding multiplier;
		// the nine common outputs follow in the same order in both.
		UVoxelVolumeSculptStamp_K2::Break(MakeEmpty<FVoxelVolumeSculptStampRef>(), Scale, bStoreMovableDistances, MaxErrorPercentage, bIsInfinite, NearMaxLOD, MidMaxLOD, StackOverride, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension,
			Common.Transform, Common.Behavior, Common.Priority, Common.Smoothness, Common.MetadataOverrides, Common.StampSeed, Common.LODRange, Common.bDisableStampSelection, Common.bApplyOnVoid);
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_EQ(Log.Messages[0], TEXT("Stamp is invalid"));
		EXPECT_EQ(Scale, 0.f);
		EXPECT_EQ(MaxErrorPercentage, 0.f);
		EXPECT_EQ(BoundsExtensionMultiplier, 0.f);
		EXPECT_EQ(MaximumBoundsExtension, 0.f);
		EXPECT_FALSE(bStoreMovableDistances);
		EXPECT_FALSE(bIsInfinite);
		EXPECT_EQ(NearMaxLOD, 0);
		EXPECT_EQ(MidMaxLOD, 0);
		EXPECT_EQ(StackOverride, nullptr);
		EXPECT_EQ(Layer, nullptr);
		EXPECT_EQ(BlendMode, EVoxelVolumeBlendMode(0));
		EXPECT_TRUE(AdditionalLayers.IsEmpty());
		Common.ExpectReset();
	}
}

// Sends one set of values through Make and Break and expects them back bit for bit, with no
// clamping, sorting or replacement of odd input.
TEST(VoxelSculptStampLibraryTest, MakeStoresValuesUncheckedAndBreakGivesThemBack)
{
	UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();
	UVoxelVolumeLayer* Layer = NewObject<UVoxelVolumeLayer>();
	UVoxelVolumeLayer* Extra = NewObject<UVoxelVolumeLayer>();
	// The three scale factors and the three offsets all differ, so swapped axes would not go
	// unnoticed.
	const FTransform Transform(FQuat(FVector(1, 0, 0), 0.5), FVector(10, 20, 30), FVector(1, 2, 3));
	const FVoxelStampLODRange Range{2, 5};

	FVoxelVolumeSculptStampRef Stamp;
	// A mid level below the near one, a zero scale: stored as given.
	UVoxelVolumeSculptStamp_K2::Make(Stamp, 0.f, false, 2.5f, true, 10, 0, Stack, Layer, EVoxelVolumeBlendMode(1), {Extra}, 0.25f, 50.f,
		Transform, EVoxelStampBehavior::AffectShape, -3, 4.f, FVoxelMetadataOverrides(), MakeSeed(TEXT("Abc")), Range, true, true);
	ASSERT_TRUE(Stamp.GetSculptStamp());
	// Make only fills the reference; registering the stamp is a separate step.
	EXPECT_FALSE(Stamp.IsRegistered());

	// Each of these locals starts at a value other than the one given to Make, for example -1
	// against a scale of 0, so a match proves that Break wrote it.
	float Scale = -1.f, MaxErrorPercentage = -1.f, BoundsExtensionMultiplier = -1.f, MaximumBoundsExtension = -1.f;
	bool bStoreMovableDistances = true, bIsInfinite = false;
	int32 NearMaxLOD = -1, MidMaxLOD = -1;
	UVoxelLayerStack* StackOverride = nullptr;
	UVoxelVolumeLayer* OutLayer = nullptr;
	EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode(0);
	TArray<UVoxelVolumeLayer*> AdditionalLayers;
	FCommonOutputs Common;
	FStampLog Log;
	UVoxelVolumeSculptStamp_K2::Break(Stamp, Scale, bStoreMovableDistances, MaxErrorPercentage, bIsInfinite, NearMaxLOD, MidMaxLOD, StackOverride, OutLayer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension,
		Common.Transform, Common.Behavior, Common.Priority, Common.Smoothness, Common.MetadataOverrides, Common.StampSeed, Common.LODRange, Common.bDisableStampSelection, Common.bApplyOnVoid);
	// A reference that holds a stamp is broken without a message, however unusual its values are.
	EXPECT_TRUE(Log.Messages.IsEmpty());
	EXPECT_EQ(Scale, 0.f);
	EXPECT_FALSE(bStoreMovableDistances);
	EXPECT_EQ(MaxErrorPercentage, 2.5f);
	EXPECT_TRUE(bIsInfinite);
	EXPECT_EQ(NearMaxLOD, 10);
	// Near is 10 and mid is 0: the pair comes back in that order, neither raised nor swapped.
	EXPECT_EQ(MidMaxLOD, 0);
	EXPECT_EQ(StackOverride, Stack);
	EXPECT_EQ(OutLayer, Layer);
	EXPECT_EQ(BlendMode, EVoxelVolumeBlendMode(1));
	ASSERT_EQ(AdditionalLayers.Num(), 1);
	// Pointers are compared, so it has to be the same layer object and not a duplicate of it.
	EXPECT_EQ(AdditionalLayers[0], Extra);
	EXPECT_EQ(BoundsExtensionMultiplier, 0.25f);
	EXPECT_EQ(MaximumBoundsExtension, 50.f);
	EXPECT_TRUE(Common.Transform.Equals(Transform, 0.0));
	EXPECT_EQ(Common.Behavior, EVoxelStampBehavior::AffectShape);
	EXPECT_EQ(Common.Priority, -3);
	EXPECT_EQ(Common.Smoothness, 4.f);
	EXPECT_EQ(Common.StampSeed.Seed, TEXT("Abc"));
	EXPECT_EQ(Common.LODRange.Min, 2);
	EXPECT_EQ(Common.LODRange.Max, 5);
	EXPECT_TRUE(Common.bDisableStampSelection);
	EXPECT_TRUE(Common.bApplyOnVoid);

	// The height twin, through its getters.
	FVoxelHeightSculptStampRef Height;
	// A null layer and an empty list of additional layers are accepted here as well, with the same
	// near level of 10 above a mid level of 0.
	UVoxelHeightSculptStamp_K2::Make(Height, 25.f, false, 0.5f, false, 10, 0, Stack, nullptr, EVoxelHeightBlendMode(0), {}, 0.f,
		FTransform::Identity, EVoxelStampBehavior::AffectAll, 0, 0.f, FVoxelMetadataOverrides(), FVoxelExposedSeed(), Range, false, false);
	float ScaleXY = 0.f;
	int32 HeightNear = 0, HeightMid = -1;
	UVoxelHeightSculptStamp_K2::GetScaleXY(Height, ScaleXY);
	UVoxelHeightSculptStamp_K2::GetNearMaxLOD(Height, HeightNear);
	UVoxelHeightSculptStamp_K2::GetMidMaxLOD(Height, HeightMid);
	EXPECT_EQ(ScaleXY, 25.f);
	EXPECT_EQ(HeightNear, 10);
	EXPECT_EQ(HeightMid, 0);
}

// Copying a reference shares its holder, so a change made through one is seen through the other.
// MakeCopy gives a stamp of its own that later changes do not reach.
TEST(VoxelSculptStampLibraryTest, SettersShowThroughEveryCopyButNotThroughMadeCopies)
{
	// Const covers the reference only: the setter below still changes the stamp behind it.
	const FVoxelHeightSculptStampRef Stamp;
	const FVoxelHeightSculptStampRef OlderCopy = Stamp;
	FVoxelHeightSculptStampRef MadeCopy;
	// Taken before the setter runs; a copy made afterwards would hold 42 as well and prove
	// nothing.
	UVoxelHeightSculptStamp_K2::MakeCopy(Stamp, MadeCopy);

	FVoxelHeightSculptStampRef OutStamp;
	UVoxelHeightSculptStamp_K2::SetScaleXY(Stamp, OutStamp, 42.f);
	EXPECT_TRUE(OutStamp == Stamp) << "OutStamp is the input reference";

	float Seen = 0.f;
	UVoxelHeightSculptStamp_K2::GetScaleXY(OlderCopy, Seen);
	EXPECT_EQ(Seen, 42.f);
	UVoxelHeightSculptStamp_K2::GetScaleXY(MadeCopy, Seen);
	// Stamp was default-made, so its separate copy must still have the default scale. Reading that
	// from a fresh stamp keeps the test valid if the default changes. Seen holds 42 from the read
	// above, so a getter that wrote nothing would fail here.
	EXPECT_EQ(Seen, FVoxelHeightSculptStamp().ScaleXY);

	const FVoxelVolumeSculptStampRef Volume;
	const FVoxelVolumeSculptStampRef VolumeCopy = Volume;
	FVoxelVolumeSculptStampRef VolumeOut;
	UVoxelVolumeSculptStamp_K2::SetStoreMovableDistances(Volume, VolumeOut, false);
	// The same variable is input and output, as in a chain of setters; the setter has to cope with
	// its two reference arguments being one object.
	UVoxelVolumeSculptStamp_K2::SetMidMaxLOD(VolumeOut, VolumeOut, 9);
	bool bMovable = true;
	int32 Mid = 0;
	// Both values are read through the copy taken before the two setters, so they show that each
	// setter in the chain reached the shared stamp.
	UVoxelVolumeSculptStamp_K2::GetStoreMovableDistances(VolumeCopy, bMovable);
	UVoxelVolumeSculptStamp_K2::GetMidMaxLOD(VolumeCopy, Mid);
	EXPECT_FALSE(bMovable);
	EXPECT_EQ(Mid, 9);
}

TEST(VoxelSculptStampLibraryTest, CastsShareTheHolderOfTheirOwnKindOnly)
{
	const FVoxelVolumeSculptStampRef Volume;
	FStampLog Log;

	// Starts at the opposite of the expected result, so the failing cast has to write it.
	EVoxelStampCastResult Result = EVoxelStampCastResult::CastSucceeded;
	// A default-constructed return value would hold a stamp and look usable, so a failed cast has
	// to return a reference that was explicitly emptied.
	const FVoxelHeightSculptStampRef Wrong = UVoxelHeightSculptStamp_K2::CastToHeightSculptStamp(Volume, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	EXPECT_FALSE(Wrong.IsValid()) << "empty, not a default stamp";

	const FVoxelVolumeSculptStampRef Right = UVoxelVolumeSculptStamp_K2::CastToVolumeSculptStamp(Volume, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);
	EXPECT_TRUE(Right == Volume);
	FVoxelVolumeSculptStampRef Out;
	// Written through the cast reference and read through the original: 7 arrives only if the cast
	// shares the holder and does not copy the stamp.
	UVoxelVolumeSculptStamp_K2::SetScale(Right, Out, 7.f);
	float Scale = 0.f;
	UVoxelVolumeSculptStamp_K2::GetScale(Volume, Scale);
	EXPECT_EQ(Scale, 7.f);

	// With no stamp inside there is no kind to match, so the cast fails. Result still says
	// succeeded from the cast before, which makes the change visible.
	UVoxelVolumeSculptStamp_K2::CastToVolumeSculptStamp(MakeEmpty<FVoxelStampRef>(), Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	// Holds a default stamp at first, so MakeCopy must empty it and not leave it as it was.
	FVoxelVolumeSculptStampRef EmptyCopy;
	UVoxelVolumeSculptStamp_K2::MakeCopy(MakeEmpty<FVoxelVolumeSculptStampRef>(), EmptyCopy);
	EXPECT_FALSE(EmptyCopy.IsValid());
	EXPECT_TRUE(Log.Messages.IsEmpty()) << "casts and copies report nothing";
}

// The other tests build on this: it is why MakeEmpty exists, and why an output reference is never
// empty by accident.
TEST(VoxelSculptStampLibraryTest, DefaultReferencesHoldAStamp)
{
	EXPECT_TRUE(FVoxelHeightSculptStampRef().GetSculptStamp());
	EXPECT_TRUE(FVoxelVolumeSculptStampRef().GetSculptStamp());
}

TEST(VoxelSculptStampLibraryTest, GettersAndSettersOfAnEmptyReferenceReportAndChangeNothing)
{
	const FVoxelHeightSculptStampRef Height = MakeEmpty<FVoxelHeightSculptStampRef>();
	const FVoxelVolumeSculptStampRef Volume = MakeEmpty<FVoxelVolumeSculptStampRef>();
	UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();

	// Each getter starts from a non-zero output; each setter must still hand back its input.
	const TArray<TPair<const char*, TFunction<double()>>> Getters = {
		{"GetScaleXY", [&] { float V = 1.f; UVoxelHeightSculptStamp_K2::GetScaleXY(Height, V); return double(V); }},
		{"GetStoreRelativeHeights", [&] { bool V = true; UVoxelHeightSculptStamp_K2::GetStoreRelativeHeights(Height, V); return double(V); }},
		{"GetTargetPrecision", [&] { float V = 1.f; UVoxelHeightSculptStamp_K2::GetTargetPrecision(Height, V); return double(V); }},
		{"GetIsInfinite (height)", [&] { bool V = true; UVoxelHeightSculptStamp_K2::GetIsInfinite(Height, V); return double(V); }},
		{"GetNearMaxLOD (height)", [&] { int32 V = 1; UVoxelHeightSculptStamp_K2::GetNearMaxLOD(Height, V); return double(V); }},
		{"GetMidMaxLOD (height)", [&] { int32 V = 1; UVoxelHeightSculptStamp_K2::GetMidMaxLOD(Height, V); return double(V); }},
		{"GetStackOverride (height)", [&] { UVoxelLayerStack* V = Stack; UVoxelHeightSculptStamp_K2::GetStackOverride(Height, V); return double(V != nullptr); }},
		{"GetScale", [&] { float V = 1.f; UVoxelVolumeSculptStamp_K2::GetScale(Volume, V); return double(V); }},
		{"GetStoreMovableDistances", [&] { bool V = true; UVoxelVolumeSculptStamp_K2::GetStoreMovableDistances(Volume, V); return double(V); }},
		{"GetMaxErrorPercentage", [&] { float V = 1.f; UVoxelVolumeSculptStamp_K2::GetMaxErrorPercentage(Volume, V); return double(V); }},
		{"GetIsInfinite (volume)", [&] { bool V = true; UVoxelVolumeSculptStamp_K2::GetIsInfinite(Volume, V); return double(V); }},
		{"GetNearMaxLOD (volume)", [&] { int32 V = 1; UVoxelVolumeSculptStamp_K2::GetNearMaxLOD(Volume, V); return double(V); }},
		{"GetMidMaxLOD (volume)", [&] { int32 V = 1; UVoxelVolumeSculptStamp_K2::GetMidMaxLOD(Volume, V); return double(V); }},
		{"GetStackOverride (volume)", [&] { UVoxelLayerStack* V = Stack; UVoxelVolumeSculptStamp_K2::GetStackOverride(Volume, V); return double(V != nullptr); }},
	};
	// Every getter returns its output as a double, a pointer as 1 or 0 for set or null, so one
	// comparison serves all types. An untouched bool, for instance, would give 1.0.
	for (const auto& Getter : Getters)
	{
		SCOPED_TRACE(Getter.Key);
		// A new log for each getter, so that the count of one belongs to that call alone.
		FStampLog Log;
		EXPECT_EQ(Getter.Value(), 0.0);
		EXPECT_EQ(Log.NumInvalid(), 1);
	}

	// Declared after the loop so that it counts only the two setter calls below, which makes the
	// expected total two.
	FStampLog Log;
	// Holds its own default stamp until the setter replaces it with the empty input, so the
	// equality below cannot hold by chance.
	FVoxelHeightSculptStampRef HeightOut;
	UVoxelHeightSculptStamp_K2::SetStackOverride(Height, HeightOut, Stack);
	EXPECT_TRUE(HeightOut == Height);
	FVoxelVolumeSculptStampRef VolumeOut;
	UVoxelVolumeSculptStamp_K2::SetNearMaxLOD(Volume, VolumeOut, 4);
	EXPECT_TRUE(VolumeOut == Volume);
	EXPECT_FALSE(Volume.IsValid()) << "a setter makes no stamp";
	EXPECT_EQ(Log.NumInvalid(), 2);
}
