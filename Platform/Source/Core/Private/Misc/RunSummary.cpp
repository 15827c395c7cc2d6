/*
 * Collects the outcome of each scene in a run, in one list shared by the whole process and guarded
 * by a mutex. Announce puts in a failed placeholder, which a later Report under the same name
 * replaces, so a scene that never reports counts as failed. Readers work on a copy of the list.
 */
#include "Misc/RunSummary.h"

#include <mutex>

namespace
{
	struct FReportedScenes
	{
		std::mutex Mutex;
		TArray<FRunSummary::FScene> Scenes;
	};

	FReportedScenes& GetReported()
	{
		// Built on first use, so it is ready even for calls from static initialisers.
		static FReportedScenes Reported;
		return Reported;
	}

	// The caller must hold the mutex, and the pointer holds only until Scenes changes.
	FRunSummary::FScene* Find(TArray<FRunSummary::FScene>& Scenes, const FString& Name)
	{
		for (FRunSummary::FScene& Scene : Scenes)
		{
			if (Scene.Name == Name)
			{
				return &Scene;
			}
		}
		return nullptr;
	}
}

void FRunSummary::FScene::Expect(const bool bHolds, const FString& Failure)
{
	if (!bHolds)
	{
		Failures.Add(Failure);
	}
}

void FRunSummary::FScene::NotReached(const FString& Step, const int32 StepFrame)
{
	// The first step not reached is kept; later ones are ignored.
	if (StepNotReached.IsEmpty())
	{
		StepNotReached = Step;
		StepNotReachedFrame = StepFrame;
	}
}

FString FRunSummary::FScene::ToString(const int32 NumFramesRun) const
{
	FString Line = Name + TEXT(": ") + What;
	// Failures come before an unreached step, so a scene with both reads as failed.
	if (!IsOk())
	{
		Line += TEXT(": failed: ");
		for (int32 Index = 0; Index < Failures.Num(); ++Index)
		{
			Line += (Index > 0 ? TEXT("; ") : TEXT("")) + Failures[Index];
		}
		return Line;
	}
	if (!StepNotReached.IsEmpty())
	{
		return Line + FString::Printf(TEXT(": not reached: the run ended at frame %d before %s"), NumFramesRun, *StepNotReached)
			+ (StepNotReachedFrame >= 0 ? FString::Printf(TEXT(" at frame %d"), StepNotReachedFrame) : FString());
	}
	return Line + TEXT(": ok");
}

void FRunSummary::Announce(const FString& Name)
{
	FReportedScenes& Reported = GetReported();
	std::scoped_lock Lock(Reported.Mutex);
	// A scene that has already reported keeps its result.
	if (!Find(Reported.Scenes, Name))
	{
		// Until it reports: a scene that never does could not be set up.
		FScene Scene(Name);
		Scene.What = TEXT("asked for, but it never reported");
		Scene.Expect(false, TEXT("the scene could not be set up"));
		// Added directly, because Report would lock the same std::mutex again.
		Reported.Scenes.Add(MoveTemp(Scene));
	}
}

void FRunSummary::Report(const FScene& Scene)
{
	FReportedScenes& Reported = GetReported();
	std::scoped_lock Lock(Reported.Mutex);
	if (FScene* Existing = Find(Reported.Scenes, Scene.Name))
	{
		*Existing = Scene;
		return;
	}
	Reported.Scenes.Add(Scene);
}

void FRunSummary::Report(const FString& Name, const FString& What, const FString& Failure)
{
	FScene Scene(Name);
	Scene.What = What;
	// An empty Failure means the scene passed.
	Scene.Expect(Failure.IsEmpty(), Failure);
	Report(Scene);
}

TArray<FRunSummary::FScene> FRunSummary::GetScenes()
{
	FReportedScenes& Reported = GetReported();
	std::scoped_lock Lock(Reported.Mutex);
	return Reported.Scenes;
}

int32 FRunSummary::GetNumFailedScenes()
{
	int32 Num = 0;
	for (const FScene& Scene : GetScenes())
	{
		Num += Scene.IsOk() ? 0 : 1;
	}
	return Num;
}

void FRunSummary::Reset()
{
	FReportedScenes& Reported = GetReported();
	std::scoped_lock Lock(Reported.Mutex);
	Reported.Scenes.Reset();
}
