/*
 * Pins the default voxel settings, from the flags and layer paths to the ordered list of curve
 * templates, so that a changed default shows up as a failure.
 */
#include "Startup/VoxelSettings.h"

#include <gtest/gtest.h>

TEST(VoxelSettings, AFreshProjectReadsTheDefaults)
{
	// This is the class default object, into which Unreal loads config values, so a project config
	// that overrides one of these settings would fail the test.
	const UVoxelSettings* Settings = GetDefault<UVoxelSettings>();
	ASSERT_TRUE(Settings);
	EXPECT_TRUE(Settings->bEnableAutoStampActorLabeling);
	EXPECT_EQ(Settings->StampActorLabelFormat, TEXT("{Identifier} {BlendMode} {Layer} {Priority} {Type}"));
	EXPECT_FALSE(Settings->bDisableMegaMaterialCacheAutoSave);
	EXPECT_FALSE(Settings->bDisableMegaMaterialAutoRecompile);
	EXPECT_FALSE(Settings->bDisableAutomaticPriority);
	EXPECT_TRUE(Settings->bRegenerateSeedOnStampDuplicate);
	EXPECT_EQ(Settings->DefaultHeightLayer.ToString(), TEXT("/Dized/Default/DefaultHeightLayer.DefaultHeightLayer"));
	EXPECT_EQ(Settings->DefaultVolumeLayer.ToString(), TEXT("/Dized/Default/DefaultVolumeLayer.DefaultVolumeLayer"));
	EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("Dized")));
	EXPECT_EQ(Settings->GetClass()->GetConfigName(), FName(TEXT("Engine")));

	const TCHAR* const Names[] = {
		TEXT("LinearRampUp"),
		TEXT("LinearRampDown"),
		TEXT("LinearRampDownUp"),
		TEXT("DropOff"),
		TEXT("EaseIn"),
		TEXT("PulseOut"),
		TEXT("SmoothRampUp"),
		TEXT("SmoothRampDown"),
		TEXT("RampUpDown"),
	};
	// Stops on a different count, since the loop uses one index for both arrays.
	ASSERT_EQ(Settings->CurveTemplates.Num(), int32(UE_ARRAY_COUNT(Names)));
	for (int32 Index = 0; Index < Settings->CurveTemplates.Num(); ++Index)
	{
		const FVoxelInlineCurveTemplate& Template = Settings->CurveTemplates[Index];
		EXPECT_TRUE(Template.DisplayNameOverride.IsEmpty());
		// Order matters: index 3 must be /Dized/CurveTemplates/DropOff.DropOff.
		EXPECT_EQ(Template.CurveAsset.ToString(), FString::Printf(TEXT("/Dized/CurveTemplates/%s.%s"), Names[Index], Names[Index])) << Index;
	}
}
