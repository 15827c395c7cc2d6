// A scene's line that would repeat every frame comes out once per run of frames, with the frames
// it held, when its text changes, when it stops holding, or at the end.

#include "Scenes/KavriRepeatedLine.h"

#include <gtest/gtest.h>

TEST(KavriRepeatedLine, PrintsEachRunOfFramesOnceWithItsFrames)
{
	TArray<FString> Printed;
	FKavriRepeatedLine Line([&Printed](const FString& Text) { Printed.Add(Text); });

	for (int32 Frame = 251; Frame <= 600; ++Frame)
	{
		Line.Note(Frame, TEXT("the sweep hit nothing"));
	}
	EXPECT_EQ(Printed.Num(), 0) << "nothing until the run ends";
	Line.End();
	Line.End();
	ASSERT_EQ(Printed.Num(), 1);
	EXPECT_EQ(Printed[0], TEXT("the sweep hit nothing from frame 251 to 600, 350 frames"));

	// A gap, another text, a single frame: each ends the run before.
	Printed.Reset();
	Line.Note(10, TEXT("a"));
	Line.Note(11, TEXT("a"));
	Line.Note(13, TEXT("a"));
	Line.Note(14, TEXT("b"));
	Line.End();
	const TArray<FString> Expected = {TEXT("a from frame 10 to 11, 2 frames"), TEXT("a at frame 13"), TEXT("b at frame 14")};
	EXPECT_EQ(Printed, Expected);
	EXPECT_EQ(Line.GetNumFrames(), 354);
}
