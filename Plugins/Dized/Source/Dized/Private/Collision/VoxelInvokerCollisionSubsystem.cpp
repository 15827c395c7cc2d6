/*
 * Keeps collision components around invokers for one state of a voxel world. A new state first
 * takes over chunks, components and the invoker view from the previous one, then Compute meshes
 * the missing chunks on workers and Render puts their colliders into components on the game
 * thread. ComputeChunksSynchronously does both at once for given positions. Lock guards the chunk
 * and component maps, and methods ending in _Locked expect it to be held. A chunk entry with a
 * tracker has been computed, even when its collider is null; an entry without one is a
 * placeholder.
 */
#include "Collision/VoxelInvokerCollisionSubsystem.h"

#include "Collision/VoxelCollider.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Collision/VoxelCollisionInvokers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/VoxelLayerStack.h"
#include "Mesher/VoxelCellGenerator.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Tasks/VoxelParallelFor.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"

namespace
{
	constexpr double TransformTolerance = double(0.0001f);

	bool NearlyEqual(const FVector& A, const FVector& B)
	{
		return FMath::Abs(A.X - B.X) <= TransformTolerance && FMath::Abs(A.Y - B.Y) <= TransformTolerance && FMath::Abs(A.Z - B.Z) <= TransformTolerance;
	}

	bool SameRotation(const FQuat& A, const FQuat& B)
	{
		const auto Within = [](const double X, const double Y, const double Z, const double W)
		{
			return FMath::Abs(X) <= TransformTolerance && FMath::Abs(Y) <= TransformTolerance && FMath::Abs(Z) <= TransformTolerance && FMath::Abs(W) <= TransformTolerance;
		};
		// q and -q are one rotation.
		return Within(A.X - B.X, A.Y - B.Y, A.Z - B.Z, A.W - B.W) || Within(A.X + B.X, A.Y + B.Y, A.Z + B.Z, A.W + B.W);
	}

	bool SameTransform(const FTransform& A, const FTransform& B)
	{
		return NearlyEqual(A.GetTranslation(), B.GetTranslation()) && NearlyEqual(A.GetScale3D(), B.GetScale3D()) && SameRotation(A.GetRotation(), B.GetRotation());
	}
}

int32 FVoxelInvokerCollisionSubsystem::GetChunkSize() const
{
	return FMath::Clamp(GetConfig().CollisionChunkSize, 1, 64);
}

// At least 1, like the chunk size, so the chunk's world size is never zero and positions can be
// divided by it.
int32 FVoxelInvokerCollisionSubsystem::GetVoxelSize() const
{
	return FMath::Max(1, GetConfig().CollisionVoxelSize);
}

int32 FVoxelInvokerCollisionSubsystem::GetChunkWorldSize() const
{
	return GetChunkSize() * GetVoxelSize();
}

// The scale is the voxel size, so collider vertices are expected in voxels. Key X = 2 with chunk
// size 32 and voxel size 100 gives a translation of 6400 and a scale of 100. The transform is
// relative to the voxel world and leaves out LocalToWorld.
FTransform FVoxelInvokerCollisionSubsystem::GetChunkTransform(const FIntVector& Key) const
{
	const double ChunkWorldSize = GetChunkWorldSize();
	return FTransform(FQuat::Identity, FVector(Key.X * ChunkWorldSize, Key.Y * ChunkWorldSize, Key.Z * ChunkWorldSize), FVector(double(GetVoxelSize())));
}

// Moves the old state's results here and then discards what the new configuration makes stale.
// Components are kept even when their chunks are dropped: their colliders stay solid until Render
// reuses or removes them.
void FVoxelInvokerCollisionSubsystem::LoadFromPrevious(FVoxelSubsystem& InPrevious)
{
	FVoxelInvokerCollisionSubsystem& Previous = static_cast<FVoxelInvokerCollisionSubsystem&>(InPrevious);
	{
		FVoxelScopeLock PreviousLock(Previous.Lock);
		FVoxelScopeLock ScopeLock(Lock);
		PreviousChunks = MoveTemp(Previous.Chunks);
		PreviousComponents = MoveTemp(Previous.Components);
	}
	View = Previous.View;

	TArray<FIntVector> Invalidated;
	for (const auto& It : PreviousChunks)
	{
		// Placeholders without a tracker are dropped along with invalidated chunks, so whatever
		// stays in PreviousChunks is a finished result.
		if (!It.Value.DependencyTracker || It.Value.DependencyTracker->IsInvalidated())
		{
			Invalidated.Add(It.Key);
		}
	}
	for (const FIntVector& Key : Invalidated)
	{
		PreviousChunks.Remove(Key);
	}

	const FVoxelWorldConfig& OldConfig = Previous.GetConfig();
	const FVoxelWorldConfig& NewConfig = GetConfig();
	const bool bSameChunkSize = Previous.GetChunkSize() == GetChunkSize();
	const bool bSameVoxelSize = Previous.GetVoxelSize() == GetVoxelSize();
	// These settings shape the mesh, so a change in one voids all chunks. The top layer is
	// compared separately because the same stack can have a different layer on top than when the
	// old state was set up.
	if (!(OldConfig.LayerStack == NewConfig.LayerStack) ||
		!(Previous.Layer == FVoxelWeakStackLayer::GetTopLayer(NewConfig.LayerStack)) ||
		!bSameVoxelSize ||
		OldConfig.MegaMaterialProxy != NewConfig.MegaMaterialProxy ||
		!bSameChunkSize ||
		OldConfig.BlockinessMetadataIndex != NewConfig.BlockinessMetadataIndex)
	{
		PreviousChunks.Empty();
	}

	// The view was made from the chunk world size and the transform. If these hold, it is carried
	// over; otherwise Initialize makes a new one.
	if (!bSameChunkSize || !bSameVoxelSize || !SameTransform(OldConfig.LocalToWorld, NewConfig.LocalToWorld))
	{
		View.Reset();
	}
}

void FVoxelInvokerCollisionSubsystem::Initialize()
{
	check(IsInGameThread());
	Layer = FVoxelWeakStackLayer::GetTopLayer(GetConfig().LayerStack);
	if (!View)
	{
		if (UWorld* World = Cast<UWorld>(GetConfig().World.Resolve()))
		{
			View = FVoxelCollisionInvokerManager::Get(*World)->MakeView(GetChunkWorldSize(), GetConfig().LocalToWorld);
		}
	}
}

void FVoxelInvokerCollisionSubsystem::Compute()
{
	// View stays null when the configured world no longer resolves to one.
	if (GetConfig().InvokerCollision.GetCollisionEnabled() == ECollisionEnabled::NoCollision || !View)
	{
		return;
	}
	FVoxelDependencyCollector Collector(FName(TEXT("FVoxelInvokerCollisionSubsystem")));
	const TVoxelFuture<FVoxelCollisionChunkSet> Future = View->GetChunks(Collector);
	DependencyTracker = CreateDependencyTracker(Collector);

	// A promise of this state's context: the continuation, and the chunk tasks it starts, are
	// dispatched on it, so the state completes only once every chunk is stored.
	TVoxelPromise<FVoxelCollisionChunkSet> ChunkSetPromise;
	Future.ForwardTo(ChunkSetPromise);
	ChunkSetPromise.GetFuture().Then(EVoxelTaskThread::Background, [this](const TSharedRef<FVoxelCollisionChunkSet>& ChunkSet)
	{
		// The tasks started below take the same lock, so those that start early wait until this
		// loop has handed out all keys.
		FVoxelScopeLock ScopeLock(Lock);
		Chunks.Reserve(ChunkSet->Num());
		for (const FIntVector& Key : *ChunkSet)
		{
			// A carried-over chunk shares its collider with the old state, so Render can recognise
			// it and leave the physics body alone.
			if (const FVoxelInvokerCollisionChunk* Previous = PreviousChunks.Find(Key))
			{
				if (!Chunks.Contains(Key))
				{
					Chunks.Add(Key, *Previous);
				}
				continue;
			}
			Dized::AsyncTask(EVoxelTaskThread::Background, [this, Key]
			{
				{
					FVoxelScopeLock TaskLock(Lock);
					// ComputeChunksSynchronously may have claimed or finished this key since the
					// task was queued, in which case meshing it again would be wasted.
					if (Chunks.Contains(Key))
					{
						return;
					}
				}
				FVoxelInvokerCollisionChunk Chunk = ComputeChunk(Key);
				FVoxelScopeLock TaskLock(Lock);
				// The lock was free during meshing, so the key is checked a second time and the
				// entry that came first is kept.
				if (!Chunks.Contains(Key))
				{
					Chunks.Add(Key, MoveTemp(Chunk));
				}
			});
		}
	});
}

// Meshes one chunk without touching the maps, which lets it run without Lock on several threads at
// once.
FVoxelInvokerCollisionChunk FVoxelInvokerCollisionSubsystem::ComputeChunk(const FIntVector& Key) const
{
	const FVoxelWorldConfig& Config = GetConfig();
	const int32 ChunkSize = GetChunkSize();
	const TSharedRef<const FVoxelMegaMaterialProxy> MegaMaterial = Config.MegaMaterialProxy ? Config.MegaMaterialProxy.ToSharedRef() : FVoxelMegaMaterialProxy::Default();
	FVoxelMetadataRef BlockinessMetadata;
	BlockinessMetadata.Index = Config.BlockinessMetadataIndex;

	FVoxelDependencyCollector Collector(FName(TEXT("FVoxelCollider")));
	FVoxelHeightChunkGenerator Generator(
		*GetLayers(),
		*GetSurfaceTypeTable(),
		Collector,
		Layer,
		0,
		FInt64Vector(int64(Key.X) * ChunkSize, int64(Key.Y) * ChunkSize, int64(Key.Z) * ChunkSize),
		GetVoxelSize(),
		ChunkSize,
		*MegaMaterial,
		BlockinessMetadata,
		false,
		0.f,
		0);
	TSharedPtr<FVoxelCellGeneratorHeights> HeightsCache;
	const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(HeightsCache);

	FVoxelInvokerCollisionChunk Chunk;
	// Created after meshing, when Collector holds all that was read. It is set even if no mesh
	// came out, which records the chunk as computed and without surface.
	Chunk.DependencyTracker = CreateDependencyTracker(Collector);
	if (Mesh)
	{
		Chunk.Collider = FVoxelCollider::Create(*Mesh);
	}
	return Chunk;
}

bool FVoxelInvokerCollisionSubsystem::ApplyChunk_Locked(FVoxelWorldRuntime& Runtime, const FIntVector& Key, const FVoxelInvokerCollisionChunk& Chunk)
{
	UVoxelCollisionComponent* Component = nullptr;
	// Looks for a component in this state, then in the previous one, then creates one. Both maps
	// hold weak pointers, so an entry may exist while its component is gone.
	if (const TWeakObjectPtr<UVoxelCollisionComponent>* Existing = Components.Find(Key))
	{
		Component = Existing->Get();
	}
	if (!Component)
	{
		TWeakObjectPtr<UVoxelCollisionComponent> Previous;
		// Taking the component out of PreviousComponents matters: Render removes whatever is still
		// in that map once the chunks are applied.
		if (PreviousComponents.RemoveAndCopyValue(Key, Previous))
		{
			Component = Previous.Get();
		}
	}
	if (!Component)
	{
		Component = Cast<UVoxelCollisionComponent>(Runtime.CreateComponent(UVoxelCollisionComponent::StaticClass()));
	}
	if (!Component)
	{
		return false;
	}
	Components.FindOrAdd(Key) = Component;
	// The same collider object means the component is already set up for this chunk, and
	// rebuilding its physics state would be wasted work.
	if (Component->GetCollider() == Chunk.Collider)
	{
		return true;
	}
	const FVoxelWorldConfig& Config = GetConfig();
	Component->SetCollider(Chunk.Collider, Config.InvokerCollision, Config.bDoubleSidedCollision, Config.bGenerateOverlapEvents, GetChunkTransform(Key));
	return true;
}

// Chunks are applied first, so each can claim its old component. The components left over belong
// to chunks that are out of range or have no surface any more, and are removed.
void FVoxelInvokerCollisionSubsystem::Render(FVoxelWorldRuntime& Runtime)
{
	check(IsInGameThread());
	FVoxelScopeLock ScopeLock(Lock);
	Components.Reserve(Chunks.Num());
	for (const auto& It : Chunks)
	{
		if (It.Value.Collider)
		{
			ApplyChunk_Locked(Runtime, It.Key, It.Value);
		}
	}
	for (const auto& It : PreviousComponents)
	{
		if (UVoxelCollisionComponent* Component = It.Value.Get())
		{
			Component->ClearCollider();
			Runtime.RemoveComponent(Component);
		}
	}
	PreviousComponents.Empty();
}

// Undoes LocalToWorld by hand in reverse order: translation, rotation, scale. An axis scaled to
// almost zero yields 0 in place of a huge or infinite coordinate.
FVector FVoxelInvokerCollisionSubsystem::ToLocal(const FVector& WorldPosition) const
{
	const FTransform& LocalToWorld = GetConfig().LocalToWorld;
	const FVector Unrotated = LocalToWorld.GetRotation().UnrotateVector(WorldPosition - LocalToWorld.GetTranslation());
	const FVector Scale = LocalToWorld.GetScale3D();
	constexpr double MinScale = double(1e-8f);
	const auto Divide = [&](const double Value, const double AxisScale)
	{
		return FMath::Abs(AxisScale) <= MinScale ? 0.0 : Value / AxisScale;
	};
	return FVector(Divide(Unrotated.X, Scale.X), Divide(Unrotated.Y, Scale.Y), Divide(Unrotated.Z, Scale.Z));
}

namespace
{
	int32 ToChunkKey(const double Value, const double ChunkWorldSize)
	{
		// Rounds down and not towards zero: with a chunk world size of 3200, -1 belongs to chunk
		// -1, where truncation would give 0.
		const double Chunk = FMath::FloorToDouble(Value / ChunkWorldSize);
		// Far or NaN positions land on the edge chunk instead of an undefined conversion.
		if (!(Chunk >= double(MIN_int32)))
		{
			return MIN_int32;
		}
		return Chunk > double(MAX_int32) ? MAX_int32 : int32(Chunk);
	}
}

FIntVector FVoxelInvokerCollisionSubsystem::GetChunkKey(const FVector& WorldPosition) const
{
	const FVector Local = ToLocal(WorldPosition);
	const double ChunkWorldSize = GetChunkWorldSize();
	return FIntVector(ToChunkKey(Local.X, ChunkWorldSize), ToChunkKey(Local.Y, ChunkWorldSize), ToChunkKey(Local.Z, ChunkWorldSize));
}

TArray<FIntVector, TInlineAllocator<8>> FVoxelInvokerCollisionSubsystem::GetChunkKeysInReach(const FVector& WorldPosition) const
{
	// A chunk's surface ends half a cell inside its faces, the rest of the seam lies in its
	// neighbour; and the ground under a walker can lie below the chunk it stands in. One cell
	// around the position covers both.
	const FVector Local = ToLocal(WorldPosition);
	// For chunk world size 3200, voxel size 100 and local position (50, 1600, 3150), X covers -50
	// to 150 and gives keys -1 and 0, Y gives only 0, and Z covers 3050 to 3250 and gives 0 and 1:
	// four keys in all.
	const double ChunkWorldSize = GetChunkWorldSize();
	const double Reach = GetVoxelSize();
	FIntVector Min;
	FIntVector Max;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		Min[Axis] = ToChunkKey(Local[Axis] - Reach, ChunkWorldSize);
		Max[Axis] = ToChunkKey(Local[Axis] + Reach, ChunkWorldSize);
	}
	TArray<FIntVector, TInlineAllocator<8>> Keys;
	// The reach is at most one chunk: two keys per axis, three for chunks of one cell (int64
	// steps: an edge key of MAX_int32 ends the loop).
	for (int64 Z = Min.Z; Z <= Max.Z; Z++)
	{
		for (int64 Y = Min.Y; Y <= Max.Y; Y++)
		{
			for (int64 X = Min.X; X <= Max.X; X++)
			{
				Keys.Add(FIntVector(int32(X), int32(Y), int32(Z)));
			}
		}
	}
	return Keys;
}

bool FVoxelInvokerCollisionSubsystem::IsChunkReady_Locked(const FIntVector& Key) const
{
	// Solid ground is a component holding a collider for the chunk: the one computed for it, or
	// the one it had while it is meshed again. A collider computed but not applied yet does not
	// count: until Render applies it the chunk is not solid, however long ago it was computed.
	const auto HoldsAny = [&](const TVoxelHashMap<FIntVector, TWeakObjectPtr<UVoxelCollisionComponent>>& Map)
	{
		const TWeakObjectPtr<UVoxelCollisionComponent>* Component = Map.Find(Key);
		return Component && Component->IsValid() && (*Component)->GetCollider().IsValid();
	};
	if (HoldsAny(Components) || HoldsAny(PreviousComponents))
	{
		return true;
	}
	const FVoxelInvokerCollisionChunk* Chunk = Chunks.Find(Key);
	// A placeholder says nothing about the chunk, so the previous state's result decides until the
	// new one is stored.
	if (!Chunk || !Chunk->DependencyTracker)
	{
		Chunk = PreviousChunks.Find(Key);
	}
	// A chunk without surface needs no collider.
	return Chunk && Chunk->DependencyTracker && !Chunk->Collider;
}

// True only if every chunk within reach of every position is ready, so one unfinished neighbour is
// enough to fail. An empty list is ready.
bool FVoxelInvokerCollisionSubsystem::IsReady(const TConstArrayView<FVector> Positions) const
{
	FVoxelScopeLock ScopeLock(Lock);
	for (const FVector& Position : Positions)
	{
		for (const FIntVector& Key : GetChunkKeysInReach(Position))
		{
			if (!IsChunkReady_Locked(Key))
			{
				return false;
			}
		}
	}
	return true;
}

// Works in three steps: choose keys under the lock, mesh without it, then store and apply under it
// again. The result counts the chunks meshed here, not those applied. If one key is computed but
// unapplied, one is in PreviousChunks and one is new, up to three are applied and 1 is returned.
int32 FVoxelInvokerCollisionSubsystem::ComputeChunksSynchronously(FVoxelWorldRuntime& Runtime, const TConstArrayView<FVector> Positions)
{
	check(IsInGameThread());

	// The lock is held only to pick the keys and to store: the asynchronous tasks of this state
	// take it too, and would spin for the whole meshing otherwise.
	TArray<FIntVector> KeysToApply;
	TArray<FIntVector> KeysToCompute;
	{
		FVoxelScopeLock ScopeLock(Lock);
		TArray<FIntVector> Candidates;
		for (const FVector& Position : Positions)
		{
			Candidates.Append(GetChunkKeysInReach(Position));
		}
		for (const FIntVector& Key : Candidates)
		{
			// Positions close together share chunks, so a key that was already picked is skipped.
			if (KeysToApply.Contains(Key) || IsChunkReady_Locked(Key))
			{
				continue;
			}
			KeysToApply.Add(Key);
			const FVoxelInvokerCollisionChunk* Chunk = Chunks.Find(Key);
			if (Chunk && Chunk->DependencyTracker)
			{
				// Computed, only not applied yet.
				continue;
			}
			// The previous state's chunk is still valid and only needs applying, which the last
			// loop does.
			if (!Chunk && PreviousChunks.Contains(Key))
			{
				continue;
			}
			if (!Chunk)
			{
				// Keeps the asynchronous tasks from meshing the same chunk meanwhile.
				Chunks.Add(Key, FVoxelInvokerCollisionChunk());
			}
			KeysToCompute.Add(Key);
		}
	}

	TArray<FVoxelInvokerCollisionChunk> Computed;
	// Sized up front so that each index writes its own element and the array never moves while the
	// threads fill it.
	Computed.SetNum(KeysToCompute.Num());
	Dized::ParallelFor(KeysToCompute.Num(), [&](const int64 Start, const int64 End)
	{
		for (int64 Index = Start; Index < End; Index++)
		{
			Computed[Index] = ComputeChunk(KeysToCompute[Index]);
		}
	});

	FVoxelScopeLock ScopeLock(Lock);
	for (int32 Index = 0; Index < KeysToCompute.Num(); Index++)
	{
		FVoxelInvokerCollisionChunk& Entry = Chunks.FindOrAdd(KeysToCompute[Index]);
		// An entry that gained a tracker while the lock was free is already complete and is kept;
		// a placeholder is replaced by the new result.
		if (!Entry.DependencyTracker)
		{
			Entry = MoveTemp(Computed[Index]);
		}
	}
	for (const FIntVector& Key : KeysToApply)
	{
		const FVoxelInvokerCollisionChunk* Chunk = Chunks.Find(Key);
		if (!Chunk || !Chunk->DependencyTracker)
		{
			Chunk = PreviousChunks.Find(Key);
		}
		// Chunks without surface get no component. Those applied here are met again by Render,
		// which finds the same collider in place and does not rebuild the body.
		if (Chunk && Chunk->Collider)
		{
			// A copy: applying may add to Components, never to Chunks, but keep it independent.
			const FVoxelInvokerCollisionChunk ToApply = *Chunk;
			ApplyChunk_Locked(Runtime, Key, ToApply);
		}
	}
	return KeysToCompute.Num();
}
