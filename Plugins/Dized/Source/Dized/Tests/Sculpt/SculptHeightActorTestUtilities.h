#pragma once

#include "SculptHeightTestUtilities.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Messages/VoxelMessage.h"
#include "TestGameThread.h"
#include "Tasks/VoxelTaskContext.h"

// Sculpt actors and message capture for the actor, runtime and save tests.
namespace SculptHeightTest
{
	inline AVoxelSculptHeight* NewSculpt(const FVoxelBulkPtr& Root = {})
	{
		AVoxelSculptHeight* Actor = NewObject<AVoxelSculptHeight>();
		if (!Root.IsNull())
		{
			Actor->Runtime->SetSculptData(Root, MakeShared<FVoxelEmptyBulkLoader>());
		}
		return Actor;
	}

	// Runs the engine's and the voxel contexts' game-thread work until the future completes.
	inline bool PumpUntilComplete(const FVoxelFuture& Future)
	{
		return FTestGameThread::PumpUntil([&]
		{
			FVoxelTaskContext::FlushGameThreadTasks();
			return Future.IsComplete();
		});
	}

	inline void PumpGameThread()
	{
		FTestGameThread::Pump();
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	// The messages reported on this thread while it lives.
	struct FMessageLog
	{
		TArray<FString> Messages;
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Messages.Add(Message->ToString());
		}};

		bool Contains(const FString& Text) const
		{
			return Messages.ContainsByPredicate([&](const FString& Message) { return Message.Contains(Text); });
		}
	};

	// A root whose one far chunk is known by hash only, and no loader that has it.
	inline FVoxelBulkPtr MakeUnloadableRoot()
	{
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		FVoxelBulkHash Missing;
		Missing.Word0 = 0x1234;
		Missing.Word1 = 0x5678;
		Root->FarChunks.Add(FIntPoint(0, 0), FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), Missing));
		Root->FarChunks.SortAndRebuild();
		return FVoxelBulkPtr::Create(Root);
	}
}
