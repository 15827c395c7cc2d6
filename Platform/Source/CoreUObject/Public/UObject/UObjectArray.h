#pragma once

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
	FUObjectItem* IndexToObject(int32 Index);
	const FUObjectItem* IndexToObject(int32 Index) const;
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
	int32 NumFree = 0;
	std::atomic<int32> SerialCounter{0};
	mutable std::mutex Mutex;
};

extern constinit FUObjectArray GUObjectArray;
