#include "Singletons/VoxelWorldSingleton.h"

#include "HAL/PlatformTLS.h"
#include "Containers/VoxelHashMap.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"

#include <atomic>
#include <mutex>

// A world's slot index already spreads the worlds; the serial only tells reuses apart.
template <>
struct TVoxelKeyHash<FObjectKey>
{
	[[nodiscard]] static FORCEINLINE uint32 Get(const FObjectKey& Key)
	{
		return uint32(Key.GetObjectIndex());
	}
};

namespace
{
	struct FWorldEntry
	{
		FObjectKey WorldKey;
		UWorld* World = nullptr;
		TVoxelHashMap<FName, TSharedPtr<FVoxelWorldSingleton>> Objects;
	};

	class FVoxelWorldSingletonRegistryImpl : public FVoxelSingleton
	{
	public:
		FVoxelSpinLock Lock;
		// The thread inside the lock: a factory that calls back into the registry would wait for
		// ever on the lock its own caller holds.
		std::atomic<uint32> LockOwnerThreadId{0};
		TVoxelHashMap<FObjectKey, FWorldEntry> Worlds;
		FDelegateHandle OnPreUnloadHandle;

		void LockChecked()
		{
			checkf(LockOwnerThreadId.load(std::memory_order_relaxed) != FPlatformTLS::GetCurrentThreadId(),
				TEXT("FVoxelWorldSingletonRegistry called from inside a GetOrCreate factory"));
			Lock.Lock();
			LockOwnerThreadId.store(FPlatformTLS::GetCurrentThreadId(), std::memory_order_relaxed);
		}

		void Unlock()
		{
			LockOwnerThreadId.store(0, std::memory_order_relaxed);
			Lock.Unlock();
		}

		void Initialize() override
		{
			OnPreUnloadHandle = GVoxelOnPreUnload.AddLambda([this]
			{
				TVoxelHashMap<FObjectKey, FWorldEntry> Dropped;
				LockChecked();
				Dropped = MoveTemp(Worlds);
				Unlock();
			});
		}

		~FVoxelWorldSingletonRegistryImpl() override;

		void Tick() override
		{
			TArray<TSharedPtr<FVoxelWorldSingleton>> ObjectsToTick;
			TArray<FWorldEntry> DeadWorlds;

			LockChecked();
			// Removing swaps the last entry into the hole, which is examined next.
			for (int32 Index = 0; Index < Worlds.Num();)
			{
				auto& Element = Worlds.GetElement(Index);
				if (!Element.Key.ResolveObjectPtr())
				{
					const FObjectKey DeadKey = Element.Key;
					DeadWorlds.Add(MoveTemp(Element.Value));
					Worlds.Remove(DeadKey);
					continue;
				}
				for (const auto& Pair : Element.Value.Objects)
				{
					if (Pair.Value)
					{
						ObjectsToTick.Add(Pair.Value);
					}
				}
				++Index;
			}
			Unlock();

			// Released and ticked outside the lock: both may run arbitrary code.
			DeadWorlds.Empty();
			for (const TSharedPtr<FVoxelWorldSingleton>& Object : ObjectsToTick)
			{
				Object->Tick();
			}
		}

		void AddReferencedObjects(FReferenceCollector& Collector) override
		{
			LockChecked();
			for (const auto& WorldPair : Worlds)
			{
				for (const auto& Pair : WorldPair.Value.Objects)
				{
					if (Pair.Value)
					{
						Pair.Value->AddReferencedObjects(Collector);
					}
				}
			}
			Unlock();
		}
	};

	// The singleton manager deletes the registry when the module shuts down. A later use (a
	// process that brings the module up again, as test programs do) gets a new, empty registry
	// instead of the freed one.
	std::atomic<FVoxelWorldSingletonRegistryImpl*> GVoxelWorldSingletonRegistry{new FVoxelWorldSingletonRegistryImpl()};

	FVoxelWorldSingletonRegistryImpl::~FVoxelWorldSingletonRegistryImpl()
	{
		GVoxelOnPreUnload.Remove(OnPreUnloadHandle);
		FVoxelWorldSingletonRegistryImpl* Self = this;
		GVoxelWorldSingletonRegistry.compare_exchange_strong(Self, nullptr);
	}

	FVoxelWorldSingletonRegistryImpl& GetRegistry()
	{
		if (FVoxelWorldSingletonRegistryImpl* Registry = GVoxelWorldSingletonRegistry.load(std::memory_order_acquire))
		{
			return *Registry;
		}
		static std::mutex CreationMutex;
		const std::lock_guard<std::mutex> Guard(CreationMutex);
		FVoxelWorldSingletonRegistryImpl* Registry = GVoxelWorldSingletonRegistry.load(std::memory_order_acquire);
		if (!Registry)
		{
			Registry = new FVoxelWorldSingletonRegistryImpl();
			GVoxelWorldSingletonRegistry.store(Registry, std::memory_order_release);
		}
		return *Registry;
	}
}

TSharedPtr<FVoxelWorldSingleton> FVoxelWorldSingletonRegistry::GetOrCreate(const FObjectKey& WorldKey, UWorld* World, FName Name, FFactory Factory)
{
	FVoxelWorldSingletonRegistryImpl& Registry = GetRegistry();
	Registry.LockChecked();

	FWorldEntry* Entry = Registry.Worlds.Find(WorldKey);
	if (!Entry)
	{
		Entry = &Registry.Worlds.Add_CheckNew(WorldKey, FWorldEntry{WorldKey, World, {}});
	}
	TSharedPtr<FVoxelWorldSingleton>& Slot = Entry->Objects.FindOrAdd(Name);
	if (!Slot)
	{
		Slot = Factory();
		if (Slot)
		{
			Slot->WorldKey = WorldKey;
			Slot->World = World;
		}
	}
	TSharedPtr<FVoxelWorldSingleton> Result = Slot;

	Registry.Unlock();
	return Result;
}

TArray<TSharedPtr<FVoxelWorldSingleton>> FVoxelWorldSingletonRegistry::GetAll(FName Name)
{
	FVoxelWorldSingletonRegistryImpl& Registry = GetRegistry();
	TArray<TSharedPtr<FVoxelWorldSingleton>> Result;
	Registry.LockChecked();
	for (const auto& WorldPair : Registry.Worlds)
	{
		if (const TSharedPtr<FVoxelWorldSingleton>* Object = WorldPair.Value.Objects.Find(Name))
		{
			if (*Object)
			{
				Result.Add(*Object);
			}
		}
	}
	Registry.Unlock();
	return Result;
}
