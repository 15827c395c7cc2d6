#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// A weak reference to an engine object that may be copied and stored on any thread: the
// object's slot in the global object array and the slot's serial number when the pointer was
// made. It resolves only while that slot still holds the same occupant and the occupant is
// neither garbage nor unreachable.
//
//     const FVoxelObjectPtr Ptr(Object);           // game thread or any thread
//     if (UObject* Resolved = Ptr.Resolve()) {...} // null once the object is gone
struct FVoxelObjectPtr
{
	int32 ObjectIndex = 0;
	int32 SerialNumber = 0;
	UClass* Class = nullptr;

	FVoxelObjectPtr() = default;
	FVoxelObjectPtr(const UObject* Object);

	UObject* Resolve() const;
	bool IsValid() const
	{
		return Resolve() != nullptr;
	}
	bool IsNull() const
	{
		return SerialNumber == 0;
	}
	// The object's name, or "<null>".
	FString GetName() const;
	// The object's readable name, or "<null>" when it does not resolve.
	FString GetReadableName() const;

	bool operator==(const FVoxelObjectPtr& Other) const
	{
		return ObjectIndex == Other.ObjectIndex && SerialNumber == Other.SerialNumber;
	}
	friend uint32 GetTypeHash(const FVoxelObjectPtr& Ptr)
	{
		return uint32(Ptr.ObjectIndex) ^ (uint32(Ptr.SerialNumber) * 0x9E3779B9u);
	}
};
static_assert(sizeof(FVoxelObjectPtr) == 16);
