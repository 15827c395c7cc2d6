/*
 * Keeps hash-addressed blobs in one contiguous payload, with an index from each hash to its
 * offset, its size and the hashes it refers to. A save gathers what the roots reach, appends the
 * values not yet stored, and rewrites the payload without the unreachable ones once enough bytes
 * are wasted. Loads find the range in the index, then read it through an asynchronous request or a
 * shared locked view of the payload. TotalSize has to match the payload's length, because new
 * blobs are accepted only at its very end.
 */
#include "Serialization/VoxelBulkStorage.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelParallelFor.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <cstring>

namespace
{
	// Holds the read side until the enclosing scope ends, so every early return releases it.
	struct FReadLockScope
	{
		FVoxelRWSpinLock& Lock;
		explicit FReadLockScope(FVoxelRWSpinLock& InLock) : Lock(InLock) { Lock.ReadLock(); }
		~FReadLockScope() { Lock.ReadUnlock(); }
	};
	struct FWriteLockScope
	{
		FVoxelRWSpinLock& Lock;
		explicit FWriteLockScope(FVoxelRWSpinLock& InLock) : Lock(InLock) { Lock.WriteLock(); }
		~FWriteLockScope() { Lock.WriteUnlock(); }
	};

	// The asynchronous path answers with an empty array, not a null, for an unknown hash, a bad
	// range, a zero size or a refused request alike.
	TVoxelFuture<TArray<uint8>> MakeEmptyBytes()
	{
		return TVoxelFuture<TArray<uint8>>(MakeShared<TArray<uint8>>());
	}
}

bool FVoxelBulkStorage::HasEntry(const FVoxelBulkHash& Hash) const
{
	return Index.Contains(Hash);
}

// Copies the offset and size out under the read lock, because the entry pointer is good only while
// the index cannot change. An unknown hash leaves Size at -1, which tells it apart from a stored
// blob of 0 bytes.
TVoxelFuture<TArray<uint8>> FVoxelBulkStorage::LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>&)
{
	int64 Offset = 0;
	int64 Size = -1;
	{
		FReadLockScope Scope(StorageLock);
		if (const FEntry* Entry = Index.Find(Hash))
		{
			Offset = Entry->Offset;
			Size = Entry->Size;
		}
	}
	if (Size < 0)
	{
		return MakeEmptyBytes();
	}
	return ReadBlobAsync(Offset, Size);
}

// Keeps the read lock through the whole copy, so Compact cannot move the blob meanwhile. A missing
// hash or a failed read gives null here, unlike in the asynchronous load. The size is checked
// before the cast because TArray counts in int32.
TSharedPtr<TArray<uint8>> FVoxelBulkStorage::LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>&)
{
	FReadLockScope Scope(StorageLock);
	const FEntry* Entry = Index.Find(Hash);
	if (!Entry || Entry->Size < 0 || Entry->Size >= MAX_int32)
	{
		return nullptr;
	}
	const TSharedRef<TArray<uint8>> Bytes = MakeShared<TArray<uint8>>();
	Bytes->SetNumUninitialized(int32(Entry->Size));
	if (!ReadBlobSync(Entry->Offset, Bytes->GetData(), int32(Entry->Size)))
	{
		return nullptr;
	}
	return Bytes;
}

// Holds the write lock throughout; Gather, WriteNewValues and Compact rely on that and do not take
// it themselves. New values are indexed before the waste is measured, so they stay stored even
// when Compact then fails to read a blob and the save returns false.
bool FVoxelBulkStorage::Save(const TConstArrayView<FVoxelBulkPtr> Roots, const int64 MaxWaste)
{
	FWriteLockScope Scope(StorageLock);

	TVoxelHashSet<FVoxelBulkHash> Reachable;
	TVoxelHashMap<FVoxelBulkHash, FVoxelBulkPtr> New;
	if (!Gather(Roots, Reachable, New))
	{
		return false;
	}
	if (!WriteNewValues(New))
	{
		return false;
	}

	// Waste is the total size of the entries no root reaches. With MaxWaste at 1000, 999 such
	// bytes are left in place and 1000 trigger compaction.
	int64 Waste = 0;
	for (const auto& Element : Index)
	{
		if (Reachable.Num() == 0 || !Reachable.Contains(Element.Key))
		{
			Waste += Element.Value.Size;
		}
	}
	if (Waste < MaxWaste)
	{
		return true;
	}
	return Compact(Reachable);
}

// Reachable doubles as the visited set: a hash goes in before it is followed, so a child shared by
// several parents is handled once. Stored values are followed by hash through their recorded
// dependencies, while values not yet stored must be loaded for their children to be collected. For
// example, a new root with a new child and a stored child that depends on one more stored value
// gives four reachable hashes and two entries in New.
bool FVoxelBulkStorage::Gather(const TConstArrayView<FVoxelBulkPtr> Roots, TVoxelHashSet<FVoxelBulkHash>& Reachable, TVoxelHashMap<FVoxelBulkHash, FVoxelBulkPtr>& New) const
{
	Reachable.Reserve(16384);
	New.Reserve(1024);
	TArray<FVoxelBulkPtr> Stack;
	Stack.Reserve(256);

	for (const FVoxelBulkPtr& Root : Roots)
	{
		bool bAlreadyIn = false;
		// The comma expression calls Add only for a non-null pointer, then tests the flag that Add
		// has just written.
		if (Root && (Reachable.Add(Root.GetHash(), &bAlreadyIn), !bAlreadyIn))
		{
			Stack.Add(Root);
		}
	}

	TArray<FVoxelBulkHash> HashStack;
	while (Stack.Num() > 0)
	{
		const FVoxelBulkPtr Ptr = Stack.Pop();
		if (const FEntry* Entry = Index.Find(Ptr.GetHash()))
		{
			HashStack.Reset();
			HashStack.Append(Entry->Dependencies);
			while (HashStack.Num() > 0)
			{
				const FVoxelBulkHash Hash = HashStack.Pop();
				bool bAlreadyIn = false;
				Reachable.Add(Hash, &bAlreadyIn);
				// This test comes before the index lookup: a hash already reached may belong to a
				// new value still waiting in Stack, which is not an error.
				if (bAlreadyIn)
				{
					continue;
				}
				const FEntry* Dependency = Index.Find(Hash);
				if (!Dependency)
				{
					UE_LOG(LogVoxel, Error, TEXT("Bulk storage: stored value %s refers to %s, which is not stored"), *Ptr.GetHash().ToString(), *Hash.ToString());
					return false;
				}
				HashStack.Append(Dependency->Dependencies);
			}
			continue;
		}

		const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
		if (!Value)
		{
			UE_LOG(LogVoxel, Error, TEXT("Bulk storage: value %s is neither stored nor loaded"), *Ptr.GetHash().ToString());
			return false;
		}
		New.FindOrAdd(Ptr.GetHash()) = Ptr;
		for (const FVoxelBulkPtr& Child : FVoxelUtilities::CollectBulkPtrs(*Value))
		{
			bool bAlreadyIn = false;
			if (Child && (Reachable.Add(Child.GetHash(), &bAlreadyIn), !bAlreadyIn))
			{
				Stack.Add(Child);
			}
		}
	}
	return true;
}

// Serialises the values in parallel, lays them end to end in one buffer and appends that with a
// single write. Index and TotalSize change only after the write succeeds, so no entry points at
// bytes that were not stored. With TotalSize at 100 and blobs of 10, 0 and 5 bytes, the running
// offsets are 0, 10 and 10, the entries get 100, 110 and 110, and TotalSize becomes 115.
bool FVoxelBulkStorage::WriteNewValues(const TVoxelHashMap<FVoxelBulkHash, FVoxelBulkPtr>& New)
{
	if (New.Num() == 0)
	{
		return true;
	}

	struct FResult
	{
		TArray<uint8> Bytes;
		TArray<FVoxelBulkHash> Dependencies;
	};
	TArray<const FVoxelBulkPtr*> Ptrs;
	Ptrs.Reserve(New.Num());
	for (const auto& Element : New)
	{
		Ptrs.Add(&Element.Value);
	}

	// One slot per value, in the order the gather met them: the layout of the written bytes does
	// not depend on which worker finished first (New holds each hash once).
	TArray<FResult> Results;
	// All slots exist before the workers start, so each fills its own elements and the array does
	// not reallocate under them.
	Results.SetNum(Ptrs.Num());
	Dized::ParallelFor(Ptrs.Num(), [&](const int64 Start, const int64 End)
	{
		for (int64 PtrIndex = Start; PtrIndex < End; PtrIndex++)
		{
			const FVoxelBulkPtr& Ptr = *Ptrs[int32(PtrIndex)];
			FResult& Result = Results[int32(PtrIndex)];
			Result.Bytes = FVoxelBulkPtr::SerializeToBytes(Ptr);
			for (const FVoxelBulkPtr& Child : FVoxelUtilities::CollectBulkPtrs(*Ptr.GetValue()))
			{
				Result.Dependencies.Add(Child.GetHash());
			}
		}
	});

	// Borrows from New and Results, so it must not outlive this call. RunningOffset counts from
	// the start of the buffer, not of the payload.
	struct FPrepared
	{
		const FVoxelBulkHash* Hash;
		const FResult* Result;
		int64 RunningOffset;
	};
	TArray<FPrepared> Prepared;
	Prepared.Reserve(Results.Num());
	int64 NewSize = 0;
	for (int32 ResultIndex = 0; ResultIndex < Results.Num(); ResultIndex++)
	{
		const FVoxelBulkHash& Hash = Ptrs[ResultIndex]->GetHash();
		if (!Index.Contains(Hash))
		{
			Prepared.Add({&Hash, &Results[ResultIndex], NewSize});
		}
		// Advances for each result, prepared or not, to stay in step with Offsets below.
		NewSize += Results[ResultIndex].Bytes.Num();
	}
	// The limit applies to one batch, since Buffer and WriteBlob count in int32; TotalSize itself
	// is 64-bit.
	if (NewSize >= MAX_int32)
	{
		UE_LOG(LogVoxel, Error, TEXT("Bulk storage: one save cannot write %lld bytes"), NewSize);
		return false;
	}

	TArray<uint8> Buffer;
	Buffer.SetNumUninitialized(int32(NewSize));
	TArray<int64> Offsets;
	Offsets.Reserve(Results.Num());
	{
		int64 Running = 0;
		for (const FResult& Result : Results)
		{
			Offsets.Add(Running);
			Running += Result.Bytes.Num();
		}
	}
	Dized::ParallelFor(Results.Num(), [&](const int64 Start, const int64 End)
	{
		for (int64 ResultIndex = Start; ResultIndex < End; ResultIndex++)
		{
			const TArray<uint8>& Bytes = Results[int32(ResultIndex)].Bytes;
			if (Bytes.Num() > 0)
			{
				std::memcpy(Buffer.GetData() + Offsets[int32(ResultIndex)], Bytes.GetData(), SIZE_T(Bytes.Num()));
			}
		}
	});

	if (!WriteBlob(TotalSize, Buffer.GetData(), Buffer.Num()))
	{
		UE_LOG(LogVoxel, Error, TEXT("Bulk storage: writing %d bytes at %lld failed"), Buffer.Num(), TotalSize);
		return false;
	}
	for (const FPrepared& Entry : Prepared)
	{
		Index.Add(*Entry.Hash, FEntry{TotalSize + Entry.RunningOffset, Entry.Result->Bytes.Num(), Entry.Result->Dependencies});
	}
	TotalSize += NewSize;
	return true;
}

// Lays the reachable entries end to end in a new index, gathers their blobs in a separate buffer
// and swaps the payload in one step. Entries of 30 and 20 bytes get offsets 0 and 30 and a total
// of 50. Moves points into the old Index, which must therefore stay unchanged until the workers
// finish.
bool FVoxelBulkStorage::Compact(const TVoxelHashSet<FVoxelBulkHash>& Reachable)
{
	TVoxelHashMap<FVoxelBulkHash, FEntry> NewIndex;
	NewIndex.Reserve(Reachable.Num());
	TArray<TPair<int64, const FEntry*>> Moves;
	Moves.Reserve(Reachable.Num());
	int64 NewTotal = 0;
	for (const FVoxelBulkHash& Hash : Reachable)
	{
		const FEntry* Old = Index.Find(Hash);
		if (!Old)
		{
			UE_LOG(LogVoxel, Error, TEXT("Bulk storage: compaction lacks %s"), *Hash.ToString());
			return false;
		}
		NewIndex.Add(Hash, FEntry{NewTotal, Old->Size, Old->Dependencies});
		Moves.Add({NewTotal, Old});
		NewTotal += Old->Size;
	}

	TArray64<uint8> Buffer;
	Buffer.SetNumUninitialized(NewTotal);
	std::atomic<bool> bFailed{false};
	// Workers report failure through the atomic flag, as the loop body returns nothing. Each
	// ReadBlobSync drops its view on return, so none is left holding PayloadLock when ReplaceAll
	// asks for it.
	Dized::ParallelFor(Moves.Num(), [&](const int64 Start, const int64 End)
	{
		for (int64 MoveIndex = Start; MoveIndex < End; MoveIndex++)
		{
			const TPair<int64, const FEntry*>& Move = Moves[int32(MoveIndex)];
			if (Move.Value->Size >= MAX_int32 || !ReadBlobSync(Move.Value->Offset, Buffer.GetData() + Move.Key, int32(Move.Value->Size)))
			{
				bFailed.store(true);
			}
		}
	});
	if (bFailed.load() || !ReplaceAll(Buffer.GetData(), NewTotal))
	{
		UE_LOG(LogVoxel, Error, TEXT("Bulk storage: compaction to %lld bytes failed"), NewTotal);
		return false;
	}
	TotalSize = NewTotal;
	Index = MoveTemp(NewIndex);
	return true;
}

// Takes no lock: the caller must hold StorageLock for writing, as Serialize does. The loading half
// has to read the fields in the order the other half writes them.
void FVoxelBulkStorage::SerializeIndex(FArchive& Ar)
{
	int32 StorageHeader = 0;
	Ar << StorageHeader;

	if (!Ar.IsLoading())
	{
		Ar << TotalSize;
		int32 NumEntries = Index.Num();
		Ar << NumEntries;
		for (auto& Element : Index)
		{
			FVoxelBulkHash Hash = Element.Key;
			Ar << Hash << Element.Value.Offset << Element.Value.Size;
			int32 NumDependencies = Element.Value.Dependencies.Num();
			Ar << NumDependencies;
			for (FVoxelBulkHash& Dependency : Element.Value.Dependencies)
			{
				Ar << Dependency;
			}
		}
		return;
	}

	// Read everything first: a stored form that does not hold together changes nothing.
	auto Fail = [&](const TCHAR* Why)
	{
		UE_LOG(LogVoxel, Error, TEXT("Bulk storage: corrupt stored index (%s)"), Why);
		Ar.SetError();
	};
	int64 NewTotal = 0;
	int32 NumEntries = 0;
	Ar << NewTotal << NumEntries;
	const int64 Remaining = Ar.GetRemainingBytes();
	// Each entry takes at least 44 bytes.
	if (Ar.IsError() || NewTotal < 0 || NumEntries < 0 || (Remaining != INDEX_NONE && int64(NumEntries) * 44 > Remaining))
	{
		return Fail(TEXT("header"));
	}
	TVoxelHashMap<FVoxelBulkHash, FEntry> NewIndex;
	NewIndex.Reserve(NumEntries);
	for (int32 EntryIndex = 0; EntryIndex < NumEntries; EntryIndex++)
	{
		FVoxelBulkHash Hash;
		FEntry Entry;
		int32 NumDependencies = 0;
		Ar << Hash << Entry.Offset << Entry.Size << NumDependencies;
		// The count is held against the bytes left, where the archive knows them, before SetNum
		// allocates. At 16 bytes each, a count of 1000 needs 16000 bytes.
		const int64 Left = Ar.GetRemainingBytes();
		if (Ar.IsError() || NumDependencies < 0 || (Left != INDEX_NONE && int64(NumDependencies) * 16 > Left))
		{
			return Fail(TEXT("entry"));
		}
		// Subtracting avoids the overflow that Offset + Size could hit. With a total of 100 and a
		// size of 30, offset 70 fits and 71 does not; a size above the total makes the limit
		// negative and refuses any offset.
		if (Entry.Size < 0 || Entry.Size >= MAX_int32 || Entry.Offset < 0 || Entry.Offset > NewTotal - Entry.Size)
		{
			return Fail(TEXT("entry outside the payload"));
		}
		Entry.Dependencies.SetNum(NumDependencies);
		for (FVoxelBulkHash& Dependency : Entry.Dependencies)
		{
			Ar << Dependency;
		}
		if (Ar.IsError() || NewIndex.Contains(Hash))
		{
			return Fail(TEXT("duplicate or truncated entry"));
		}
		NewIndex.Add(Hash, MoveTemp(Entry));
	}
	TotalSize = NewTotal;
	Index = MoveTemp(NewIndex);
}

// Keeps the payload locked and its bytes addressable while any shared pointer to it lives.
// GetReadView takes both locks, and the destructor releases them in reverse order on whichever
// thread drops the last reference.
struct FVoxelBulkPayloadStorage::FReadView
{
	FVoxelBulkPayloadStorage& Storage;
	const uint8* Data;
	int64 Size;

	FReadView(FVoxelBulkPayloadStorage& InStorage, const uint8* InData, int64 InSize)
		: Storage(InStorage)
		, Data(InData)
		, Size(InSize)
	{
	}
	~FReadView()
	{
		Storage.Payload.Unlock();
		Storage.PayloadLock.WriteUnlock();
	}
};

// Concurrent readers share one view through WeakView, since bulk data cannot be locked again while
// it is locked. ViewLock spans the test and the creation, so two threads cannot both build a view.
// Null data is accepted only for an empty payload; otherwise both locks are given back here, as no
// view exists to do it.
TSharedPtr<FVoxelBulkPayloadStorage::FReadView> FVoxelBulkPayloadStorage::GetReadView()
{
	ViewLock.Lock();
	TSharedPtr<FReadView> View = WeakView.Pin();
	if (!View)
	{
		PayloadLock.WriteLock();
		const uint8* Data = static_cast<const uint8*>(Payload.LockReadOnly());
		const int64 Size = Payload.GetBulkDataSize();
		if (Data || Size == 0)
		{
			View = MakeShared<FReadView>(*this, Data, Size);
			WeakView = View;
		}
		else
		{
			Payload.Unlock();
			PayloadLock.WriteUnlock();
		}
	}
	ViewLock.Unlock();
	return View;
}

TVoxelFuture<TArray<uint8>> FVoxelBulkPayloadStorage::ReadBlobAsync(const int64 Offset, const int64 Size)
{
	FReadLockScope Scope(PayloadLock);
	return FVoxelUtilities::AsyncReadBulkDataRange(Payload, Offset, Size, AIOP_Normal);
}

// The local View keeps the bytes locked until the copy is done. In a payload of 100 bytes, offset
// 90 allows a size of 10 but not 11, and a read of 0 bytes succeeds up to offset 100.
bool FVoxelBulkPayloadStorage::ReadBlobSync(const int64 Offset, uint8* Destination, const int32 Size)
{
	const TSharedPtr<FReadView> View = GetReadView();
	if (!View || Size < 0 || Offset < 0)
	{
		return false;
	}
	if (Size == 0)
	{
		return Offset <= View->Size;
	}
	if (Offset >= View->Size || Size > View->Size - Offset)
	{
		return false;
	}
	std::memcpy(Destination, View->Data + Offset, SIZE_T(Size));
	return true;
}

// Appends only: a payload of 100 bytes accepts offset 100 and refuses any other, which leaves
// neither gaps nor overwritten blobs. Realloc needs the read-write lock, and Unlock must follow
// even when it returns null.
bool FVoxelBulkPayloadStorage::WriteBlob(const int64 Offset, const uint8* Source, const int32 Size)
{
	FWriteLockScope Scope(PayloadLock);
	if (Size < 0 || Offset != Payload.GetBulkDataSize())
	{
		return false;
	}
	Payload.Lock(LOCK_READ_WRITE);
	uint8* Data = static_cast<uint8*>(Payload.Realloc(Offset + Size));
	if (Data && Size > 0)
	{
		std::memcpy(Data + Offset, Source, SIZE_T(Size));
	}
	Payload.Unlock();
	return Data != nullptr;
}

// Source must not point into the payload, because Realloc may move or free those bytes before the
// copy. Compact passes its own buffer.
bool FVoxelBulkPayloadStorage::ReplaceAll(const uint8* Source, const int64 Size)
{
	FWriteLockScope Scope(PayloadLock);
	Payload.Lock(LOCK_READ_WRITE);
	uint8* Data = static_cast<uint8*>(Payload.Realloc(Size));
	if (Data && Size > 0)
	{
		std::memcpy(Data, Source, SIZE_T(Size));
	}
	Payload.Unlock();
	return Data != nullptr;
}

void FVoxelBulkPayloadStorage::Serialize(FArchive& Ar, UObject* Owner)
{
	FWriteLockScope PayloadScope(PayloadLock);
	FWriteLockScope StorageScope(StorageLock);

	int32 PayloadHeader = 0;
	Ar << PayloadHeader;
	SerializeIndex(Ar);
	// SerializeIndex leaves the old index in place on failure, so a failed load clears index, size
	// and payload together here.
	if (Ar.IsError())
	{
		if (Ar.IsLoading())
		{
			Index.Reset();
			TotalSize = 0;
			Payload.RemoveBulkData();
		}
		return;
	}

	if (!FVoxelUtilities::IsPersistentArchive(Ar))
	{
		return;
	}
	// The flag keeps the payload out of line in the saved package. It is set for the save only,
	// and the earlier flags are put back afterwards.
	const uint32 PreviousFlags = Payload.GetBulkDataFlags();
	if (Ar.IsSaving())
	{
		Payload.SetBulkDataFlags(BULKDATA_Force_NOT_InlinePayload);
	}
	Payload.Serialize(Ar, Owner);
	if (Ar.IsSaving())
	{
		Payload.ResetBulkDataFlags(PreviousFlags);
	}

	if (Ar.IsLoading() && !Ar.IsError() && Payload.GetBulkDataSize() != TotalSize)
	{
		UE_LOG(LogVoxel, Error, TEXT("Bulk storage: the index spans %lld bytes, the payload holds %lld"), TotalSize, Payload.GetBulkDataSize());
		Ar.SetError();
	}
	if (Ar.IsLoading() && Ar.IsError())
	{
		Index.Reset();
		TotalSize = 0;
		Payload.RemoveBulkData();
	}
}

// Starts a streaming read of one range and completes the future from the request's callback. The
// callback captures Bytes because the request writes straight into that buffer, which must stay
// allocated until it ends. A cancelled read is emptied before the promise is set, so a waiter does
// not see uninitialised bytes.
TVoxelFuture<TArray<uint8>> FVoxelUtilities::AsyncReadBulkDataRange(const FByteBulkData& BulkData, const int64 Offset, const int64 Size, const EAsyncIOPriorityAndFlags Priority)
{
	if (Offset < 0 || Size < 0 || Size >= MAX_int32 || Size > BulkData.GetBulkDataSize() - Offset)
	{
		return MakeEmptyBytes();
	}
	if (Size == 0)
	{
		return MakeEmptyBytes();
	}
	const TSharedRef<TArray<uint8>> Bytes = MakeShared<TArray<uint8>>();
	Bytes->SetNumUninitialized(int32(Size));
	const TVoxelPromise<TArray<uint8>> Promise;
	FBulkDataIORequestCallBack Callback = [Promise, Bytes](bool bWasCancelled, IBulkDataIORequest* Request)
	{
		if (bWasCancelled)
		{
			Bytes->Reset();
		}
		Promise.Set(Bytes);
		// Freed once it has finished: launched from its completion, so the task waits only for
		// the request to leave its callback, never for a task queued behind it on a busy pool, and
		// outside any voxel task context, which could be cancelled first.
		FVoxelUtilities::LaunchEngineAsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Request]
		{
			Request->WaitCompletion();
			delete Request;
		});
	};
	if (!BulkData.CreateStreamingRequest(Offset, Size, Priority, &Callback, Bytes->GetData()))
	{
		return MakeEmptyBytes();
	}
	return Promise.GetFuture();
}
