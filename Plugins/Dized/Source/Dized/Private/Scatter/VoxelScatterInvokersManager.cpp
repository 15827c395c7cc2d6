/*
 * Publishes, per view, the positions of the enabled scatter invoker components and, if configured,
 * of the camera. The manager holds the component set for a world and on Tick has its live views
 * rebuild their lists on the game thread. A view swaps in a new immutable array under its lock and
 * then invalidates its dependency, so a reader that already took the old array keeps a consistent
 * list. The manager holds views weakly, so whoever called CreateView has to keep the view alive.
 */
#include "Scatter/VoxelScatterInvokersManager.h"
#include "Scatter/VoxelScatterInvokerComponent.h"
#include "Invokers/VoxelInvokerRounding.h"
#include "Dependencies/VoxelDependency.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelTaskContext.h"
#include "Templates/Casts.h"
#include "UObject/GCObject.h"
#include "Utilities/VoxelCameraUtilities.h"
#include "World/VoxelSubsystem.h"
#include "World/VoxelWorldConfig.h"

#include <cstring>

namespace
{
	[[nodiscard]] bool BitwiseEqual(const TArray<FVector>& A, const TArray<FVector>& B)
	{
		// Compares bits rather than values, so a NaN position equals itself and does not count as
		// a change on each tick. The order counts too: the same positions in another order are a
		// change.
		return A.Num() == B.Num() && (A.Num() == 0 || std::memcmp(A.GetData(), B.GetData(), A.Num() * sizeof(FVector)) == 0);
	}

	// With "voxel.LogInvalidations", which tells what makes the terrain refresh, a changed list is
	// logged under the label the invalidation logs name.
	void LogChange(const TArray<FVector>& Positions)
	{
		static IConsoleVariable* const LogInvalidations = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.LogInvalidations"));
		if (!LogInvalidations || !LogInvalidations->GetBool())
		{
			return;
		}
		FString Text;
		for (const FVector& Position : Positions)
		{
			Text += FString::Printf(TEXT(" (%s)"), *Position.ToString());
		}
		UE_LOG(LogVoxel, Log, TEXT("FVoxelLODInvokerView changed: %d position(s)%s"), Positions.Num(), *Text);
	}
}

FVoxelScatterInvokersView::FVoxelScatterInvokersView(const FVoxelWorldConfig& Config)
	: bUseCamera(Config.bUseCameraAsScatterInvoker)
	, CameraPositionPrecision(Config.CameraScatterInvokerPositionPrecision)
	, Dependency(FVoxelDependency::Create(TEXT("FVoxelScatterInvokersView")))
{
}

TSharedRef<const TArray<FVector>> FVoxelScatterInvokersView::GetPositions() const
{
	// Hides the unpublished state as an empty list; GetPublishedPositions returns null for it.
	if (TSharedPtr<const TArray<FVector>> Published = GetPublishedPositions())
	{
		return Published.ToSharedRef();
	}
	return MakeShared<const TArray<FVector>>();
}

TSharedPtr<const TArray<FVector>> FVoxelScatterInvokersView::GetPublishedPositions() const
{
	FVoxelScopeLock ScopeLock(Lock);
	return Positions;
}

void FVoxelScatterInvokersView::Update(const FVoxelObjectPtr& World, const TVoxelHashSet<UVoxelScatterInvokerComponent*>& InvokerComponents)
{
	check(IsInGameThread());
	const UWorld* ResolvedWorld = Cast<UWorld>(World.Resolve());
	// Adding the world origin keeps positions steady when the origin is shifted: a component at X
	// 100 with an origin of 5000 gives 5100. Rounding comes after it, so the rounding steps do not
	// move with the origin.
	FVector Origin = FVector::ZeroVector;
	if (ResolvedWorld)
	{
		const FIntVector& OriginLocation = ResolvedWorld->OriginLocation;
		Origin = FVector(double(OriginLocation.X), double(OriginLocation.Y), double(OriginLocation.Z));
	}

	TArray<FVector> NewPositions;
	NewPositions.Reserve(InvokerComponents.Num() + 1);
	for (const UVoxelScatterInvokerComponent* Component : InvokerComponents)
	{
		if (Component && Component->bEnabled)
		{
			NewPositions.Add(FVoxelInvokerRounding(Component->PositionPrecision)(Component->GetComponentLocation() + Origin));
		}
	}
	if (bUseCamera && ResolvedWorld)
	{
		if (const TOptional<FVector> Camera = FVoxelUtilities::GetCameraPosition(ResolvedWorld))
		{
			NewPositions.Add(FVoxelInvokerRounding(CameraPositionPrecision)(Camera.GetValue() + Origin));
		}
	}

	// LastPositions starts out empty, so a first update that finds no invoker also ends here. It
	// still has to publish an empty list, or Positions would stay null.
	if (BitwiseEqual(NewPositions, LastPositions))
	{
		FVoxelScopeLock ScopeLock(Lock);
		if (!Positions)
		{
			Positions = MakeShared<const TArray<FVector>>();
		}
		return;
	}
	LastPositions = NewPositions;
	LogChange(LastPositions);

	bool bInvalidate = false;
	{
		FVoxelScopeLock ScopeLock(Lock);
		if (Positions && BitwiseEqual(*Positions, NewPositions))
		{
			return;
		}
		// The first list published invalidates nothing; later changes do.
		bInvalidate = Positions.IsValid();
		Positions = MakeShared<const TArray<FVector>>(MoveTemp(NewPositions));
	}
	// Outside the lock: invalidation runs the trackers' callbacks on this thread.
	if (bInvalidate)
	{
		Dependency->Invalidate();
	}
}

TSharedRef<FVoxelScatterInvokersManager> FVoxelScatterInvokersManager::Get(UWorld& World)
{
	return FVoxelWorldSingletonRegistry::GetOrCreate<FVoxelScatterInvokersManager>(World, FName(TEXT("FVoxelScatterInvokersManager")));
}

TSharedRef<FVoxelScatterInvokersView> FVoxelScatterInvokersManager::CreateView(const FVoxelSubsystem& Subsystem)
{
	return CreateView(Subsystem.GetConfig());
}

TSharedRef<FVoxelScatterInvokersView> FVoxelScatterInvokersManager::CreateView(const FVoxelWorldConfig& Config)
{
	const TSharedRef<FVoxelScatterInvokersView> View = MakeShared<FVoxelScatterInvokersView>(Config);
	{
		FVoxelTaskContextScope Scope(*GVoxelGlobalTaskContext);
		// Filled before it is handed out, so the caller's first GetPositions does not have to wait
		// for a Tick.
		View->Update(FVoxelObjectPtr(GetWorld()), InvokerComponents);
	}
	Views.Add(View);
	return View;
}

void FVoxelScatterInvokersManager::AddInvoker(UVoxelScatterInvokerComponent& Component)
{
	InvokerComponents.Add(&Component);
}

void FVoxelScatterInvokersManager::RemoveInvoker(UVoxelScatterInvokerComponent& Component)
{
	InvokerComponents.Remove(&Component);
}

void FVoxelScatterInvokersManager::Tick()
{
	const FVoxelObjectPtr World(GetWorld());
	for (int32 Index = 0; Index < Views.Num();)
	{
		if (const TSharedPtr<FVoxelScatterInvokersView> View = Views[Index].Pin())
		{
			View->Update(World, InvokerComponents);
			Index++;
		}
		else
		{
			// The last view moves into this slot, so Index stays and that view is looked at next.
			Views.RemoveAtSwap(Index);
		}
	}
}

void FVoxelScatterInvokersManager::AddReferencedObjects(FReferenceCollector& Collector)
{
	TArray<UVoxelScatterInvokerComponent*> Cleared;
	for (UVoxelScatterInvokerComponent* Component : InvokerComponents)
	{
		// The collector may null the reference it is given. A local copy takes that, since
		// changing a key inside the set would break its hashing, and cleared components are
		// removed once the loop is done.
		UVoxelScatterInvokerComponent* Reference = Component;
		Collector.AddReferencedObject(Reference);
		if (!Reference)
		{
			Cleared.Add(Component);
		}
	}
	for (UVoxelScatterInvokerComponent* Component : Cleared)
	{
		InvokerComponents.Remove(Component);
	}
}
