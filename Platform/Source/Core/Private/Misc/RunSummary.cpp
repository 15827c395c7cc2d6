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
		static FReportedScenes Reported;
		return Reported;
	}
}

void FRunSummary::FScene::Expect(const bool bHolds, const FString& Failure)
{
	if (!bHolds)
	{
		Failures.Add(Failure);
	}
}

FString FRunSummary::FScene::ToString() const
{
	FString Line = Name + TEXT(": ") + What;
	if (IsOk())
	{
		return Line + TEXT(": ok");
	}
	Line += TEXT(": failed: ");
	for (int32 Index = 0; Index < Failures.Num(); ++Index)
	{
		Line += (Index > 0 ? TEXT("; ") : TEXT("")) + Failures[Index];
	}
	return Line;
}

void FRunSummary::Report(const FScene& Scene)
{
	FReportedScenes& Reported = GetReported();
	std::scoped_lock Lock(Reported.Mutex);
	for (FScene& Existing : Reported.Scenes)
	{
		if (Existing.Name == Scene.Name)
		{
			Existing = Scene;
			return;
		}
	}
	Reported.Scenes.Add(Scene);
}

void FRunSummary::Report(const FString& Name, const FString& What, const FString& Failure)
{
	FScene Scene(Name);
	Scene.What = What;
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
