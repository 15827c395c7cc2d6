/*
 * Joins equal texts noted on consecutive frames into one run and prints it once End closes it; a
 * FirstFrame below 0 means that no run is open, and End then prints nothing.
 */
#include "Scenes/KavriRepeatedLine.h"

void FKavriRepeatedLine::Note(const int32 Frame, const FString& InText)
{
	++NumFrames;
	if (FirstFrame >= 0 && Frame == LastFrame + 1 && InText == Text)
	{
		LastFrame = Frame;
		return;
	}
	End();
	Text = InText;
	FirstFrame = Frame;
	LastFrame = Frame;
}

void FKavriRepeatedLine::End()
{
	if (FirstFrame < 0)
	{
		return;
	}
	if (FirstFrame == LastFrame)
	{
		Print(FString::Printf(TEXT("%s at frame %d"), *Text, FirstFrame));
	}
	else
	{
		Print(FString::Printf(TEXT("%s from frame %d to %d, %d frames"), *Text, FirstFrame, LastFrame, LastFrame - FirstFrame + 1));
	}
	FirstFrame = -1;
	LastFrame = -1;
	Text.Reset();
}
