/*
 * Starts the plugin: it maps the shader folder, registers the headless scene and installs the
 * function that finds a world's solver.
 */
#include "CoreMinimal.h"
#include "Engine/World.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"
#include "Niagara/KavriPBDWorldSolver.h"
#include "Subsystem/KavriPBDHeadlessScene.h"
#include "Subsystem/KavriPBDSubsystem.h"

namespace
{
	TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> FindSolverOfWorld(UWorld& World)
	{
		const UKavriPBDSubsystem* Subsystem = World.GetSubsystem<UKavriPBDSubsystem>();
		// A world without the subsystem gives null, the same answer as a subsystem without a
		// solver.
		return Subsystem ? Subsystem->Solver : nullptr;
	}
}

class FKavriPBDModule : public IModuleInterface
{
public:
	void StartupModule() override
	{
		if (const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(TEXT("KavriPBD")))
		{
			// The global shaders name their source files under this virtual path, so they cannot
			// be found without the mapping.
			AddShaderSourceDirectoryMapping(TEXT("/Plugin/KavriPBD"), FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders")));
		}
		KavriPBD::RegisterHeadlessScene();
		// The fluid data interface reaches a world's solver through its simulation subsystem.
		SetKavriPBDWorldSolverLookup(&FindSolverOfWorld);
	}
};

IMPLEMENT_MODULE(FKavriPBDModule, KavriPBD)
