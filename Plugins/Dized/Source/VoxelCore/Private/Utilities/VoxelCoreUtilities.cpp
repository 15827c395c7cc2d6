#include "Utilities/VoxelCoreUtilities.h"

#include "Interfaces/IPluginManager.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/Parse.h"
#include "Startup/VoxelCoreGlobals.h"

#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>

TSharedPtr<IPlugin> FVoxelUtilities::GetPlugin()
{
	// Cached without owning it: the plug-in manager owns its entries, and a cache that kept one
	// alive would hand out a plug-in the manager no longer has. Looked up again only when the
	// manager has let the cached entry go.
	static std::mutex Mutex;
	static TWeakPtr<IPlugin> Cached;
	std::scoped_lock Lock(Mutex);
	TSharedPtr<IPlugin> Plugin = Cached.Pin();
	if (!Plugin)
	{
		Plugin = IPluginManager::Get().FindPlugin(TEXT("Dized"));
		if (!Plugin)
		{
			Plugin = IPluginManager::Get().FindPlugin(TEXT("VoxelCore"));
		}
		Cached = Plugin;
	}
	return Plugin;
}

namespace
{
	FAutoCommandLineSwitch GVoxelDevWorkflowSwitch(TEXT("-VoxelDevWorkflow"), TEXT("voxel developer workflow: turns voxel.TraceRegion on, a trace region per voxel state (headless, nothing records it)"));
}

bool FVoxelUtilities::IsDevWorkflow()
{
	static const bool bIsDevWorkflow = FParse::Param(FCommandLine::Get(), TEXT("VoxelDevWorkflow"));
	return bIsDevWorkflow;
}

void FVoxelUtilities::BroadcastRefreshAll()
{
	GVoxelOnRefreshAll.Broadcast();
}

TArray<void*> FVoxelUtilities::GetStackFrames(int32 NumFramesToSkip)
{
	constexpr int32 MaxFrames = 128;
	void* Frames[MaxFrames] = {};
	const int32 NumCaptured = backtrace(Frames, MaxFrames);

	int32 NumFrames = 0;
	while (NumFrames < NumCaptured && Frames[NumFrames])
	{
		++NumFrames;
	}

	TArray<void*> Result;
	const int32 First = NumFramesToSkip < 0 ? 0 : NumFramesToSkip;
	if (First < NumFrames)
	{
		Result.Append(Frames + First, NumFrames - First);
	}
	return Result;
}

namespace
{
	// The symbol text of an address, resolved into a buffer of 8192 characters; false when unknown.
	bool GetSymbolText(void* Address, char (&Buffer)[8192])
	{
		Dl_info Info;
		if (!dladdr(Address, &Info) || !Info.dli_sname)
		{
			return false;
		}
		int Status = 0;
		char* Demangled = abi::__cxa_demangle(Info.dli_sname, nullptr, nullptr, &Status);
		std::snprintf(Buffer, sizeof(Buffer), "%s", Status == 0 && Demangled ? Demangled : Info.dli_sname);
		std::free(Demangled);
		return true;
	}
}

TArray<FString> FVoxelUtilities::GetStackTraceText(TConstArrayView<void*> Frames)
{
	TArray<FString> Lines;
	for (void* Frame : Frames)
	{
		if (!Frame)
		{
			continue;
		}
		char Buffer[8192];
		if (!GetSymbolText(Frame, Buffer))
		{
			Lines.Add(FString::Printf(TEXT("%p: [failed to resolve]"), Frame));
			continue;
		}
		if (std::strstr(Buffer, "__scrt_common_main_seh()"))
		{
			break;
		}
		Lines.Add(FString::Printf(TEXT("%p: %S"), Frame, Buffer));
	}
	return Lines;
}
