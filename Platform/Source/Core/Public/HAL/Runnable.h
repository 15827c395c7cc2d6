#pragma once

#include "CoreTypes.h"

// The body of a thread made with FRunnableThread::Create: Init, then Run, then Exit, on that thread.
class FRunnable
{
public:
	virtual ~FRunnable() = default;

	// False stops the thread before Run.
	virtual bool Init()
	{
		return true;
	}

	virtual uint32 Run() = 0;

	// Called from another thread to ask Run to return early.
	virtual void Stop()
	{
	}

	virtual void Exit()
	{
	}
};
