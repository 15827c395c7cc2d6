#include "Objects/VoxelObjectPtr.h"
#include "CoreGlobals.h"
#include "Misc/Optional.h"
#include "UObject/UObjectArray.h"
#include "UObject/UObjectGlobals.h"

FVoxelObjectPtr::FVoxelObjectPtr(const UObject* Object)
{
	if (!Object)
	{
		return;
	}
	ObjectIndex = GUObjectArray.ObjectToIndex(Object);
	SerialNumber = GUObjectArray.AllocateSerialNumber(ObjectIndex);
	Class = Object->GetClass();
}

UObject* FVoxelObjectPtr::Resolve() const
{
	if (SerialNumber == 0 || !GUObjectArray.IsValidIndex(ObjectIndex))
	{
		return nullptr;
	}
	const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
	if (!Item || !Item->Object || Item->GetSerialNumber() != SerialNumber || Item->IsGarbage() || Item->IsUnreachable())
	{
		return nullptr;
	}
	return static_cast<UObject*>(Item->Object);
}

FString FVoxelObjectPtr::GetName() const
{
	// Off the game thread the collector must not free the object between resolving and reading.
	TOptional<FGCScopeGuard> Guard;
	if (!IsInGameThread())
	{
		Guard.Emplace();
	}
	const UObject* Object = Resolve();
	return Object ? Object->GetName() : FString(TEXT("<null>"));
}

FString FVoxelObjectPtr::GetReadableName() const
{
	// Names are what message viewers show; paths are for lookups.
	return GetName();
}
