#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// What each scene of a headless run did and whether what it promises held. A scene reports as the
// run closes; the launcher prints one line per scene after the frames, in the order they came, and
// the run fails when a scene did. A scene that reports again replaces its line.
//
//     FRunSummary::FScene Scene(TEXT("collision"));
//     Scene.What = FString::Printf(TEXT("%d sweeps hit the terrain, %d missed"), Hits, Misses);
//     Scene.Expect(Misses == 0, FString::Printf(TEXT("%d sweeps found no ground"), Misses));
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

		explicit FScene(const FString& InName)
			: Name(InName)
		{
		}

		// Records Failure unless bHolds.
		void Expect(bool bHolds, const FString& Failure);

		bool IsOk() const
		{
			return Failures.Num() == 0;
		}

		// "collision: 600 sweeps hit the terrain, 0 missed: ok", or ": failed: ..." with each failure.
		FString ToString() const;
	};

	static void Report(const FScene& Scene);
	// The line of a scene with at most one failure, empty when none: a scene that reports each step.
	static void Report(const FString& Scene, const FString& What, const FString& Failure = FString());
	static TArray<FScene> GetScenes();
	static int32 GetNumFailedScenes();
	// Forgets every scene: for tests.
	static void Reset();
};
