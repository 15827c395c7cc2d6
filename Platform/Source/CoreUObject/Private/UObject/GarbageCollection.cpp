/*
 * Frees objects that can no longer be reached, by marking and sweeping. CollectGarbage takes the
 * lock exclusively, marks the roots and whatever registered FGCObject instances report, and lets
 * the collector follow references until none are pending. What stays unmarked is then destroyed in
 * separate passes. FGCScopeGuard holds the same lock shared, so a collection waits while a guard
 * exists.
 */
#include "UObject/GCObject.h"

#include "ObjectRegistry.h"

#include "UObject/Class.h"
#include "UObject/UObjectArray.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogGarbage, Log, All);

namespace
{
	struct FReferencerRegistry
	{
		std::mutex Mutex;
		std::vector<FGCObject*> Referencers;
	};

	FReferencerRegistry& GetReferencers()
	{
		static FReferencerRegistry Registry;
		return Registry;
	}

	std::shared_mutex& GetGCLock()
	{
		static std::shared_mutex Lock;
		return Lock;
	}

	std::atomic<bool> GIsCollecting{false};
	std::atomic<int32> GNumFreed{0};

	// An object also counts as garbage when one of its outers does, unless the garbage one is
	// rooted.
	bool IsInsideGarbage(const UObject* Object)
	{
		for (const UObject* Outer = Object; Outer; Outer = Outer->GetOuter())
		{
			if (Outer->IsGarbage() && !Outer->IsRooted())
			{
				return true;
			}
		}
		return false;
	}

	// Marks what it is handed; references to garbage are cleared so their holders see null.
	class FMarkingCollector final : public FReferenceCollector
	{
	public:
		explicit FMarkingCollector(std::vector<uint8>& InReachable)
			: Reachable(InReachable)
		{
		}

		void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject) override
		{
			if (!Object)
			{
				return;
			}
			if (!GUObjectArray.IsValid(Object))
			{
				return;
			}
			if (IsInsideGarbage(Object))
			{
				// The reference is the holder's own variable, so this write is what makes the
				// holder see null.
				Object = nullptr;
				return;
			}
			Mark(Object);
		}

		void Mark(UObject* Object)
		{
			const int32 Index = Object->GetInternalIndex();
			// The byte is set before queuing, so an object is queued once and reference cycles
			// end. Indices past the array, which was sized when the collection began, are ignored.
			if (Index >= 0 && Index < int32(Reachable.size()) && !Reachable[Index])
			{
				Reachable[Index] = 1;
				Pending.push_back(Object);
			}
		}

		// Works from an explicit list instead of recursing, so long reference chains do not use up
		// the call stack. An object keeps its class and its outer alive.
		void Drain()
		{
			while (!Pending.empty())
			{
				UObject* Object = Pending.back();
				Pending.pop_back();
				UClass* Class = Object->GetClass();
				if (Class)
				{
					Mark(Class);
				}
				if (UObject* Outer = Object->GetOuter())
				{
					Mark(Outer);
				}
				if (!Class)
				{
					continue;
				}
				if (Object->IsA(UClass::StaticClass()))
				{
					if (UObject* Default = static_cast<UClass*>(Object)->GetDefaultObject(false))
					{
						Mark(Default);
					}
				}
				// Reflected properties are followed first, then the references the class reports
				// through its own function.
				Class->CollectReferences(Object, *this);
				Class->CallAddReferencedObjects(Object, *this);
			}
		}

	private:
		std::vector<uint8>& Reachable;
		std::vector<UObject*> Pending;
	};
}

void FReferenceCollector::AddReferencedObjects(const UScriptStruct* Struct, void* StructMemory, const UObject* ReferencingObject)
{
	if (!Struct || !StructMemory)
	{
		return;
	}
	// A native struct may hold references that its reflected properties do not show; both sources
	// are collected.
	if (Struct->GetCppStructOps() && Struct->GetCppStructOps()->HasAddStructReferencedObjects())
	{
		Struct->GetCppStructOps()->AddStructReferencedObjects(StructMemory, *this);
	}
	Struct->CollectReferences(StructMemory, *this);
}

void FReferenceCollector::AddPropertyReferences(const UStruct* Struct, void* Memory, const UObject* ReferencingObject)
{
	if (Struct && Memory)
	{
		Struct->CollectReferences(Memory, *this);
	}
}

FGCObject::FGCObject()
{
	FReferencerRegistry& Registry = GetReferencers();
	std::scoped_lock Lock(Registry.Mutex);
	Registry.Referencers.push_back(this);
}

// Delegates to the default constructor so that the copy registers its own address.
FGCObject::FGCObject(const FGCObject& Other)
	: FGCObject()
{
}

FGCObject::~FGCObject()
{
	FReferencerRegistry& Registry = GetReferencers();
	std::scoped_lock Lock(Registry.Mutex);
	for (size_t Index = 0; Index < Registry.Referencers.size(); ++Index)
	{
		if (Registry.Referencers[Index] == this)
		{
			Registry.Referencers.erase(Registry.Referencers.begin() + Index);
			break;
		}
	}
}

void FGCObject::ForEachReferencer(TFunctionRef<void(FGCObject&)> Visitor)
{
	FReferencerRegistry& Registry = GetReferencers();
	std::vector<FGCObject*> Snapshot;
	{
		std::scoped_lock Lock(Registry.Mutex);
		// Visits a copy with the mutex released, because a visitor that creates an FGCObject would
		// otherwise lock it twice. The referencers themselves must live until the visit ends.
		Snapshot = Registry.Referencers;
	}
	for (FGCObject* Referencer : Snapshot)
	{
		Visitor(*Referencer);
	}
}

// Several threads may hold guards together. A thread must not start a collection while it holds
// one, since it would wait for itself.
FGCScopeGuard::FGCScopeGuard()
{
	GetGCLock().lock_shared();
}

FGCScopeGuard::~FGCScopeGuard()
{
	GetGCLock().unlock_shared();
}

bool IsGarbageCollecting()
{
	return GIsCollecting.load();
}

int32 GetNumObjectsFreedByLastCollection()
{
	return GNumFreed.load();
}

void CollectGarbage(EObjectFlags KeepFlags, bool bPerformFullPurge)
{
	UE::CoreUObject::Private::EnsureObjectSystem();
	std::unique_lock Lock(GetGCLock());
	GIsCollecting.store(true);

	const int32 NumSlots = GUObjectArray.GetObjectArrayNum();
	std::vector<uint8> Reachable(size_t(NumSlots), 0);
	FMarkingCollector Collector(Reachable);

	// Roots: the root set, native type objects, objects with a keep flag.
	for (int32 Index = 0; Index < NumSlots; ++Index)
	{
		FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
		if (!Item || !Item->Object)
		{
			continue;
		}
		UObject* Object = reinterpret_cast<UObject*>(Item->Object);
		// Rooted and native objects are kept even when marked as garbage; a keep flag does not
		// save garbage.
		const bool bKeep = Item->HasAnyFlags(EInternalObjectFlags::RootSet | EInternalObjectFlags::Native)
			|| (KeepFlags != RF_NoFlags && Object->HasAnyFlags(KeepFlags) && !Item->IsGarbage());
		if (bKeep)
		{
			Collector.Mark(Object);
		}
	}
	FGCObject::ForEachReferencer([&Collector](FGCObject& Referencer)
	{
		// Referencers go through HandleObjectReference, so their references to garbage are cleared
		// as well.
		Referencer.AddReferencedObjects(Collector);
	});
	Collector.Drain();

	std::vector<UObject*> Unreachable;
	for (int32 Index = 0; Index < NumSlots; ++Index)
	{
		FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
		if (Item && Item->Object && !Reachable[size_t(Index)])
		{
			Item->SetFlags(EInternalObjectFlags::Unreachable);
			Unreachable.push_back(reinterpret_cast<UObject*>(Item->Object));
		}
	}
	// Each step finishes for the whole list before the next begins, so an object being torn down
	// can still touch another whose memory is freed only in the last pass.
	for (UObject* Object : Unreachable)
	{
		Object->ConditionalBeginDestroy();
	}
	for (UObject* Object : Unreachable)
	{
		Object->FinishDestroy();
	}
	for (UObject* Object : Unreachable)
	{
		// Destruction and release are separate calls because the memory comes from FMemory and not
		// from operator new.
		Object->~UObject();
		FMemory::Free(Object);
	}
	GNumFreed.store(int32(Unreachable.size()));
	UE_LOG(LogGarbage, Verbose, TEXT("collected %d objects"), int32(Unreachable.size()));
	GIsCollecting.store(false);
}

namespace UE::CoreUObject::Private
{
	// Destroys a given list in the same three steps without marking anything. The entries must be
	// non-null and distinct, as a repeated one would be freed twice.
	void DestroyObjectsNow(const TArray<UObject*>& Objects)
	{
		for (UObject* Object : Objects)
		{
			Object->ConditionalBeginDestroy();
		}
		for (UObject* Object : Objects)
		{
			Object->FinishDestroy();
		}
		for (UObject* Object : Objects)
		{
			Object->~UObject();
			FMemory::Free(Object);
		}
	}
}
