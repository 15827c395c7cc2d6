/*
 * Drives the module manager with small modules that write their lifecycle calls to a shared
 * journal, so that tests can compare the exact order of starts, pre-unloads and shutdowns. The
 * IMPLEMENT macros make the modules known under a name, and the tests load and unload them by that
 * name through the one FModuleManager. Both the manager and the journal outlive a single test, so
 * the fixture unloads what is loaded and empties the journal before each test.
 */
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
	std::vector<std::string>& Journal()
	{
		static std::vector<std::string> Entries;
		return Entries;
	}

	// Id makes each instantiation a class of its own and marks its entries: TJournalModule<2>
	// writes "start 2".
	template <int32 Id>
	class TJournalModule : public IModuleInterface
	{
	public:
		void StartupModule() override
		{
			Journal().push_back("start " + std::to_string(Id));
		}

		void PreUnloadCallback() override
		{
			Journal().push_back("preunload " + std::to_string(Id));
		}

		void ShutdownModule() override
		{
			Journal().push_back("shutdown " + std::to_string(Id));
		}
	};

	// Refusing dynamic reloading is what makes a plain UnloadModule fail for this module. It keeps
	// the journal of its base, under the number 3.
	class FPinnedModule : public TJournalModule<3>
	{
	public:
		bool SupportsDynamicReloading() override
		{
			return false;
		}
	};

	// Loads another module while starting, as a module that depends on it would.
	class FDependentModule : public IModuleInterface
	{
	public:
		void StartupModule() override
		{
			// This re-enters the manager while its LoadModule call for this very module is still
			// running. The result goes into a flag, which the test reads once loading has
			// returned.
			bDependencyLoadedFirst = FModuleManager::Get().LoadModule(FName(TEXT("TestModuleOne"))) != nullptr;
		}

		bool bDependencyLoadedFirst = false;
	};

	using FTestModuleOne = TJournalModule<1>;
	using FTestModuleTwo = TJournalModule<2>;
}

// The second argument is the name that lookups use. Registering only makes a module known; it is
// not created or started until it is loaded.
IMPLEMENT_MODULE(FTestModuleOne, TestModuleOne)
IMPLEMENT_MODULE(FTestModuleTwo, TestModuleTwo)
IMPLEMENT_MODULE(FPinnedModule, TestModulePinned)
IMPLEMENT_GAME_MODULE(FDependentModule, TestModuleDependent)

class FModuleManagerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// UnloadModulesAtShutdown also removes pinned modules, which a plain UnloadModule would
		// leave loaded. It must run before the journal is cleared, because unloading writes
		// entries itself.
		FModuleManager::Get().UnloadModulesAtShutdown();
		Journal().clear();
	}

	void TearDown() override
	{
		FModuleManager::Get().UnloadModulesAtShutdown();
	}
};

TEST_F(FModuleManagerTest, LoadStartsOnceAndUnloadShutsDown)
{
	FModuleManager& Manager = FModuleManager::Get();
	EXPECT_TRUE(Manager.ModuleExists(TEXT("TestModuleOne")));
	EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("TestModuleOne"))));
	EXPECT_EQ(Manager.GetModule(FName(TEXT("TestModuleOne"))), nullptr) << "GetModule never loads";

	IModuleInterface* Module = Manager.LoadModule(FName(TEXT("TestModuleOne")));
	ASSERT_NE(Module, nullptr);
	// Loading again returns the running instance without a second start, which the single "start
	// 1" in the journal confirms below.
	EXPECT_EQ(Manager.LoadModule(FName(TEXT("TestModuleOne"))), Module);
	EXPECT_EQ(&FModuleManager::LoadModuleChecked<FTestModuleOne>(FName(TEXT("TestModuleOne"))), Module);
	EXPECT_EQ(FModuleManager::GetModulePtr<FTestModuleOne>(FName(TEXT("TestModuleOne"))), Module);
	EXPECT_TRUE(Manager.IsModuleLoaded(FName(TEXT("TestModuleOne"))));
	EXPECT_EQ(Journal(), (std::vector<std::string>{"start 1"}));

	EXPECT_TRUE(Manager.UnloadModule(FName(TEXT("TestModuleOne"))));
	EXPECT_FALSE(Manager.UnloadModule(FName(TEXT("TestModuleOne")))) << "already unloaded";
	EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("TestModuleOne"))));
	// The refused second unload added nothing: each callback appears once, with the pre-unload
	// ahead of the shutdown.
	EXPECT_EQ(Journal(), (std::vector<std::string>{"start 1", "preunload 1", "shutdown 1"}));
}

TEST_F(FModuleManagerTest, UnknownModulesFailCleanly)
{
	FModuleManager& Manager = FModuleManager::Get();
	EXPECT_EQ(Manager.LoadModule(FName(TEXT("NoSuchModule"))), nullptr);
	EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("NoSuchModule"))));
	EXPECT_FALSE(Manager.UnloadModule(FName(TEXT("NoSuchModule"))));
	EXPECT_FALSE(Manager.ModuleExists(TEXT("NoSuchModule")));

	// A second registration of a name keeps the first factory.
	const int32 NumModules = Manager.GetModuleCount();
	// This factory would build module 2 under the name of module 1, so "start 2" in the journal
	// would reveal that it had replaced the first. The cast gives the lambda the interface pointer
	// as its return type.
	Manager.RegisterStaticallyLinkedModule(FName(TEXT("TestModuleOne")), [] { return static_cast<IModuleInterface*>(new FTestModuleTwo()); });
	EXPECT_EQ(Manager.GetModuleCount(), NumModules);
	Manager.LoadModule(FName(TEXT("TestModuleOne")));
	EXPECT_EQ(Journal(), (std::vector<std::string>{"start 1"}));
}

TEST_F(FModuleManagerTest, ShutdownPreUnloadsAllThenShutsDownAllInReverseLoadOrder)
{
	FModuleManager& Manager = FModuleManager::Get();
	// The load order 2, 1, 3 is neither ascending nor descending, so the expected reverse, 3, 1,
	// 2, cannot come from sorting by number.
	Manager.LoadModule(FName(TEXT("TestModuleTwo")));
	Manager.LoadModule(FName(TEXT("TestModuleOne")));
	Manager.LoadModule(FName(TEXT("TestModulePinned")));
	Journal().clear();

	Manager.UnloadModulesAtShutdown();
	// Shutdown makes two passes: no module is shut down until all have had their pre-unload call,
	// so in PreUnloadCallback the other modules are still running. The pinned module takes part
	// like the rest.
	EXPECT_EQ(Journal(), (std::vector<std::string>{
		"preunload 3", "preunload 1", "preunload 2",
		"shutdown 3", "shutdown 1", "shutdown 2",
	}));
	EXPECT_TRUE(Manager.GetLoadedModuleNames().IsEmpty());
}

TEST_F(FModuleManagerTest, PinnedModuleStaysUntilShutdown)
{
	FModuleManager& Manager = FModuleManager::Get();
	Manager.LoadModule(FName(TEXT("TestModulePinned")));
	EXPECT_FALSE(Manager.UnloadModule(FName(TEXT("TestModulePinned"))));
	EXPECT_TRUE(Manager.IsModuleLoaded(FName(TEXT("TestModulePinned"))));
	// The second argument forces the unload that was refused above.
	EXPECT_TRUE(Manager.UnloadModule(FName(TEXT("TestModulePinned")), true));
}

TEST_F(FModuleManagerTest, ModuleLoadingItsDependencyUnloadsAfterIt)
{
	FModuleManager& Manager = FModuleManager::Get();
	FDependentModule* Dependent = FModuleManager::LoadModulePtr<FDependentModule>(FName(TEXT("TestModuleDependent")));
	ASSERT_NE(Dependent, nullptr);
	EXPECT_TRUE(Dependent->bDependencyLoadedFirst);

	const TArray<FName> Loaded = Manager.GetLoadedModuleNames();
	ASSERT_EQ(Loaded.Num(), 2);
	// The dependent module comes first although its dependency finished starting earlier. As
	// shutdown walks the list backwards, TestModuleOne shuts down before the module that loaded
	// it, which can therefore still use it in PreUnloadCallback but not in ShutdownModule.
	EXPECT_EQ(Loaded[0], FName(TEXT("TestModuleDependent"))) << "load order is the order in which loading began";
	EXPECT_EQ(Loaded[1], FName(TEXT("TestModuleOne")));
}

TEST_F(FModuleManagerTest, ModulesChangedEventReportsLoadsAndUnloads)
{
	FModuleManager& Manager = FModuleManager::Get();
	std::vector<std::pair<FName, EModuleChangeReason>> Events;
	const FDelegateHandle Handle = Manager.OnModulesChanged().AddLambda([&](FName Name, EModuleChangeReason Reason) { Events.emplace_back(Name, Reason); });
	Manager.LoadModule(FName(TEXT("TestModuleTwo")));
	Manager.UnloadModule(FName(TEXT("TestModuleTwo")));
	// The lambda holds a reference to the local Events and the manager outlives this test, so a
	// handler left registered would write to a destroyed vector on the next load.
	Manager.OnModulesChanged().Remove(Handle);

	ASSERT_EQ(Events.size(), 2u);
	EXPECT_EQ(Events[0].first, FName(TEXT("TestModuleTwo")));
	EXPECT_EQ(Events[0].second, EModuleChangeReason::ModuleLoaded);
	EXPECT_EQ(Events[1].second, EModuleChangeReason::ModuleUnloaded);
}
