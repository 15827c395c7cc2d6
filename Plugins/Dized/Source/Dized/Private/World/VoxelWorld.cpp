/*
 * The actor that places a voxel world in a level and owns its runtime. BeginPlay starts the stamp
 * actors, creates the runtime and can block until the first state is rendered; EndPlay, Destroyed
 * and BeginDestroy each tear the runtime down. The runtime holds a State and, while another is
 * being computed, a NewState, from which the progress and task queries answer. Events about the
 * runtime's existence live on the actor, while events about its states live on the runtime and
 * need it to exist.
 */
#include "World/VoxelWorld.h"

#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"
#include "Misc/TimedWaits.h"
#include "Stamps/VoxelStampManager.h"
#include "Navigation/VoxelNavigationComponent.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "VT/RuntimeVirtualTexture.h"
#include "World/VoxelState.h"
#include "World/VoxelWorldTrailer.h"
#include "World/VoxelWorldRuntime.h"

// In seconds, and static: a change applies to every voxel world in the process.
double AVoxelWorld::BeginPlayWaitTimeout = 60.0;

AVoxelWorld::AVoxelWorld()
{
	RootComponent = CreateDefaultSubobject<UVoxelWorldRootComponent>(TEXT("RootComponent"));

	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		// Kept resident for the process: every world that keeps its defaults uses them.
		UVoxelLayerStack::GetDefaultStack();
		UVoxelHeightLayer::GetDefaultLayer();
		UVoxelVolumeLayer::GetDefaultLayer();
	}
	LayerStack = UVoxelLayerStack::GetDefaultStack();

	VisibilityCollision.SetCollisionProfileName(FName(TEXT("BlockAll")));
	VisibilityCollision.LoadProfileData(false);
	InvokerCollision.SetCollisionProfileName(FName(TEXT("BlockAll")));
	InvokerCollision.LoadProfileData(false);

	NavigationMeshComponent = UVoxelNavigationComponent::StaticClass();
	DisplacementFade.StartSizePixels = 4.0f;
	DisplacementFade.EndSizePixels = 1.0f;
	ComponentSettings.bCastFarShadow = true;
}

bool AVoxelWorld::IsRuntimeCreated() const
{
	return Runtime.IsValid();
}

bool AVoxelWorld::IsVoxelWorldReady() const
{
	return Runtime && Runtime->State.IsValid();
}

bool AVoxelWorld::IsProcessingNewState() const
{
	return Runtime && Runtime->NewState.IsValid();
}

float AVoxelWorld::GetProgress() const
{
	// Nothing being computed reads as finished, also when there is no runtime at all.
	return Runtime && Runtime->NewState ? Runtime->NewState->GetProgress() : 1.0f;
}

int32 AVoxelWorld::GetNumPendingTasks() const
{
	if (!Runtime || !Runtime->NewState)
	{
		return 0;
	}
	// A new state that has already rendered has given up its context and has no tasks left.
	const FVoxelTaskContext* Context = Runtime->NewState->GetTaskContext();
	return Context ? Context->GetNumPendingTasks() : 0;
}

void AVoxelWorld::CreateRuntime()
{
	check(IsInGameThread());
	if (Runtime)
	{
		return;
	}
	// Stored before Initialize, so code that Initialize reaches finds the runtime on the actor,
	// and a nested CreateRuntime returns early. The broadcast comes last, when listeners can
	// already bind to the runtime's events.
	Runtime = MakeShared<FVoxelWorldRuntime>(*this);
	Runtime->Initialize();
	OnRuntimeCreated.Broadcast();
}

void AVoxelWorld::DestroyRuntime()
{
	check(IsInGameThread());
	// Several teardown paths lead here; only the first finds a runtime, so OnRuntimeDestroyed
	// fires once for each runtime.
	if (!Runtime)
	{
		return;
	}
	for (const FVoxelObjectPtr& Component : Runtime->Components)
	{
		// A component may have been destroyed by someone else already; its pointer then resolves
		// to null and is skipped.
		if (UActorComponent* Resolved = Cast<UActorComponent>(Component.Resolve()))
		{
			Resolved->DestroyComponent();
		}
	}
	Runtime.Reset();
	OnRuntimeDestroyed.Broadcast();
}

void AVoxelWorld::BindOnRuntimeCreated(const FOnVoxelWorldEvent& Delegate)
{
	OnRuntimeCreated.Add(Delegate);
}

void AVoxelWorld::BindOnRuntimeDestroyed(const FOnVoxelWorldEvent& Delegate)
{
	OnRuntimeDestroyed.Add(Delegate);
}

void AVoxelWorld::OnInvalidated(const FOnVoxelWorldEvent& Delegate)
{
	// The delegate is stored on the runtime and goes with it: after the runtime is created again
	// it has to be bound again.
	if (!Runtime)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot bind OnInvalidated: the runtime of {0} is not created"), this);
		return;
	}
	Runtime->OnInvalidated.Add(Delegate);
}

void AVoxelWorld::OnNextStateRendered(const FOnVoxelWorldEvent& Delegate)
{
	if (!Runtime)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot bind OnNextStateRendered: the runtime of {0} is not created"), this);
		return;
	}
	if (!Runtime->PendingOnNextStateRendered)
	{
		Runtime->PendingOnNextStateRendered = MakeShared<FVoxelWorldEventList>();
	}
	Runtime->PendingOnNextStateRendered->Add(Delegate);
}

void AVoxelWorld::PostLoad()
{
	Super::PostLoad();
	// Loading can replace the profile names set in the constructor, so the responses are looked up
	// again from the loaded ones.
	VisibilityCollision.LoadProfileData(false);
	InvokerCollision.LoadProfileData(false);
}

void AVoxelWorld::BeginDestroy()
{
	DestroyRuntime();
	Super::BeginDestroy();
}

void AVoxelWorld::ApplyWorldOffset(const FVector& InOffset, const bool bWorldShift)
{
	// The platform's base moves the root only; the generated components keep their place
	// relative to it.
	TArray<TPair<USceneComponent*, FTransform>> Generated;
	if (Runtime)
	{
		for (const FVoxelObjectPtr& Pointer : Runtime->Components)
		{
			if (USceneComponent* Component = Cast<USceneComponent>(Pointer.Resolve()))
			{
				Generated.Add({Component, Component->GetRelativeTransform()});
			}
		}
	}

	// The relative transforms must be read before this call and put back after it. With a
	// component at 100 from the root and an offset of 1000, the root moves to 1000 and the
	// component ends at 1100, still 100 away.
	Super::ApplyWorldOffset(InOffset, bWorldShift);

	for (const TPair<USceneComponent*, FTransform>& Pair : Generated)
	{
		USceneComponent* Component = Pair.Key;
		Component->SetRelativeLocationAndRotation(Pair.Value.GetLocation(), Pair.Value.Rotator().GetNormalized());
		Component->MarkRenderStateDirty();
	}
}

void AVoxelWorld::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
	// Written after the base class's data, so loading must read in the same order.
	FVoxelWorldTrailer::Serialize(Ar, this, LegacyBulkData);
}

void AVoxelWorld::BeginPlay()
{
	Super::BeginPlay();
	if (UWorld* World = GetWorld())
	{
		// Before CreateRuntime, so that the stamps are registered when the first state is
		// computed.
		FVoxelStampManager::BeginPlayStampActors(*World);
	}

	if (!bCreateRuntimeOnBeginPlay)
	{
		return;
	}
	CreateRuntime();

	if (bWaitOnBeginPlay)
	{
		WaitForFirstState();
	}
}

// Blocks the game thread, which therefore can't tick the runtime or run game thread tasks by
// itself; the loop does both by hand, or the state would never finish.
void AVoxelWorld::WaitForFirstState()
{
	const double StartTime = FPlatformTime::Seconds();
	double LastMark = StartTime;
	// Tested anew each round, as the work done below can destroy the runtime.
	while (Runtime)
	{
		if (Runtime->State && Runtime->State->IsRendered())
		{
			return;
		}

		const double Now = FPlatformTime::Seconds();
		// Tested after the rendered check, so a state that finishes just past the limit still
		// counts.
		if (Now - StartTime > BeginPlayWaitTimeout)
		{
			FTimedWaits::CountTimeout();
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: the first state was not rendered within {1} seconds; begin play goes on without it"),
				this, FString::Printf(TEXT("%g"), BeginPlayWaitTimeout));
			return;
		}
		if (Now - LastMark > 0.1)
		{
			LastMark = Now;
			const IConsoleVariable* DumpStatus = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.DumpStatus"));
			// Prefers the state being computed; the callstacks are logged at most about every 0.1
			// seconds.
			const TSharedPtr<FVoxelState> Computing = Runtime->NewState ? Runtime->NewState : Runtime->State;
			if (DumpStatus && DumpStatus->GetInt() != 0 && Computing && Computing->GetTaskContext())
			{
				Computing->GetTaskContext()->LogPromiseCallstacks();
			}
		}

		Runtime->TickWithoutPCGWait();
		bool bAnyProcessed = false;
		FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);

		// Yields for a millisecond only while background work is being waited for; otherwise the
		// next round starts at once.
		if (Runtime && Runtime->NewState)
		{
			FPlatformProcess::Sleep(0.001f);
		}
	}
}

void AVoxelWorld::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	DestroyRuntime();
	Super::EndPlay(EndPlayReason);
}

void AVoxelWorld::Destroyed()
{
	DestroyRuntime();
	Super::Destroyed();
}

void AVoxelWorld::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	const AVoxelWorld* This = static_cast<AVoxelWorld*>(InThis);
	// The collector can't see through the shared pointer to the runtime, so objects referenced
	// only from there must be reported by hand or they could be collected while in use.
	if (This->Runtime)
	{
		This->Runtime->AddReferencedObjects(Collector);
	}
}
