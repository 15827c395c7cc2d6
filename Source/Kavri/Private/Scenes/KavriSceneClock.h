#pragma once

#include "CoreMinimal.h"

// The headless run's game clock, on which the scenes set their steps. A step is set at a game
// time, given as the frame it comes at at the reference rate of 30 fps (frame 30 is 1 s of game
// time), so that a run at the default rate does each step at the frame it names. A step runs at
// the first frame at or after its time, and at a later frame than every step set at an earlier
// time: at 30 fps each comes at its frame; at a lower rate steps that would share a frame keep
// their order, a frame apart; at a higher rate they come at the same game time, more frames apart.
// Steps register at start-up (a static FKavriSceneStep each), so the clock knows them all before
// the first frame and can say at which frame one the run ended before was due.
//
//     const FKavriSceneStep GFlatten(TEXT("the flatten"), 10);    // at namespace scope
//     FKavriSceneClock::Tick(DeltaSeconds);                       // first thing in a scene's world tick
//     if (GFlatten.IsDue()) { Flatten(); }                        // in its frame alone
//     if (!GFlatten.HasCome()) { Scene.NotReached(GFlatten.Name, GFlatten.GetFrame()); }
//
// The first Tick of an engine frame advances the clock, the others in that frame do nothing, so
// every scene may call it in any order. Game thread.
struct FKavriSceneClock
{
	static constexpr double ReferenceFps = 30.0;

	static constexpr double SecondsAt(const int32 FrameAtReference)
	{
		return FrameAtReference / ReferenceFps;
	}

	static void Tick(float DeltaSeconds);
	// Frames and game seconds since the run's first frame.
	static int32 GetFrame();
	static double GetSeconds();
	// Whether the run's game time has come to FrameAtReference's (frame 30 is 1 s), and the frame
	// that time comes at (this frame's or a later one) for a time that is no registered step.
	static bool HasReached(int32 FrameAtReference);
	static int32 GetFrameAt(int32 FrameAtReference);
	// True in the frame in which another Period (given as frames at the reference rate) of game
	// time has passed: at 30 fps every Period frames.
	static bool IsEvery(int32 PeriodAtReference);
	static void Reset();
};

// A step of a scene on the clock. Registers at construction: a namespace-scope constant.
struct FKavriSceneStep
{
	// What a summary line calls it: "the flatten".
	const TCHAR* Name;
	int32 FrameAtReference;

	FKavriSceneStep(const TCHAR* InName, int32 InFrameAtReference);

	// True in the frame the step runs at.
	bool IsDue() const;
	// Whether its frame has come, this one included.
	bool HasCome() const;
	// The frame it ran at, or the one it is due at.
	int32 GetFrame() const;
};
