/*
 * Keeps a process-wide registry that maps value structs and allowed classes to object pin types.
 * The first access fills it from the structs derived from FVoxelObjectPinType; RegisterPinType
 * adds more later. Both getters go through GetRegistry, so they trigger that fill too.
 */
#include "PinTypes/VoxelObjectPinType.h"
#include "Tasks/VoxelSpinLock.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <atomic>

namespace
{
	struct FVoxelObjectPinTypeRegistry
	{
		FVoxelSpinLock Lock;
		std::atomic<bool> bInitialized = false;
		TMap<const UScriptStruct*, TSharedRef<const FVoxelObjectPinType>> StructToPinType;
		TMap<const UClass*, TArray<TSharedRef<const FVoxelObjectPinType>>> ClassToPinTypes;
	};

	FVoxelObjectPinTypeRegistry& GetRegistry()
	{
		static FVoxelObjectPinTypeRegistry Registry;
		if (Registry.bInitialized.load(std::memory_order_acquire))
		{
			return Registry;
		}

		TVoxelScopeLock<FVoxelSpinLock> ScopeLock(Registry.Lock);
		// Checked again under the lock: another thread may have finished the fill while this one
		// waited, and a second pass would append each pin type to its class array twice.
		if (Registry.bInitialized.load(std::memory_order_relaxed))
		{
			return Registry;
		}

		Registry.StructToPinType.Reserve(128);
		Registry.ClassToPinTypes.Reserve(128);
		for (const UScriptStruct* Struct : FVoxelUtilities::GetDerivedStructs(FVoxelObjectPinType::StaticStruct(), false))
		{
			const TSharedRef<const FVoxelObjectPinType> PinType = FVoxelUtilities::MakeSharedStruct<FVoxelObjectPinType>(Struct);
			// The first pin type for a struct wins, whereas a class collects all of its pin types,
			// since several can accept the same class.
			if (!Registry.StructToPinType.Contains(PinType->GetStruct()))
			{
				Registry.StructToPinType.Add(PinType->GetStruct(), PinType);
			}
			Registry.ClassToPinTypes.FindOrAdd(PinType->GetAllowedClass()).Add(PinType);
		}
		Registry.StructToPinType.Shrink();
		Registry.ClassToPinTypes.Shrink();
		// Must come last: the release store pairs with the acquire load above, so a thread that
		// skips the lock sees the filled maps.
		Registry.bInitialized.store(true, std::memory_order_release);
		return Registry;
	}
}

TArray<UClass*> FVoxelObjectPinType::GetAllowedClasses() const
{
	return { GetAllowedClass() };
}

// Base version ignores Object and returns a default value of the struct, or an empty instance when
// GetStruct is null.
FVoxelInstancedStruct FVoxelObjectPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelInstancedStruct Result;
	if (UScriptStruct* Struct = GetStruct())
	{
		Result.InitializeAs(Struct);
	}
	return Result;
}

void FVoxelObjectPinType::RegisterPinType(const TSharedRef<const FVoxelObjectPinType>& PinType)
{
	// Fetched before locking, because GetRegistry takes the same lock during the first fill.
	FVoxelObjectPinTypeRegistry& Registry = GetRegistry();
	TVoxelScopeLock<FVoxelSpinLock> ScopeLock(Registry.Lock);
	if (!Registry.StructToPinType.Contains(PinType->GetStruct()))
	{
		Registry.StructToPinType.Add(PinType->GetStruct(), PinType);
	}
	Registry.ClassToPinTypes.FindOrAdd(PinType->GetAllowedClass()).Add(PinType);
}

const TMap<const UScriptStruct*, TSharedRef<const FVoxelObjectPinType>>& FVoxelObjectPinType::GetStructToPinType()
{
	return GetRegistry().StructToPinType;
}

const TMap<const UClass*, TArray<TSharedRef<const FVoxelObjectPinType>>>& FVoxelObjectPinType::GetClassToPinTypes()
{
	return GetRegistry().ClassToPinTypes;
}
