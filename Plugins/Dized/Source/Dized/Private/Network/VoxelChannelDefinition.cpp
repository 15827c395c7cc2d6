#include "Engine/NetDriver.h"
#include "UObject/Class.h"
#include "Network/VoxelChannel.h"
#include "UObject/UObjectHash.h"
#include "Startup/VoxelStartupFunctions.h"

// Every connection of every net driver opens a voxel channel by itself: the definition is an
// initial channel on both ends, under the next free index.
VOXEL_RUN_ON_STARTUP_GAME(AddVoxelChannelDefinition)
{
	TArray<UClass*> Classes;
	GetDerivedClasses(UNetDriver::StaticClass(), Classes);
	Classes.Insert(UNetDriver::StaticClass(), 0);
	const FName ClassName(*UVoxelChannel::StaticClass()->GetPathName());
	for (UClass* Class : Classes)
	{
		if (Class->HasAnyClassFlags(CLASS_Deprecated))
		{
			continue;
		}
		UNetDriver* Defaults = Class->GetDefaultObject<UNetDriver>();
		if (Defaults->ChannelDefinitions.ContainsByPredicate([](const FChannelDefinition& Definition) { return Definition.ChannelName == UVoxelChannel::ChannelName; }))
		{
			continue;
		}
		FChannelDefinition& Definition = Defaults->ChannelDefinitions.AddDefaulted_GetRef();
		Definition.ChannelName = UVoxelChannel::ChannelName;
		Definition.ClassName = ClassName;
		Definition.ChannelClass = nullptr;
		Definition.StaticChannelIndex = -1;
		Definition.bTickOnCreate = true;
		Definition.bServerOpen = true;
		Definition.bClientOpen = true;
		Definition.bInitialServer = true;
		Definition.bInitialClient = true;
	}
}
