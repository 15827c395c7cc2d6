/*
 * Connects two services to the singleton life cycle: draining the game-thread task queues, and
 * running callbacks for console variables. Code that registers a pair of callbacks has the first
 * run when the engine's console-variable sink fires and the second on each singleton tick. Both
 * run on the game thread, over one shared list in registration order.
 */
#include "CoreGlobals.h"
#include "HAL/IConsoleManager.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelTaskContext.h"

namespace
{
	// Creates the two global task contexts and drains every context's game-thread queue.
	class FVoxelTaskSingleton : public FVoxelSingleton
	{
	public:
		void Initialize() override
		{
			FVoxelTaskContext::CreateGlobalContexts();
			// Lets whoever broadcasts this delegate drain the queues between ticks and learn
			// through the flag whether any task ran.
			GVoxelOnProcessGameThreadTasks.AddLambda([](bool& bAnyProcessed)
			{
				FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
			});
		}

		void Tick() override
		{
			bool bAnyProcessed = false;
			FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
		}
	};

	// Forwards the engine's console-variable changes and the game-thread tick to the helper's entries.
	class FVoxelConsoleVariableSingleton : public FVoxelSingleton
	{
	public:
		FConsoleVariableSinkHandle SinkHandle;

		void Initialize() override
		{
			SinkHandle = IConsoleManager::Get().RegisterConsoleVariableSink_Handle(FConsoleCommandDelegate::CreateLambda([]
			{
				FVoxelConsoleVariableHelper::CallOnChanged();
			}));
		}

		~FVoxelConsoleVariableSingleton() override
		{
			// The sink is registered in Initialize, so a singleton that was never initialised has
			// no handle to give back.
			if (bIsInitialized)
			{
				IConsoleManager::Get().UnregisterConsoleVariableSink_Handle(SinkHandle);
			}
		}

		void Tick() override
		{
			FVoxelConsoleVariableHelper::CallOnTick();
		}
	};

	// Heap objects made at static initialisation: the singleton manager deletes them at unload.
	[[maybe_unused]] FVoxelSingleton* GVoxelConsoleVariableSingleton = new FVoxelConsoleVariableSingleton();
	[[maybe_unused]] FVoxelSingleton* GVoxelTaskSingleton = new FVoxelTaskSingleton();
}

///////////////////////////////////////////////////////////////////////////////

namespace
{
	struct FConsoleVariableEntry
	{
		TFunction<void()> OnChanged;
		TFunction<void()> OnTick;
	};

	// The list is a function-local static, built on first use, so Register works even when called
	// from another file's static initialiser.
	TArray<FConsoleVariableEntry>& GetConsoleVariableEntries()
	{
		static TArray<FConsoleVariableEntry> Entries;
		return Entries;
	}
}

void FVoxelConsoleVariableHelper::Register(TFunction<void()> OnChanged, TFunction<void()> OnTick)
{
	GetConsoleVariableEntries().Add(FConsoleVariableEntry{MoveTemp(OnChanged), MoveTemp(OnTick)});
}

void FVoxelConsoleVariableHelper::CallOnChanged()
{
	check(IsInGameThread());
	const TArray<FConsoleVariableEntry>& Entries = GetConsoleVariableEntries();
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		// Either callback of an entry may be left unset, and calling an empty TFunction would
		// assert.
		if (Entries[Index].OnChanged)
		{
			Entries[Index].OnChanged();
		}
	}
}

void FVoxelConsoleVariableHelper::CallOnTick()
{
	check(IsInGameThread());
	const TArray<FConsoleVariableEntry>& Entries = GetConsoleVariableEntries();
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		if (Entries[Index].OnTick)
		{
			Entries[Index].OnTick();
		}
	}
}
