#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// What each scene of a headless run did and whether what it promises held. A scene the command
// line asks for announces itself as it is registered, and reports as the run closes; the launcher
// prints one line per scene after the frames, in the order each was first announced or reported,
// and the run fails when a scene did or when an announced scene never reported. A scene that reports again replaces its line. A scene whose next
// step the run ended before says so instead of ok: that is not a failure.
//
//     FRunSummary::Announce(TEXT("collision"));                  // at registration
//     FRunSummary::FScene Scene(TEXT("collision"));
//     Scene.What = FString::Printf(TEXT("%d sweeps hit the terrain, %d missed"), Hits, Misses);
//     Scene.Expect(Misses == 0, FString::Printf(TEXT("%d sweeps found no ground"), Misses));
//     Scene.NotReached(TEXT("the first path"), 150);              // when the run ended before it
//     FRunSummary::Report(Scene);
//
// Any thread.
struct FRunSummary
{
	struct FScene
	{
		FString Name;
		// What it did, in a few figures.
		FString What;
		// What did not hold; empty when the scene did all it expects.
		TArray<FString> Failures;
		// The step the run ended before, empty when it reached them all, and the frame it was due
		// at (-1 for a step that waits on work rather than for a frame).
		FString StepNotReached;
		int32 StepNotReachedFrame = -1;

		explicit FScene(const FString& InName)
			: Name(InName)
		{
		}

		// Records Failure unless bHolds.
		void Expect(bool bHolds, const FString& Failure);
		// Records that the run ended before Step (due at StepFrame, or -1); the first one counts.
		void NotReached(const FString& Step, int32 StepFrame = -1);

		bool IsOk() const
		{
			return Failures.Num() == 0;
		}

		// "collision: 600 sweeps hit the terrain, 0 missed: ok", ": failed: " with each failure, or
		// ": not reached: the run ended at frame 4 before the first path at frame 150" in a run of
		// NumFramesRun frames.
		FString ToString(int32 NumFramesRun) const;
	};

	// A scene the run will report, in the order the summary lists it; failed when it never reports.
	static void Announce(const FString& Name);
	static void Report(const FScene& Scene);
	// The line of a scene with at most one failure, empty when none: a scene that reports each step.
	static void Report(const FString& Scene, const FString& What, const FString& Failure = FString());
	// Every scene announced or reported, in the summary's order; an announced scene that did not
	// report has a failed line saying so.
	static TArray<FScene> GetScenes();
	static int32 GetNumFailedScenes();
	// Forgets every scene: for tests.
	static void Reset();
};
