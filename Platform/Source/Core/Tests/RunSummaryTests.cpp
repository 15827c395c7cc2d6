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
	EXPECT_EQ(Scenes[0].ToString(), TEXT("walker: flattened at frame 10, loaded at 30: failed: the loaded root is not the saved one; the save is not valid"));
	EXPECT_EQ(Scenes[1].ToString(), TEXT("render: 12 chunks meshed: ok"));
	EXPECT_EQ(FRunSummary::GetNumFailedScenes(), 1);

	// A step's line: a failure given, or none.
	FRunSummary::Report(TEXT("render"), TEXT("12 chunks meshed"), TEXT("the refinement did not end"));
	FRunSummary::Report(TEXT("walker"), TEXT("loaded at 30"));
	EXPECT_EQ(FRunSummary::GetScenes()[1].ToString(), TEXT("render: 12 chunks meshed: failed: the refinement did not end"));
	EXPECT_EQ(FRunSummary::GetScenes()[0].ToString(), TEXT("walker: loaded at 30: ok"));

	FRunSummary::Reset();
	EXPECT_EQ(FRunSummary::GetScenes().Num(), 0);
}
