/*
 * Starts the chunk loads a tree walk has requested and picks the level that can be sampled
 * meanwhile. When the loads finish, the dependency given to the query is invalidated. Chunks that
 * loaded without usable data are reported here, through a set of root hashes shared by all
 * collectors under a spin lock.
 */
#include "Sculpt/VoxelSculptChunkCollector.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelSpinLock.h"
#include "Tasks/VoxelTaskContext.h"

namespace
{
	// Roots for which a chunk that loaded without data was already reported.
	FVoxelSpinLock GReportedRootsLock;
	TSet<FVoxelBulkHash> GReportedRoots;
}

int32 FVoxelSculptChunkCollector::StartLoads(FVoxelDependencyCollector& DependencyCollector, const TSharedPtr<FVoxelBulkLoader>& Loader, const int32 Level) const
{
	if (Requests[FarLevel].Num() + Requests[MidLevel].Num() + Requests[NearLevel].Num() == 0 || !ensure(Loader.IsValid()))
	{
		return Level;
	}

	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Sculpt Chunk Loader"));
	DependencyCollector.AddDependency(*Dependency);

	TArray<FVoxelFuture> Futures;
	{
		// The loads outlive the state that asks for them.
		TOptional<FVoxelTaskContextScope> Scope;
		if (GVoxelGlobalTaskContext)
		{
			Scope.Emplace(*GVoxelGlobalTaskContext);
		}
		for (const int32 LoadLevel : {FarLevel, MidLevel, NearLevel})
		{
			for (const FLoadRequest& Request : Requests[LoadLevel])
			{
				Futures.Add(Request.Chunk.LoadAsync(*Loader, Request.Hint));
			}
		}
		const FVoxelPromise Promise;
		FVoxelFuture(Futures).Then(EVoxelTaskThread::Background, [Dependency, Promise]
		{
			Dependency->Invalidate();
			Promise.Set();
		});
	}

	if (Requests[MidLevel].Num() > 0)
	{
		return FarLevel;
	}
	if (Requests[NearLevel].Num() > 0)
	{
		// With Level 2 and a near chunk pending this gives 1; Min keeps a coarser Level as it is.
		return FMath::Min(Level, MidLevel);
	}
	// Pending far chunks do not lower the level, as there is none coarser to fall back on.
	return Level;
}

void FVoxelSculptChunkCollector::ReportFailedChunk(const FVoxelBulkPtr& Chunk) const
{
	GReportedRootsLock.Lock();
	bool bAlreadyReported = false;
	// Keyed by root, not chunk: further failed chunks of the same root stay silent.
	GReportedRoots.Add(RootHash, &bAlreadyReported);
	GReportedRootsLock.Unlock();
	if (!bAlreadyReported)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Sculpt chunk {0} of {1} {2} could not be loaded: its area is left out"),
			Chunk.GetHash().ToString(), SculptName, RootHash.ToString());
	}
}
