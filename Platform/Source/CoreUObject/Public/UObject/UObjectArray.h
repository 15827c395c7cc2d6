#pragma once

// The object array: one slot per live object, found by index, and a serial number per slot
// occupancy, so that a reference kept as (index, serial) can tell "this object" from "whatever
// lives in that slot now". Weak pointers and object keys are built on it; most code uses them
// rather than the array:
//
//     const int32 Index = GUObjectArray.ObjectToIndex(Object);
//     const int32 Serial = GUObjectArray.AllocateSerialNumber(Index); // what a weak pointer keeps
//     ...
//     const FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
//     UObject* Same = Item && Item->GetSerialNumber() == Serial && !Item->IsGarbage()
//         ? reinterpret_cast<UObject*>(Item->Object) : nullptr;  // null once the object is gone
//
//     for (int32 Slot = 0; Slot < GUObjectArray.GetObjectArrayNum(); ++Slot) // every object
//
// Guarantees. Any thread may allocate, free and look up slots at once: allocation and freeing
// are locked, lookups take no lock and never see a slot move (chunks are never reallocated).
// A freed slot's serial is cleared, and its next occupant gets a new one on first request, so
// a stale (index, serial) pair never resolves to the new occupant. Freed slots are reused last
// freed first, but callers must not rely on which slot an object gets. Objects are freed by
// garbage collection (and by a failed load, for what it made); reading a slot's object on one
// thread while the collector frees it on another is the caller's race to avoid (hold an
// FGCScopeGuard).

#include "CoreTypes.h"
#include "UObject/ObjectMacros.h"

#include <atomic>
#include <mutex>

class UObjectBase;

// One slot of the global object array. The serial number tells a slot's successive occupants
// apart: weak pointers and object keys keep (index, serial) and resolve only while both match.
struct FUObjectItem
{
	UObjectBase* Object = nullptr;
	std::atomic<int32> Flags{0};
	std::atomic<int32> SerialNumber{0};
	int32 NextFree = -1;

	void SetFlags(EInternalObjectFlags FlagsToSet)
	{
		Flags.fetch_or(int32(FlagsToSet));
	}
	void ClearFlags(EInternalObjectFlags FlagsToClear)
	{
		Flags.fetch_and(~int32(FlagsToClear));
	}
	bool HasAnyFlags(EInternalObjectFlags FlagsToCheck) const
	{
		return (Flags.load() & int32(FlagsToCheck)) != 0;
	}
	EInternalObjectFlags GetFlags() const
	{
		return EInternalObjectFlags(Flags.load());
	}
	bool IsGarbage() const { return HasAnyFlags(EInternalObjectFlags::Garbage); }
	bool IsUnreachable() const { return HasAnyFlags(EInternalObjectFlags::Unreachable); }
	bool IsRootSet() const { return HasAnyFlags(EInternalObjectFlags::RootSet); }
	int32 GetSerialNumber() const { return SerialNumber.load(); }
};

// Every live object has a slot here. Slots are handed out from a free list (last freed first),
// and chunks never move, so a slot's address is stable for the life of the process. The array
// is constant-initialised: it is usable from any static initialiser.
class FUObjectArray
{
public:
	static constexpr int32 NumElementsPerChunk = 64 * 1024;
	static constexpr int32 MaxChunks = 1024;

	constexpr FUObjectArray() = default;
	FUObjectArray(const FUObjectArray&) = delete;
	FUObjectArray& operator=(const FUObjectArray&) = delete;

	int32 AllocateUObjectIndex(UObjectBase* Object);
	void FreeUObjectIndex(UObjectBase* Object);

	int32 ObjectToIndex(const UObjectBase* Object) const;
	// Inline: weak references, liveness and flag tests resolve through here for every object
	// they look at, many times a frame.
	FUObjectItem* IndexToObject(int32 Index)
	{
		if (Index < 0 || Index >= NumElements.load())
		{
			return nullptr;
		}
		return &Chunks[uint32(Index) / NumElementsPerChunk][uint32(Index) % NumElementsPerChunk];
	}
	const FUObjectItem* IndexToObject(int32 Index) const { return const_cast<FUObjectArray*>(this)->IndexToObject(Index); }
	FUObjectItem* ObjectToObjectItem(const UObjectBase* Object);
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < NumElements.load(); }

	// The serial number of a slot, allocated the first time anyone asks.
	int32 AllocateSerialNumber(int32 Index);
	int32 GetSerialNumber(int32 Index) const;

	// Slots ever used (live or free); iterate [0, GetObjectArrayNum()) and skip empty ones.
	int32 GetObjectArrayNum() const { return NumElements.load(); }
	int32 GetObjectArrayNumMinusAvailable() const { return NumElements.load() - NumFree; }

	bool IsValid(const UObjectBase* Object) const;

private:
	FUObjectItem* Chunks[MaxChunks] = {};
	std::atomic<int32> NumElements{0};
	int32 FirstFree = -1;
	std::atomic<int32> NumFree{0};
	std::atomic<int32> SerialCounter{0};
	mutable std::mutex Mutex;
};

extern constinit FUObjectArray GUObjectArray;
