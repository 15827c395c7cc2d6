/*
 * Refers to objects without keeping them alive, by slot index and serial number. Weak pointers and
 * keys take this pair from GUObjectArray, and ResolveSlot turns it back into a pointer as long as
 * the slot still has that serial. Callers differ only in whether garbage or unreachable objects
 * count.
 */
#include "UObject/WeakObjectPtr.h"

#include "UObject/Object.h"
#include "UObject/ObjectKey.h"
#include "UObject/UObjectArray.h"

namespace
{
	UObject* ResolveSlot(int32 Index, int32 Serial, bool bEvenIfGarbage, bool bEvenIfUnreachable)
	{
		if (Index == INDEX_NONE || Serial == 0)
		{
			return nullptr;
		}
		const FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
		// If a slot had serial 7 and was freed, its serial is 0, or a new number once its next
		// occupant is referenced; neither equals 7.
		if (!Item || !Item->Object || Item->GetSerialNumber() != Serial)
		{
			return nullptr;
		}
		if ((!bEvenIfGarbage && Item->IsGarbage()) || (!bEvenIfUnreachable && Item->IsUnreachable()))
		{
			return nullptr;
		}
		return reinterpret_cast<UObject*>(Item->Object);
	}
}

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
	if (Object && GUObjectArray.IsValid(Object))
	{
		ObjectIndex = Object->GetInternalIndex();
		ObjectSerialNumber = GUObjectArray.AllocateSerialNumber(ObjectIndex);
	}
	else
	{
		Reset();
	}
	return *this;
}

UObject* FWeakObjectPtr::GetEvenIfUnreachable() const
{
	return ResolveSlot(ObjectIndex, ObjectSerialNumber, true, true);
}

bool FWeakObjectPtr::IsStale(bool bIncludingGarbage) const
{
	if (ObjectIndex == INDEX_NONE)
	{
		return false;
	}
	return ResolveSlot(ObjectIndex, ObjectSerialNumber, !bIncludingGarbage, false) == nullptr;
}

void FWeakObjectPtr::Serialize(FArchive& Ar)
{
	// Index and serial mean something only in this run, so the object itself is archived and a
	// fresh pair is taken on load.
	UObject* Object = Get(true);
	Ar << Object;
	if (Ar.IsLoading())
	{
		*this = Object;
	}
}

FObjectKey::FObjectKey(const UObject* Object)
{
	if (Object && GUObjectArray.IsValid(Object))
	{
		ObjectIndex = Object->GetInternalIndex();
		ObjectSerialNumber = GUObjectArray.AllocateSerialNumber(ObjectIndex);
	}
}

UObject* FObjectKey::ResolveObjectPtr() const
{
	return ResolveSlot(ObjectIndex, ObjectSerialNumber, false, false);
}

UObject* FObjectKey::ResolveObjectPtrEvenIfGarbage() const
{
	return ResolveSlot(ObjectIndex, ObjectSerialNumber, true, false);
}
