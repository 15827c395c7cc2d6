/*
 * Gathers dependencies, whole or limited to 2D or 3D bounds, and turns them into a registered
 * tracker whose callback runs on invalidation. Adding a dependency again in the same form is
 * dropped or widens its stored bounds. The collector holds shared references, so the dependency
 * slots stay allocated while Finalize registers their ids. Its lock covers the containers, and
 * Finalize releases it before looking in the queue and running a callback.
 */
#include "Dependencies/VoxelDependencyCollector.h"

#include "Dependencies/VoxelDependencyManager.h"
#include "Dependencies/VoxelInvalidationQueue.h"

// Adds to this one return before taking the lock, so threads can share it without contention or
// growth.
FVoxelDependencyCollector FVoxelDependencyCollector::Null = FVoxelDependencyCollector(FNullTag{});

FVoxelDependencyCollector::FVoxelDependencyCollector(const FName InName)
	: Name(InName)
{
	DependencyIds.Reserve(16);
	Bounds2D.Reserve(16);
	Bounds3D.Reserve(16);
}

FVoxelDependencyCollector::FVoxelDependencyCollector(FNullTag)
	: bIsNull(true)
{
}

void FVoxelDependencyCollector::AddDependency(const FVoxelDependency& Dependency)
{
	if (bIsNull)
	{
		return;
	}
	FVoxelScopeLock ScopeLock(Lock);
	const FVoxelDependencyId Id = Dependency.GetId();
	if (DependencyIds.Contains(Id))
	{
		return;
	}
	Dependencies.Add(Dependency.AsShared());
	DependencyIds.Add(Id);
}

void FVoxelDependencyCollector::AddDependency(const FVoxelDependency& Dependency, const FVoxelBox2D& Bounds)
{
	if (bIsNull)
	{
		return;
	}
	FVoxelScopeLock ScopeLock(Lock);
	const FVoxelDependencyId Id = Dependency.GetId();
	// The union is one box and can cover space neither caller named: 0 to 1 joined with 5 to 6
	// gives 0 to 6. That can over-report a change but not miss one.
	if (FVoxelBox2D* Existing = Bounds2D.Find(Id))
	{
		*Existing = Existing->Union(Bounds);
		return;
	}
	Dependencies.Add(Dependency.AsShared());
	Bounds2D.Add_CheckNew(Id, Bounds);
}

void FVoxelDependencyCollector::AddDependency(const FVoxelDependency& Dependency, const FVoxelBox& Bounds)
{
	if (bIsNull)
	{
		return;
	}
	FVoxelScopeLock ScopeLock(Lock);
	const FVoxelDependencyId Id = Dependency.GetId();
	if (FVoxelBox* Existing = Bounds3D.Find(Id))
	{
		*Existing = Existing->Union(Bounds);
		return;
	}
	Dependencies.Add(Dependency.AsShared());
	Bounds3D.Add_CheckNew(Id, Bounds);
}

void FVoxelDependencyCollector::AddDependencies(const FVoxelDependencyCollector& Other)
{
	if (bIsNull || &Other == this)
	{
		return;
	}

	FVoxelScopeLock ScopeLock(Lock);
	FVoxelScopeLock OtherScopeLock(Other.Lock);
	if (Other.DependencyIds.Num() == 0 && Other.Bounds2D.Num() == 0 && Other.Bounds3D.Num() == 0)
	{
		return;
	}
	for (const TSharedRef<FVoxelDependency>& Dependency : Other.Dependencies)
	{
		// Compared by address, because one dependency may be listed both whole and bounded. The
		// scan makes a merge cost up to the product of the two list sizes.
		const bool bKnown = Dependencies.ContainsByPredicate([&](const TSharedRef<FVoxelDependency>& Existing)
		{
			return &Existing.Get() == &Dependency.Get();
		});
		if (!bKnown)
		{
			Dependencies.Add(Dependency);
		}
	}
	for (const FVoxelDependencyId Id : Other.DependencyIds)
	{
		DependencyIds.AddUnique(Id);
	}
	for (const auto& It : Other.Bounds2D)
	{
		if (FVoxelBox2D* Existing = Bounds2D.Find(It.Key))
		{
			*Existing = Existing->Union(It.Value);
		}
		else
		{
			Bounds2D.Add_CheckNew(It.Key, It.Value);
		}
	}
	for (const auto& It : Other.Bounds3D)
	{
		if (FVoxelBox* Existing = Bounds3D.Find(It.Key))
		{
			*Existing = Existing->Union(It.Value);
		}
		else
		{
			Bounds3D.Add_CheckNew(It.Key, It.Value);
		}
	}
}

int32 FVoxelDependencyCollector::NumDependencies() const
{
	FVoxelScopeLock ScopeLock(Lock);
	// A dependency added both whole and with bounds counts once per form.
	return DependencyIds.Num() + Bounds2D.Num() + Bounds3D.Num();
}

TSharedRef<FVoxelDependencyTracker> FVoxelDependencyCollector::Finalize(FVoxelInvalidationQueue* Queue, FVoxelOnInvalidated&& OnInvalidated)
{
	FVoxelDependencyManager& Manager = FVoxelDependencyManager::Get();

	FVoxelDependencyTracker* Tracker;
	{
		FVoxelScopeLock ScopeLock(Lock);

		Tracker = Manager.AllocateTracker();
		Tracker->Name = Name;
		Tracker->OnInvalidated = MoveTemp(OnInvalidated);

		// The ids are laid out whole first, then 2D, then 3D, and each bounds array follows the
		// order of its section. With two whole ids, one 2D and three 3D, Bounds3D[0] belongs to
		// AllDependencyIds[3]. FindBounds2D and FindBounds3D rely on this pairing.
		Tracker->AllDependencyIds.Reserve(DependencyIds.Num() + Bounds2D.Num() + Bounds3D.Num());
		Tracker->AllDependencyIds.Append(DependencyIds.GetData(), DependencyIds.Num());
		Tracker->NumIds = DependencyIds.Num();

		Tracker->Bounds2D.Reserve(Bounds2D.Num());
		for (const auto& It : Bounds2D)
		{
			Tracker->AllDependencyIds.Add(It.Key);
			Tracker->Bounds2D.Add(It.Value);
		}
		// Rounded outward once here, so that every later overlap test is one float comparison.
		Tracker->Bounds3D.Reserve(Bounds3D.Num());
		for (const auto& It : Bounds3D)
		{
			Tracker->AllDependencyIds.Add(It.Key);
			Tracker->Bounds3D.Add(FVoxelFloatBox::FromDouble(It.Value));
		}

		Manager.RegisterTracker(*Tracker);
	}

	// The deleter hands the tracker back to the manager, which clears its bits and its slot before
	// freeing it.
	const TSharedRef<FVoxelDependencyTracker> Result(Tracker, [](FVoxelDependencyTracker* Object)
	{
		FVoxelDependencyManager::Get().DestroyTracker(Object);
	});

	// Looked up after registration: an invalidation landing between a lookup and a later
	// registration would be seen by neither. The callback comes back empty if another thread
	// invalidated the tracker first, so it is not run twice.
	if (Queue)
	{
		if (const TSharedPtr<const FVoxelInvalidationToken> Token = Queue->FindMatch(*Tracker))
		{
			if (FVoxelOnInvalidated Callback = Manager.InvalidateTracker(*Tracker))
			{
				Callback(*Token);
			}
		}
	}
	return Result;
}

bool FVoxelDependencyTracker::HasDependency(const FVoxelDependencyId Id) const
{
	return AllDependencyIds.Contains(Id);
}

// Null means no 3D bounds under this id; HasDependency may still be true for a whole or 2D
// dependency.
const FVoxelFloatBox* FVoxelDependencyTracker::FindBounds3D(const FVoxelDependencyId Id) const
{
	const TConstArrayView<FVoxelDependencyId> Ids = GetIds3D();
	for (int32 Index = 0; Index < Ids.Num(); Index++)
	{
		if (Ids[Index] == Id)
		{
			return &Bounds3D[Index];
		}
	}
	return nullptr;
}

const FVoxelBox2D* FVoxelDependencyTracker::FindBounds2D(const FVoxelDependencyId Id) const
{
	const TConstArrayView<FVoxelDependencyId> Ids = GetIds2D();
	for (int32 Index = 0; Index < Ids.Num(); Index++)
	{
		if (Ids[Index] == Id)
		{
			return &Bounds2D[Index];
		}
	}
	return nullptr;
}
