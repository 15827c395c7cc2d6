/*
 * Exercises the static stamp library functions on plain references and, in the last test, on a
 * stamp that an actor has registered. Results come back through out parameters, so several of
 * these are seeded with a value that differs from the expected one and a missing write shows.
 * FStampMessageLog collects the reports, and the tests count them to tell a refused call from a
 * silent one. In the registered case, changes reach the manager's listeners through a flush, so
 * the test flushes between steps.
 */
#include "StampComponentTestUtilities.h"

#include "Stamps/VoxelHeightStamp_K2.h"
#include "Stamps/VoxelStamp_K2.h"
#include "Stamps/VoxelVolumeStamp_K2.h"
#include "Stamps/ScopedStampBinding.h"

TEST(VoxelStampBlueprintLibraryTest, GettersOfAnEmptyReferenceReportAndGiveDefaults)
{
	const FVoxelStampRef Empty;
	FStampMessageLog Log;

	// For an empty reference the getter must overwrite this with Min = 2147483647 and Max =
	// -2147483648, an inverted range that holds no level.
	FVoxelStampLODRange Range{0, 0};
	UVoxelStamp_K2::GetLODRange(Empty, Range);
	EXPECT_EQ(Range.Min, 2147483647);
	EXPECT_EQ(Range.Max, -2147483648ll);
	FTransform Transform(FVector(1, 2, 3));
	UVoxelStamp_K2::GetTransform(Empty, Transform);
	EXPECT_TRUE(Transform.Equals(FTransform::Identity));
	int32 Priority = 5;
	UVoxelStamp_K2::GetPriority(Empty, Priority);
	EXPECT_EQ(Priority, 0);
	EXPECT_FALSE(UVoxelStamp_K2::HasBehavior(Empty, EVoxelStampBehavior::None));

	// Four calls give four reports: HasBehavior reports as well, even when asked about None.
	ASSERT_EQ(Log.Messages.Num(), 4);
	for (const FString& Message : Log.Messages)
	{
		EXPECT_EQ(Message, TEXT("Stamp is invalid"));
	}
}

TEST(VoxelStampBlueprintLibraryTest, SettersEditTheSharedStampInPlace)
{
	FVoxelStampRef Stamp(FVoxelVolumeStamp{});
	FVoxelStampRef First;
	FVoxelStampRef Second;
	// First receives Stamp's holder and is the input of the next setter, so the 9 written through
	// First can be read back through Stamp.
	UVoxelStamp_K2::SetSmoothness(Stamp, First, 5.f);
	UVoxelStamp_K2::SetPriority(First, Second, 9);
	int32 Priority = 0;
	UVoxelStamp_K2::GetPriority(Stamp, Priority);
	EXPECT_EQ(Priority, 9) << "every OutStamp shares the one stamp";
	EXPECT_EQ(Second, Stamp);

	FVoxelStampRef Copy;
	UVoxelStamp_K2::MakeCopy(Stamp, Copy);
	FVoxelStampRef Out;
	UVoxelStamp_K2::SetPriority(Copy, Out, 1);
	UVoxelStamp_K2::GetPriority(Stamp, Priority);
	EXPECT_EQ(Priority, 9) << "a copy's edits stay with the copy";

	EVoxelStampBehavior Behavior = EVoxelStampBehavior::None;
	// Taking this flag out leaves 5 (binary 101) and adding it back gives 7 (binary 111), so it is
	// the bit of value 2. With 5 set, HasBehavior still refuses AffectAll: a partial match is not
	// enough.
	UVoxelStamp_K2::RemoveBehavior(Stamp, Out, EVoxelStampBehavior::AffectSurfaceType);
	UVoxelStamp_K2::GetBehavior(Stamp, Behavior);
	EXPECT_EQ(uint8(Behavior), 5);
	EXPECT_FALSE(UVoxelStamp_K2::HasBehavior(Stamp, EVoxelStampBehavior::AffectAll));
	UVoxelStamp_K2::AddBehavior(Stamp, Out, EVoxelStampBehavior::AffectSurfaceType);
	UVoxelStamp_K2::GetBehavior(Stamp, Behavior);
	EXPECT_EQ(uint8(Behavior), 7);

	FStampMessageLog Log;
	const FVoxelStampRef Empty;
	// Out still shares Stamp's holder from AddBehavior, so the equality below holds only if the
	// setter assigns Out even when it refuses the input.
	UVoxelStamp_K2::SetSmoothness(Empty, Out, 1.f);
	EXPECT_EQ(Out, Empty) << "OutStamp shares the empty input's holder";
	EXPECT_EQ(Log.Messages, TArray<FString>{TEXT("Stamp is invalid")});
}

TEST(VoxelStampBlueprintLibraryTest, CastsAndTypedSettersReachOnlyTheirKind)
{
	FStampMessageLog Log;
	const FVoxelStampRef Height(FVoxelHeightStamp{});
	// Seeded with the opposite of the first expected result, so a failing cast has to write it.
	EVoxelStampCastResult Result = EVoxelStampCastResult::CastSucceeded;
	const FVoxelVolumeStampRef AsVolume = UVoxelVolumeStamp_K2::CastToVolumeStamp(Height, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	EXPECT_FALSE(AsVolume.IsValid());
	const FVoxelHeightStampRef AsHeight = UVoxelHeightStamp_K2::CastToHeightStamp(Height, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);
	EXPECT_EQ(Log.Messages.Num(), 0) << "casts never report";

	FVoxelHeightStampRef Out;
	UVoxelHeightStamp_K2::SetBlendMode(AsHeight, Out, EVoxelHeightBlendMode::Override);
	EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;
	UVoxelHeightStamp_K2::GetBlendMode(AsHeight, BlendMode);
	EXPECT_EQ(BlendMode, EVoxelHeightBlendMode::Override);

	FVoxelVolumeStampRef VolumeOut;
	// AsVolume is empty after the failed cast, so the setter and the getter report once each,
	// which makes the two messages counted below.
	UVoxelVolumeStamp_K2::SetMaximumBoundsExtension(AsVolume, VolumeOut, 5.f);
	float Extension = 1.f;
	UVoxelVolumeStamp_K2::GetMaximumBoundsExtension(AsVolume, Extension);
	EXPECT_EQ(Extension, 0.f);
	EXPECT_EQ(Log.Messages.Num(), 2);
}

TEST(VoxelStampBlueprintLibraryTest, MetadataOverridesAppendAndRefuseNull)
{
	const FVoxelStampRef Stamp(FVoxelHeightStamp{});
	FVoxelStampRef Out;
	UVoxelFloatMetadata* Metadata = NewObject<UVoxelFloatMetadata>();
	UVoxelStamp_K2::AddFloatMetadataOverride(Stamp, Out, Metadata, 1.f);
	UVoxelStamp_K2::AddFloatMetadataOverride(Stamp, Out, Metadata, 2.f);
	FVoxelMetadataOverrides Overrides;
	UVoxelStamp_K2::GetMetadataOverrides(Stamp, Overrides);
	EXPECT_EQ(Overrides.Overrides.Num(), 2) << "no replacement";

	FStampMessageLog Log;
	// The null is refused before anything is appended, so the count stays at 2.
	UVoxelStamp_K2::AddFloatMetadataOverride(Stamp, Out, nullptr, 3.f);
	EXPECT_EQ(Log.Messages, TArray<FString>{TEXT("Metadata is null")});
	UVoxelStamp_K2::GetMetadataOverrides(Stamp, Overrides);
	EXPECT_EQ(Overrides.Overrides.Num(), 2);
}

TEST_F(FStampComponentTest, ASetterSendsOneUpdateOnlyWhenRegistered)
{
	Actor->SetStamp(MakeHeightStamp());
	const FVoxelStampRef Registered = Actor->GetStamp();
	// Delivers the registration itself before the binding exists; otherwise it would be counted
	// along with the setter's update.
	ASSERT_TRUE(Flush());
	int32 NumChanged = 0;
	const FScopedStampBinding Binding(Manager(), [&] { ++NumChanged; });

	FVoxelStampRef Out;
	UVoxelStamp_K2::SetPriority(Registered, Out, 4);
	EXPECT_TRUE(Flush());
	EXPECT_EQ(NumChanged, 1);
	EXPECT_EQ(FVoxelStampRef::GetRuntime(Registered)->GetStamp().Priority, 4);

	const FVoxelStampRef Unregistered = MakeHeightStamp();
	UVoxelStamp_K2::SetPriority(Unregistered, Out, 4);
	EXPECT_FALSE(Flush()) << "an unregistered stamp is only changed";
	EXPECT_EQ(NumChanged, 1);
}
