#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/VoxelSculptEditQueue.h"
#include "HAL/PlatformTime.h"
#include "Serialization/VoxelBulkLoader.h"

FVoxelSculptVolumeServerOwner::FVoxelSculptVolumeServerOwner(const FVoxelObjectPtr& InActor)
	: FVoxelSculptVolumeDataOwner(InActor)
	, Loader(MakeShared<FVoxelEmptyBulkLoader>())
{
}

FVoxelSculptVolumeServerOwner::~FVoxelSculptVolumeServerOwner()
{
	Reset();
}

void FVoxelSculptVolumeServerOwner::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	if (NewData.GetHash() == Data.GetHash() && NewLoader == Loader)
	{
		return;
	}
	Reset();
	Loader = NewLoader;
	SetData(NewData);
	SendSetSculptData(NewData);
}

FVoxelFuture FVoxelSculptVolumeServerOwner::ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	return ApplyModifierWithGuid(FGuid::NewGuid(), Modifier);
}

FVoxelFuture FVoxelSculptVolumeServerOwner::ApplyModifierWithGuid(const FGuid& Guid, const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Modifier->MakeRuntime();
	if (!Runtime)
	{
		return {};
	}
	const FVoxelPromise Promise;
	Queue.Add(FQueued{Guid, SerializeModifier(Modifier), Promise, Runtime.ToSharedRef()});
	ProcessAll();
	return Promise.GetFuture();
}

void FVoxelSculptVolumeServerOwner::SetData(const FVoxelBulkPtr& NewData)
{
	if (NewData.GetHash() == Data.GetHash())
	{
		return;
	}
	if (!OldDatas.Contains(Data.GetHash()))
	{
		OldDatas.Add(Data.GetHash(), FOldData{Data, GetTime() + GVoxelVolumeSculptOldBulkDataDuration});
	}
	FVoxelSculptVolumeDataOwner::SetData(NewData);
}

bool FVoxelSculptVolumeServerOwner::ProcessNextModifier()
{
	if (InFlight)
	{
		if (!InFlight->Result.IsComplete())
		{
			return false;
		}
		const FVoxelBulkPtr Old = Data;
		const FVoxelBulkPtr NewData = FVoxelBulkPtr::Create(InFlight->Result.GetValueChecked());
		FInFlight Done = MoveTemp(*InFlight);
		InFlight.Reset();
		SetData(NewData);
		SendApplyModifier(Done.Guid, MoveTemp(Done.ModifierBytes), Old.GetHash(), NewData.GetHash());
		Done.Promise.Set();
		return true;
	}
	if (Queue.Num() == 0)
	{
		return false;
	}

	// Clients follow the server's order: an edit that cannot run now waits at the head of the
	// queue and is retried every frame rather than dropped.
	const TOptional<FVoxelVolumeSculptContext> Context = MakeSculptContext();
	if (!Context)
	{
		return false;
	}
	FQueued Entry = Queue[0];
	Queue.RemoveAt(0);
	const TVoxelFuture<FVoxelSculptVolumeData> Result = StartApply(Data, Loader, *Context, Entry.Runtime);
	InFlight = FInFlight{Entry.Guid, MoveTemp(Entry.ModifierBytes), Entry.Promise, Result};
	RepumpAfter(Result);
	return true;
}

void FVoxelSculptVolumeServerOwner::Tick()
{
	const double Now = GetTime();
	for (auto It = OldDatas.CreateIterator(); It; ++It)
	{
		if (It.Value().ExpiryTime < Now)
		{
			It.RemoveCurrent();
		}
	}
	if (!InFlight && Queue.Num() > 0)
	{
		ProcessAll();
	}
}

FVoxelBulkPtr FVoxelSculptVolumeServerOwner::FindData(const FVoxelBulkHash& Hash) const
{
	if (Data.GetHash() == Hash)
	{
		return Data;
	}
	if (const FOldData* Old = OldDatas.Find(Hash))
	{
		return Old->Data;
	}
	return {};
}

void FVoxelSculptVolumeServerOwner::Reset()
{
	FVoxelSculptEditQueue::CompleteAll(InFlight, Queue);
}

double FVoxelSculptVolumeServerOwner::GetTime() const
{
	return FPlatformTime::Seconds();
}
