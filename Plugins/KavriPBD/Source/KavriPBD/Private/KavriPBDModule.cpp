#include "CoreMinimal.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"
#include "Subsystem/KavriPBDHeadlessScene.h"

class FKavriPBDModule : public IModuleInterface
{
public:
	void StartupModule() override
	{
		if (const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(TEXT("KavriPBD")))
		{
			AddShaderSourceDirectoryMapping(TEXT("/Plugin/KavriPBD"), FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders")));
		}
		KavriPBD::RegisterHeadlessScene();
	}
};

IMPLEMENT_MODULE(FKavriPBDModule, KavriPBD)
