/*
 * Tests the render chunk tree on its own, without a world or real meshes: chunk key arithmetic,
 * scores against invokers, the quality, pending-limit, refinement and LOD volume steps, and the
 * balancer. Invokers are built directly from points and volumes given in units of LOD-0 chunks.
 * The steps share the tree's Chunks map and Roots, and ExpectConsistent checks that the two still
 * agree. A leaf whose Mesh is unset awaits generation, so GenerateAll takes the place of the
 * meshing between passes. The last test runs the steps in the order of a pass, ending with
 * CollectChunksToRender, until nothing is left to generate.
 */
#include "Render/VoxelRenderChunkBalancer.h"
#include "Render/VoxelRenderChunkTree.h"
#include "Render/VoxelRenderInvokers.h"

#include "Messages/VoxelMessage.h"
#include "Startup/VoxelCoreGlobals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// The default chunk size of 32 leaves the quality thresholds as given; a size of 64 halves
	// them, so 1 becomes 0.5.
	FVoxelRenderChunkTreeSettings MakeSettings(const float Min, const float Max, const int32 ChunkSize = 32)
	{
		FVoxelRenderChunkTreeSettings Settings;
		Settings.ChunkSize = ChunkSize;
		Settings.Quality = FFloatInterval(Min, Max);
		return Settings;
	}

	FVoxelRenderLODVolume MakeSphere(const FVector& Center, const double Radius, const int32 MinLOD)
	{
		FVoxelRenderLODVolume Volume;
		Volume.Center = Center;
		Volume.Radius = Radius;
		Volume.MinLOD = MinLOD;
		return Volume;
	}

	// Every leaf gets a mesh, as a pass's generation would give it.
	void GenerateAll(FVoxelRenderChunkTree& Tree)
	{
		for (const auto& It : Tree.Chunks)
		{
			if (It.Value->IsLeaf() && !It.Value->Mesh.IsSet())
			{
				// A set but null mesh means generated with nothing to draw. An unset one means the
				// leaf is still pending, which is what NumChunksAwaitingGeneration counts.
				It.Value->Mesh.Emplace(nullptr);
			}
		}
	}

	// Every chunk reachable from the roots is in Chunks and nothing else is.
	void ExpectConsistent(const FVoxelRenderChunkTree& Tree)
	{
		// Counted by walking down from the roots. A chunk linked from two parents would count
		// twice and a map entry without a parent not at all, so either makes the total differ from
		// the map's size.
		int32 NumReachable = 0;
		TArray<const FVoxelRenderChunk*> Stack;
		for (const TSharedPtr<FVoxelRenderChunk>& Root : Tree.Roots)
		{
			Stack.Add(Root.Get());
		}
		while (Stack.Num() > 0)
		{
			const FVoxelRenderChunk* Chunk = Stack.Pop();
			NumReachable++;
			const TSharedPtr<FVoxelRenderChunk>* Found = Tree.Chunks.Find(Chunk->Key);
			// Compares the pointer too, since the map could hold another chunk under the same key.
			// ASSERT returns from this helper alone; the calling test goes on.
			ASSERT_TRUE(Found && Found->Get() == Chunk) << Chunk->Key.LOD << " " << Chunk->Key.X << " " << Chunk->Key.Y << " " << Chunk->Key.Z;
			ASSERT_TRUE(Chunk->Children.Num() == 0 || Chunk->Children.Num() == 8);
			for (const TSharedPtr<FVoxelRenderChunk>& Child : Chunk->Children)
			{
				Stack.Add(Child.Get());
			}
		}
		EXPECT_EQ(NumReachable, Tree.Chunks.Num());
	}

	// The largest LOD difference between touching leaves.
	int32 MaxNeighbourDifference(const FVoxelRenderChunkTree& Tree)
	{
		TArray<FVoxelRenderChunkKey> Leaves;
		for (const auto& It : Tree.Chunks)
		{
			if (It.Value->IsLeaf())
			{
				Leaves.Add(It.Key);
			}
		}
		int32 Result = 0;
		// Both (A, B) and (B, A) are visited, so the signed difference is enough without an
		// absolute value. The cost grows with the square of the leaf count, which suits small
		// trees.
		for (const FVoxelRenderChunkKey& A : Leaves)
		{
			for (const FVoxelRenderChunkKey& B : Leaves)
			{
				// Keys hold the lower corner, and <= counts shared faces, edges and corners as
				// touching. Leaves (0, 0, 0, 0) and (3, -8, 0, 0) meet at X = 0, since -8 + 8 >=
				// 0, and give a difference of 3.
				const bool bTouch =
					A.X <= B.X + B.GetSize() && B.X <= A.X + A.GetSize() &&
					A.Y <= B.Y + B.GetSize() && B.Y <= A.Y + A.GetSize() &&
					A.Z <= B.Z + B.GetSize() && B.Z <= A.Z + A.GetSize();
				if (bTouch)
				{
					Result = FMath::Max(Result, B.LOD - A.LOD);
				}
			}
		}
		return Result;
	}

	// Returns how many messages containing Text were raised while Body ran. The consumer lives
	// until the return, so Body has to raise them before it ends.
	int32 CountMessages(TFunctionRef<void()> Body, const TCHAR* Text)
	{
		int32 Num = 0;
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
		{
			Num += Message->ToString().Contains(Text) ? 1 : 0;
		});
		Body();
		return Num;
	}
}

TEST(VoxelRenderChunkTreeTest, KeysRootsAndRootLOD)
{
	// A LOD-0 chunk is 100 * 32 = 3200 units wide. The result is the smallest LOD at which the
	// eight roots around the origin cover the box: 4800 / 3200 = 1.5 needs 2^1, 12800 is exactly
	// 2^2 chunks, and one unit more moves on to LOD 3. The huge box stops at 29.
	EXPECT_EQ(FVoxelRenderChunkTree::ComputeRootLOD(FVoxelBox(FVector(-4800.0), FVector(4800.0)), 100, 32), 1);
	EXPECT_EQ(FVoxelRenderChunkTree::ComputeRootLOD(FVoxelBox(FVector(-12800.0), FVector(12800.0)), 100, 32), 2);
	EXPECT_EQ(FVoxelRenderChunkTree::ComputeRootLOD(FVoxelBox(FVector(-12801.0), FVector(12801.0)), 100, 32), 3);
	EXPECT_EQ(FVoxelRenderChunkTree::ComputeRootLOD(FVoxelBox(FVector(-3200.0), FVector(3200.0)), 100, 32), 0);
	EXPECT_EQ(FVoxelRenderChunkTree::ComputeRootLOD(FVoxelBox(FVector(0.0), FVector(1e30)), 1, 32), 29);

	// A parent's corner is rounded down to a multiple of its own size, for negative coordinates
	// too: at LOD 1 the size is 2, so -1 gives -2, not 0, and 5 gives 4.
	const FVoxelRenderChunkKey Parent = FVoxelRenderChunkKey{0, -1, 5, 2}.GetParent();
	EXPECT_EQ(Parent, (FVoxelRenderChunkKey{1, -2, 4, 2}));
	// The child index is a bit mask with X in bit 0, Y in bit 1 and Z in bit 2. Index 5 = 101b
	// adds the child size 2 to X and Z: (4, 0, 8) becomes (6, 0, 10). The roots below use the same
	// order, a clear bit meaning the negative side.
	EXPECT_EQ((FVoxelRenderChunkKey{2, 4, 0, 8}.GetChild(5)), (FVoxelRenderChunkKey{1, 6, 0, 10}));
	EXPECT_NE(GetTypeHash(FVoxelRenderChunkKey{0, 1, 0, 0}), GetTypeHash(FVoxelRenderChunkKey{0, 0, 1, 0}));

	const FVoxelRenderChunkTree Tree(2);
	EXPECT_EQ(Tree.Chunks.Num(), 8);
	EXPECT_EQ(Tree.Roots[0]->Key, (FVoxelRenderChunkKey{2, -4, -4, -4}));
	EXPECT_EQ(Tree.Roots[7]->Key, (FVoxelRenderChunkKey{2, 0, 0, 0}));
	EXPECT_EQ(Tree.Roots[5]->Key, (FVoxelRenderChunkKey{2, 0, -4, 0}));
}

TEST(VoxelRenderChunkTreeTest, QualityThresholdsExponentAndScore)
{
	const FVoxelRenderChunkQuality Quality = FVoxelRenderChunkQuality::Make(MakeSettings(1.0f, 2.0f, 64));
	EXPECT_EQ(Quality.MinQuality, 0.5);
	EXPECT_EQ(Quality.MaxQuality, 1.0);

	FVoxelRenderChunkTreeSettings Settings = MakeSettings(1.0f, 1.0f);
	// The exponent is clamped at both ends: 1000 comes down to 100, and 0 goes up to 0.001,
	// written below as the float 0.001f widened to double.
	Settings.QualityExponent = 1000.0;
	EXPECT_EQ(FVoxelRenderChunkQuality::Make(Settings).Exponent, 100.0);
	Settings.QualityExponent = 0.0;
	EXPECT_EQ(FVoxelRenderChunkQuality::Make(Settings).Exponent, 0.0010000000474974513);
	EXPECT_EQ(FVoxelRenderChunkQuality::Make(MakeSettings(-3.0f, -5.0f)).MaxQuality, 0.0);

	const TSharedRef<FVoxelRenderInvokers> Invokers = FVoxelRenderInvokers::Make({FVector(0.0)}, {});
	// With an exponent of 1 the score is the distance from the chunk's box to the point, divided
	// by the chunk's size. The box from 4 to 8 lies 4 away and has size 4, giving 1; a box that
	// touches the point scores 0.
	EXPECT_EQ(FVoxelRenderChunkTree::GetScore(FVoxelRenderChunkKey{2, 4, 0, 0}, *Invokers, 1.0), 1.0);
	EXPECT_EQ(FVoxelRenderChunkTree::GetScore(FVoxelRenderChunkKey{3, -8, -8, -8}, *Invokers, 1.0), 0.0);
	const TSharedRef<FVoxelRenderInvokers> None = FVoxelRenderInvokers::Make({}, {});
	EXPECT_EQ(FVoxelRenderChunkTree::GetScore(FVoxelRenderChunkKey{1, 0, 0, 0}, *None, 1.0), double(FLT_MAX) / 2.0);

	// A score equal to both thresholds neither subdivides nor merges.
	FVoxelRenderChunkTree Tree(3);
	Tree.Subdivide(*Tree.Roots[7]);
	const TSharedRef<FVoxelRenderInvokers> Far = FVoxelRenderInvokers::Make({FVector(-4.0, 0.0, 0.0)}, {});
	// Child 1 of root 7 is (2, 4, 0, 0): 8 away, over 4.
	EXPECT_EQ(FVoxelRenderChunkTree::GetScore(Tree.Roots[7]->Children[1]->Key, *Far, 1.0), 2.0);
	// Root 7 scores 4 / 8 = 0.5, below the threshold, and so stays split, while child 1 sits
	// exactly on 2.
	Tree.ApplyQuality(MakeSettings(2.0f, 2.0f), *Far);
	EXPECT_TRUE(Tree.Roots[7]->Children[1]->IsLeaf());
	EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{2, 4, 0, 0}));
}

TEST(VoxelRenderChunkTreeTest, ApplyQualityRefinesAroundThePointAndStopsAtTheChunkLimit)
{
	const TSharedRef<FVoxelRenderInvokers> Origin = FVoxelRenderInvokers::Make({FVector(0.0)}, {});
	{
		FVoxelRenderChunkTree Tree(1);
		FVoxelRenderChunkTreeSettings Settings = MakeSettings(1.0f, 1.0f);
		// The tree starts with 8 chunks, already at the limit, but a split is refused only once
		// the count exceeds it. The eight roots touch the origin and want to split: one takes the
		// count to 16, and the seven others are refused with one message each.
		Settings.MaxRenderChunks = 8;
		const int32 NumErrors = CountMessages([&] { Tree.ApplyQuality(Settings, *Origin); }, TEXT("voxel.MaxRenderChunks reached"));
		EXPECT_EQ(NumErrors, 7);
		EXPECT_EQ(Tree.Roots[7]->Children.Num(), 8);
		for (int32 Index = 0; Index < 7; Index++)
		{
			EXPECT_TRUE(Tree.Roots[Index]->IsLeaf());
		}
		EXPECT_EQ(Tree.Chunks.Num(), 16);
	}
	{
		// Far from the point the tree merges back; the detached children wait for the pass's end.
		FVoxelRenderChunkTree Tree(4);
		Tree.ApplyQuality(MakeSettings(1.0f, 1.0f), *Origin);
		ExpectConsistent(Tree);
		EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{0, 0, 0, 0}));
		EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{0, -1, -1, -1}));
		const int32 NumRefined = Tree.Chunks.Num();

		const TSharedRef<FVoxelRenderInvokers> Away = FVoxelRenderInvokers::Make({FVector(1000.0)}, {});
		Tree.ApplyQuality(MakeSettings(1.0f, 1.0f), *Away);
		// Merged chunks leave the map at once, while root 7 still owns its former children through
		// OldChildren.
		EXPECT_EQ(Tree.Chunks.Num(), 8);
		EXPECT_EQ(Tree.Roots[7]->OldChildren.Num(), 8);

		// Back in the same pass: the old children return.
		const FVoxelRenderChunk* OldChild = Tree.Roots[7]->OldChildren[0].Get();
		Tree.ApplyQuality(MakeSettings(1.0f, 1.0f), *Origin);
		EXPECT_EQ(Tree.Roots[7]->Children[0].Get(), OldChild);
		EXPECT_EQ(Tree.Chunks.Num(), NumRefined);
		ExpectConsistent(Tree);
	}
}

TEST(VoxelRenderChunkTreeTest, LimitPendingChunksMergesUntilThePassLimit)
{
	const TSharedRef<FVoxelRenderInvokers> Point = FVoxelRenderInvokers::Make({FVector(0.5, 0.5, 0.5)}, {});
	for (const int32 Limit : {1, 8, 32, 100, 100000})
	{
		// Refined for a higher quality than the pass now asks: ancestors scoring between the two
		// are candidates.
		FVoxelRenderChunkTree Tree(5);
		Tree.ApplyQuality(MakeSettings(4.0f, 4.0f), *Point);
		FVoxelRenderChunkTreeSettings Settings = MakeSettings(1.0f, 4.0f);
		Settings.MaxChunksToProcessPerPass = Limit;
		const int32 Before = Tree.NumChunksAwaitingGeneration();
		Tree.LimitPendingChunks(Settings, *Point);
		ExpectConsistent(Tree);
		const int32 After = Tree.NumChunksAwaitingGeneration();
		if (Before <= Limit)
		{
			EXPECT_EQ(After, Before) << Limit;
		}
		else
		{
			// Merging stops once the limit holds or no ancestor holds two pending chunks.
			EXPECT_LT(After, Before) << Limit;
			// Stopping above the limit means no ancestor holds two pending chunks any more.
			if (After > Limit)
			{
				// Counts the pending chunks under each direct parent that scores at least
				// MinQuality, 1 here. A second one under the same parent would raise its count to
				// 2, meaning that a merge was still possible.
				TVoxelHashMap<FVoxelRenderChunkKey, int32> Counts;
				for (const auto& It : Tree.Chunks)
				{
					const FVoxelRenderChunkKey Parent = It.Key.GetParent();
					if (It.Value->AwaitsGeneration() && Tree.Chunks.Contains(Parent) &&
						FVoxelRenderChunkTree::GetScore(Parent, *Point, 1.0) >= 1.0)
					{
						EXPECT_LT(++Counts.FindOrAdd(Parent), 2) << Limit;
					}
				}
			}
		}
	}
}

TEST(VoxelRenderChunkTreeTest, LimitPendingChunksSkipsACandidateItsContainerTook)
{
	// The three nested chunks hold the point, so all score 0 and, with MinQuality 0, all are
	// candidates with equal scores. Only the LOD-0 leaves await generation, so the deepest
	// ancestor is counted first and the root ends up last: taken first, its merge takes the
	// other two with it before their turn.
	const TSharedRef<FVoxelRenderInvokers> Corner = FVoxelRenderInvokers::Make({FVector(0.0)}, {});
	FVoxelRenderChunkTree Tree(3);
	FVoxelRenderChunkTreeSettings Settings = MakeSettings(0.0f, 1e30f);
	// One pending chunk is left even after the root has merged, so a limit of 0 can't be reached
	// and the candidates are worked through to the end.
	Settings.MaxChunksToProcessPerPass = 0;
	FVoxelRenderChunk& Root = *Tree.Roots[7];
	Tree.Subdivide(Root);
	Tree.Subdivide(*Root.Children[0]);
	Tree.Subdivide(*Root.Children[0]->Children[0]);
	for (const auto& It : Tree.Chunks)
	{
		// Gives the coarser leaves a mesh, so that the eight LOD-0 ones are what is pending. Root
		// gets none because it is not a leaf here, which is why one chunk is pending after its
		// merge.
		if (It.Key.LOD > 0 && It.Value->IsLeaf())
		{
			It.Value->Mesh.Emplace(nullptr);
		}
	}
	EXPECT_EQ(Tree.NumChunksAwaitingGeneration(), 8);
	Tree.LimitPendingChunks(Settings, *Corner);
	ExpectConsistent(Tree);
	EXPECT_TRUE(Root.IsLeaf());
	EXPECT_EQ(Tree.Chunks.Num(), 8);
	EXPECT_EQ(Tree.NumChunksAwaitingGeneration(), 1);
}

TEST(VoxelRenderChunkTreeTest, RefineChunksSubdividesGeneratedLeavesNearestFirst)
{
	const TSharedRef<FVoxelRenderInvokers> Point = FVoxelRenderInvokers::Make({FVector(0.5, 0.5, 0.5)}, {});
	FVoxelRenderChunkTree Tree(3);
	FVoxelRenderChunkTreeSettings Settings = MakeSettings(0.0f, 1e30f);
	// Each split adds 8 pending chunks, and splitting goes on while the count is below 9: 0, then
	// 8, then 16, where it stops. That gives 8 + 2 * 8 = 24 chunks in the end.
	Settings.MaxChunksToProcessPerPass = 9;

	// Nothing generated: nothing to refine.
	Tree.RefineChunks(Settings, *Point);
	EXPECT_EQ(Tree.Chunks.Num(), 8);

	GenerateAll(Tree);
	Tree.RefineChunks(Settings, *Point);
	// Root 7 holds the point (score 0), so it goes first; then N = 8 < 9 and the next one follows.
	EXPECT_EQ(Tree.Roots[7]->Children.Num(), 8);
	EXPECT_EQ(Tree.Chunks.Num(), 24);
	EXPECT_EQ(Tree.NumChunksAwaitingGeneration(), 16);
	ExpectConsistent(Tree);
}

TEST(VoxelRenderChunkTreeTest, LODVolumesSubdivideEveryTouchedChunkInOnePass)
{
	const TSharedRef<FVoxelRenderInvokers> Volume = FVoxelRenderInvokers::Make({}, {MakeSphere(FVector(0.0), 1.0, 0)});
	FVoxelRenderChunkTree Tree(4);
	Tree.ApplyLODVolumes(*Volume);
	ExpectConsistent(Tree);
	// Every LOD-0 chunk within 1 of the origin, touching included: the 4 x 4 x 4 around it.
	int32 NumLOD0 = 0;
	for (const auto& It : Tree.Chunks)
	{
		NumLOD0 += It.Key.LOD == 0 ? 1 : 0;
		int32 Required = 0;
		EXPECT_FALSE(It.Value->IsLeaf() && Volume->GetRequiredLOD(It.Key, Required)) << It.Key.LOD << " " << It.Key.X;
	}
	// This chunk is further than 1 from the origin, but its parent (1, 0, 0, 0) touches the
	// sphere, and a split creates the eight children together. Eight such parents meet at the
	// origin, giving 8 * 8 = 64.
	EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{0, 1, 1, 1}));
	EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{0, -2, -2, -2}));
	EXPECT_GE(NumLOD0, 64);

	// Radius 2: a chunk at distance 2 touches it and is refined, one further away is not.
	{
		const TSharedRef<FVoxelRenderInvokers> Touching = FVoxelRenderInvokers::Make({}, {MakeSphere(FVector(0.0), 2.0, 0)});
		FVoxelRenderChunkTree Touched(3);
		Touched.ApplyLODVolumes(*Touching);
		// Comes from splitting (1, 2, 0, 0), whose near face is at a distance of exactly 2. The
		// nearest edge of (1, 2, 2, 0) is at sqrt(8) = 2.83, so that chunk exists but stays a
		// leaf.
		EXPECT_TRUE(Touched.Chunks.Contains(FVoxelRenderChunkKey{0, 2, 0, 0}));
		EXPECT_TRUE(Touched.Chunks.Contains(FVoxelRenderChunkKey{0, -3, 0, 0}));
		EXPECT_FALSE(Touched.Chunks.Contains(FVoxelRenderChunkKey{0, 2, 2, 0}));
		EXPECT_TRUE(Touched.Chunks.Contains(FVoxelRenderChunkKey{1, 2, 2, 0}));
	}

	int32 Required = -1;
	// The wanted LOD comes back through the second argument. When no volume wants the chunk finer,
	// the call returns false and writes the chunk's own LOD, here 1 over the earlier 0.
	EXPECT_TRUE(Volume->GetRequiredLOD(FVoxelRenderChunkKey{1, 1, 0, 0}, Required));
	EXPECT_EQ(Required, 0);
	EXPECT_FALSE(Volume->GetRequiredLOD(FVoxelRenderChunkKey{1, 2, 0, 0}, Required));
	EXPECT_EQ(Required, 1);

	// A box rotated by 45 degrees around Z reaches further along the diagonal than along X.
	FVoxelRenderLODVolume Box;
	Box.Type = 1;
	Box.Extent = FVector(2.0, 2.0, 2.0);
	// Turned by 45 degrees, a half extent of 2 reaches 2 * sqrt(2) = 2.83 along X: past the chunk
	// starting at 2, short of the one starting at 4. Along the diagonal it reaches 2, short of the
	// corner (2, 2) at 2.83.
	Box.Rotation = FQuat(FVector(0.0, 0.0, 1.0), -UE_PI / 4.0);
	for (int32 Row = 0; Row < 3; Row++)
	{
		for (int32 Column = 0; Column < 3; Column++)
		{
			const FVector Axis = Box.Rotation.RotateVector(FVector(Column == 0, Column == 1, Column == 2));
			Box.AbsRotation.M[Row][Column] = FMath::Abs(Axis[Row]);
		}
	}
	const TSharedRef<FVoxelRenderInvokers> Boxes = FVoxelRenderInvokers::Make({}, {Box});
	EXPECT_TRUE(Boxes->GetRequiredLOD(FVoxelRenderChunkKey{1, 2, 0, 0}, Required));
	EXPECT_FALSE(Boxes->GetRequiredLOD(FVoxelRenderChunkKey{1, 4, 0, 0}, Required));
	// Unrotated, the box would touch this chunk's corner.
	EXPECT_FALSE(Boxes->GetRequiredLOD(FVoxelRenderChunkKey{1, 2, 2, 0}, Required));
}

TEST(VoxelRenderChunkTreeTest, NegativeMinLODStopsAtLODZero)
{
	// The volume asks for three levels below the finest. The tree has to stop at LOD 0, and a
	// LOD-0 chunk inside the volume has to report that nothing finer is required.
	const TSharedRef<FVoxelRenderInvokers> Volume = FVoxelRenderInvokers::Make({}, {MakeSphere(FVector(0.5), 0.25, -3)});
	FVoxelRenderChunkTree Tree(2);
	Tree.ApplyLODVolumes(*Volume);
	ExpectConsistent(Tree);
	for (const auto& It : Tree.Chunks)
	{
		EXPECT_GE(It.Key.LOD, 0);
	}
	int32 Required = -1;
	EXPECT_FALSE(Volume->GetRequiredLOD(FVoxelRenderChunkKey{0, 0, 0, 0}, Required));
	EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{0, 0, 0, 0}));
}

TEST(VoxelRenderChunkTreeTest, BalancerKeepsTouchingLeavesWithinThreeLevels)
{
	struct FCase
	{
		int32 Depth;
		bool bSubdivided;
	};
	// A leaf in the corner of a root of LOD Depth, beside the neighbouring root.
	for (const FCase Case : {FCase{3, false}, FCase{4, true}, FCase{6, true}})
	{
		// Root 6 = 110b is negative on X alone, so it shares the face X = 0 with root 7, where the
		// deep leaf sits. At depth 3 the two differ by 3 levels, which is allowed; at depth 4 they
		// differ by 4 and root 6 has to split.
		FVoxelRenderChunkTree Tree(Case.Depth);
		FVoxelRenderChunk* Chunk = Tree.Roots[7].Get();
		while (Chunk->Key.LOD > 0)
		{
			Tree.Subdivide(*Chunk);
			Chunk = Chunk->Children[0].Get();
		}
		FVoxelRenderChunkBalancer Balancer(Tree, MakeSettings(1.0f, 1.0f));
		Balancer.CheckLeaves();
		Balancer.CheckNewChunks();
		EXPECT_FALSE(Balancer.IsMaxRenderChunksReached());
		ExpectConsistent(Tree);
		EXPECT_EQ(!Tree.Roots[6]->IsLeaf(), Case.bSubdivided) << Case.Depth;
		EXPECT_LE(MaxNeighbourDifference(Tree), 3) << Case.Depth;
	}
}

TEST(VoxelRenderChunkTreeTest, BalancerStopsAtTheChunkLimitAndReportsOnce)
{
	FVoxelRenderChunkTree Tree(7);
	FVoxelRenderChunk* Chunk = Tree.Roots[7].Get();
	while (Chunk->Key.LOD > 0)
	{
		Tree.Subdivide(*Chunk);
		Chunk = Chunk->Children[0].Get();
	}
	FVoxelRenderChunkTreeSettings Settings = MakeSettings(1.0f, 1.0f);
	// The chain down from LOD 7 makes 8 + 7 * 8 = 64 chunks, so the limit is 74, too low for the
	// balancing to finish.
	Settings.MaxRenderChunks = Tree.Chunks.Num() + 10;
	// Inline, so that the tasks' report reaches this thread's consumer.
	GVoxelNoAsync.store(true);
	const int32 NumErrors = CountMessages([&]
	{
		FVoxelRenderChunkBalancer Balancer(Tree, Settings);
		Balancer.CheckLeaves();
		Balancer.CheckNewChunks();
		EXPECT_TRUE(Balancer.IsMaxRenderChunksReached());
	}, TEXT("voxel.MaxRenderChunks reached"));
	// Turned off again for the tests that follow. The check inside the lambda is an EXPECT, which
	// carries on after a failure, so this line is still reached.
	GVoxelNoAsync.store(false);
	EXPECT_EQ(NumErrors, 1);
	// The limit may be overshot by one split, which adds eight chunks at once.
	EXPECT_LE(Tree.Chunks.Num(), Settings.MaxRenderChunks + 8);
	ExpectConsistent(Tree);
}

TEST(VoxelRenderChunkTreeTest, PassesConvergeAndCollectTheLeaves)
{
	const TSharedRef<FVoxelRenderInvokers> Invokers = FVoxelRenderInvokers::Make(
		{FVector(0.3, 0.2, 0.1), FVector(20.0, -7.0, 3.0)},
		{MakeSphere(FVector(-9.0, 9.0, 0.0), 2.0, 0)});
	FVoxelRenderChunkTree Tree(6);
	const FVoxelRenderChunkTreeSettings Settings = MakeSettings(1.0f, 2.0f);
	int32 NumQueued = 0;
	for (int32 Pass = 0; Pass < 40; Pass++)
	{
		Tree.ApplyQuality(Settings, *Invokers);
		Tree.LimitPendingChunks(Settings, *Invokers);
		Tree.RefineChunks(Settings, *Invokers);
		Tree.ApplyLODVolumes(*Invokers);
		FVoxelRenderChunkBalancer Balancer(Tree, Settings);
		Balancer.CheckLeaves();
		Balancer.CheckNewChunks();
		Tree.bMaxRenderChunksReached = Balancer.IsMaxRenderChunksReached();
		Tree.CollectChunksToRender([&](const TSharedRef<FVoxelRenderChunkData>&) { NumQueued++; });
		ExpectConsistent(Tree);
		EXPECT_LE(MaxNeighbourDifference(Tree), 3);
		for (const auto& It : Tree.Chunks)
		{
			// The collection ends the pass, so it has to drop the detached children that could
			// have returned until then.
			EXPECT_EQ(It.Value->OldChildren.Num(), 0);
		}
		if (Tree.NumChunksAwaitingGeneration() == 0)
		{
			break;
		}
		GenerateAll(Tree);
	}
	EXPECT_EQ(Tree.NumChunksAwaitingGeneration(), 0);
	EXPECT_TRUE(Tree.bChunksToRenderFilled);
	int32 NumLeaves = 0;
	for (const auto& It : Tree.Chunks)
	{
		NumLeaves += It.Value->IsLeaf() ? 1 : 0;
	}
	EXPECT_EQ(Tree.ChunksToRender.Num(), NumLeaves);
	EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{0, 0, 0, 0}));
	EXPECT_TRUE(Tree.Chunks.Contains(FVoxelRenderChunkKey{0, -9, 9, 0}));
	EXPECT_EQ(NumQueued, 0);
}
