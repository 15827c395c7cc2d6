#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Dependencies/VoxelDependency.h"
#include "Messages/VoxelMessage.h"

AVoxelSculptHeight::AVoxelSculptHeight()
{
	bReplicates = true;
	Component = CreateDefaultSubobject<UVoxelSculptHeightComponent>(TEXT("RootComponent"));
	SetRootComponent(Component);
}

FVoxelFuture AVoxelSculptHeight::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	if (!Runtime)
	{
		return {};
	}
	return Runtime->ApplyModifier(Modifier);
}

void AVoxelSculptHeight::PostInitProperties()
{
	Super::PostInitProperties();

	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}
	Dependency = FVoxelDependency::Create(TEXT("VoxelSculptHeight"));
	Runtime = MakeShared<FVoxelSculptHeightLocalRuntime>(*this);
}

void AVoxelSculptHeight::BeginDestroy()
{
	Super::BeginDestroy();
	if (ShutdownAction)
	{
		ShutdownAction();
	}
}

void AVoxelSculptHeight::BeginPlay()
{
	Super::BeginPlay();

	const UWorld* World = GetWorld();
	if (!bReplicateSculptData || !World || GetNetMode() == NM_Standalone)
	{
		return;
	}
	if (!IsNameStableForNetworking())
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Error,
			TEXT("{0}: Cannot replicate sculpt data on dynamically spawned sculpt actors. Set bReplicateSculptData to false or add the actor to your static scene instead."),
			this);
		return;
	}
	// The server and client runtimes are made by the replication code.
}

void AVoxelSculptHeight::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (ShutdownAction)
	{
		ShutdownAction();
	}
}

void AVoxelSculptHeight::Destroyed()
{
	Super::Destroyed();
	if (ShutdownAction)
	{
		ShutdownAction();
	}
}

void AVoxelSculptHeight::ClearCache()
{
	PreviousChunkCache.Reset();
}
