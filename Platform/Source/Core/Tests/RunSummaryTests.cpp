#include "Misc/RunSummary.h"

#include <gtest/gtest.h>

TEST(RunSummary, ScenesKeepTheirOrderAndALaterReportReplacesTheLine)
{
	FRunSummary::Reset();
	FRunSummary::FScene Walker(TEXT("walker"));
	Walker.What = TEXT("flattened at frame 10");
	FRunSummary::Report(Walker);
	FRunSummary::FScene Render(TEXT("render"));
	Render.What = TEXT("12 chunks meshed");
	Render.Expect(true, TEXT("never recorded"));
	FRunSummary::Report(Render);
	EXPECT_EQ(FRunSummary::GetNumFailedScenes(), 0);

	Walker.What = TEXT("flattened at frame 10, loaded at 30");
	Walker.Expect(false, TEXT("the loaded root is not the saved one"));
	Walker.Expect(false, TEXT("the save is not valid"));
	FRunSummary::Report(Walker);

	const TArray<FRunSummary::FScene> Scenes = FRunSummary::GetScenes();
	ASSERT_EQ(Scenes.Num(), 2);
	EXPECT_EQ(Scenes[0].ToString(60), TEXT("walker: flattened at frame 10, loaded at 30: failed: the loaded root is not the saved one; the save is not valid"));
	EXPECT_EQ(Scenes[1].ToString(60), TEXT("render: 12 chunks meshed: ok"));
	EXPECT_EQ(FRunSummary::GetNumFailedScenes(), 1);

	// A step's line: a failure given, or none.
	FRunSummary::Report(TEXT("render"), TEXT("12 chunks meshed"), TEXT("the refinement did not end"));
	FRunSummary::Report(TEXT("walker"), TEXT("loaded at 30"));
	EXPECT_EQ(FRunSummary::GetScenes()[1].ToString(60), TEXT("render: 12 chunks meshed: failed: the refinement did not end"));
	EXPECT_EQ(FRunSummary::GetScenes()[0].ToString(60), TEXT("walker: loaded at 30: ok"));

	FRunSummary::Reset();
	EXPECT_EQ(FRunSummary::GetScenes().Num(), 0);
}

TEST(RunSummary, AStepTheRunEndedBeforeIsSaidAndAFailureStillWins)
{
	struct FCase
	{
		const TCHAR* Step;
		int32 StepFrame;
		bool bFails;
		const TCHAR* Line;
	};
	const FCase Cases[] = {
		{TEXT("the save"), 20, false, TEXT("sculpt: flattened: not reached: the run ended at frame 12 before the save at frame 20")},
		// A step that waits on work has no frame of its own.
		{TEXT("the chunks shown"), -1, false, TEXT("sculpt: flattened: not reached: the run ended at frame 12 before the chunks shown")},
		{TEXT("the save"), 20, true, TEXT("sculpt: flattened: failed: the flatten missed")},
	};
	for (const FCase& Case : Cases)
	{
		FRunSummary::Reset();
		FRunSummary::FScene Scene(TEXT("sculpt"));
		Scene.What = TEXT("flattened");
		Scene.NotReached(Case.Step, Case.StepFrame);
		// The first step not reached is the one said.
		Scene.NotReached(TEXT("the load"), 30);
		Scene.Expect(!Case.bFails, TEXT("the flatten missed"));
		FRunSummary::Report(Scene);
		EXPECT_EQ(FRunSummary::GetScenes()[0].ToString(12), Case.Line);
		EXPECT_EQ(FRunSummary::GetNumFailedScenes(), Case.bFails ? 1 : 0) << TCHAR_TO_UTF8(Case.Line);
	}
	FRunSummary::Reset();
}

TEST(RunSummary, AnAnnouncedSceneIsListedInItsPlaceAndFailsUntilItReports)
{
	FRunSummary::Reset();
	FRunSummary::Announce(TEXT("crowd"));
	FRunSummary::Announce(TEXT("sculpt tool"));
	FRunSummary::Announce(TEXT("crowd"));
	FRunSummary::Report(TEXT("pbd"), TEXT("live fluid"));
	FRunSummary::Report(TEXT("crowd"), TEXT("200 ranked"));

	const TArray<FRunSummary::FScene> Scenes = FRunSummary::GetScenes();
	ASSERT_EQ(Scenes.Num(), 3);
	EXPECT_EQ(Scenes[0].ToString(1), TEXT("crowd: 200 ranked: ok"));
	EXPECT_EQ(Scenes[1].ToString(1), TEXT("sculpt tool: asked for, but it never reported: failed: the scene could not be set up"));
	EXPECT_EQ(Scenes[2].ToString(1), TEXT("pbd: live fluid: ok"));
	EXPECT_EQ(FRunSummary::GetNumFailedScenes(), 1);

	FRunSummary::Report(TEXT("sculpt tool"), TEXT("a sphere sculpted"));
	EXPECT_EQ(FRunSummary::GetNumFailedScenes(), 0);
	FRunSummary::Reset();
}
