/*
 * Lets a test decide when chunk loads finish: asynchronous requests queue in Pending until
 * CompleteAll, while synchronous ones are answered at once from the same Stored map.
 */
#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelFuture.h"

// Serves the bytes of the chunks it was given; completes requests when told to.
class FSculptTestChunkLoader : public FVoxelBulkLoader
{
public:
	TMap<FVoxelBulkHash, TArray<uint8>> Stored;
	TArray<TSharedPtr<FVoxelBulkHintData>> Hints;
	TArray<TPair<FVoxelBulkHash, TVoxelPromise<TArray<uint8>>>> Pending;

	void Store(const FVoxelBulkPtr& Chunk)
	{
		Stored.Add(Chunk.GetHash(), FVoxelBulkPtr::SerializeToBytes(Chunk));
	}
	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
	{
		// Kept in request order, so a test can check which hints were passed.
		Hints.Add(Hint);
		TVoxelPromise<TArray<uint8>> Promise;
		Pending.Add({Hash, Promise});
		return Promise.GetFuture();
	}
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>&) override
	{
		// An unknown hash gives a null pointer here, but an empty array in CompleteAll.
		const TArray<uint8>* Bytes = Stored.Find(Hash);
		return Bytes ? MakeShared<TArray<uint8>>(*Bytes) : TSharedPtr<TArray<uint8>>();
	}
	void CompleteAll()
	{
		// Moved out first, so a request made while these complete waits for the next call.
		TArray<TPair<FVoxelBulkHash, TVoxelPromise<TArray<uint8>>>> Requests = MoveTemp(Pending);
		for (const auto& Request : Requests)
		{
			// Looked up only now, so a chunk stored after its request is still served.
			const TArray<uint8>* Bytes = Stored.Find(Request.Key);
			Request.Value.Set(MakeShared<TArray<uint8>>(Bytes ? *Bytes : TArray<uint8>()));
		}
	}
};
