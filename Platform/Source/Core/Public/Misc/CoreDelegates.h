#pragma once

#include "CoreTypes.h"
#include "Delegates/Delegate.h"

// Process-wide events of the engine's life, broadcast on the game thread.
class FCoreDelegates
{
public:
	// Start and end of each frame of the main loop.
	static FSimpleMulticastDelegate OnBeginFrame;
	static FSimpleMulticastDelegate OnEndFrame;

	// Start and end of each frame on the render thread (once it exists).
	static FSimpleMulticastDelegate OnBeginFrameRT;
	static FSimpleMulticastDelegate OnEndFrameRT;

	// After every start-up module and plug-in module has loaded.
	static FSimpleMulticastDelegate OnPostEngineInit;

	// At the start of the shut-down, while everything still runs.
	static FSimpleMulticastDelegate OnPreExit;

	// Before the engine's own systems shut down.
	static FSimpleMulticastDelegate OnEnginePreExit;

	// Last event before the modules unload.
	static FSimpleMulticastDelegate OnExit;
};
