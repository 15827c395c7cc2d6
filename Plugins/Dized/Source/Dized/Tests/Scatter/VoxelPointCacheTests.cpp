// The scatter point cache: its chunk parameters, the manager's lookups, budget and coherence, and
// the point-cache node evaluating its input once per world-aligned chunk.

#include "VoxelPointCacheTestTypes.h"
#include "Scatter/VoxelPointCacheNode.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelPointSet.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Startup/DizedNames.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <limits>

// Checks the scatter point cache by counting how often the nodes upstream of it run: a count that
// stays put means a hit, one that rises means a computation. One fixture calls the manager
// directly with hand-made chunks and trackers; the other compiles a small graph and pulls its
// output through the cache node. The Lattice node reports through the three statics here, which
// outlive a single test, so the graph fixture's SetUp resets them before a graph is built. Edits
// are simulated by invalidating a dependency over a box and looking at the trackers that read it.
std::atomic<int32> FVoxelPointCacheTestNode_Lattice::NumComputes = 0;
TArray<FVoxelBox> FVoxelPointCacheTestNode_Lattice::ComputedChunks;
TSharedPtr<FVoxelDependency> FVoxelPointCacheTestNode_Lattice::Dependency;

void FVoxelPointCacheTestNode_Lattice::Compute(FVoxelGraphQuery& Query) const
{
	// Without chunk bounds or a slot for the output, the node leaves before the counter rises, so
	// NumComputes counts the evaluations that made points.
	const FVoxelGraphParameters::FPointSetChunkBounds* Bounds = Query.FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>();
	if (!Bounds || OutPin.ValueSlotIndex == -1)
	{
		return;
	}
	NumComputes++;
	ComputedChunks.Add(Bounds->ChunkBounds);
	if (Dependency)
	{
		// The read covers just this chunk's box. That lets a test invalidate a box elsewhere and
		// expect the chunk to stay valid.
		Query.Context.DependencyCollector.AddDependency(*Dependency, Bounds->ChunkBounds);
	}

	const FVoxelBox& Box = Bounds->ChunkBounds;
	TArray<FVector> Positions;
	TArray<bool> Neighbors;
	// Rounding up gives the first multiple of Spacing inside the widened range, and the upper end
	// stays open. For Min -500, Max 500 and Spacing 250, Margin 0 gives -500, -250, 0 and 250;
	// Margin 250 gives -750 to 500, six values.
	const auto Lattice = [&](const double Min, const double Max, TArray<double>& Out)
	{
		for (double Value = FMath::CeilToDouble((Min - Margin) / Spacing) * Spacing; Value < Max + Margin; Value += Spacing)
		{
			Out.Add(Value);
		}
	};
	TArray<double> Xs;
	TArray<double> Ys;
	Lattice(Box.Min.X, Box.Max.X, Xs);
	Lattice(Box.Min.Y, Box.Max.Y, Ys);
	for (const double X : Xs)
	{
		for (const double Y : Ys)
		{
			Positions.Add(FVector(X, Y, 0));
			// Uses the same half-open rule as the lattice, so neighbouring chunks never both claim
			// a point on a shared face: X = 500 is a neighbour of the chunk -500..500 and belongs
			// to the next one.
			Neighbors.Add(X < Box.Min.X || X >= Box.Max.X || Y < Box.Min.Y || Y >= Box.Max.Y);
		}
	}

	const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
	Points->SetNum(Positions.Num());
	const TSharedRef<FVoxelDoubleVectorBuffer> PositionBuffer = MakeShared<FVoxelDoubleVectorBuffer>();
	const TSharedRef<FVoxelPointIdBuffer> Ids = MakeShared<FVoxelPointIdBuffer>();
	const TSharedRef<FVoxelBoolBuffer> IsNeighbor = MakeShared<FVoxelBoolBuffer>();
	const TSharedRef<FVoxelFloatBuffer> Extra = MakeShared<FVoxelFloatBuffer>();
	PositionBuffer->X.Allocate(Positions.Num());
	PositionBuffer->Y.Allocate(Positions.Num());
	PositionBuffer->Z.Allocate(Positions.Num());
	Ids->Allocate(Positions.Num());
	IsNeighbor->Allocate(Positions.Num());
	// A single value stands for all the points, so an attribute with a constant buffer passes
	// through the cache node as well as the full-length ones.
	Extra->Allocate(1);
	Extra->Edit(0) = 1.f;
	for (int32 Index = 0; Index < Positions.Num(); Index++)
	{
		PositionBuffer->X.Edit(Index) = Positions[Index].X;
		PositionBuffer->Y.Edit(Index) = Positions[Index].Y;
		PositionBuffer->Z.Edit(Index) = Positions[Index].Z;
		// X goes in the high half and Y in the low half, both truncated to integers. The step
		// through uint32 keeps a negative Y from sign-extending over X: (-250, 250) becomes
		// 0xFFFFFF06 above 0x000000FA. The id depends on the position alone, so a point gets the
		// same id whichever chunk produces it.
		Ids->Edit(Index).PointId = uint64(uint32(int32(Positions[Index].X))) << 32 | uint32(int32(Positions[Index].Y));
		IsNeighbor->Edit(Index) = Neighbors[Index];
	}
	Points->Add(DizedNames::Point_Position, PositionBuffer);
	Points->Add(DizedNames::Point_Id, Ids);
	Points->Add(DizedNames::Point_IsNeighbor, IsNeighbor);
	Points->Add(TEXT("Extra"), Extra);

	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Points.Get());
	// The value is made with the plain struct type, then given the type of the pin whose slot it
	// fills.
	Value.SetType(OutPin.Type);
	Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
}

namespace
{
	using FChunkBounds = FVoxelGraphParameters::FPointSetChunkBounds;

	// H is half the side: Cube(500) runs from -500 to 500 on the three axes, which is one whole
	// chunk at ChunkSize 10.
	FVoxelBox Cube(const double H)
	{
		return FVoxelBox(FVector(-H), FVector(H));
	}

	// All the points lie at the origin. The manager tests compare sets by address and by allocated
	// size, so Num matters here and the positions do not.
	TSharedRef<const FVoxelPointSet> MakePoints(const int32 Num)
	{
		const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
		Points->SetNum(Num);
		const TSharedRef<FVoxelDoubleVectorBuffer> Positions = MakeShared<FVoxelDoubleVectorBuffer>();
		Positions->X.AllocateZeroed(Num);
		Positions->Y.AllocateZeroed(Num);
		Positions->Z.AllocateZeroed(Num);
		Points->Add(DizedNames::Point_Position, Positions);
		return Points;
	}

	// A set without "Position" gives an empty array, not a failure. The cast is unchecked, so the
	// attribute must be a double vector buffer, as the Lattice node makes it.
	TArray<FVector> GetPositions(const FVoxelPointSet& Points)
	{
		TArray<FVector> Result;
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(DizedNames::Point_Position);
		if (!Buffer)
		{
			return Result;
		}
		const FVoxelDoubleVectorBuffer& Positions = static_cast<const FVoxelDoubleVectorBuffer&>(Buffer->Get());
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			Result.Add(FVector(Positions.X[Index], Positions.Y[Index], Positions.Z[Index]));
		}
		return Result;
	}

	// Gives each test a new manager and a new dependency, so no chunk or invalidation carries
	// over. Owner and Node are made-up keys; no graph is compiled or evaluated.
	class VoxelScatterCacheManagerTest : public ::testing::Test
	{
	protected:
		TSharedPtr<FVoxelScatterCacheManager> Manager;
		TSharedPtr<FVoxelDependency> Source;
		FVoxelObjectPtr Owner;
		FGuid Node = FGuid(1, 2, 3, 4);

		void SetUp() override
		{
			Manager = FVoxelScatterCacheManager::Create();
			Source = FVoxelDependency::Create(TEXT("TestSource"));
			Owner.ObjectIndex = 7;
			Owner.SerialNumber = 3;
		}

		// A tracker that read Source over Box.
		TSharedRef<FVoxelDependencyTracker> MakeTracker(const FVoxelBox& Box = Cube(100)) const
		{
			FVoxelDependencyCollector Collector(TEXT("TestChunk"));
			Collector.AddDependency(*Source, Box);
			// Finalized without a queue and with an empty callback: these tests learn of an
			// invalidation from what the manager's Find returns.
			return Collector.Finalize(nullptr, [](const FVoxelInvalidationToken&) {});
		}

		// Identities made here differ in the chunk's X index and in the cache size, the remaining
		// fields being fixed. A test that needs another setting spells the identity out.
		static FVoxelScatterChunkIdentity Identity(const int32 X, const float CacheSize = 256.f)
		{
			return FVoxelScatterChunkIdentity{FIntVector(X, 0, 0), 32.f, CacheSize, 0.f};
		}
	};

	// Runs the cache node in a real compiled graph. Build comes first, as it sets Graph, Evaluator
	// and CacheNode; after that a test may call Evaluate as often as it likes against the same
	// Manager, which is what carries chunks from one evaluation to the next.
	class VoxelPointCacheNodeTest : public ::testing::Test
	{
	protected:
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> Table;
		TSharedPtr<FVoxelScatterCacheManager> Manager;
		TSharedPtr<FVoxelInvalidationQueue> Queue;
		TSharedPtr<FVoxelGraphEnvironment> Environment;
		FVoxelNodeEvaluator Evaluator;
		FVoxelObjectPtr Owner;
		UVoxelGraph* Graph = nullptr;
		// The compiled cache node, whose NodeGuid keys its chunks: the one the asset stores.
		const FVoxelNode_CachePoints* CacheNode = nullptr;
		FGuid CacheGuid;
		static constexpr FGuid StoredCacheGuid = FGuid(0xCAC4E, 1, 2, 3);
		// What the last evaluation read.
		TSharedPtr<FVoxelDependencyTracker> ReaderTracker;

		void SetUp() override
		{
			// Gathers the messages as text, so a test can require a certain report or none at all.
			// They pile up until a test resets them.
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
			Layers = FVoxelLayers::Empty();
			Table = FVoxelSurfaceTypeTable::Get();
			Manager = FVoxelScatterCacheManager::Create();
			Queue = FVoxelInvalidationQueue::Create();
			Owner.ObjectIndex = 5;
			Owner.SerialNumber = 9;
			// The statics keep their values from the test before, so without these resets the
			// exact counts below would depend on the order of the tests.
			FVoxelPointCacheTestNode_Lattice::NumComputes = 0;
			FVoxelPointCacheTestNode_Lattice::ComputedChunks.Reset();
			FVoxelPointCacheTestNode_Lattice::Dependency = FVoxelDependency::Create(TEXT("TestStamps"));
			GVoxelScatterCacheDebug = false;
		}
		void TearDown() override
		{
			// Cleared here as well as in SetUp, so that a test which turned the flag on, even one
			// that stopped early, does not leave it on for other tests.
			GVoxelScatterCacheDebug = false;
			ReaderTracker.Reset();
			FVoxelPointCacheTestNode_Lattice::Dependency.Reset();
			Consumer.Reset();
		}

		// Lattice -> CachePoints -> Output.
		void Build(const float ChunkSize, const float CacheSize = 256.f, const float BoundsExtension = 0.f, const TArray<FName>& AttributesToCache = {FName(TEXT("Rotation"))}, const double Margin = 0)
		{
			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelPointCacheTestNode_Output>("Output");
			// Set on the serialized node, before the graph is copied into the asset and compiled.
			// Unlike the cache settings, it is a plain property and not a pin.
			Builder.AddNode<FVoxelPointCacheTestNode_Lattice>("Lattice").VoxelNode.Get<FVoxelPointCacheTestNode_Lattice>().Margin = Margin;
			FVoxelNode_CachePoints& Cache = Builder.AddNode<FVoxelNode_CachePoints>("Cache").VoxelNode.Get<FVoxelNode_CachePoints>();
			Cache.AttributesToCache = AttributesToCache;
			// The settings are defaults of unlinked pins, which SetSetting can later change. One
			// unit of ChunkSize is 100 units of space and chunks are centred on multiples of their
			// side: at 10, chunk 0 spans -500..500 and chunk 1 spans 500..1500.
			Builder.Input("Cache", "ChunkSize").DefaultValue = FVoxelPinValue::Make(ChunkSize);
			Builder.Input("Cache", "CacheSize").DefaultValue = FVoxelPinValue::Make(CacheSize);
			Builder.Input("Cache", "BoundsExtension").DefaultValue = FVoxelPinValue::Make(BoundsExtension);
			Builder.Link("Lattice", "Out", "Cache", "In");
			Builder.Link("Cache", "Out", "Output", "In");

			Graph = NewObject<UVoxelGraph>(GetTransientPackage());
			// This must be a reference: the assignment below replaces the graph held by the asset,
			// which is the one that gets compiled.
			FVoxelSerializedGraph& Stored = Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph();
			Stored = Builder.Graph;
			// In the asset itself: the copy gave its nodes GUIDs of their own.
			Stored.NodeNameToNode.FindChecked("Cache").GetNode()->NodeGuid = StoredCacheGuid;
			// Comes last, because the compiled cache node takes its GUID from the asset and must
			// see the one set just above.
			MakeEvaluator();
		}

		// An evaluator over the graph's current compilation.
		void MakeEvaluator()
		{
			Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
			Evaluator = FVoxelNodeEvaluator::Create(FVoxelPointCacheTestNode_Output::StaticStruct(), Environment.ToSharedRef());
			ASSERT_TRUE(Evaluator.IsValid());
			// CacheNode points into the evaluator's compiled graph, so it is looked up again for
			// each new evaluator. The loop keeps the former value on nodes of other types and
			// leaves null when there is no cache node, which the check after it catches.
			CacheNode = nullptr;
			for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
			{
				CacheNode = Node->GetStruct() == FVoxelNode_CachePoints::StaticStruct() ? static_cast<const FVoxelNode_CachePoints*>(Node.Get()) : CacheNode;
			}
			ASSERT_TRUE(CacheNode);
			CacheGuid = CacheNode->NodeGuid;
		}

		// Changes a setting of the compiled node in place, as a graph parameter feeding it would.
		void SetSetting(const FVoxelInputPinRef& Pin, const float Value) const
		{
			// The compiled node is reachable only as const here, hence the cast. No compilation
			// takes place, so the node keeps its GUID and the chunks of all the settings are filed
			// under the same node. The change lasts until it is set back or the evaluator is
			// replaced.
			const_cast<FVoxelInputPinRef&>(Pin).DefaultValue = FVoxelRuntimePinValue::Make(Value);
		}

		// The output for a chunk evaluation of ChunkBox (extended to Extended when set); without
		// the scatter parameters when bScatter is false.
		TSharedRef<const FVoxelPointSet> Evaluate(const FVoxelBox& ChunkBox, const TOptional<FVoxelBox>& Extended = {}, const bool bScatter = true)
		{
			// Declared outside the inner block, because the context in that block uses it. The
			// context is gone by the time the collector is finalized.
			FVoxelDependencyCollector Collector(TEXT("TestReader"));
			// Starts as an empty set, so an output without a value reads as zero points and
			// callers need no null check.
			TSharedRef<const FVoxelPointSet> Result = FVoxelPointSet::Create();
			{
				const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Collector);
				FVoxelGraphQuery& Query = Context->MakeQuery();
				// The parameter added below stores the address of this local, so it must live
				// until GetSynchronous has returned.
				const FVoxelQuery LayerQuery(0, *Layers, *Table, Collector);
				if (bScatter)
				{
					Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
					// The last argument turns on tracking; with false, the ExtendBounds call below
					// would have no effect.
					const FChunkBounds& Bounds = FChunkBounds::Add(Query, ChunkBox, true);
					if (Extended)
					{
						Bounds.ExtendBounds(*Extended);
					}
					FVoxelGraphParameters::FScatterCacheManager& Cache = Query.AddParameter<FVoxelGraphParameters::FScatterCacheManager>();
					Cache.Manager = Manager;
					Cache.Owner = Owner;
					// A raw pointer: the fixture's Queue must stay in place during the evaluation.
					// A test replaces it between evaluations only.
					Cache.InvalidationQueue = Queue.Get();
				}
				const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelPointCacheTestNode_Output>().InPin.GetSynchronous(Query);
				if (const FVoxelPointSet* Points = Value.GetStruct() ? static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct())) : nullptr)
				{
					// Takes shared ownership, so the points outlive Value and the context, which
					// both end with this block.
					Result = Points->AsShared();
				}
			}
			// Replaces the tracker of the evaluation before. A test that wants to watch an earlier
			// reader has to keep its own copy of the pointer.
			ReaderTracker = Collector.Finalize(Queue.Get(), [](const FVoxelInvalidationToken&) {});
			return Result;
		}

		bool HasMessage(const TCHAR* Text) const
		{
			return Messages.ContainsByPredicate([&](const FString& Message) { return Message.Contains(Text); });
		}
		FString AllMessages() const
		{
			return FString::Join(Messages, TEXT("\n"));
		}
	};
}

TEST_F(VoxelScatterCacheManagerTest, ChunkBoundsStartUnextendedAndExtendOnlyWhenTracking)
{
	FVoxelDependencyCollector Collector(TEXT("Test"));
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(FVoxelObjectPtr(), MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
	FVoxelCompiledTerminalGraph TerminalGraph;
	FVoxelGraphContext Context(*Environment, TerminalGraph, Collector);
	FVoxelGraphQuery& Query = Context.MakeQuery();
	EXPECT_EQ(Query.FindParameter<FChunkBounds>(), nullptr);
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FScatterCacheManager>(), nullptr);

	// The box is added without tracking, so the request to extend it is ignored and no extended
	// bounds appear.
	const FChunkBounds& Untracked = FChunkBounds::Add(Query, Cube(10), false);
	Untracked.ExtendBounds(Cube(20));
	EXPECT_FALSE(Untracked.bHasExtendedBounds);

	const FChunkBounds& Tracked = FChunkBounds::Add(Query, Cube(10), true);
	// Adding the parameter again on the same query replaces the first one, so from here on a
	// lookup gives the tracked box.
	EXPECT_EQ(Query.FindParameter<FChunkBounds>(), &Tracked);
	EXPECT_FALSE(Tracked.bHasExtendedBounds);
	// Extensions add up to the smallest box around them: 0..30 joined with -5..1 gives -5..30. The
	// chunk's own bounds stay at 10.
	Tracked.ExtendBounds(FVoxelBox(FVector(0), FVector(30)));
	Tracked.ExtendBounds(FVoxelBox(FVector(-5), FVector(1)));
	EXPECT_TRUE(Tracked.bHasExtendedBounds);
	EXPECT_EQ(Tracked.ExtendedBounds.Min, FVector(-5));
	EXPECT_EQ(Tracked.ExtendedBounds.Max, FVector(30));
	EXPECT_EQ(Tracked.ChunkBounds.Max, FVector(10));
}

// Find returns what Add stored for that owner, node, key and identity, drops stale chunks, and
// treats a chunk stored for another identity under the same key (a key collision) as a miss.
TEST_F(VoxelScatterCacheManagerTest, FindServesOnlyLiveChunksOfTheSameIdentity)
{
	const TSharedRef<const FVoxelPointSet> A = MakePoints(3);
	const TSharedRef<const FVoxelPointSet> B = MakePoints(4);
	// The sets are told apart by address, so the checks below prove which stored set comes back,
	// not merely that the contents match.
	Manager->Add(Owner, Node, 17, Identity(0), A, MakeTracker());
	EXPECT_EQ(Manager->Find(Owner, Node, 17, Identity(0)).Get(), &A.Get());
	EXPECT_EQ(Manager->Find(Owner, Node, 18, Identity(0)), nullptr);
	EXPECT_EQ(Manager->Find(Owner, FGuid(9, 9, 9, 9), 17, Identity(0)), nullptr);

	// Same key, another chunk or other settings: never A's points.
	EXPECT_EQ(Manager->Find(Owner, Node, 17, Identity(1)), nullptr);
	EXPECT_EQ(Manager->Find(Owner, Node, 17, FVoxelScatterChunkIdentity{FIntVector(0, 0, 0), 32.f, 256.f, 1.f}), nullptr);
	EXPECT_EQ(Manager->Find(Owner, Node, 17, Identity(0)).Get(), &A.Get());

	// A separate pointer with the same index and serial number must find the chunk: owners are
	// compared by value.
	FVoxelObjectPtr SameObject;
	SameObject.ObjectIndex = Owner.ObjectIndex;
	SameObject.SerialNumber = Owner.SerialNumber;
	EXPECT_EQ(Manager->Find(SameObject, Node, 17, Identity(0)).Get(), &A.Get());

	// Adding under a key in use replaces the chunk. The size must then be that of B alone, or the
	// accounting would drift with each replacement.
	Manager->Add(Owner, Node, 17, Identity(0), B, MakeTracker());
	EXPECT_EQ(Manager->Find(Owner, Node, 17, Identity(0)).Get(), &B.Get());
	EXPECT_EQ(Manager->GetAllocatedSize(Owner, Node), B->GetAllocatedSize());

	Source->InvalidateBox(Cube(1));
	// The order of these checks matters. Invalidation leaves the chunk counted; the Find on the
	// next line is what drops it, along with its size.
	EXPECT_EQ(Manager->NumChunks(Owner, Node), 1);
	EXPECT_EQ(Manager->Find(Owner, Node, 17, Identity(0)), nullptr);
	EXPECT_EQ(Manager->NumChunks(Owner, Node), 0);
	EXPECT_EQ(Manager->GetAllocatedSize(Owner, Node), 0);
	// A second lookup, now that the entry is empty, must miss as well.
	EXPECT_EQ(Manager->Find(Owner, Node, 17, Identity(0)), nullptr);
}

TEST_F(VoxelScatterCacheManagerTest, RemoveOwnerLeavesOtherOwners)
{
	FVoxelObjectPtr Other;
	Other.ObjectIndex = 8;
	Other.SerialNumber = 3;
	Manager->Add(Owner, Node, 1, Identity(0), MakePoints(1), MakeTracker());
	Manager->Add(Owner, FGuid(5, 5, 5, 5), 2, Identity(0), MakePoints(1), MakeTracker());
	// Shares the node GUID, key and identity with the first chunk, so the owner is all that keeps
	// the two apart.
	Manager->Add(Other, Node, 1, Identity(0), MakePoints(1), MakeTracker());
	Manager->RemoveOwner(Owner);
	// The repeated call covers an owner that has nothing left to remove.
	Manager->RemoveOwner(Owner);
	EXPECT_EQ(Manager->Find(Owner, Node, 1, Identity(0)), nullptr);
	EXPECT_EQ(Manager->Find(Owner, FGuid(5, 5, 5, 5), 2, Identity(0)), nullptr);
	EXPECT_NE(Manager->Find(Other, Node, 1, Identity(0)), nullptr);
}

TEST_F(VoxelScatterCacheManagerTest, BudgetIsCacheSizeMegabytesOr256)
{
	constexpr int64 MB = 1024 * 1024;
	// Half a megabyte gives 524288 bytes. Zero, negative and non-finite sizes fall back to 256 MB,
	// and so does 1e30, whose byte count of about 1e36 would not fit in an int64.
	const struct
	{
		float CacheSize;
		int64 Budget;
	} Cases[] = {
		{1.f, MB},
		{0.5f, MB / 2},
		{0.f, 256 * MB},
		{-3.f, 256 * MB},
		{std::numeric_limits<float>::quiet_NaN(), 256 * MB},
		{std::numeric_limits<float>::infinity(), 256 * MB},
		{1e30f, 256 * MB},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Identity(0, Case.CacheSize).GetBudgetInBytes(), Case.Budget) << Case.CacheSize;
	}
}

// A node entry never holds more than its budget: the least recently found or added chunks go
// first, and a chunk larger than the whole budget is not kept.
TEST_F(VoxelScatterCacheManagerTest, NodeEntriesEvictLeastRecentlyUsedBeyondTheirBudget)
{
	const TSharedRef<const FVoxelPointSet> Probe = MakePoints(10000);
	const int64 Size = Probe->GetAllocatedSize();
	// Two and a half chunks' worth: two chunks fit and a third does not. The size is measured
	// rather than written down, and the two checks below confirm that converting to float and back
	// has not moved the budget out of that range.
	const float CacheSize = float(double(Size) * 2.5 / (1024.0 * 1024.0));
	const int64 Budget = Identity(0, CacheSize).GetBudgetInBytes();
	ASSERT_GE(Budget, 2 * Size);
	ASSERT_LT(Budget, 3 * Size);

	for (int32 Key = 0; Key < 2; Key++)
	{
		Manager->Add(Owner, Node, Key, Identity(Key, CacheSize), MakePoints(10000), MakeTracker());
	}
	EXPECT_NE(Manager->Find(Owner, Node, 0, Identity(0, CacheSize)), nullptr); // 1 is now the least recent
	// Three chunks exceed the budget, so one must go. The lookup above refreshed chunk 0, which
	// leaves 1 as the victim; eviction by order of insertion would have removed 0 instead.
	Manager->Add(Owner, Node, 2, Identity(2, CacheSize), MakePoints(10000), MakeTracker());

	EXPECT_EQ(Manager->NumChunks(Owner, Node), 2);
	EXPECT_LE(Manager->GetAllocatedSize(Owner, Node), Budget);
	EXPECT_NE(Manager->Find(Owner, Node, 0, Identity(0, CacheSize)), nullptr);
	EXPECT_EQ(Manager->Find(Owner, Node, 1, Identity(1, CacheSize)), nullptr);
	EXPECT_NE(Manager->Find(Owner, Node, 2, Identity(2, CacheSize)), nullptr);

	// Many more chunks than fit: memory stays bounded.
	for (int32 Key = 3; Key < 50; Key++)
	{
		Manager->Add(Owner, Node, Key, Identity(Key, CacheSize), MakePoints(10000), MakeTracker());
		// Checked after each Add, since a limit that is exceeded for a while and restored later
		// would not show at the end.
		ASSERT_LE(Manager->GetAllocatedSize(Owner, Node), Budget);
	}
	EXPECT_EQ(Manager->NumChunks(Owner, Node), 2);

	// Four times the points of the other chunks, against a budget of two and a half chunks, so it
	// could not fit even alone.
	Manager->Add(Owner, Node, 100, Identity(100, CacheSize), MakePoints(40000), MakeTracker());
	EXPECT_EQ(Manager->Find(Owner, Node, 100, Identity(100, CacheSize)), nullptr);
	EXPECT_LE(Manager->GetAllocatedSize(Owner, Node), Budget);
}

// Bounds -H..H with no extension are exactly chunk (0, 0, 0); the second evaluation runs nothing
// upstream and gives the same points; other settings compute anew.
TEST_F(VoxelPointCacheNodeTest, OneAlignedChunkIsComputedOnceAndServedAfterwards)
{
	Build(10.f);
	const TSharedRef<const FVoxelPointSet> First = Evaluate(Cube(500));
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*AllMessages());
	// Stops the test on failure, because the next lines index the first recorded chunk.
	ASSERT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 1);
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::ComputedChunks[0].Min, FVector(-500));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::ComputedChunks[0].Max, FVector(500));

	// The lattice of the chunk's own half-open box: 4 x 4 points, "Extra" and "IsNeighbor" dropped.
	EXPECT_EQ(First->Num, 16);
	EXPECT_TRUE(First->Attributes.Contains(DizedNames::Point_Position));
	EXPECT_TRUE(First->Attributes.Contains(DizedNames::Point_Id));
	// Build also asks for "Rotation" by default. The Lattice does not supply it, and a missing
	// attribute is neither added nor reported.
	EXPECT_EQ(First->Attributes.Num(), 2);

	const TSharedRef<const FVoxelPointSet> Second = Evaluate(Cube(500));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 1);
	// Compares contents, so the cache node is free to return a new set built from the cached
	// chunk.
	EXPECT_TRUE(Second->Identical(*First));

	// The same node with another setting: other chunk keys, computed anew.
	SetSetting(CacheNode->CacheSizePin, 128.f);
	(void)Evaluate(Cube(500));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 2);
	// The earlier cache size of 128 still applies. The box below is smaller than the chunk, so
	// that even with the extension it stays within one chunk and the count rises by exactly one.
	SetSetting(CacheNode->BoundsExtensionPin, 0.5f);
	(void)Evaluate(FVoxelBox(FVector(-100), FVector(100)));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 3);
	// About the next float above 10. Chunk sizes this close must still count as different
	// settings, so they may not be rounded when chunks are looked up.
	SetSetting(CacheNode->ChunkSizePin, 10.000001f);
	(void)Evaluate(FVoxelBox(FVector(-100), FVector(100)));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 4);
	// One chunk for each combination of settings tried, side by side under the same node: a new
	// setting does not push out the chunks of the old ones.
	EXPECT_EQ(Manager->NumChunks(Owner, CacheGuid), 4);
	// And back: still cached.
	SetSetting(CacheNode->ChunkSizePin, 10.f);
	SetSetting(CacheNode->BoundsExtensionPin, 0.f);
	SetSetting(CacheNode->CacheSizePin, 256.f);
	EXPECT_TRUE(Evaluate(Cube(500))->Identical(*First));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 4);
}

// Extended bounds gather the chunks around; points on the chunk's faces are no neighbours, and
// points marked as neighbours upstream never enter the cache.
TEST_F(VoxelPointCacheNodeTest, ExtendedBoundsMarkPointsOutsideTheChunkAsNeighbours)
{
	// The margin makes the Lattice emit points beyond its chunk, and "IsNeighbor" is requested for
	// the cache, so marks made upstream could leak into the result if the node did not filter
	// them.
	Build(10.f, 256.f, 0.f, {DizedNames::Point_IsNeighbor}, 250.0);
	const TSharedRef<const FVoxelPointSet> Points = Evaluate(Cube(500), Cube(1000));
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*AllMessages());
	// Chunks -1..1 on every axis.
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 27);

	// Every lattice point of [-1000, 1000]: -1000..1000 by 250 on X and Y, each once.
	ASSERT_EQ(Points->Num, 81);
	const TSharedRef<const FVoxelBuffer>* Buffer = Points->Attributes.Find(DizedNames::Point_IsNeighbor);
	ASSERT_TRUE(Buffer && (*Buffer)->GetStruct() == FVoxelBoolBuffer::StaticStruct());
	const FVoxelBoolBuffer& IsNeighbor = static_cast<const FVoxelBoolBuffer&>(Buffer->Get());
	const TArray<FVector> Positions = GetPositions(*Points);
	for (int32 Index = 0; Index < Points->Num; Index++)
	{
		// Closed on both sides, unlike the Lattice's own rule: a point at X = 500 comes from the
		// next chunk but lies on the face of this one. That gives 5 x 5 = 25 points inside and 56
		// neighbours.
		const bool bInChunk = FMath::Abs(Positions[Index].X) <= 500 && FMath::Abs(Positions[Index].Y) <= 500;
		EXPECT_EQ(IsNeighbor[Index], !bInChunk) << TCHAR_TO_UTF8(*Positions[Index].ToString());
	}

	// Without extended bounds, the cached "IsNeighbor" is false everywhere.
	const TSharedRef<const FVoxelPointSet> Alone = Evaluate(Cube(500));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 27);
	// Chunk (0, 0, 0) alone: its own half-open lattice, from the cache.
	ASSERT_EQ(Alone->Num, 16);
	const TSharedRef<const FVoxelBuffer>* AloneBuffer = Alone->Attributes.Find(DizedNames::Point_IsNeighbor);
	ASSERT_TRUE(AloneBuffer);
	const FVoxelBoolBuffer& AloneNeighbor = static_cast<const FVoxelBoolBuffer&>(AloneBuffer->Get());
	for (int32 Index = 0; Index < Alone->Num; Index++)
	{
		// A constant buffer holds one value for all the points, so it is read at index 0.
		EXPECT_FALSE(AloneNeighbor[AloneNeighbor.IsConstant() ? 0 : Index]);
	}
}

TEST_F(VoxelPointCacheNodeTest, OutsideAScatterEvaluationItReportsAndGivesNoPoints)
{
	Build(10.f);
	// With the last argument false, the query carries no layer query, chunk bounds or cache
	// manager.
	const TSharedRef<const FVoxelPointSet> Points = Evaluate(Cube(500), {}, false);
	EXPECT_TRUE(HasMessage(TEXT(": Cannot use cache here"))) << TCHAR_TO_UTF8(*AllMessages());
	EXPECT_EQ(Points->Num, 0);
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 0);
}

// A chunk size that is not a positive finite number, or one so small that the bounds cover more
// than 4096 chunks, is reported and gives no points, without evaluating anything upstream.
TEST_F(VoxelPointCacheNodeTest, BadChunkSizesAreRejected)
{
	// 1e38 is finite itself, but at 100 units of space per unit the side would be 1e40, beyond the
	// largest float. At 1e-3 the side is 0.1, so Cube(500) spans 10000 chunks per axis; at 1e-30
	// the chunk indices would not even fit in 64 bits, so the limit has to hold without
	// overflowing.
	const struct
	{
		float ChunkSize;
		const TCHAR* Message;
	} Cases[] = {
		{0.f, TEXT("ChunkSize must be a positive finite number")},
		{-10.f, TEXT("ChunkSize must be a positive finite number")},
		{std::numeric_limits<float>::quiet_NaN(), TEXT("ChunkSize must be a positive finite number")},
		{std::numeric_limits<float>::infinity(), TEXT("ChunkSize must be a positive finite number")},
		{1e38f, TEXT("ChunkSize must be a positive finite number")},
		{1e-3f, TEXT("Too many chunks to cache")},
		{1e-30f, TEXT("Too many chunks to cache")},
	};
	for (const auto& Case : Cases)
	{
		// Without this, a message left from an earlier case could satisfy the check. The compute
		// count is not reset, as it has to stay zero through all the cases.
		Messages.Reset();
		Build(Case.ChunkSize);
		const TSharedRef<const FVoxelPointSet> Points = Evaluate(Cube(500));
		EXPECT_TRUE(HasMessage(Case.Message)) << Case.ChunkSize << ": " << TCHAR_TO_UTF8(*AllMessages());
		EXPECT_EQ(Points->Num, 0);
		EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 0);
	}

	// Bounds that are not finite cannot be split either.
	for (const float BoundsExtension : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
	{
		Messages.Reset();
		Build(10.f, 256.f, BoundsExtension);
		EXPECT_EQ(Evaluate(Cube(500))->Num, 0);
		EXPECT_TRUE(HasMessage(TEXT("not finite"))) << TCHAR_TO_UTF8(*AllMessages());
		EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 0);
	}

	// Bounds of 16 x 16 x 16 chunks are just allowed.
	Messages.Reset();
	// The side is 100 and chunk 0 spans -50..50, so -50..1550 covers chunks 0 to 15 on each axis:
	// 16 x 16 x 16 = 4096, exactly the limit.
	Build(1.f);
	(void)Evaluate(FVoxelBox(FVector(-50), FVector(1550)));
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*AllMessages());
	// Many of these chunks contain no lattice point: chunk 1 spans 50..150 while the spacing is
	// 250. They count all the same, because the counter rises before the points are made.
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 4096);
}

// An edit under a cached chunk invalidates the evaluations that read it, and the next lookup
// drops the chunk and computes it again; an edit elsewhere changes nothing.
TEST_F(VoxelPointCacheNodeTest, AnEditUnderACachedChunkInvalidatesItsReaders)
{
	Build(10.f);
	const TSharedRef<const FVoxelPointSet> First = Evaluate(Cube(500));
	ASSERT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 1);
	EXPECT_EQ(Manager->NumChunks(Owner, CacheGuid), 1);
	// Keeps the first reader, since the next Evaluate replaces ReaderTracker.
	const TSharedPtr<FVoxelDependencyTracker> Reader = ReaderTracker;

	// Far from the chunk at -500..500, so neither the chunk nor its reader is affected.
	FVoxelPointCacheTestNode_Lattice::Dependency->InvalidateBox(FVoxelBox(FVector(5000), FVector(5100)));
	EXPECT_FALSE(Reader->IsInvalidated());

	FVoxelPointCacheTestNode_Lattice::Dependency->InvalidateBox(FVoxelBox(FVector(100), FVector(200)));
	EXPECT_TRUE(Reader->IsInvalidated());
	// The stale chunk is still stored; it goes when the next evaluation looks it up.
	EXPECT_EQ(Manager->NumChunks(Owner, CacheGuid), 1);

	// The next world state records from a new queue.
	Queue = FVoxelInvalidationQueue::Create();
	const TSharedRef<const FVoxelPointSet> Second = Evaluate(Cube(500));
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 2);
	EXPECT_EQ(Manager->NumChunks(Owner, CacheGuid), 1);
	EXPECT_TRUE(Second->Identical(*First));
	// The new reader depends on the recomputed chunk, so the earlier edit must not count against
	// it.
	EXPECT_FALSE(ReaderTracker->IsInvalidated());
}

// The chunks are filed under the GUID the asset stores for the cache node, which every compilation
// gives the compiled node: after a recompilation the same chunks are found, nothing is computed.
TEST_F(VoxelPointCacheNodeTest, ARecompiledGraphFindsTheChunksCachedBefore)
{
	Build(10.f);
	EXPECT_EQ(CacheGuid, StoredCacheGuid);
	// Three chunks of side 1000 on each axis, -1500..1500, hence 27.
	const TSharedRef<const FVoxelPointSet> First = Evaluate(FVoxelBox(FVector(-1500), FVector(1500)));
	ASSERT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 27);
	ASSERT_EQ(Manager->NumChunks(Owner, StoredCacheGuid), 27);

	// Kept for its address alone, to show below that the evaluator really runs on a new
	// compilation.
	const FVoxelCompiledTerminalGraph* Before = Evaluator.CompiledTerminalGraph;
	Graph->GetMainTerminalGraph().GetRuntime().EnsureIsCompiled(true);
	// Until this call, Evaluator and CacheNode still refer to the former compilation.
	MakeEvaluator();
	ASSERT_NE(Evaluator.CompiledTerminalGraph, Before) << "not compiled again";
	EXPECT_NE(CacheNode->NodeGuid, FGuid());
	EXPECT_EQ(CacheNode->NodeGuid, StoredCacheGuid);

	const TSharedRef<const FVoxelPointSet> Second = Evaluate(FVoxelBox(FVector(-1500), FVector(1500)));
	// The count is unchanged, so all 27 chunks came from the cache, and the chunk count below
	// shows that none was filed a second time under another GUID.
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 27);
	EXPECT_EQ(Manager->NumChunks(Owner, StoredCacheGuid), 27);
	EXPECT_TRUE(Second->Identical(*First));
}

// With "voxel.scatter.cache.Debug" a hit recomputes its chunk too; the output is the same.
TEST_F(VoxelPointCacheNodeTest, DebugRecomputesHitsWithoutChangingTheOutput)
{
	Build(10.f);
	const TSharedRef<const FVoxelPointSet> First = Evaluate(Cube(500));
	// Set after the first evaluation, so that the second one meets a stored chunk.
	GVoxelScatterCacheDebug = true;
	const TSharedRef<const FVoxelPointSet> Second = Evaluate(Cube(500));
	// One computation to fill the cache and one for the hit. With the flag off, the count would
	// stay at 1.
	EXPECT_EQ(FVoxelPointCacheTestNode_Lattice::NumComputes, 2);
	EXPECT_TRUE(Second->Identical(*First));
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*AllMessages());
}
