#pragma once

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "UObject/ObjectKey.h"

class FReferenceCollector;

// A per-world manager, created on first use by name through FVoxelWorldSingletonRegistry and kept
// until its world is gone (or the module unloads).
class FVoxelWorldSingleton : public TSharedFromThis<FVoxelWorldSingleton>
{
public:
	FVoxelWorldSingleton() = default;
	virtual ~FVoxelWorldSingleton() = default;

	// Game thread, once per registry tick while the world lives.
	virtual void Tick()
	{
	}
	virtual void AddReferencedObjects(FReferenceCollector& Collector)
	{
	}

	const FObjectKey& GetWorldKey() const
	{
		return WorldKey;
	}
	UWorld* GetWorld() const
	{
		return World;
	}

private:
	FObjectKey WorldKey;
	UWorld* World = nullptr;

	friend class FVoxelWorldSingletonRegistry;
};

// One object per world and name, made on demand.
class FVoxelWorldSingletonRegistry
{
public:
	using FFactory = TFunctionRef<TSharedPtr<FVoxelWorldSingleton>()>;

	// The world's object of that name, made by the factory when there is none yet. The factory runs
	// under the registry's lock and must not call the registry.
	static TSharedPtr<FVoxelWorldSingleton> GetOrCreate(const FObjectKey& WorldKey, UWorld* World, FName Name, FFactory Factory);

	// The object of that name of every world that has one.
	static TArray<TSharedPtr<FVoxelWorldSingleton>> GetAll(FName Name);

	template <typename T>
	static TSharedRef<T> GetOrCreate(UWorld& World, FName Name)
	{
		const TSharedPtr<FVoxelWorldSingleton> Object = GetOrCreate(FObjectKey(&World), &World, Name, []
		{
			return TSharedPtr<FVoxelWorldSingleton>(MakeShared<T>());
		});
		return StaticCastSharedRef<T>(Object.ToSharedRef());
	}
};
