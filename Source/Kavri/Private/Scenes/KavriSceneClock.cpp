#include "Scenes/KavriSceneClock.h"

#include "CoreGlobals.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

namespace
{
	// Every step's time, in order, each once.
	TArray<double>& GetStepTimes()
	{
		static TArray<double> Times;
		return Times;
	}

	struct FClock
	{
		int32 Frame = 0;
		double Seconds = 0.0;
		double PreviousSeconds = 0.0;
		float DeltaSeconds = 0.f;
		// The engine frame last ticked, so that a frame advances the clock once.
		uint64 TickedFrameCounter = ~uint64(0);
		// The steps that have come: their times' first indices, and the frame each came at.
		int32 NumStepsCome = 0;
		TArray<int32> StepFrames;
	};
	FClock GClock;

	// The float frame steps summed in double drift from the reference times by a few parts in 1e8.
	double Tolerance(const double Seconds)
	{
		return 1e-6 * FMath::Max(Seconds, 1.0);
	}

	// Until the first frame, the step the launcher will take.
	double GetDelta()
	{
		if (GClock.DeltaSeconds > 0.f)
		{
			return GClock.DeltaSeconds;
		}
		double Fps = FKavriSceneClock::ReferenceFps;
		FParse::Value(FCommandLine::Get(), TEXT("-fps="), Fps);
		return Fps > 0.0 ? double(float(1.0 / Fps)) : 1.0 / FKavriSceneClock::ReferenceFps;
	}

	// The first frame from this one on at which the game time reaches Seconds.
	int32 PredictFrame(const double Seconds)
	{
		const double Left = Seconds - GClock.Seconds - Tolerance(Seconds);
		return Left <= 0.0 ? GClock.Frame : GClock.Frame + FMath::Max(1, int32(FMath::Min(FMath::CeilToDouble(Left / GetDelta()), double(MAX_int32 / 2))));
	}

	int32 FindStep(const double Seconds)
	{
		return GetStepTimes().IndexOfByKey(Seconds);
	}
}

void FKavriSceneClock::Tick(const float DeltaSeconds)
{
	if (GClock.TickedFrameCounter == GFrameCounter)
	{
		return;
	}
	GClock.TickedFrameCounter = GFrameCounter;
	GClock.Frame++;
	GClock.PreviousSeconds = GClock.Seconds;
	GClock.Seconds += DeltaSeconds;
	GClock.DeltaSeconds = DeltaSeconds;
	// One step time a frame: those that would share it keep their order.
	const TArray<double>& Times = GetStepTimes();
	if (GClock.NumStepsCome < Times.Num() && Times[GClock.NumStepsCome] <= GClock.Seconds + Tolerance(GClock.Seconds))
	{
		GClock.StepFrames.Add(GClock.Frame);
		GClock.NumStepsCome++;
	}
}

int32 FKavriSceneClock::GetFrame()
{
	return GClock.Frame;
}

double FKavriSceneClock::GetSeconds()
{
	return GClock.Seconds;
}

bool FKavriSceneClock::HasReached(const int32 FrameAtReference)
{
	const double Seconds = SecondsAt(FrameAtReference);
	return GClock.Seconds + Tolerance(Seconds) >= Seconds;
}

int32 FKavriSceneClock::GetFrameAt(const int32 FrameAtReference)
{
	return PredictFrame(SecondsAt(FrameAtReference));
}

bool FKavriSceneClock::IsEvery(const int32 PeriodAtReference)
{
	if (GClock.TickedFrameCounter != GFrameCounter || PeriodAtReference <= 0)
	{
		return false;
	}
	const double Period = SecondsAt(PeriodAtReference);
	return FMath::FloorToDouble((GClock.Seconds + Tolerance(GClock.Seconds)) / Period) > FMath::FloorToDouble((GClock.PreviousSeconds + Tolerance(GClock.PreviousSeconds)) / Period);
}

void FKavriSceneClock::Reset()
{
	GClock = FClock();
}

FKavriSceneStep::FKavriSceneStep(const TCHAR* InName, const int32 InFrameAtReference)
	: Name(InName)
	, FrameAtReference(InFrameAtReference)
{
	TArray<double>& Times = GetStepTimes();
	const double Seconds = FKavriSceneClock::SecondsAt(FrameAtReference);
	if (!Times.Contains(Seconds))
	{
		Times.Add(Seconds);
		Times.Sort();
	}
}

bool FKavriSceneStep::IsDue() const
{
	// Outside the frames (before the first, as the run closes) no step is due.
	return GClock.TickedFrameCounter == GFrameCounter && GClock.NumStepsCome > 0
		&& GClock.StepFrames.Last() == GClock.Frame && FindStep(FKavriSceneClock::SecondsAt(FrameAtReference)) == GClock.NumStepsCome - 1;
}

bool FKavriSceneStep::HasCome() const
{
	return FindStep(FKavriSceneClock::SecondsAt(FrameAtReference)) < GClock.NumStepsCome;
}

int32 FKavriSceneStep::GetFrame() const
{
	const int32 Index = FindStep(FKavriSceneClock::SecondsAt(FrameAtReference));
	if (Index < GClock.NumStepsCome)
	{
		return GClock.StepFrames[Index];
	}
	// The steps still to come, each a frame after the one before at least.
	const TArray<double>& Times = GetStepTimes();
	int32 Frame = GClock.NumStepsCome > 0 ? GClock.StepFrames.Last() : 0;
	for (int32 Next = GClock.NumStepsCome; Next <= Index; ++Next)
	{
		Frame = FMath::Max(Frame + 1, PredictFrame(Times[Next]));
	}
	return Frame;
}
