#include "Modules/ModuleManager.h"
#include "RenderingThread.h"

class FRenderCoreModule : public IModuleInterface
{
public:
	void ShutdownModule() override
	{
		// A render thread left running would outlive the task graph it waits on at exit.
		StopRenderingThread();
	}
};

IMPLEMENT_MODULE(FRenderCoreModule, RenderCore)
