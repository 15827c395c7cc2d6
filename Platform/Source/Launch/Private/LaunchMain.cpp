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
	for (int32 Frame = 0; Frame < EngineLoop.GetNumFramesToRun(); ++Frame)
	{
		EngineLoop.Tick();
	}
	return EngineLoop.Exit();
}
