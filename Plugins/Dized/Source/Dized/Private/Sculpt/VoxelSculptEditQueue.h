#pragma once

// What the owners of height and volume sculpt data do alike with the edits they apply one at a
// time, each on the result of the one before: a first-in, first-out Queue of {Promise, Runtime}
// and the edit being applied, InFlight {Promise, Result}.
//
//     FVoxelFuture FMyOwner::ApplyModifier(const TSharedRef<const FMyModifier>& Modifier)
//     {
//         return FVoxelSculptEditQueue::Add(Queue, *Modifier, [this] { ProcessAll(); });
//     }
//     bool FMyOwner::ProcessNextModifier()
//     {
//         if (const TOptional<bool> bAdopted = FVoxelSculptEditQueue::AdoptFinished(*this))
//         {
//             return *bAdopted;
//         }
//         ... // start the next queued edit
//     }
//
// The functions taking an owner read its Data, Loader, InFlight and Queue and call its
// WriteToAsset and SetData. Game thread only. Every promise handed out is completed, applied or not.

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"

class FVoxelBulkLoader;

namespace FVoxelSculptEditQueue
{
	// Queues the modifier's runtime, then Pump(); empty (complete) when the modifier makes none.
	template<typename QueuedType, typename ModifierType, typename PumpType>
	FVoxelFuture Add(TArray<QueuedType>& Queue, const ModifierType& Modifier, PumpType&& Pump)
	{
		const auto Runtime = Modifier.MakeRuntime();
		if (!Runtime)
		{
			return {};
		}
		const FVoxelPromise Promise;
		Queue.Add(QueuedType{Promise, Runtime.ToSharedRef()});
		Pump();
		return Promise.GetFuture();
	}

	// Completes the edit being applied and every queued one without applying them.
	template<typename InFlightType, typename QueuedType>
	void CompleteAll(TOptional<InFlightType>& InFlight, TArray<QueuedType>& Queue)
	{
		// Completing runs continuations that may queue new edits: take everything out first.
		TArray<FVoxelPromise> Promises;
		if (InFlight)
		{
			Promises.Add(InFlight->Promise);
			InFlight.Reset();
		}
		for (const QueuedType& Entry : Queue)
		{
			Promises.Add(Entry.Promise);
		}
		Queue.Empty();
		for (const FVoxelPromise& Promise : Promises)
		{
			Promise.Set();
		}
	}

	// When the edit in flight has its result: the owner adopts it, its promise is completed, and
	// true is returned. False while it is still being applied; unset when no edit is in flight.
	template<typename OwnerType>
	TOptional<bool> AdoptFinished(OwnerType& Owner)
	{
		if (!Owner.InFlight)
		{
			return {};
		}
		if (!Owner.InFlight->Result.IsComplete())
		{
			return false;
		}
		const FVoxelBulkPtr NewData = FVoxelBulkPtr::Create(Owner.InFlight->Result.GetValueChecked());
		const FVoxelPromise Promise = Owner.InFlight->Promise;
		Owner.InFlight.Reset();
		Owner.WriteToAsset(NewData);
		Owner.SetData(NewData);
		Promise.Set();
		return true;
	}

	// Replaces the owner's data and loader, completing its edits unapplied, as they were made on
	// the data replaced. The same data (by hash) with the same loader changes nothing.
	template<typename OwnerType>
	void SetSculptData(OwnerType& Owner, const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
	{
		if (NewData.GetHash() == Owner.Data.GetHash() && NewLoader == Owner.Loader)
		{
			return;
		}
		CompleteAll(Owner.InFlight, Owner.Queue);
		Owner.Loader = NewLoader;
		Owner.WriteToAsset(NewData);
		Owner.SetData(NewData);
	}
}
