#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

#include <atomic>
#include <mutex>

class UObject;
class IBulkDataIORequest;

enum EBulkDataFlags : uint32
{
	BULKDATA_None = 0,
	// Stored after the export data instead of inside it.
	BULKDATA_Force_NOT_InlinePayload = 1 << 10,
};

enum EBulkDataLockFlags : uint32
{
	LOCK_READ_ONLY = 1,
	LOCK_READ_WRITE = 2,
};

enum EAsyncIOPriorityAndFlags : uint32
{
	AIOP_MIN = 0,
	AIOP_Low = 1,
	AIOP_BelowNormal = 2,
	AIOP_Normal = 3,
	AIOP_High = 4,
};

using FBulkDataIORequestCallBack = TFunction<void(bool bWasCancelled, IBulkDataIORequest* Request)>;

// An asynchronous read of a range of a bulk data's payload. The callback runs on a worker once
// the bytes are in; the request must be waited for (or destroyed, which waits) before the bulk
// data goes away.
class IBulkDataIORequest
{
public:
	virtual ~IBulkDataIORequest() = default;
	virtual bool PollCompletion() const = 0;
	virtual bool WaitCompletion(float TimeLimitSeconds = 0.0f) = 0;
	// The bytes read, owned by the caller from now on (FMemory::Free), unless the caller
	// supplied the memory; null when cancelled.
	virtual uint8* GetReadResults() = 0;
	virtual int64 GetSize() const = 0;
	virtual void Cancel() = 0;
};

// A byte payload owned by an object and serialized with it. Lock before touching the bytes:
// one lock at a time (read-only locks may be taken by several readers at once); Realloc and
// writes need LOCK_READ_WRITE. The payload lives in memory; the inline/out-of-line flag is
// carried so the stored form says where the payload goes.
class FByteBulkData
{
public:
	FByteBulkData() = default;
	~FByteBulkData();
	FByteBulkData(const FByteBulkData&) = delete;
	FByteBulkData& operator=(const FByteBulkData&) = delete;

	int64 GetBulkDataSize() const;
	uint32 GetBulkDataFlags() const { return Flags; }
	void SetBulkDataFlags(uint32 FlagsToSet) { Flags |= FlagsToSet; }
	void ResetBulkDataFlags(uint32 NewFlags) { Flags = NewFlags; }
	void ClearBulkDataFlags(uint32 FlagsToClear) { Flags &= ~FlagsToClear; }

	void* Lock(uint32 LockFlags);
	const void* LockReadOnly() const;
	// Under a read-write lock; null when the memory cannot be had (the payload is then unchanged).
	void* Realloc(int64 NewSize);
	void Unlock() const;
	bool IsLocked() const { return LockCount.load() != 0; }
	void RemoveBulkData();

	// Stored form: uint32 flags, int64 size, then the bytes. Loading refuses sizes beyond the
	// archive's remaining bytes and leaves the payload empty on error.
	void Serialize(FArchive& Ar, UObject* Owner, bool bAttemptFileMapping = false);

	// Null for a range outside the payload (or a negative size).
	IBulkDataIORequest* CreateStreamingRequest(int64 OffsetInBulkData, int64 BytesToRead, EAsyncIOPriorityAndFlags Priority,
		FBulkDataIORequestCallBack* CompleteCallback, uint8* UserSuppliedMemory) const;

private:
	uint8* Data = nullptr;
	int64 Size = 0;
	int64 Capacity = 0;
	uint32 Flags = BULKDATA_None;
	mutable std::atomic<int32> LockCount{0};
	mutable std::mutex Mutex;

	friend class FBulkDataRangeRequest;
};
