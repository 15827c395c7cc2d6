#include "Interfaces/IPluginManager.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
	int32 GNumEarlyStarts = 0;
	int32 GNumLateStarts = 0;

	class FEarlyPluginModule : public IModuleInterface
	{
	public:
		void StartupModule() override
		{
			++GNumEarlyStarts;
		}
	};

	class FLatePluginModule : public IModuleInterface
	{
	public:
		void StartupModule() override
		{
			++GNumLateStarts;
		}
	};

	FPluginDescriptor MakeDescriptor()
	{
		FPluginDescriptor Descriptor;
		Descriptor.FriendlyName = TEXT("Plug-in under test");
		Descriptor.bCanContainContent = true;
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("TestPluginEarly")), EHostType::Runtime, ELoadingPhase::PreDefault));
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("TestPluginLate")), EHostType::Runtime, ELoadingPhase::PostEngineInit));
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("TestPluginEditorOnly")), EHostType::Editor, ELoadingPhase::PreDefault));
		return Descriptor;
	}

	FPluginDescriptor MakeBrokenDescriptor()
	{
		FPluginDescriptor Descriptor;
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("TestPluginMissingModule")), EHostType::Runtime, ELoadingPhase::PostSplashScreen));
		return Descriptor;
	}

	FPluginRegistrant GTestPlugin(TEXT("TestPlugin"), TEXT("Plugins/TestPlugin"), MakeDescriptor());
	FPluginRegistrant GBrokenPlugin(TEXT("BrokenTestPlugin"), TEXT("Plugins/BrokenTestPlugin"), MakeBrokenDescriptor());
}

IMPLEMENT_MODULE(FEarlyPluginModule, TestPluginEarly)
IMPLEMENT_MODULE(FLatePluginModule, TestPluginLate)

TEST(FPluginManagerTest, FindPluginAndItsDirectories)
{
	TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(TEXT("testplugin"));
	ASSERT_TRUE(Plugin.IsValid()) << "names are looked up ignoring case";
	EXPECT_EQ(Plugin->GetName(), FString(TEXT("TestPlugin")));
	EXPECT_EQ(Plugin->GetBaseDir(), FString(TEXT("Plugins/TestPlugin")));
	EXPECT_EQ(Plugin->GetContentDir(), FString(TEXT("Plugins/TestPlugin/Content")));
	EXPECT_EQ(Plugin->GetMountedAssetPath(), FString(TEXT("/TestPlugin/")));
	EXPECT_EQ(Plugin->GetFriendlyName(), FString(TEXT("Plug-in under test")));
	EXPECT_EQ(Plugin->GetDescriptor().Modules.Num(), 3);
	EXPECT_FALSE(IPluginManager::Get().FindPlugin(TEXT("NoSuchPlugin")).IsValid());
}

TEST(FPluginManagerTest, RegistrationRulesAreEnforced)
{
	IPluginManager& Manager = IPluginManager::Get();
	EXPECT_FALSE(Manager.RegisterPlugin(FString(), TEXT("Plugins/X"), FPluginDescriptor()));
	EXPECT_FALSE(Manager.RegisterPlugin(TEXT("TESTPLUGIN"), TEXT("Plugins/Other"), FPluginDescriptor())) << "names are unique ignoring case";
	EXPECT_EQ(Manager.FindPlugin(TEXT("TestPlugin"))->GetBaseDir(), FString(TEXT("Plugins/TestPlugin")));
}

TEST(FPluginManagerTest, EachPhaseLoadsItsModulesThenReportsCompletion)
{
	IPluginManager& Manager = IPluginManager::Get();
	FModuleManager::Get().UnloadModulesAtShutdown();
	GNumEarlyStarts = 0;
	GNumLateStarts = 0;
	std::vector<std::pair<ELoadingPhase::Type, bool>> Reports;
	std::vector<int32> EarlyStartsAtReport;
	const FDelegateHandle Handle = Manager.OnLoadingPhaseComplete().AddLambda([&](ELoadingPhase::Type Phase, bool bSuccess) {
		Reports.emplace_back(Phase, bSuccess);
		EarlyStartsAtReport.push_back(GNumEarlyStarts);
	});

	EXPECT_TRUE(Manager.LoadModulesForEnabledPlugins(ELoadingPhase::PreDefault));
	EXPECT_EQ(GNumEarlyStarts, 1);
	EXPECT_EQ(GNumLateStarts, 0) << "a module loads only in its own phase";
	EXPECT_FALSE(FModuleManager::Get().ModuleExists(TEXT("TestPluginEditorOnly")));

	EXPECT_FALSE(Manager.LoadModulesForEnabledPlugins(ELoadingPhase::PostSplashScreen)) << "a missing module fails the phase";
	EXPECT_TRUE(Manager.LoadModulesForEnabledPlugins(ELoadingPhase::PostEngineInit));
	EXPECT_EQ(GNumLateStarts, 1);
	EXPECT_EQ(Manager.GetLastCompletedLoadingPhase(), ELoadingPhase::PostEngineInit);
	EXPECT_FALSE(Manager.LoadModulesForEnabledPlugins(ELoadingPhase::Max));
	Manager.OnLoadingPhaseComplete().Remove(Handle);

	const std::vector<std::pair<ELoadingPhase::Type, bool>> Expected = {
		{ELoadingPhase::PreDefault, true},
		{ELoadingPhase::PostSplashScreen, false},
		{ELoadingPhase::PostEngineInit, true},
	};
	EXPECT_EQ(Reports, Expected);
	ASSERT_FALSE(EarlyStartsAtReport.empty());
	EXPECT_EQ(EarlyStartsAtReport[0], 1) << "modules start before their phase is reported complete";
	FModuleManager::Get().UnloadModulesAtShutdown();
}

TEST(FPluginManagerTest, LoadingPhaseNames)
{
	EXPECT_EQ(FString(ELoadingPhase::ToString(ELoadingPhase::PostDefault)), FString(TEXT("PostDefault")));
	EXPECT_EQ(int32(ELoadingPhase::PostDefault), 7);
	for (int32 Index = 0; Index < ELoadingPhase::Max; ++Index)
	{
		EXPECT_EQ(ELoadingPhase::FromString(ELoadingPhase::ToString(ELoadingPhase::Type(Index))), ELoadingPhase::Type(Index));
	}
	EXPECT_EQ(ELoadingPhase::FromString(TEXT("postdefault")), ELoadingPhase::PostDefault);
	EXPECT_EQ(ELoadingPhase::FromString(TEXT("Later")), ELoadingPhase::Max);
	EXPECT_EQ(FString(ELoadingPhase::ToString(ELoadingPhase::Type(42))), FString(TEXT("Unknown")));
}
