/*
 * Holds the current root of a sculpted volume, swaps in new roots and runs edits on them one at a
 * time. An edit is queued, started on the current root, and followed by a pump on the game thread
 * that lets the finished result be adopted and the next edit begin. Swapping a root compares it
 * with the old one, so that only the changed boxes are invalidated where they are known.
 */
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/VoxelSculptDataSwap.h"
#include "Sculpt/VoxelSculptEditQueue.h"
#include "Dependencies/VoxelDependency.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Tasks/VoxelTaskContext.h"
#include "Trees/VoxelAABBTree.h"
#include "Render/VoxelDebugDrawer.h"
#include "Startup/DizedConsoleVariables.h"
#include "Math/ScaleMatrix.h"

// Starts from an empty root, not a null pointer, because StartApply edits nothing without a loaded
// root.
FVoxelSculptVolumeDataOwner::FVoxelSculptVolumeDataOwner(const FVoxelObjectPtr& InActor)
	: Actor(InActor)
	, Data(FVoxelBulkPtr::Create(MakeShared<FVoxelSculptVolumeData>()))
{
}

void FVoxelSculptVolumeDataOwner::SetData(const FVoxelBulkPtr& NewData)
{
	FVoxelBulkPtr OldData;
	AVoxelSculptVolume* SculptActor = FVoxelSculptDataSwap::Swap<AVoxelSculptVolume>(*this, NewData, OldData);
	if (!SculptActor)
	{
		return;
	}

	// Data voxels; null when there are not two sculpt roots, so the change cannot be bounded.
	const TSharedPtr<const FVoxelAABBTree> Changed = FVoxelSculptDataSwap::GetChangedBounds(OldData, NewData, &FVoxelSculptVolumeData::GetChangedBounds);

	// Without known bounds everything that depends on the sculpt is invalidated, which costs more
	// but misses nothing.
	if (SculptActor->Dependency)
	{
		if (Changed)
		{
			SculptActor->Dependency->InvalidateBoxes(Changed.ToSharedRef());
		}
		else
		{
			SculptActor->Dependency->Invalidate();
		}
	}

	const UVoxelSculptVolumeComponent* Component = SculptActor->GetComponent();
	const TSharedPtr<const FVoxelStampRuntime> StampRuntime = Component ? FVoxelStampRef::GetRuntime(Component->GetStamp()) : nullptr;
	if (!StampRuntime)
	{
		return;
	}
	(void)StampRuntime->RequestUpdate();

	if (GVoxelShowInvalidations.load(std::memory_order_relaxed) && Changed)
	{
		// Data voxels to the stamp's frame (its Scale), then to the world (the stamp's transform).
		const FVoxelVolumeSculptStamp* Stamp = SculptActor->GetStamp().GetSculptStamp();
		const double Scale = Stamp ? double(Stamp->Scale) : 1.;
		// Unreal matrices apply from left to right, so the scale comes first: with Scale 2, data
		// voxel 8 lies at 16 in the stamp's frame before the transform is applied.
		const FMatrix DataToWorld = FScaleMatrix(FVector(Scale)) * StampRuntime->GetTransform().ToMatrixWithScale();
		FVoxelDebugDrawer Drawer(StampRuntime->GetWorld());
		Drawer.LifeTime(1.f).Color(FLinearColor(1.f, 0.f, 0.f, 1.f)).OffsetByWorldOrigin();
		for (const FVoxelFloatBox& Box : Changed->GetElementBounds())
		{
			Drawer.DrawBox(Box.ToDouble(), DataToWorld);
		}
	}
}

// Runs until a step reports no progress. The pump that follows each edit calls it again, so
// stopping early loses no queued edit.
void FVoxelSculptVolumeDataOwner::ProcessAll()
{
	while (ProcessNextModifier())
	{
	}
}

TOptional<FVoxelVolumeSculptContext> FVoxelSculptVolumeDataOwner::MakeSculptContext() const
{
	AVoxelSculptVolume* SculptActor = Cast<AVoxelSculptVolume>(Actor.Resolve());
	if (!SculptActor)
	{
		return {};
	}
	return SculptActor->GetSculptContext();
}

TVoxelFuture<FVoxelSculptVolumeData> FVoxelSculptVolumeDataOwner::StartApply(
	const FVoxelBulkPtr& Base,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelVolumeSculptContext& Context,
	const TSharedRef<FVoxelVolumeModifierRuntime>& Runtime) const
{
	const TSharedPtr<FVoxelBulkData> Value = Base.GetValue();
	if (!Value || Base.GetStruct() != FVoxelSculptVolumeData::StaticStruct())
	{
		// Every version an owner adopts is a loaded root: this one is not, so nothing is edited.
		return MakeShared<FVoxelSculptVolumeData>();
	}
	return FVoxelVolumeSculptUtilities::ApplyModifier(
		StaticCastSharedRef<const FVoxelSculptVolumeData>(TSharedRef<const FVoxelBulkData>(Value.ToSharedRef())),
		Loader,
		Context,
		Base.GetHash(),
		Runtime);
}

void FVoxelSculptVolumeDataOwner::RepumpAfter(const FVoxelFuture& Result)
{
	// Holds the owner weakly: a running edit does not keep it alive, and the pump does nothing
	// once it is gone.
	const auto Pump = [WeakOwner = WeakOwner]
	{
		if (const TSharedPtr<FVoxelSculptVolumeDataOwner> This = WeakOwner.Pin())
		{
			This->ProcessAll();
			This->OnRepumped();
		}
	};
	// A finished result is pumped at once on the game thread, so this can re-enter ProcessAll
	// before returning. From another thread the pump is posted, since the owner's state is handled
	// on the game thread.
	if (Result.IsComplete())
	{
		if (IsInGameThread())
		{
			Pump();
		}
		else
		{
			Dized::AsyncTask(EVoxelTaskThread::GameThread, Pump);
		}
		return;
	}
	Result.Then(EVoxelTaskThread::GameThread, Pump);
}

FVoxelSculptVolumeLocalOwner::FVoxelSculptVolumeLocalOwner(const FVoxelObjectPtr& InActor)
	: FVoxelSculptVolumeDataOwner(InActor)
	, Loader(MakeShared<FVoxelEmptyBulkLoader>())
{
}

FVoxelSculptVolumeLocalOwner::~FVoxelSculptVolumeLocalOwner()
{
	Reset();
}

TSharedRef<FVoxelBulkLoader> FVoxelSculptVolumeLocalOwner::GetBulkLoader() const
{
	return Loader;
}

void FVoxelSculptVolumeLocalOwner::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	FVoxelSculptEditQueue::SetSculptData(*this, NewData, NewLoader);
}

FVoxelFuture FVoxelSculptVolumeLocalOwner::ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	return FVoxelSculptEditQueue::Add(Queue, *Modifier, [this]
	{
		ProcessAll();
	});
}

TSharedPtr<FVoxelSculptVolumeLocalOwner> FVoxelSculptVolumeLocalOwner::AsLocalOwner()
{
	return StaticCastSharedPtr<FVoxelSculptVolumeLocalOwner>(WeakOwner.Pin());
}

bool FVoxelSculptVolumeLocalOwner::ProcessNextModifier()
{
	// A set value ends this step and is passed on as its result. Only an unset one lets a new edit
	// start, so a queued edit begins from the Data its predecessor left.
	if (const TOptional<bool> bAdopted = FVoxelSculptEditQueue::AdoptFinished(*this))
	{
		return *bAdopted;
	}
	if (Queue.Num() == 0)
	{
		return false;
	}

	// Copied and removed before the edit starts: the pump may re-enter this method and must not
	// find the same entry again.
	const FQueued Entry = Queue[0];
	Queue.RemoveAt(0);
	const TOptional<FVoxelVolumeSculptContext> Context = MakeSculptContext();
	if (!Context)
	{
		// Nothing but a later edit would pump the queue again, and a synchronous caller waits on
		// the game thread: the edit completes unapplied (the layer checks said why).
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Cannot sculpt: the edit is dropped"), Actor.Resolve());
		Entry.Promise.Set();
		// Counts as progress, so ProcessAll goes on to the next queued edit.
		return true;
	}

	const TVoxelFuture<FVoxelSculptVolumeData> Result = StartApply(Data, Loader, *Context, Entry.Runtime);
	// Must be set before RepumpAfter, which may pump within the call and then looks for the
	// finished edit in InFlight.
	InFlight = FInFlight{Entry.Promise, Result};
	RepumpAfter(Result);
	return true;
}

void FVoxelSculptVolumeLocalOwner::Reset()
{
	// Takes the running edit as well as the waiting ones. The destructor comes through here too.
	FVoxelSculptEditQueue::CompleteAll(InFlight, Queue);
}
