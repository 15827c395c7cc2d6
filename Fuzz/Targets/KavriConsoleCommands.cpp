// The console commands and variables of the voxel plug-in, the physics and blend plug-ins and the
// game, run with outside argument text (UTF-8), in a world. Byte 0 picks the way in: even, the
// object that byte 1 picks is run once per line of the text, as "<name> <line>"; odd, the lines
// are typed at the console as they are. Between inputs every variable is set back to the value it
// started with, and the scheduler to its workers, so that no input changes the next.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Async/Fundamental/Scheduler.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Misc/OutputDevice.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Stats/Stats.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/Package.h"

namespace
{
	struct FObject
	{
		FString Name;
		IConsoleObject* Object = nullptr;
		// Variables only: what it held at start-up.
		FString Initial;
	};

	TArray<FObject> GObjects;
	UWorld* GWorld = nullptr;
	UVoxelLayerStack* GStack = nullptr;
	UVoxelHeightLayer* GLayer = nullptr;
	uint32 GNumForeground = 0;
	uint32 GNumBackground = 0;

	// The console's replies and the commands' logs are expected on every input.
	class FDiscardOutput : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
		}
	};

	void Run(const FString& Line)
	{
		FDiscardOutput Output;
		// Checked first, as a command line's -ExecCmds= is, then run.
		IConsoleManager::Get().CheckUserConsoleInput(*Line);
		IConsoleManager::Get().ProcessUserConsoleInput(*Line, Output, GWorld);
	}

	void Restore()
	{
		for (const FObject& Object : GObjects)
		{
			IConsoleVariable* Variable = Object.Object->AsVariable();
			if (Variable && !Variable->GetString().Equals(Object.Initial, ESearchCase::CaseSensitive))
			{
				Variable->Set(*Object.Initial, EConsoleVariableFlags(Variable->GetFlags() & ECVF_SetByMask));
			}
		}
		IConsoleManager::Get().CallAllConsoleVariableSinks();
		GVoxelVerboseNamedEvents.store(false);
		GCycleStatsShouldEmitNamedEvents.store(0);
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		if (Scheduler.GetNumForegroundWorkers() != GNumForeground || Scheduler.GetNumBackgroundWorkers() != GNumBackground)
		{
			Scheduler.RestartWorkers(GNumForeground, GNumBackground);
		}
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	TArray<uint8> MakeSeed(const uint8 Mode, const int32 ObjectIndex, const FString& Text)
	{
		TArray<uint8> Seed = {Mode, uint8(ObjectIndex)};
		Seed.Append(Kavri::Fuzz::TextToBytes(Text));
		return Seed;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	FVoxelStartupFunctions::RunPhase0();
	GWorld = UWorld::CreateWorld(EWorldType::Game, false);
	GStack = NewObject<UVoxelLayerStack>(GetTransientPackage(), TEXT("FuzzStack"));
	GStack->AddToRoot();
	GLayer = NewObject<UVoxelHeightLayer>(GetTransientPackage(), TEXT("FuzzLayer"));
	GLayer->AddToRoot();
	GNumForeground = LowLevelTasks::FScheduler::Get().GetNumForegroundWorkers();
	GNumBackground = LowLevelTasks::FScheduler::Get().GetNumBackgroundWorkers();

	// The platform's own console objects are the console target's; these are the modules'.
	for (const TCHAR* Prefix : {TEXT("voxel."), TEXT("DumpVoxelValues"), TEXT("kavri."), TEXT("r.MeshBlend.")})
	{
		IConsoleManager::Get().ForEachConsoleObjectThatStartsWith(FConsoleObjectVisitor::CreateLambda([](const TCHAR* Name, IConsoleObject* Object)
		{
			IConsoleVariable* Variable = Object->AsVariable();
			GObjects.Add({Name, Object, Variable ? Variable->GetString() : FString()});
		}), Prefix);
	}
	GObjects.Sort([](const FObject& A, const FObject& B) { return A.Name < B.Name; });
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 2 || GObjects.IsEmpty())
	{
		return;
	}
	TArray<FString> Lines;
	Kavri::Fuzz::BytesToText(Data + 2, Size - 2).ParseIntoArrayLines(Lines, false);
	const bool bTyped = (Data[0] & 1) != 0;
	const FString& Name = GObjects[Data[1] % GObjects.Num()].Name;
	for (const FString& Line : Lines)
	{
		Run(bTyped ? Line : Name + TEXT(" ") + Line);
	}
	Restore();
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// Each variable's printed value set back, printed and asked for its help; each command with
	// what its help asks for and with what it refuses.
	FString Typed;
	for (int32 Index = 0; Index < GObjects.Num(); Index++)
	{
		const FObject& Object = GObjects[Index];
		if (Object.Object->AsVariable())
		{
			Seeds.Add(MakeSeed(0, Index, Object.Initial + TEXT("\n\n?\n\"") + Object.Initial + TEXT("\"")));
			Typed += Object.Name + TEXT(" ") + Object.Initial + TEXT("\n");
		}
		else
		{
			Seeds.Add(MakeSeed(0, Index, TEXT("\none\n1 2 3")));
		}
	}
	const int32 NumWorkersIndex = GObjects.IndexOfByPredicate([](const FObject& Object) { return Object.Name == TEXT("voxel.SetNumWorkerThreads"); });
	Seeds.Add(MakeSeed(0, NumWorkersIndex, TEXT("1\n3\n+2\n-4\nabc\n-\n2147483648\n99999999999")));
	const int32 DumpIndex = GObjects.IndexOfByPredicate([](const FObject& Object) { return Object.Name == TEXT("DumpVoxelValues"); });
	Seeds.Add(MakeSeed(0, DumpIndex, FString::Printf(TEXT("%s %s X=1.5 Y=-2 Z=300\n%s %s Z=3 X=1 Y=2\n%s %s X=1 Y=2\n/Game/Missing.Missing %s X=1 Y=2 Z=3"),
		*GStack->GetPathName(), *GLayer->GetPathName(), *GStack->GetPathName(), *GLayer->GetPathName(), *GStack->GetPathName(), *GLayer->GetPathName(),
		*GLayer->GetPathName())));
	Seeds.Add(MakeSeed(1, 0, Typed + TEXT("voxel.RefreshAll\nvoxel.ToggleNamedEvents\nvoxel.ClearDebugDraws\nvoxel.DumpDependencies\nvoxel.collision.LogInvokers\n")));

	// A megabyte and more of console input: every variable's printed value typed back, again
	// and again, and one argument a hundred kilobytes long.
	FString Large;
	while (Large.Len() < 1000000)
	{
		Large += Typed;
	}
	Large += TEXT("kavri.pbd.ForceLOD ") + FString::ChrN(100000, TEXT('7')) + TEXT("\n");
	Seeds.Add(MakeSeed(1, 0, Large));
}
