/*
 * Evens out an octree of render chunks so that a leaf doesn't stay next to a leaf four or more
 * levels coarser: the coarser one is split, unless cancellation or the chunk cap stops the work.
 * CheckLeaves comes first and tests the existing leaves on parallel tasks; the children its splits
 * add to NewChunks are then tested by CheckNewChunks, round after round. Keys and IsLeaf mirror
 * the tree by index, and readers and splitters share them under Lock.
 */
#include "Render/VoxelRenderChunkBalancer.h"

#include "Messages/VoxelMessage.h"

namespace
{
	constexpr int32 BatchSize = 1024;
}

FVoxelRenderChunkBalancer::FVoxelRenderChunkBalancer(FVoxelRenderChunkTree& InTree, const FVoxelRenderChunkTreeSettings& InSettings)
	: Tree(InTree)
	, Settings(InSettings)
	, RootLOD(InTree.RootLOD)
	, CancelFlag(InSettings.CancelFlag)
{
	for (int32 Index = 0; Index < 8; Index++)
	{
		Roots[Index] = InTree.Roots[Index];
	}
	const int32 NumChunks = Tree.Chunks.Num();
	Keys.Reserve(NumChunks + NumChunks / 5);
	for (const auto& It : Tree.Chunks)
	{
		Keys.Add(It.Key);
		IsLeaf.Add(It.Value->IsLeaf());
	}
}

bool FVoxelRenderChunkBalancer::IsCancelled() const
{
	return CancelFlag && CancelFlag->load(std::memory_order_relaxed);
}

void FVoxelRenderChunkBalancer::CheckLeaves()
{
	// The leaves are listed before any task starts: the tasks subdivide chunks, so walking the
	// tree while they run would read children being written.
	TArray<FVoxelRenderChunk*> Leaves;
	Leaves.Reserve(Tree.Chunks.Num());
	TArray<FVoxelRenderChunk*, TInlineAllocator<64>> Stack;
	for (const TSharedPtr<FVoxelRenderChunk>& Root : Roots)
	{
		Stack.Add(Root.Get());
	}
	while (Stack.Num() > 0)
	{
		FVoxelRenderChunk* Chunk = Stack.Pop(false);
		if (Chunk->IsLeaf())
		{
			Leaves.Add(Chunk);
			continue;
		}
		for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk->Children)
		{
			Stack.Add(Child.Get());
		}
	}

	// 2500 leaves make batches of 1024, 1024 and 452.
	for (int32 Start = 0; Start < Leaves.Num(); Start += BatchSize)
	{
		const int32 Num = FMath::Min(BatchSize, Leaves.Num() - Start);
		// A full batch waits for the flags; the last one goes whatever they say.
		if (Num == BatchSize && (IsCancelled() || IsMaxRenderChunksReached()))
		{
			break;
		}
		Batch = TArray<FVoxelRenderChunk*>(Leaves.GetData() + Start, Num);
		TaskGroup.AddTask([this, Chunks = MoveTemp(Batch)]
		{
			Lock.ReadLock();
			if (!IsCancelled())
			{
				for (const FVoxelRenderChunk* Chunk : Chunks)
				{
					CheckNeighbors(*Chunk);
				}
			}
			Lock.ReadUnlock();
		});
		Batch.Reset();
	}
	TaskGroup.Wait();
}

// A split makes finer leaves, which can put a neighbour out of range: beside a LOD 8 leaf a LOD 5
// chunk is fine, but its LOD 4 children are not.
void FVoxelRenderChunkBalancer::CheckNewChunks()
{
	Lock.ReadLock();
	while (NewChunks.Num() > 0 && !IsCancelled() && !IsMaxRenderChunksReached())
	{
		// Takes the list away, so that splits made during the walk collect for the next round.
		const TVoxelChunkedArray<FVoxelRenderChunk*> Chunks = MoveTemp(NewChunks);
		for (const FVoxelRenderChunk* Chunk : Chunks)
		{
			if (Chunk->IsLeaf())
			{
				CheckNeighbors(*Chunk);
			}
		}
	}
	Lock.ReadUnlock();
}

void FVoxelRenderChunkBalancer::CheckNeighbors(const FVoxelRenderChunk& Chunk)
{
	const FVoxelRenderChunkKey& ChunkKey = Chunk.Key;
	const int32 Size = ChunkKey.GetSize();
	for (int32 DX = -1; DX <= 1; DX++)
	{
		for (int32 DY = -1; DY <= 1; DY++)
		{
			for (int32 DZ = -1; DZ <= 1; DZ++)
			{
				if (DX == 0 && DY == 0 && DZ == 0)
				{
					continue;
				}
				while (true)
				{
					FVoxelRenderChunkKey Key{ChunkKey.LOD, ChunkKey.X + DX * Size, ChunkKey.Y + DY * Size, ChunkKey.Z + DZ * Size};
					int32 Index = Keys.FindIndex(Key);
					while (Index == -1)
					{
						Key = Key.GetParent();
						if (Key.LOD > RootLOD)
						{
							break;
						}
						const int32 Shift = Key.LOD;
						if (Key.X == (ChunkKey.X >> Shift) << Shift &&
							Key.Y == (ChunkKey.Y >> Shift) << Shift &&
							Key.Z == (ChunkKey.Z >> Shift) << Shift)
						{
							// The chunk's own ancestor: the neighbour lies inside a finer part of the tree.
							break;
						}
						Index = Keys.FindIndex(Key);
					}
					// A LOD 6 leaf beside a LOD 0 chunk is split to 5, 4 and then 3, one level per
					// turn of the loop.
					if (Index == -1 || !IsLeaf[Index] || Key.LOD - ChunkKey.LOD < 4)
					{
						break;
					}
					SubdivideNeighbor(Key);
					// At the cap the leaf stays unsplit, so looping on would find the same key for
					// ever.
					if (IsMaxRenderChunksReached())
					{
						return;
					}
				}
			}
		}
	}
}

void FVoxelRenderChunkBalancer::SubdivideNeighbor(const FVoxelRenderChunkKey& Key)
{
	// The caller holds the read lock and gets it back at the end. Between the two locks another
	// task may split the same chunk, hence the new lookup and leaf test.
	Lock.ReadUnlock();
	Lock.WriteLock();

	FVoxelRenderChunk& Chunk = *Tree.Chunks.FindChecked(Key);
	if (Chunk.IsLeaf())
	{
		if (Tree.Chunks.Num() > Settings.MaxRenderChunks)
		{
			if (!bMaxRenderChunksReached.exchange(true))
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("voxel.MaxRenderChunks reached"));
			}
		}
		else
		{
			IsLeaf.Set(Keys.FindIndex(Key), false);
			Tree.Subdivide(Chunk);
			for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk.Children)
			{
				// IsLeaf is matched to Keys by index, so a key already there must not add a second
				// flag.
				bool bAlreadyInSet = false;
				Keys.Add(Child->Key, &bAlreadyInSet);
				if (bAlreadyInSet)
				{
					IsLeaf.Set(Keys.FindIndex(Child->Key), true);
				}
				else
				{
					IsLeaf.Add(true);
				}
				NewChunks.Add(Child.Get());
			}
		}
	}

	Lock.WriteUnlock();
	Lock.ReadLock();
}
