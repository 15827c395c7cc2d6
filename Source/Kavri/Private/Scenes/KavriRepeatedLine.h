#pragma once

#include "CoreMinimal.h"

// A line a scene would print frame after frame, printed once for each run of frames it repeats
// over, with the frames it held: when its text changes, when it stops holding, or at the end.
//
//     FKavriRepeatedLine Misses([](const FString& Line) { UE_LOG(LogKavriCollision, Display, TEXT("%s"), *Line); });
//     if (bMissed) { Misses.Note(Frame, TEXT("voxel collision: the sweep under the walker hit nothing")); }
//     else { Misses.End(); }
//     Misses.End();   // at exit: "... hit nothing from frame 251 to 600, 350 frames"
//
// A single frame prints as "... at frame 251". Game thread.
class FKavriRepeatedLine
{
public:
	explicit FKavriRepeatedLine(TFunction<void(const FString&)> InPrint)
		: Print(MoveTemp(InPrint))
	{
	}

	// The line holds on Frame: it extends the run when it follows the last frame with the same text,
	// otherwise ends the run before and starts one.
	void Note(int32 Frame, const FString& Text);
	// Prints the run, if any, and forgets it.
	void End();

	// The frames the line held on, in all runs.
	int32 GetNumFrames() const
	{
		return NumFrames;
	}

private:
	TFunction<void(const FString&)> Print;
	FString Text;
	int32 FirstFrame = -1;
	int32 LastFrame = -1;
	int32 NumFrames = 0;
};
