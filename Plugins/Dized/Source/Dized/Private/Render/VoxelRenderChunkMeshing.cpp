/*
 * Meshes the rendered leaves of the chunk tree on background tasks and builds what is needed to
 * draw and collide with them. LaunchMeshing has each chunk's Mesh, material data and dependency
 * tracker filled in; BuildChunkData reads those meshes, so it has to wait for the future
 * LaunchMeshing returns. It gives each non-empty leaf a record, which the tasks of
 * BuildChunkResources complete. Work is tracked through promises: a task has to set its own on
 * every path, or the pass would never complete.
 */
#include "Render/VoxelRenderSubsystem.h"

#include "Collision/VoxelCollider.h"
#include "Containers/VoxelHashMap.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "HAL/PlatformTime.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Mesher/VoxelCellGenerator.h"
#include "Render/VoxelChunkMaterialData.h"
#include "Render/VoxelChunkNaniteBuildTask.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelMeshRenderData.h"
#include "Render/VoxelRenderChunkData.h"
#include "Render/VoxelRenderChunkTree.h"
#include "RenderingThread.h"
#include "World/VoxelWorldConfig.h"

// The meshing steps of the pass: chunks awaiting generation are meshed one column (LOD, X, Y) per
// task, lowest Z first, so that the column's chunks share the heights the first one sampled; then
// every rendered leaf gets a record for its mesh and neighbour levels.

namespace
{
	struct FColumnKey
	{
		int32 LOD = 0;
		int32 X = 0;
		int32 Y = 0;

		bool operator==(const FColumnKey& Other) const
		{
			return LOD == Other.LOD && X == Other.X && Y == Other.Y;
		}
		friend uint32 GetTypeHash(const FColumnKey& Key)
		{
			// Coordinates are multiples of 1 << LOD, so at coarse levels their low bits are zero
			// and would cluster if used unmixed. LOD fills the low half of the first word and X
			// the high half, so the pair is packed without loss.
			const auto Mix = [](uint64 Value)
			{
				Value = (Value ^ (Value >> 33)) * 0xff51afd7ed558ccdull;
				return (Value ^ (Value >> 33)) * 0xc4ceb9fe1a85ec53ull;
			};
			const uint64 Hash = Mix(uint64(uint32(Key.LOD)) | (uint64(uint32(Key.X)) << 32)) ^ Mix(uint64(uint32(Key.Y)));
			return uint32(Hash ^ (Hash >> 33));
		}
	};

	struct FColumn
	{
		FColumnKey Key;
		TArray<int32, TInlineAllocator<16>> Zs;
	};

	// On failure compare_exchange_weak reloads Current, so the loop goes on only while the
	// candidate still wins: with 5 stored and 9 offered, a 12 written meanwhile ends the loop and
	// stays.
	void StoreMax(std::atomic<int64>& Value, const int64 Candidate)
	{
		int64 Current = Value.load(std::memory_order_relaxed);
		while (Candidate > Current && !Value.compare_exchange_weak(Current, Candidate, std::memory_order_relaxed))
		{
		}
	}

	void StoreMin(std::atomic<int64>& Value, const int64 Candidate)
	{
		int64 Current = Value.load(std::memory_order_relaxed);
		while (Candidate < Current && !Value.compare_exchange_weak(Current, Candidate, std::memory_order_relaxed))
		{
		}
	}
}

FVoxelFuture FVoxelRenderSubsystem::LaunchMeshing()
{
	bNeedsAnotherPass = false;
	FVoxelRenderChunkTree& Tree = *ChunkTree;
	if (!Tree.bChunksToRenderFilled)
	{
		return {};
	}

	const int32 MaxLOD = GetEffectiveMaxLOD();
	Stats.NumLeaves = Tree.ChunksToRender.Num();
	TVoxelHashMap<FColumnKey, int32> ColumnIndices;
	TArray<FColumn> Columns;
	for (const FVoxelRenderChunkKey& Key : Tree.ChunksToRender)
	{
		const TSharedPtr<FVoxelRenderChunk>* ChunkPtr = Tree.Chunks.Find(Key);
		if (!ChunkPtr || !*ChunkPtr)
		{
			continue;
		}
		FVoxelRenderChunk& Chunk = **ChunkPtr;
		// Mesh has three states: unset means not meshed yet, set but null means meshed and found
		// empty, and set with a mesh means there is something to draw.
		if (Chunk.Mesh.IsSet() && !Chunk.bInvalidated)
		{
			continue;
		}
		if (Key.LOD > MaxLOD)
		{
			// Set to null rather than left unset, so a chunk too coarse to be meshed counts as
			// done and BuildChunkData drops its record.
			Chunk.Mesh = TSharedPtr<const FVoxelChunkMesh>();
			Chunk.ChunkMaterialData.Reset();
			Chunk.DependencyTracker.Reset();
			continue;
		}
		// BuildChunkData keeps a record whose neighbour levels are unchanged, without comparing
		// meshes, so the record of the outdated mesh has to go here.
		if (Chunk.ChunkData)
		{
			QueueChunkDataToDestroy(Chunk.ChunkData);
			Chunk.ChunkData.Reset();
		}
		const FColumnKey ColumnKey{Key.LOD, Key.X, Key.Y};
		int32* Index = ColumnIndices.Find(ColumnKey);
		if (!Index)
		{
			Index = &ColumnIndices.Add_CheckNew(ColumnKey, Columns.Num());
			Columns.Emplace_GetRef().Key = ColumnKey;
		}
		Columns[*Index].Zs.Add(Key.Z);
	}

	TArray<FVoxelFuture> Futures;
	Futures.Reserve(Columns.Num());
	for (FColumn& Column : Columns)
	{
		Column.Zs.Sort();
		TArray<TSharedPtr<FVoxelRenderChunk>> ColumnChunks;
		ColumnChunks.Reserve(Column.Zs.Num());
		for (const int32 Z : Column.Zs)
		{
			ColumnChunks.Add(Tree.Chunks.FindChecked(FVoxelRenderChunkKey{Column.Key.LOD, Column.Key.X, Column.Key.Y, Z}));
		}
		const FVoxelPromise Promise;
		Futures.Add(Promise.GetFuture());
		Dized::AsyncTask(EVoxelTaskThread::Background, [this, ColumnChunks = MoveTemp(ColumnChunks), Promise]
		{
			GenerateColumn(ColumnChunks, Promise);
		});
	}

	// RefineChunks splits only chunks that have been meshed, so new meshes can open the way to
	// finer chunks; with nothing meshed there is no such change.
	bNeedsAnotherPass = Columns.Num() > 0 && !Tree.bMaxRenderChunksReached;
	return FVoxelFuture(TConstArrayView<FVoxelFuture>(Futures));
}

// In a column of five where the first chunk reaches no layer and the second samples the heights,
// those two are meshed here in turn and the other three on tasks of their own.
void FVoxelRenderSubsystem::GenerateColumn(const TConstArrayView<TSharedPtr<FVoxelRenderChunk>> Chunks, const FVoxelPromise& Promise)
{
	// The first chunk that reaches the height layer samples the column's heights, and nothing writes
	// them after: the chunks above it then mesh at once, each on a task of its own, reading them.
	TSharedPtr<FVoxelCellGeneratorHeights> HeightsCache;
	int32 Index = 0;
	while (Index < Chunks.Num())
	{
		const bool bLaterChunkMaySampleHeights = GenerateChunk(*Chunks[Index++], HeightsCache);
		if (HeightsCache || !bLaterChunkMaySampleHeights)
		{
			break;
		}
	}
	// Nothing is left for further tasks, so no countdown would ever set the promise.
	if (Index == Chunks.Num())
	{
		Promise.Set();
		return;
	}

	// Holds the full number before the first task starts, so an early finisher can't bring it to
	// zero; the task that takes it from 1 to 0 sets the promise.
	const TSharedRef<std::atomic<int32>> NumLeft = MakeShared<std::atomic<int32>>(Chunks.Num() - Index);
	for (; Index < Chunks.Num(); Index++)
	{
		Dized::AsyncTask(EVoxelTaskThread::Background, [this, Chunk = Chunks[Index], HeightsCache, NumLeft, Promise]
		{
			TSharedPtr<FVoxelCellGeneratorHeights> SharedHeights = HeightsCache;
			GenerateChunk(*Chunk, SharedHeights);
			if (NumLeft->fetch_sub(1) == 1)
			{
				Promise.Set();
			}
		});
	}
}

// Stores its results in the chunk without a lock, which holds because LaunchMeshing puts each
// chunk in one column only. The return value tells GenerateColumn whether a chunk higher up may
// still sample the heights.
bool FVoxelRenderSubsystem::GenerateChunk(FVoxelRenderChunk& Chunk, TSharedPtr<FVoxelCellGeneratorHeights>& HeightsCache)
{
	const FVoxelWorldConfig& Config = GetConfig();
	const int32 ChunkSize = Config.RenderChunkSize;
	const TSharedRef<const FVoxelMegaMaterialProxy> MegaMaterial = Config.MegaMaterialProxy ? Config.MegaMaterialProxy.ToSharedRef() : FVoxelMegaMaterialProxy::Default();

	// The configuration holds the registry index of the blockiness channel.
	FVoxelMetadataRef BlockinessMetadata;
	BlockinessMetadata.Index = Config.BlockinessMetadataIndex;

	const FVoxelRenderChunkKey& Key = Chunk.Key;

	FVoxelDependencyCollector Collector(FName(TEXT("FVoxelRenderChunk")));
	// The position is widened to 64 bits before the multiplication: a root at X = -536870912 with
	// 32 voxels per chunk starts at -17179869184, which doesn't fit 32 bits.
	FVoxelHeightChunkGenerator Generator(
		*GetLayers(),
		*GetSurfaceTypeTable(),
		Collector,
		RenderLayer,
		Key.LOD,
		FInt64Vector(int64(Key.X) * ChunkSize, int64(Key.Y) * ChunkSize, int64(Key.Z) * ChunkSize),
		Config.VoxelSize,
		ChunkSize,
		*MegaMaterial,
		BlockinessMetadata,
		Config.bGenerateMeshDistanceFields && Config.MeshDistanceFieldMaxLOD >= Key.LOD,
		Config.MeshDistanceFieldBias,
		Config.MeshDistanceFieldBricksPerChunk);
	Generator.bComputeMetadata = true;

	// Generate hands the cache to its cell generator and leaves the cell generator's in it.
	const double StartTime = FPlatformTime::Seconds();
	const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(HeightsCache);
	const double EndTime = FPlatformTime::Seconds();
	const int64 Nanoseconds = int64((EndTime - StartTime) * 1e9);
	// Start and end bound the wall time of the tasks together, while TotalNanoseconds adds up
	// their work: two chunks meshed side by side for 10 ms each give a span of 10 ms and a total
	// of 20.
	StoreMin(Stats.FirstStartNanoseconds, int64(StartTime * 1e9));
	StoreMax(Stats.LastEndNanoseconds, int64(EndTime * 1e9));

	Stats.NumChunksMeshed.fetch_add(1, std::memory_order_relaxed);
	FVoxelRenderPassStats::TotalChunksMeshed.fetch_add(1, std::memory_order_relaxed);
	Stats.TotalNanoseconds.fetch_add(Nanoseconds, std::memory_order_relaxed);
	StoreMax(Stats.LongestNanoseconds, Nanoseconds);
	if (Mesh)
	{
		Stats.NumTriangles.fetch_add(Mesh->Indices.Num() / 3, std::memory_order_relaxed);
		FVoxelRenderPassStats::TotalTriangles.fetch_add(Mesh->Indices.Num() / 3, std::memory_order_relaxed);
	}
	else
	{
		Stats.NumEmptyChunks.fetch_add(1, std::memory_order_relaxed);
	}

	Chunk.Mesh = TSharedPtr<const FVoxelChunkMesh>(Mesh);
	// Cleared first, so that a chunk that has become empty doesn't keep the material data of its
	// former mesh.
	Chunk.ChunkMaterialData.Reset();
	if (Mesh && MegaMaterialPools)
	{
		Chunk.ChunkMaterialData = FVoxelChunkMaterialData::Create(*MegaMaterial, MegaMaterialPools.ToSharedRef(), *Mesh);
	}
	// Has to follow Generate, which works with this collector. Empty chunks get a tracker too.
	Chunk.DependencyTracker = CreateDependencyTracker(Collector);
	// A chunk that reached no layer, or that could have sampled heights, leaves them to a later chunk.
	return !Generator.CellGenerator || Generator.CellGenerator->CanSampleHeights();
}

FVoxelFuture FVoxelRenderSubsystem::BuildChunkData()
{
	FVoxelRenderChunkTree& Tree = *ChunkTree;
	const int32 MaxLOD = GetEffectiveMaxLOD();

	TArray<FVoxelFuture> Futures;
	for (const FVoxelRenderChunkKey& Key : Tree.ChunksToRender)
	{
		const TSharedPtr<FVoxelRenderChunk>* ChunkPtr = Tree.Chunks.Find(Key);
		if (!ChunkPtr || !*ChunkPtr)
		{
			continue;
		}
		const TSharedRef<FVoxelRenderChunk> ChunkRef = ChunkPtr->ToSharedRef();
		FVoxelRenderChunk& Chunk = *ChunkRef;

		if (!Chunk.Mesh.IsSet() || !Chunk.Mesh.GetValue())
		{
			if (Chunk.ChunkData)
			{
				QueueChunkDataToDestroy(Chunk.ChunkData);
				Chunk.ChunkData.Reset();
			}
			continue;
		}

		// Levels of the 27 cells around the chunk, itself included at index 1 + 3 + 9 = 13; DX =
		// 1, DY = 0, DZ = -1 lands at 2 + 3 + 0 = 5. A cell keeps its default when it lies outside
		// the tree, is split finer or is coarser than MaxLOD.
		FVoxelChunkNeighborLODs Signature;
		for (int32 DX = -1; DX <= 1; DX++)
		{
			for (int32 DY = -1; DY <= 1; DY++)
			{
				for (int32 DZ = -1; DZ <= 1; DZ++)
				{
					const int32 Size = 1 << Key.LOD;
					FVoxelRenderChunkKey Neighbour{Key.LOD, Key.X + DX * Size, Key.Y + DY * Size, Key.Z + DZ * Size};
					const TSharedPtr<FVoxelRenderChunk>* Found = nullptr;
					while (true)
					{
						Found = Tree.Chunks.Find(Neighbour);
						if (Found || Neighbour.LOD >= Tree.RootLOD)
						{
							break;
						}
						Neighbour = Neighbour.GetParent();
					}
					if (Found && *Found && (*Found)->IsLeaf() && Neighbour.LOD <= MaxLOD)
					{
						Signature.LODs[(DX + 1) + 3 * (DY + 1) + 9 * (DZ + 1)] = uint8(Neighbour.LOD);
					}
				}
			}
		}

		if (Chunk.ChunkData && FVoxelRenderChunkData::SameNeighborLODs(Chunk.ChunkData->NeighborLODs, Signature))
		{
			const FVoxelRenderChunkData& Data = *Chunk.ChunkData;
			// The record is kept, and is only applied again when its material is unset or no
			// longer Materials[0], which needs no new mesh.
			if (Data.MeshRenderData && (!Data.Material || Data.Material != Materials[0]))
			{
				QueueChunkDataToApply(Chunk.ChunkData);
			}
			continue;
		}

		if (Chunk.ChunkData)
		{
			QueueChunkDataToDestroy(Chunk.ChunkData);
		}
		// Stored and queued while still empty: the tasks below find it through Chunk.ChunkData,
		// and it is complete only when the returned future is.
		const TSharedRef<FVoxelRenderChunkData> Data = MakeShared<FVoxelRenderChunkData>(Key, Signature);
		Chunk.ChunkData = Data;
		QueueChunkDataToApply(Data);

		const FVoxelPromise Promise;
		Futures.Add(Promise.GetFuture());
		const TSharedRef<const FVoxelChunkMesh> Mesh = Chunk.Mesh.GetValue().ToSharedRef();
		Dized::AsyncTask(EVoxelTaskThread::Background, [this, ChunkRef, Mesh, Signature, Promise]
		{
			const FVoxelFuture Resources = BuildChunkResources(ChunkRef, Mesh, Signature);
			if (Resources.IsComplete())
			{
				Promise.Set();
				return;
			}
			Resources.Then(EVoxelTaskThread::Inline, [Promise]
			{
				Promise.Set();
			});
		});
	}
	return FVoxelFuture(TConstArrayView<FVoxelFuture>(Futures));
}

FVoxelFuture FVoxelRenderSubsystem::BuildChunkResources(const TSharedRef<FVoxelRenderChunk>& Chunk, const TSharedRef<const FVoxelChunkMesh>& Mesh, const FVoxelChunkNeighborLODs& NeighborLODs)
{
	const FVoxelWorldConfig& Config = GetConfig();
	const int32 LOD = Chunk->Key.LOD;
	const bool bNanite = Config.bEnableNanite;
	const bool bRayTracing = Config.bEnableRaytracing && Config.RaytracingMaxLOD >= LOD;
	const bool bDistanceField = Config.bGenerateMeshDistanceFields && Config.MeshDistanceFieldMaxLOD >= LOD;
	const bool bLumen = Config.bEnableLumen;
	// Without Nanite this is always true, so at least one of the two render builds below runs;
	// with Nanite it is true only for the other users of the mesh.
	const bool bNeedsMesh = bRayTracing || bDistanceField || !bNanite || Config.RuntimeVirtualTextures.Num() > 0;

	TArray<FVoxelFuture> Futures;
	if (Config.VisibilityCollision.GetCollisionEnabled() != ECollisionEnabled::NoCollision)
	{
		const FVoxelPromise Promise;
		Futures.Add(Promise.GetFuture());
		Dized::AsyncTask(EVoxelTaskThread::Background, [Chunk, Mesh, Promise]
		{
			const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(*Mesh);
			// The record can be gone by the time the task runs; the result is then dropped, but
			// the promise is still set.
			if (Chunk->ChunkData)
			{
				Chunk->ChunkData->Collider = ConstCastSharedPtr<FVoxelCollider>(Collider);
			}
			Promise.Set();
		});
	}
	if (bNanite)
	{
		const FVoxelPromise Promise;
		Futures.Add(Promise.GetFuture());
		Dized::AsyncTask(EVoxelTaskThread::Background, [this, Chunk, Mesh, NeighborLODs, Promise, MaterialData = Chunk->ChunkMaterialData]
		{
			FVoxelChunkNaniteBuildTask::Create(*this, Mesh, MaterialData, NeighborLODs).Then(EVoxelTaskThread::Inline,
				[Chunk, Promise](const TSharedRef<FVoxelChunkNaniteBuildTask::FResult>& Task)
				{
					// Null when no Nanite mesh could be made: the record then has no Nanite component.
					if (Chunk->ChunkData)
					{
						Chunk->ChunkData->NaniteBuildTask = *Task;
					}
					Promise.Set();
				});
		});
	}
	if (bNeedsMesh)
	{
		const FVoxelPromise Promise;
		Futures.Add(Promise.GetFuture());
		Dized::AsyncTask(EVoxelTaskThread::Background, [this, Chunk, Mesh, NeighborLODs, bNanite, bLumen, bRayTracing, bDistanceField, Promise, MaterialData = Chunk->ChunkMaterialData]
		{
			const TSharedRef<FVoxelMeshRenderData> RenderData = MakeShareable(
				new FVoxelMeshRenderData(Mesh, MaterialData, !bNanite, bLumen, bRayTracing, bDistanceField, GetConfig().RuntimeVirtualTextures, NeighborLODs),
				[](FVoxelMeshRenderData* Object)
				{
					// Its GPU objects belong to the render thread.
					ENQUEUE_RENDER_COMMAND(DeleteVoxelMeshRenderData)([Object](FRHICommandListImmediate&)
					{
						delete Object;
					});
				});
			// Runs only after initialisation, so the record never points at render data that isn't
			// ready, and its capture keeps the object alive until then.
			const auto Store = [Chunk, RenderData, Promise]
			{
				if (Chunk->ChunkData)
				{
					Chunk->ChunkData->MeshRenderData = RenderData;
				}
				Promise.Set();
			};
			const FVoxelFuture Initialized = RenderData->InitializeAsync(*this);
			if (Initialized.IsComplete())
			{
				Store();
				return;
			}
			Initialized.Then(EVoxelTaskThread::Inline, Store);
		});
	}
	return FVoxelFuture(TConstArrayView<FVoxelFuture>(Futures));
}
