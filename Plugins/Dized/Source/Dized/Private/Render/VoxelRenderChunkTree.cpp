/*
 * Keeps an octree of render chunks whose leaves get finer near the invokers. The passes score
 * chunks by distance over size and split or merge them through Subdivide and Merge, which keep the
 * tree and the flat Chunks map in step. Merge parks the removed children in OldChildren, where a
 * later Subdivide finds them with what they hold. CollectChunksToRender has to follow the other
 * passes: it lists the leaves as they stand and gives up the parked chunks for good.
 */
#include "Render/VoxelRenderChunkTree.h"

#include "Messages/VoxelMessage.h"
#include "Render/VoxelRenderInvokers.h"
#include "Render/VoxelRenderSubsystem.h"
#include "Startup/DizedConsoleVariables.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelWorldConfig.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

FVoxelRenderChunkTreeSettings FVoxelRenderChunkTreeSettings::Make(const FVoxelWorldConfig& Config)
{
	FVoxelRenderChunkTreeSettings Settings;
	Settings.ChunkSize = Config.RenderChunkSize;
	const bool bGameQuality = !Config.bIsEditorWorld || Config.LODQuality.bAlwaysUseGameQuality;
	Settings.Quality = bGameQuality ? Config.LODQuality.GameQuality : Config.LODQuality.EditorQuality;
	Settings.QualityExponent = Config.QualityExponent;
	Settings.MaxRenderChunks = GVoxelRenderMaxRenderChunks.load(std::memory_order_relaxed);
	Settings.MaxChunksToProcessPerPass = GVoxelRenderMaxChunksToProcessPerPass.load(std::memory_order_relaxed);
	Settings.CancelFlag = FVoxelTaskContext::GetCurrentCancelFlag();
	return Settings;
}

FVoxelRenderChunkQuality FVoxelRenderChunkQuality::Make(const FVoxelRenderChunkTreeSettings& Settings)
{
	FVoxelRenderChunkQuality Quality;
	// Scores measure distance in chunks, so larger chunks need smaller limits: 128 voxels are 4
	// chunks of 32 but 2 chunks of 64, and the scale of 0.5 at 64 turns a limit of 4 into 2.
	const double Scale = 32.0 / double(Settings.ChunkSize);
	Quality.MinQuality = std::max(double(float(double(Settings.Quality.Min) * Scale)), 0.0);
	// Kept at or above the minimum: otherwise a chunk scoring between the two would be split and
	// merged in turn.
	Quality.MaxQuality = std::max(Quality.MinQuality, double(float(double(Settings.Quality.Max) * Scale)));
	// The single-precision 0.001, widened.
	Quality.Exponent = std::max(std::min(Settings.QualityExponent, 100.0), 0.0010000000474974513);
	return Quality;
}

FVoxelRenderChunkTree::FVoxelRenderChunkTree(const int32 InRootLOD)
	: RootLOD(InRootLOD)
{
	Chunks.Reserve(1024);
	const int32 Size = 1 << RootLOD;
	for (int32 Index = 0; Index < 8; Index++)
	{
		// The eight roots meet at the origin, and the bits of Index pick the side on each axis:
		// with RootLOD 3, index 5 gives (0, -8, 0), and together they cover -8 to 8.
		const FVoxelRenderChunkKey Key{RootLOD, (Index & 1) ? 0 : -Size, (Index & 2) ? 0 : -Size, (Index & 4) ? 0 : -Size};
		Roots[Index] = MakeShared<FVoxelRenderChunk>(Key);
		Chunks.Add_CheckNew(Key, Roots[Index]);
	}
}

// Finds the smallest LOD whose roots reach the farthest bound: a reach of 5 chunks gives
// FloorLog2(9) = 3, a root size of 8, and a reach of 9 gives FloorLog2(17) = 4, a size of 16. At
// the cap the result is 29, so 1 << RootLOD still fits an int32.
int32 FVoxelRenderChunkTree::ComputeRootLOD(const FVoxelBox& Bounds, const int32 VoxelSize, const int32 ChunkSize)
{
	const auto Sorted = [](const FVector& A, const FVector& B, FVector& OutMin, FVector& OutMax)
	{
		OutMin = FVector(std::min(A.X, B.X), std::min(A.Y, B.Y), std::min(A.Z, B.Z));
		OutMax = FVector(std::max(A.X, B.X), std::max(A.Y, B.Y), std::max(A.Z, B.Z));
	};
	FVector Min;
	FVector Max;
	Sorted(Bounds.Min / double(VoxelSize), Bounds.Max / double(VoxelSize), Min, Max);
	Sorted(Min / double(ChunkSize), Max / double(ChunkSize), Min, Max);

	double Extent = 0.0;
	for (const double Value : {Min.X, Min.Y, Min.Z, Max.X, Max.Y, Max.Z})
	{
		Extent = std::max(Extent, std::abs(Value));
	}
	// A NaN bound fails the test and takes the largest tree, like a huge one.
	constexpr double Largest = 536870912.0;
	if (!(Extent <= Largest))
	{
		Extent = Largest;
	}
	const int64 Chunks = int64(std::ceil(Extent));
	// Zero must not reach the last line, where 2 * 0 - 1 would wrap to a huge unsigned number.
	if (Chunks <= 1)
	{
		return 0;
	}
	return FMath::FloorLog2_64(uint64(2 * Chunks - 1));
}

// Distance from the chunk's box to the nearest point, over its size raised to Exponent; a low
// score asks for a split. With exponent 1, a chunk spanning X = 0 to 8 and a point level with it
// at X = -16 score 16 / 8 = 2.
double FVoxelRenderChunkTree::GetScore(const FVoxelRenderChunkKey& Key, const FVoxelRenderInvokers& Invokers, const double Exponent)
{
	if (Invokers.Points.Num() == 0)
	{
		return double(FLT_MAX) / std::pow(double(Key.GetSize()), Exponent);
	}
	const double Size = double(Key.GetSize());
	const FVector Min(Key.X, Key.Y, Key.Z);
	const FVector Max = Min + Size;

	double MinDistanceSquared = DBL_MAX;
	for (const FVector& Point : Invokers.Points)
	{
		const double DX = std::max({Min.X - Point.X, 0.0, Point.X - Max.X});
		const double DY = std::max({Min.Y - Point.Y, 0.0, Point.Y - Max.Y});
		const double DZ = std::max({Min.Z - Point.Z, 0.0, Point.Z - Max.Z});
		MinDistanceSquared = std::min(MinDistanceSquared, DX * DX + DY * DY + DZ * DZ);
	}
	if (MinDistanceSquared == 0.0)
	{
		return 0.0;
	}
	return std::sqrt(MinDistanceSquared) / std::pow(Size, Exponent);
}

void FVoxelRenderChunkTree::Subdivide(FVoxelRenderChunk& Chunk)
{
	// Nothing lies below LOD 0.
	if (!ensure(Chunk.Key.LOD > 0) || !ensure(Chunk.IsLeaf()))
	{
		return;
	}
	// Children parked by Merge come back as leaves, so meshes they still hold are reused. Each
	// keeps its own parked children, so a deeper subtree returns one level per split.
	if (Chunk.OldChildren.Num() == 0)
	{
		Chunk.Children.Reserve(8);
		for (int32 Index = 0; Index < 8; Index++)
		{
			Chunk.Children.Add(MakeShared<FVoxelRenderChunk>(Chunk.Key.GetChild(Index)));
		}
	}
	else
	{
		Chunk.Children = MoveTemp(Chunk.OldChildren);
		Chunk.OldChildren.Reset();
	}
	for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk.Children)
	{
		if (!Chunks.Contains(Child->Key))
		{
			Chunks.Add_CheckNew(Child->Key, Child);
		}
	}
}

// Call it on a split chunk only: on a leaf the empty Children would replace parked ones. Inner
// chunks are merged first, so the descendants leave the map yet stay reachable through
// OldChildren.
void FVoxelRenderChunkTree::Merge(FVoxelRenderChunk& Chunk)
{
	for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk.Children)
	{
		if (!Child->IsLeaf())
		{
			Merge(*Child);
		}
		Chunks.Remove(Child->Key);
	}
	Chunk.OldChildren = MoveTemp(Chunk.Children);
	Chunk.Children.Reset();
}

void FVoxelRenderChunkTree::ApplyQuality(const FVoxelRenderChunkTreeSettings& Settings, const FVoxelRenderInvokers& Invokers)
{
	const FVoxelRenderChunkQuality Quality = FVoxelRenderChunkQuality::Make(Settings);

	TArray<FVoxelRenderChunk*, TInlineAllocator<64>> Stack;
	for (const TSharedPtr<FVoxelRenderChunk>& Root : Roots)
	{
		Stack.Add(Root.Get());
	}
	while (Stack.Num() > 0)
	{
		FVoxelRenderChunk& Chunk = *Stack.Pop(false);
		if (Chunk.Key.LOD == 0)
		{
			continue;
		}
		const double Score = GetScore(Chunk.Key, Invokers, Quality.Exponent);
		// Scores between the two limits change nothing: with limits 2 and 4, a leaf splits below
		// 2, a split chunk merges above 4, and at 3 both stay as they are.
		if (Score > Quality.MaxQuality && !Chunk.IsLeaf())
		{
			Merge(Chunk);
		}
		else if (Score < Quality.MinQuality && Chunk.IsLeaf())
		{
			if (Chunks.Num() > Settings.MaxRenderChunks)
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("voxel.MaxRenderChunks reached"));
			}
			else
			{
				Subdivide(Chunk);
			}
		}
		// New children are tested in the same walk, so one call can refine a root down to LOD 0; a
		// merged chunk has none left to add.
		for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk.Children)
		{
			Stack.Add(Child.Get());
		}
	}
}

namespace
{
	int32 CountPendingLeaves(const FVoxelRenderChunk& Chunk)
	{
		if (Chunk.IsLeaf())
		{
			return Chunk.AwaitsGeneration() ? 1 : 0;
		}
		int32 Num = 0;
		for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk.Children)
		{
			Num += CountPendingLeaves(*Child);
		}
		return Num;
	}
}

// Merges the highest scores first until the number awaiting generation is within the limit or no
// merge can help. Each round counts afresh, since a merged chunk is a leaf that its own ancestors
// can absorb in the next.
void FVoxelRenderChunkTree::LimitPendingChunks(const FVoxelRenderChunkTreeSettings& Settings, const FVoxelRenderInvokers& Invokers)
{
	const FVoxelRenderChunkQuality Quality = FVoxelRenderChunkQuality::Make(Settings);

	struct FCandidate
	{
		FVoxelRenderChunkKey Key;
		int32 Count = 0;
		double Score = 0.0;
	};

	while (true)
	{
		int32 NumPending = 0;
		TVoxelHashMap<FVoxelRenderChunkKey, int32> Counts;
		TArray<double> Scores;
		for (const auto& It : Chunks)
		{
			if (!It.Value->AwaitsGeneration())
			{
				continue;
			}
			NumPending++;
			for (FVoxelRenderChunkKey Ancestor = It.Key.GetParent(); Ancestor.LOD <= RootLOD; Ancestor = Ancestor.GetParent())
			{
				if (int32* Count = Counts.Find(Ancestor))
				{
					++*Count;
					continue;
				}
				if (!Chunks.Contains(Ancestor))
				{
					break;
				}
				const double Score = GetScore(Ancestor, Invokers, Quality.Exponent);
				// Merging here would make a leaf that ApplyQuality splits right back. Larger
				// ancestors are no farther away and bigger, so their scores can't be higher and
				// the climb ends.
				if (!(Score >= Quality.MinQuality))
				{
					break;
				}
				Counts.Add_CheckNew(Ancestor, 1);
				Scores.Add(Score);
			}
		}

		TArray<FCandidate> Candidates;
		// Scores were added in step with Counts, so this index relies on the map being walked in
		// insertion order.
		int32 Index = 0;
		for (const auto& It : Counts)
		{
			// Merging a single pending chunk gains nothing: 1 - 1 + 1 is still 1.
			if (It.Value >= 2)
			{
				Candidates.Add(FCandidate{It.Key, It.Value, Scores[Index]});
			}
			Index++;
		}
		if (Candidates.Num() == 0)
		{
			return;
		}
		if (Candidates.Num() >= 2)
		{
			std::sort(Candidates.GetData(), Candidates.GetData() + Candidates.Num(), [](const FCandidate& A, const FCandidate& B)
			{
				return A.Score < B.Score;
			});
		}
		if (NumPending <= Settings.MaxChunksToProcessPerPass)
		{
			return;
		}
		while (Candidates.Num() > 0)
		{
			const FCandidate Candidate = Candidates.Pop(false);
			// A container merged earlier in this round may have taken the candidate with it; its
			// leaves are already absorbed, so the count stays as it is.
			const TSharedPtr<FVoxelRenderChunk>* Chunk = Chunks.Find(Candidate.Key);
			if (!Chunk)
			{
				continue;
			}
			// The chunks the merge really takes: a candidate inside this one merged earlier in the
			// round already took its own, and the first count would take them twice and stop with
			// more than the limit pending.
			NumPending = NumPending - CountPendingLeaves(**Chunk) + 1;
			Merge(**Chunk);
			if (NumPending <= Settings.MaxChunksToProcessPerPass)
			{
				return;
			}
		}
	}
}

void FVoxelRenderChunkTree::RefineChunks(const FVoxelRenderChunkTreeSettings& Settings, const FVoxelRenderInvokers& Invokers)
{
	const FVoxelRenderChunkQuality Quality = FVoxelRenderChunkQuality::Make(Settings);

	int32 NumPending = NumChunksAwaitingGeneration();

	struct FCandidate
	{
		FVoxelRenderChunk* Chunk = nullptr;
		double Score = 0.0;
	};
	TArray<FCandidate> Candidates;
	for (const auto& It : Chunks)
	{
		FVoxelRenderChunk& Chunk = *It.Value;
		if (Chunk.Key.LOD == 0 || !Chunk.IsLeaf() || !Chunk.Mesh.IsSet() || Chunk.bInvalidated)
		{
			continue;
		}
		const double Score = GetScore(Chunk.Key, Invokers, Quality.Exponent);
		// The merge limit, not the split limit: a chunk split here isn't merged back by
		// ApplyQuality while its score and the limits stay the same.
		if (Score <= Quality.MaxQuality)
		{
			Candidates.Add(FCandidate{&Chunk, Score});
		}
	}
	if (Candidates.Num() >= 2)
	{
		// Descending, so Pop takes the lowest score first. The pointers stay good while Subdivide
		// grows the map, since the chunks are heap objects held by shared pointers.
		std::sort(Candidates.GetData(), Candidates.GetData() + Candidates.Num(), [](const FCandidate& A, const FCandidate& B)
		{
			return A.Score > B.Score;
		});
	}
	while (NumPending < Settings.MaxChunksToProcessPerPass && Candidates.Num() > 0)
	{
		FVoxelRenderChunk& Chunk = *Candidates.Pop(false).Chunk;
		Subdivide(Chunk);
		NumPending--;
		for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk.Children)
		{
			NumPending += Child->AwaitsGeneration() ? 1 : 0;
		}
	}
}

void FVoxelRenderChunkTree::ApplyLODVolumes(const FVoxelRenderInvokers& Invokers)
{
	if (Invokers.LODVolumes.Num() == 0)
	{
		return;
	}

	struct FEntry
	{
		FVoxelRenderChunk* Chunk = nullptr;
		int32 TargetLOD = 0;
	};
	// Listed first because Subdivide adds to Chunks, which must not change under the loop.
	TArray<FEntry> Wave;
	for (const auto& It : Chunks)
	{
		int32 TargetLOD = 0;
		if (It.Value->IsLeaf() && Invokers.GetRequiredLOD(It.Key, TargetLOD))
		{
			Wave.Add(FEntry{It.Value.Get(), TargetLOD});
		}
	}

	TArray<FEntry> NextWave;
	while (Wave.Num() > 0)
	{
		NextWave.Reset();
		for (const FEntry& Entry : Wave)
		{
			FVoxelRenderChunk& Chunk = *Entry.Chunk;
			// GetRequiredLOD never asks for less than LOD 0, so LOD-0 chunks are never in a wave.
			if (Chunk.Key.LOD == 0 || !Chunk.IsLeaf())
			{
				continue;
			}
			Subdivide(Chunk);
			// The children are one level finer: with a target of 3, a LOD 4 chunk is done after
			// this split, while a LOD 5 chunk's children are looked up again for the next wave.
			if (Entry.TargetLOD >= Chunk.Key.LOD - 1)
			{
				continue;
			}
			for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk.Children)
			{
				int32 TargetLOD = 0;
				if (Invokers.GetRequiredLOD(Child->Key, TargetLOD))
				{
					NextWave.Add(FEntry{Child.Get(), TargetLOD});
				}
			}
		}
		Swap(Wave, NextWave);
	}
}

void FVoxelRenderChunkTree::CollectChunksToRender(const TFunctionRef<void(const TSharedRef<FVoxelRenderChunkData>&)> QueueToDestroy)
{
	ChunksToRender.Reset();
	ChunksToRender.Reserve(Chunks.Num());
	bChunksToRenderFilled = true;

	TArray<TSharedPtr<FVoxelRenderChunk>> Detached;
	for (const auto& It : Chunks)
	{
		FVoxelRenderChunk& Chunk = *It.Value;

		// A merged chunk is a leaf, so following OldChildren alone reaches the parked descendants.
		// Their records have to be handed over before the chunks are released.
		Detached = MoveTemp(Chunk.OldChildren);
		Chunk.OldChildren.Reset();
		while (Detached.Num() > 0)
		{
			const TSharedPtr<FVoxelRenderChunk> Old = Detached.Pop(false);
			if (Old->ChunkData)
			{
				QueueToDestroy(Old->ChunkData.ToSharedRef());
				Old->ChunkData.Reset();
			}
			Detached.Append(MoveTemp(Old->OldChildren));
			Old->OldChildren.Reset();
		}

		// Only leaves are rendered, so a split chunk gives up its mesh and record; if merged again
		// later, it has to be meshed anew.
		if (!Chunk.IsLeaf())
		{
			Chunk.Mesh.Reset();
			Chunk.DependencyTracker.Reset();
			if (Chunk.ChunkData)
			{
				QueueToDestroy(Chunk.ChunkData.ToSharedRef());
				Chunk.ChunkData.Reset();
			}
			continue;
		}
		ChunksToRender.Add(It.Key);
	}
}

void FVoxelRenderChunkTree::ApplyQuality(const FVoxelRenderSubsystem& Subsystem, const FVoxelRenderInvokers& Invokers)
{
	ApplyQuality(FVoxelRenderChunkTreeSettings::Make(Subsystem.GetConfig()), Invokers);
}

void FVoxelRenderChunkTree::LimitPendingChunks(const FVoxelRenderSubsystem& Subsystem, const FVoxelRenderInvokers& Invokers)
{
	LimitPendingChunks(FVoxelRenderChunkTreeSettings::Make(Subsystem.GetConfig()), Invokers);
}

void FVoxelRenderChunkTree::RefineChunks(const FVoxelRenderSubsystem& Subsystem, const FVoxelRenderInvokers& Invokers)
{
	RefineChunks(FVoxelRenderChunkTreeSettings::Make(Subsystem.GetConfig()), Invokers);
}

int32 FVoxelRenderChunkTree::NumChunksAwaitingGeneration() const
{
	int32 Num = 0;
	for (const auto& It : Chunks)
	{
		Num += It.Value->AwaitsGeneration() ? 1 : 0;
	}
	return Num;
}
