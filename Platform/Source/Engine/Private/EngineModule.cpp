#include "Interfaces/IPluginManager.h"
#include "Misc/PackageName.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"

namespace
{
	// The engine's content ("/Engine/", under Platform/Content/ of the project directory), the
	// project's ("/Game/") and that of every enabled plug-in that has content ("/<Plugin>/", its
	// Content/ folder; a relative plug-in folder is relative to the project directory) are mounted
	// while the engine is up, so that the packages the engine and the plug-ins load are found.
	class FEngineModule final : public IModuleInterface
	{
	public:
		void StartupModule() override
		{
			Mount(TEXT("/Engine/"), FPaths::EngineContentDir());
			Mount(TEXT("/Game/"), FPaths::ProjectContentDir());
			for (const TSharedRef<IPlugin>& Plugin : IPluginManager::Get().GetEnabledPlugins())
			{
				if (Plugin->CanContainContent())
				{
					const FString ContentDir = Plugin->GetContentDir();
					Mount(Plugin->GetMountedAssetPath(), FPaths::IsRelative(ContentDir) ? FPaths::ProjectDir() + ContentDir : ContentDir);
				}
			}
		}

		void ShutdownModule() override
		{
			for (const TPair<FString, FString>& Point : Mounted)
			{
				FPackageName::UnRegisterMountPoint(Point.Key, Point.Value);
			}
			Mounted.Reset();
		}

	private:
		void Mount(const FString& RootPath, const FString& ContentPath)
		{
			FPackageName::RegisterMountPoint(RootPath, ContentPath);
			Mounted.Add(TPair<FString, FString>(RootPath, ContentPath));
		}

		TArray<TPair<FString, FString>> Mounted;
	};
}

IMPLEMENT_MODULE(FEngineModule, Engine)
