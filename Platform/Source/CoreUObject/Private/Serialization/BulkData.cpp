#include "Serialization/BulkData.h"
#include "Async/Async.h"
#include "HAL/Event.h"
#include "HAL/UnrealMemory.h"
#include "Logging/LogMacros.h"
#include "Serialization/Archive.h"

#include <condition_variable>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogBulkData, Log, All);

class FBulkDataRangeRequest final : public IBulkDataIORequest
{
public:
	FBulkDataRangeRequest(int64 InSize, uint8* InUserMemory)
		: Size(InSize)
		, Result(InUserMemory)
		, bUserMemory(InUserMemory != nullptr)
	{
	}

	~FBulkDataRangeRequest() override
	{
		WaitCompletion();
		if (!bUserMemory && !bResultTaken)
		{
			FMemory::Free(Result);
		}
	}

	bool PollCompletion() const override
	{
		std::lock_guard Guard(Mutex);
		return bDone;
	}

	bool WaitCompletion(float TimeLimitSeconds = 0.0f) override
	{
		std::unique_lock Guard(Mutex);
		if (TimeLimitSeconds <= 0.0f)
		{
			Done.wait(Guard, [this] { return bDone; });
			return true;
		}
		return Done.wait_for(Guard, std::chrono::duration<float>(TimeLimitSeconds), [this] { return bDone; });
	}

	uint8* GetReadResults() override
	{
		std::lock_guard Guard(Mutex);
		if (!bDone || bCancelled)
		{
			return nullptr;
		}
		bResultTaken = true;
		return Result;
	}

	int64 GetSize() const override
	{
		return Size;
	}

	void Cancel() override
	{
		bCancelRequested.store(true);
	}

	// Copies the range at once, under the payload's lock: the completion then never touches the
	// bulk data, which may be gone by the time it runs.
	void Read(const FByteBulkData& BulkData, int64 Offset)
	{
		if (!Result)
		{
			Result = static_cast<uint8*>(FMemory::Malloc(SIZE_T(FMath::Max<int64>(Size, 1))));
		}
		std::lock_guard DataGuard(BulkData.Mutex);
		if (Offset + Size > BulkData.Size)
		{
			// The payload shrank since the range was checked: the request completes cancelled.
			bCancelRequested.store(true);
		}
		else if (Size > 0)
		{
			std::memcpy(Result, BulkData.Data + Offset, SIZE_T(Size));
		}
	}

	void Complete(FBulkDataIORequestCallBack Callback)
	{
		const bool bWasCancelled = bCancelRequested.load();
		{
			std::lock_guard Guard(Mutex);
			bCancelled = bWasCancelled;
		}
		if (Callback)
		{
			Callback(bWasCancelled, this);
		}
		// Notified under the lock: a waiter that sees bDone may destroy the request at once, so
		// the broadcast must be over before the lock is released.
		std::lock_guard Guard(Mutex);
		bDone = true;
		Done.notify_all();
	}

private:
	const int64 Size;
	uint8* Result;
	const bool bUserMemory;
	bool bResultTaken = false;
	bool bDone = false;
	bool bCancelled = false;
	std::atomic<bool> bCancelRequested{false};
	mutable std::mutex Mutex;
	std::condition_variable Done;
};

FByteBulkData::~FByteBulkData()
{
	FMemory::Free(Data);
}

int64 FByteBulkData::GetBulkDataSize() const
{
	std::lock_guard Guard(Mutex);
	return Size;
}

void* FByteBulkData::Lock(uint32 LockFlags)
{
	LockCount.fetch_add(1);
	return Data;
}

const void* FByteBulkData::LockReadOnly() const
{
	LockCount.fetch_add(1);
	return Data;
}

void* FByteBulkData::Realloc(int64 NewSize)
{
	if (NewSize < 0)
	{
		return nullptr;
	}
	std::lock_guard Guard(Mutex);
	// Appending payloads grow by half again, so a run of appends copies each byte a bounded
	// number of times; a payload cut to less than half gives its memory back.
	int64 NewCapacity = Capacity;
	if (NewSize > Capacity)
	{
		NewCapacity = FMath::Max(NewSize, Capacity + Capacity / 2);
	}
	else if (NewSize < Capacity / 2)
	{
		NewCapacity = NewSize;
	}
	if (NewCapacity != Capacity || !Data)
	{
		uint8* NewData = static_cast<uint8*>(FMemory::Realloc(Data, SIZE_T(FMath::Max<int64>(NewCapacity, 1))));
		if (!NewData)
		{
			return nullptr;
		}
		Data = NewData;
		Capacity = NewCapacity;
	}
	Size = NewSize;
	return Data;
}

void FByteBulkData::Unlock() const
{
	const int32 Previous = LockCount.fetch_sub(1);
	check(Previous > 0);
}

void FByteBulkData::RemoveBulkData()
{
	std::lock_guard Guard(Mutex);
	FMemory::Free(Data);
	Data = nullptr;
	Size = 0;
	Capacity = 0;
}

void FByteBulkData::Serialize(FArchive& Ar, UObject* Owner, bool bAttemptFileMapping)
{
	uint32 StoredFlags = Flags;
	int64 StoredSize = GetBulkDataSize();
	Ar << StoredFlags << StoredSize;
	if (Ar.IsLoading())
	{
		const int64 Remaining = Ar.GetRemainingBytes();
		if (Ar.IsError() || StoredSize < 0 || (Remaining != INDEX_NONE && StoredSize > Remaining))
		{
			UE_LOG(LogBulkData, Error, TEXT("Bulk data of %lld bytes does not fit the %lld bytes left"), (long long)StoredSize, (long long)Remaining);
			Ar.SetError();
			RemoveBulkData();
			return;
		}
		// With the bytes left known the size was checked against them; otherwise the payload grows
		// as its bytes arrive, so a forged size cannot make us allocate more than the input holds.
		constexpr int64 ChunkSize = 1 << 20;
		uint8* NewData = nullptr;
		int64 NumRead = 0;
		while (!Ar.IsError() && (NumRead < StoredSize || !NewData))
		{
			const int64 Step = Remaining != INDEX_NONE ? StoredSize - NumRead : FMath::Min(ChunkSize, StoredSize - NumRead);
			NewData = static_cast<uint8*>(FMemory::Realloc(NewData, SIZE_T(FMath::Max<int64>(NumRead + Step, 1))));
			Ar.Serialize(NewData + NumRead, Step);
			NumRead += Step;
		}
		if (Ar.IsError())
		{
			FMemory::Free(NewData);
			RemoveBulkData();
			return;
		}
		std::lock_guard Guard(Mutex);
		Flags = StoredFlags;
		FMemory::Free(Data);
		Data = NewData;
		Size = StoredSize;
		Capacity = StoredSize;
		return;
	}
	std::lock_guard Guard(Mutex);
	Ar.Serialize(Data, Size);
}

IBulkDataIORequest* FByteBulkData::CreateStreamingRequest(int64 OffsetInBulkData, int64 BytesToRead, EAsyncIOPriorityAndFlags Priority,
	FBulkDataIORequestCallBack* CompleteCallback, uint8* UserSuppliedMemory) const
{
	if (OffsetInBulkData < 0 || BytesToRead < 0 || BytesToRead > GetBulkDataSize() - OffsetInBulkData)
	{
		return nullptr;
	}
	FBulkDataRangeRequest* Request = new FBulkDataRangeRequest(BytesToRead, UserSuppliedMemory);
	Request->Read(*this, OffsetInBulkData);
	FBulkDataIORequestCallBack Callback = CompleteCallback ? *CompleteCallback : FBulkDataIORequestCallBack();
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Request, Callback = MoveTemp(Callback)]() mutable
	{
		Request->Complete(MoveTemp(Callback));
	});
	return Request;
}
