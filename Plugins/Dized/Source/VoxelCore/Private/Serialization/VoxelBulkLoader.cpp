/*
 * Starts a load of a hash's bytes, or returns the future of one already under way, so that
 * overlapping requests share one read. The future enters PendingLoads under the lock before the
 * read begins. A background continuation takes it out again once the bytes arrive.
 */
#include "Serialization/VoxelBulkLoader.h"

TVoxelFuture<TArray<uint8>> FVoxelBulkLoader::LoadAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
{
	Lock.Lock();
	if (const TVoxelFuture<TArray<uint8>>* Pending = PendingLoads.Find(Hash))
	{
		TVoxelFuture<TArray<uint8>> Result = *Pending;
		Lock.Unlock();
		return Result;
	}
	const TVoxelPromise<TArray<uint8>> Promise;
	const TVoxelFuture<TArray<uint8>> Future = Promise.GetFuture();
	PendingLoads.Add(Hash, Future);
	Lock.Unlock();

	const TVoxelFuture<TArray<uint8>> Bytes = LoadBytesAsync(Hash, Hint);
	if (Bytes.IsComplete())
	{
		Promise.Set(Bytes.GetValueChecked());
	}
	else
	{
		Bytes.ForwardTo(Promise);
	}

	// The continuation holds the loader weakly, so a pending load does not keep it alive.
	const TWeakPtr<FVoxelBulkLoader> WeakLoader = AsShared();
	Future.Then(EVoxelTaskThread::Background, [WeakLoader, Hash, State = Future.GetState()](const TSharedRef<TArray<uint8>>&)
	{
		const TSharedPtr<FVoxelBulkLoader> Loader = WeakLoader.Pin();
		if (!Loader)
		{
			return;
		}
		Loader->Lock.Lock();
		if (const TVoxelFuture<TArray<uint8>>* Pending = Loader->PendingLoads.Find(Hash); Pending && Pending->GetState() == State)
		{
			Loader->PendingLoads.Remove(Hash);
		}
		Loader->Lock.Unlock();
	});
	return Future;
}
