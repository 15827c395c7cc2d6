/*
 * Hands out numbered slots for live objects and resolves an object or index back to its slot.
 * Slots come in chunks that are allocated on first use, and freed slots are chained through
 * NextFree for reuse. Allocation and freeing share one mutex, while serial numbers are settled by
 * atomics without it. Because slots are reused, it takes an index plus a serial to identify one
 * occupant.
 */
#include "UObject/UObjectArray.h"

#include "UObject/UObjectBase.h"

constinit FUObjectArray GUObjectArray;

int32 FUObjectArray::AllocateUObjectIndex(UObjectBase* Object)
{
	std::scoped_lock Lock(Mutex);
	int32 Index;
	if (FirstFree != -1)
	{
		Index = FirstFree;
		FUObjectItem* Item = IndexToObject(Index);
		// The slot freed last goes out first: after freeing 5 and then 9, the next two objects get
		// 9 and 5.
		FirstFree = Item->NextFree;
		--NumFree;
	}
	else
	{
		Index = NumElements.load();
		const int32 Chunk = Index / NumElementsPerChunk;
		checkf(Chunk < MaxChunks, TEXT("object array is full (%d objects)"), Index);
		if (!Chunks[Chunk])
		{
			Chunks[Chunk] = new FUObjectItem[NumElementsPerChunk];
		}
		NumElements.store(Index + 1);
	}
	FUObjectItem* Item = &Chunks[Index / NumElementsPerChunk][Index % NumElementsPerChunk];
	Item->Object = Object;
	Item->Flags.store(0);
	Item->NextFree = -1;
	return Index;
}

void FUObjectArray::FreeUObjectIndex(UObjectBase* Object)
{
	std::scoped_lock Lock(Mutex);
	const int32 Index = Object->InternalIndex;
	if (Index < 0 || Index >= NumElements.load())
	{
		return;
	}
	FUObjectItem* Item = &Chunks[Index / NumElementsPerChunk][Index % NumElementsPerChunk];
	Item->Object = nullptr;
	Item->Flags.store(0);
	// The next occupant gets a new serial when someone asks for one, so old weak references fail.
	Item->SerialNumber.store(0);
	Item->NextFree = FirstFree;
	FirstFree = Index;
	++NumFree;
}

int32 FUObjectArray::ObjectToIndex(const UObjectBase* Object) const
{
	return Object ? Object->InternalIndex : INDEX_NONE;
}

FUObjectItem* FUObjectArray::ObjectToObjectItem(const UObjectBase* Object)
{
	return Object ? IndexToObject(Object->InternalIndex) : nullptr;
}

int32 FUObjectArray::AllocateSerialNumber(int32 Index)
{
	FUObjectItem* Item = IndexToObject(Index);
	if (!Item)
	{
		return 0;
	}
	int32 Serial = Item->SerialNumber.load();
	if (Serial == 0)
	{
		const int32 NewSerial = SerialCounter.fetch_add(1) + 1;
		// When two threads race here, the loser's exchange fails and loads the winner's number
		// into Serial, so both return the same one and the loser's drawn number is just skipped.
		if (Item->SerialNumber.compare_exchange_strong(Serial, NewSerial))
		{
			Serial = NewSerial;
		}
	}
	return Serial;
}

int32 FUObjectArray::GetSerialNumber(int32 Index) const
{
	const FUObjectItem* Item = IndexToObject(Index);
	return Item ? Item->SerialNumber.load() : 0;
}

bool FUObjectArray::IsValid(const UObjectBase* Object) const
{
	if (!Object)
	{
		return false;
	}
	const FUObjectItem* Item = IndexToObject(Object->InternalIndex);
	return Item && Item->Object == Object;
}
