#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "UObject/Class.h"

#include <atomic>
#include <mutex>

namespace
{
	// Replaced as a whole when registrations are resolved, never changed once published, so
	// lookups read it without a lock. A replaced map may still be read: it is kept, linked from
	// the one that replaced it.
	struct FImplementationMap
	{
		TMap<const UFunction*, FVoxelNativeFunction> Implementations;
		const FImplementationMap* Replaced = nullptr;
	};

	// Constant-initialised, so registrations made by static initialisers of any file find them.
	std::atomic<FVoxelNativeFunctionRegistration*> GPendingHead = nullptr;
	std::mutex GResolveMutex;
	std::atomic<const FImplementationMap*> GImplementations = nullptr;

	// The pending list is emptied only once its registrations are in the published map, so a
	// lookup that finds it empty also finds every registration made before in the map, and one
	// that finds it not empty waits here for the resolution under way.
	void ResolvePending()
	{
		const std::lock_guard Lock(GResolveMutex);
		FVoxelNativeFunctionRegistration* const Head = GPendingHead.load(std::memory_order_acquire);
		if (!Head)
		{
			return;
		}

		const FImplementationMap* Previous = GImplementations.load(std::memory_order_relaxed);
		FImplementationMap* Map = new FImplementationMap();
		if (Previous)
		{
			Map->Implementations = Previous->Implementations;
			Map->Replaced = Previous;
		}
		for (const FVoxelNativeFunctionRegistration* Registration = Head; Registration; Registration = Registration->Next)
		{
			const UClass* Class = Registration->GetClass ? Registration->GetClass() : nullptr;
			if (!Class)
			{
				continue;
			}
			const UFunction* Function = Class->FindFunctionByName(FName(Registration->FunctionName), EIncludeSuperFlag::IncludeSuper);
			if (Function && !Map->Implementations.Contains(Function))
			{
				Map->Implementations.Add(Function, Registration->Implementation);
			}
		}
		GImplementations.store(Map, std::memory_order_release);

		FVoxelNativeFunctionRegistration* NewHead = Head;
		if (!GPendingHead.compare_exchange_strong(NewHead, nullptr, std::memory_order_acq_rel))
		{
			// Registrations made meanwhile stay pending, above those resolved here: cut them off.
			FVoxelNativeFunctionRegistration* Newer = NewHead;
			while (Newer->Next != Head)
			{
				Newer = Newer->Next;
			}
			Newer->Next = nullptr;
		}
	}
}

FVoxelNativeFunctionRegistration::FVoxelNativeFunctionRegistration(const FGetClass InGetClass, const TCHAR* InFunctionName, const FVoxelNativeFunction InImplementation)
	: GetClass(InGetClass)
	, FunctionName(InFunctionName)
	, Implementation(InImplementation)
{
	Next = GPendingHead.load(std::memory_order_relaxed);
	while (!GPendingHead.compare_exchange_weak(Next, this, std::memory_order_release, std::memory_order_relaxed))
	{
	}
}

FVoxelNativeFunction FVoxelNativeFunctionRegistration::FindImplementation(const UFunction* Function)
{
	if (GPendingHead.load(std::memory_order_acquire))
	{
		ResolvePending();
	}
	const FImplementationMap* Map = GImplementations.load(std::memory_order_acquire);
	if (!Map || !Function)
	{
		return nullptr;
	}
	const FVoxelNativeFunction* Implementation = Map->Implementations.Find(Function);
	return Implementation ? *Implementation : nullptr;
}
