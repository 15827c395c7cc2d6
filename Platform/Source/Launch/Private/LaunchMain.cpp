#include "LaunchEngineLoop.h"

int main(int argc, char** argv)
{
	if (FEngineLoop::IsHelpRequested(argc, argv))
	{
		FEngineLoop::PrintHelp();
		return 0;
	}
	if (!FEngineLoop::CheckCommandLine(argc, argv) || !FEngineLoop::CheckContent(argc, argv))
	{
		return 1;
	}
	FEngineLoop EngineLoop;
	if (!EngineLoop.PreInit(argc, argv))
	{
		return 1;
	}
	// An interrupt ends the run at a frame boundary, through the same shut-down and summary.
	for (int32 Frame = 0; Frame < EngineLoop.GetNumFramesToRun() && !FEngineLoop::IsInterruptRequested(); ++Frame)
	{
		EngineLoop.Tick();
	}
	return EngineLoop.Exit();
}
