#pragma once

#include "CoreMinimal.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Messages/VoxelMessage.h"
#include "Objects/VoxelObjectPtr.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"

// The tasks of writing and reading a height or volume sculpt save: both load the tree fully on
// the game thread, write or read the bytes on a background task, and hand read data back to the
// actor on the game thread.
//
//     return FVoxelSculptSaveTasks::Write<FMySave>(Actor, Root, Loader, bCompress, &FMySave::Payload, &WriteSaveBytes);
//     return FVoxelSculptSaveTasks::Read<AMySculpt>(Actor, Save.Payload, &ReadSaveBytes,
//         [](AMySculpt& Sculpt, const FVoxelBulkPtr& Data, const TSharedRef<FVoxelBulkLoader>& Loader) { ... });
//
// Failures are reported and give an empty save, or leave the actor's data as they were.
namespace FVoxelSculptSaveTasks
{
	// A save of the tree at Root: its payload is left null when a chunk cannot be loaded or the
	// bytes cannot be written. A chunk that is not loaded would be written as garbage and only
	// found out when the save is loaded again, when the data are gone.
	template<typename SaveType, typename ActorType, typename RootType>
	TVoxelFuture<SaveType> Write(
		ActorType& Actor,
		const FVoxelBulkPtr& Root,
		FVoxelBulkLoader& Loader,
		const bool bCompress,
		TSharedPtr<const FVoxelSculptSavePayload> SaveType::*PayloadMember,
		bool (*WriteSaveBytes)(RootType&, bool, TArray64<uint8>&))
	{
		if (Root.IsNull() || !FVoxelSculptSaveUtilities::LoadFully(Root, Loader))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Failed to save: some sculpt chunks could not be loaded"), &Actor);
			return MakeShared<SaveType>();
		}

		const TVoxelPromise<SaveType> Promise;
		Dized::AsyncTask(EVoxelTaskThread::Background, [Root, bCompress, PayloadMember, WriteSaveBytes, Promise]
		{
			const TSharedRef<SaveType> Save = MakeShared<SaveType>();
			const TSharedRef<FVoxelSculptSavePayload> Payload = MakeShared<FVoxelSculptSavePayload>();
			Payload->bCompressed = bCompress;
			const TSharedPtr<FVoxelBulkData> Value = Root.GetValue();
			if (Value && WriteSaveBytes(static_cast<RootType&>(*Value), bCompress, Payload->Bytes))
			{
				(*Save).*PayloadMember = Payload;
			}
			else
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to save: the sculpt data could not be written"));
			}
			Promise.Set(Save);
		});
		return Promise.GetFuture();
	}

	// Reads Payload on a background task, then gives the data to SetSculptData(Actor, Data,
	// Loader) on the game thread if the actor is still there. A save that does not read is
	// reported as corrupted and changes nothing.
	template<typename ActorType, typename RootType, typename SetSculptDataType>
	FVoxelFuture Read(
		ActorType& Actor,
		const TSharedPtr<const FVoxelSculptSavePayload>& Payload,
		TSharedPtr<RootType> (*ReadSaveBytes)(const FVoxelSculptSavePayload&),
		SetSculptDataType SetSculptData)
	{
		if (!Payload)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
			return {};
		}

		const FVoxelPromise Promise;
		Dized::AsyncTask(EVoxelTaskThread::Background, [Payload, WeakActor = FVoxelObjectPtr(&Actor), ReadSaveBytes, SetSculptData, Promise]
		{
			const TSharedPtr<RootType> Root = ReadSaveBytes(*Payload);
			const FVoxelBulkPtr NewData = Root ? FVoxelBulkPtr::Create(Root.ToSharedRef()) : FVoxelBulkPtr();

			Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakActor, NewData, SetSculptData, Promise]
			{
				if (NewData.IsNull())
				{
					FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to load save: corrupted"));
				}
				else if (ActorType* Resolved = Cast<ActorType>(WeakActor.Resolve()))
				{
					SetSculptData(*Resolved, NewData, MakeShared<FVoxelEmptyBulkLoader>());
				}
				Promise.Set();
			});
		});
		return Promise.GetFuture();
	}
}
