/*
 * Answers a request for points in some bounds from cached chunks and computes just the chunks the
 * cache lacks. Compute queues the three size pins, then ComputeBody turns the bounds into chunk
 * indices and gets each chunk through FCacheContext. A miss evaluates the input pin in a fresh
 * query for that chunk and stores the filtered points with a tracker of what they read. When those
 * inputs change, the tracker's callback invalidates the chunk's box, on which the queries using it
 * depend. Merged chunks are finally cut to the requested bounds, and points outside the inner
 * bounds are marked as neighbours.
 */
#include "Scatter/VoxelPointCacheNode.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Startup/DizedNames.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "HAL/IConsoleManager.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"

#include <bit>

std::atomic<bool> GVoxelScatterCacheDebug = false;

namespace
{
	FAutoConsoleVariableRef CVarScatterCacheDebug(TEXT("voxel.scatter.cache.Debug"), GVoxelScatterCacheDebug,
		TEXT("If true, every cache hit of a point-cache node also recomputes its chunk and compares the points"));

	// B grown by E on every side; an axis left inverted collapses to its mean.
	FVoxelBox Grow(const FVoxelBox& Box, const double E)
	{
		FVoxelBox Result = Box.Extend(E);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (Result.Min[Axis] > Result.Max[Axis])
			{
				// A negative E can turn an axis inside out: [0, 10] with E = -8 becomes [8, 2],
				// which collapses to [5, 5].
				const double Mean = (Result.Min[Axis] + Result.Max[Axis]) / 2;
				Result.Min[Axis] = Mean;
				Result.Max[Axis] = Mean;
			}
		}
		return Result;
	}

	const FVoxelPointSet* FindPointSet(const FVoxelRuntimePinValue& Value)
	{
		const UScriptStruct* Struct = Value.GetStruct();
		return Struct && !Value.GetType().IsBuffer() && Struct->IsChildOf(FVoxelPointSet::StaticStruct())
			? static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct()))
			: nullptr;
	}

	// The position of each point, when the set has a double vector "Position".
	const FVoxelDoubleVectorBuffer* FindPositions(const FVoxelPointSet& Points)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(DizedNames::Point_Position);
		if (Points.Num == 0 || !Buffer || !(*Buffer)->GetStruct()->IsChildOf(FVoxelDoubleVectorBuffer::StaticStruct()))
		{
			return nullptr;
		}
		return static_cast<const FVoxelDoubleVectorBuffer*>(&Buffer->Get());
	}

	FVector GetPosition(const FVoxelDoubleVectorBuffer& Positions, const int32 Index)
	{
		// Each axis is stored on its own and may be a constant with one element, so the index is
		// chosen per axis: points at one height may have a constant Z.
		return FVector(
			Positions.X[Positions.X.IsConstant() ? 0 : Index],
			Positions.Y[Positions.Y.IsConstant() ? 0 : Index],
			Positions.Z[Positions.Z.IsConstant() ? 0 : Index]);
	}

	void Report(const FVoxelNode& Node, const TCHAR* Format)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
	}

	// One chunk evaluation's inputs, shared by every chunk of one Compute.
	struct FCacheContext
	{
		// The references point at ComputeBody's locals and parameters, so a context must not
		// outlive that call. ComputeBody fills the fields by position, so their order matters,
		// above all for the three floats, which the compiler cannot tell apart.
		const FVoxelNode_CachePoints& Node;
		FVoxelGraphQuery& Query;
		const FVoxelGraphParameters::FScatterCacheManager& Cache;
		const FVoxelQuery& LayerQuery;
		const TVoxelHashSet<FName>& CachedAttributes;
		double E = 0;
		float ChunkSize = 0;
		float CacheSize = 0;
		float BoundsExtension = 0;

		// The chunk's points and the tracker of what computing them read.
		TSharedRef<const FVoxelPointSet> ComputeChunk(const FVoxelBox& ChunkBox, TSharedPtr<FVoxelDependencyTracker>& OutTracker) const
		{
			// A collector of the chunk's own keeps its reads apart from the query's. They end up
			// in OutTracker, and the calling query depends on the chunk's bounds instead.
			FVoxelDependencyCollector Collector(FName(TEXT("FVoxelNode_CachePoints Chunk")));
			TSharedPtr<const FVoxelPointSet> Chunk;
			{
				FVoxelGraphContext Context(Query.Context.Environment, *Query.CompiledTerminalGraph, Collector);
				FVoxelGraphQuery& ChunkQuery = Context.MakeQuery();

				// No stamp filter and no layers being queried: the chunk reads the world afresh.
				const FVoxelQuery ChunkLayerQuery(0, LayerQuery.Layers, LayerQuery.SurfaceTypeTable, Collector);
				ChunkQuery.AddParameter<FVoxelGraphParameters::FQuery>().Query = &ChunkLayerQuery;
				FVoxelGraphParameters::FPointSetChunkBounds::Add(ChunkQuery, ChunkBox, true);
				// Passing the cache on lets a point-cache node further upstream use the same
				// manager and owner; without this parameter ComputeBody reports an error.
				FVoxelGraphParameters::FScatterCacheManager& ChunkCache = ChunkQuery.AddParameter<FVoxelGraphParameters::FScatterCacheManager>();
				ChunkCache.Manager = Cache.Manager->AsShared();
				ChunkCache.Owner = Cache.Owner;
				ChunkCache.InvalidationQueue = Cache.InvalidationQueue;

				const FVoxelRuntimePinValue Value = Node.InPin.GetSynchronous(ChunkQuery);
				Chunk = Filter(FindPointSet(Value), ChunkBox);
			}

			// Weak, because the manager is given this tracker together with the points: a strong
			// reference in the callback could make the two keep each other alive.
			const TWeakPtr<FVoxelScatterCacheManager> WeakManager = Cache.Manager;
			OutTracker = Collector.Finalize(Cache.InvalidationQueue, [WeakManager, ChunkBox](const FVoxelInvalidationToken&)
			{
				if (const TSharedPtr<FVoxelScatterCacheManager> Manager = WeakManager.Pin())
				{
					Manager->Dependency->InvalidateBox(ChunkBox);
				}
			});
			return Chunk.ToSharedRef();
		}

		// The points of In inside the grown chunk that no upstream node marked as neighbours,
		// reduced to the cached attributes.
		TSharedRef<const FVoxelPointSet> Filter(const FVoxelPointSet* In, const FVoxelBox& ChunkBox) const
		{
			const FVoxelDoubleVectorBuffer* Positions = In ? FindPositions(*In) : nullptr;
			if (!Positions)
			{
				return FVoxelPointSet::Create();
			}
			const FVoxelBoolBuffer* IsNeighbor = nullptr;
			if (const TSharedRef<const FVoxelBuffer>* Buffer = In->Attributes.Find(DizedNames::Point_IsNeighbor))
			{
				if ((*Buffer)->GetStruct()->IsChildOf(FVoxelBoolBuffer::StaticStruct()))
				{
					IsNeighbor = static_cast<const FVoxelBoolBuffer*>(&Buffer->Get());
				}
			}

			// The bounds reach E beyond the chunk, so a point just outside its box is kept too.
			// With ChunkSize 1 and E = 20, chunk 0 keeps points from -70 to 70 on each axis.
			const FVoxelBox Bounds = Grow(ChunkBox, E);
			TArray<int32> Kept;
			Kept.Reserve(In->Num);
			for (int32 Index = 0; Index < In->Num; Index++)
			{
				if (!Bounds.Contains(GetPosition(*Positions, Index)))
				{
					continue;
				}
				if (IsNeighbor && (*IsNeighbor)[IsNeighbor->IsConstant() ? 0 : Index])
				{
					continue;
				}
				Kept.Add(Index);
			}
			if (Kept.IsEmpty())
			{
				return FVoxelPointSet::Create();
			}
			const TSharedRef<FVoxelPointSet> Chunk = In->Gather(Kept);
			Chunk->KeepAttributes(CachedAttributes);
			return Chunk;
		}

		TSharedRef<const FVoxelPointSet> GetOrComputeChunk(const FIntVector& Chunk, const FVoxelBox& ChunkBox, const uint32 ChunkKey) const
		{
			// Registered before the lookup, so hits and misses alike make the query depend on the
			// chunk. Invalidating the chunk box then reaches the queries that used it, without
			// adding the chunk's own reads to this collector.
			Query.Context.DependencyCollector.AddDependency(*Cache.Manager->Dependency, Grow(ChunkBox, E));

			// ChunkKey is a 32-bit hash and two chunks can share one, so the exact index and sizes
			// go along with it.
			const FVoxelScatterChunkIdentity Identity{Chunk, ChunkSize, CacheSize, BoundsExtension};
			if (const TSharedPtr<const FVoxelPointSet> Points = Cache.Manager->Find(Cache.Owner, Node.NodeGuid, ChunkKey, Identity))
			{
				if (GVoxelScatterCacheDebug.load(std::memory_order_relaxed))
				{
					TSharedPtr<FVoxelDependencyTracker> Tracker;
					if (!ComputeChunk(ChunkBox, Tracker)->Identical(*Points))
					{
						FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("{0}: Cached points of chunk {1} differ from recomputed ones"),
							FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()), Chunk.ToString());
					}
				}
				return Points.ToSharedRef();
			}

			TSharedPtr<FVoxelDependencyTracker> Tracker;
			const TSharedRef<const FVoxelPointSet> Points = ComputeChunk(ChunkBox, Tracker);
			Cache.Manager->Add(Cache.Owner, Node.NodeGuid, ChunkKey, Identity, Points, Tracker.ToSharedRef());
			return Points;
		}
	};

	// [First, Last] of chunk indices on one axis, or unset when the range cannot be represented.
	TOptional<TPair<int64, int64>> GetChunkRange(const double Min, const double Max, const double H, const double Inv)
	{
		// Chunk i is centred on i / Inv and reaches H to each side; a chunk that only touches the
		// range is left out. With a chunk width of 100 and H = 50, the range 0 to 100 gives first
		// floor(-0.5) + 1 = 0 and last ceil(1.5) - 1 = 1, while 50 to 150 gives only chunk 1.
		const double First = FMath::FloorToDouble((Min - H) * Inv) + 1;
		const double Last = FMath::CeilToDouble((Max + H) * Inv) - 1;
		// Rejected before the casts, since converting a double outside the integer range is
		// undefined.
		if (!FMath::IsFinite(First) || !FMath::IsFinite(Last) || First < MIN_int32 || Last > MAX_int32)
		{
			return {};
		}
		return TPair<int64, int64>(int64(First), int64(Last));
	}
}

uint32 FVoxelNode_CachePoints::MakeChunkKey(const FIntVector& Chunk, const float ChunkSize, const float CacheSize, const float BoundsExtension)
{
	const uint32 G0 = HashCombine(std::bit_cast<uint32>(CacheSize), std::bit_cast<uint32>(BoundsExtension));
	const uint32 G1 = HashCombine(std::bit_cast<uint32>(ChunkSize), G0);
	return HashCombine(G1, GetTypeHash(Chunk));
}

FVoxelBox FVoxelNode_CachePoints::MakeChunkBox(const FIntVector& Chunk, const float ChunkSize)
{
	// Chunks are centred on multiples of ChunkSize * 100, not cornered there: with ChunkSize 1,
	// chunk (1, 0, 0) covers X from 50 to 150, and Y and Z from -50 to 50.
	const float S = ChunkSize * 100.f;
	const double H = double(S * 0.5f);
	const FVector Center = FVector(Chunk) * (double(ChunkSize) * 100.0);
	return Grow(FVoxelBox(Center - H, Center + H), 0);
}

void FVoxelNode_CachePoints::Compute(FVoxelGraphQuery& Query) const
{
	// InPin is not queued here: chunks found in the cache do not need it, and a missing chunk
	// evaluates it under a query of its own.
	for (const FVoxelInputPinRef* Pin : {&ChunkSizePin, &CacheSizePin, &BoundsExtensionPin})
	{
		if (Pin->NeedsCompute(Query))
		{
			Pin->QueueComputeUpstream(Query);
		}
	}
	// The body reads the pins' values, so it is queued as a task after the upstream work above.
	// Query is captured by reference and has to live until the task has run.
	Query.Context.QueueTask([this, &Query]
	{
		ComputeBody(Query);
	});
}

void FVoxelNode_CachePoints::ComputeBody(FVoxelGraphQuery& Query) const
{
	const auto SetOut = [&](const TSharedRef<const FVoxelPointSet>& Points)
	{
		if (OutPin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Points.Get());
		Value.SetType(OutPin.Type);
		Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
	};

	const FVoxelGraphParameters::FScatterCacheManager* Cache = Query.FindParameter<FVoxelGraphParameters::FScatterCacheManager>();
	const FVoxelGraphParameters::FPointSetChunkBounds* ChunkBounds = Query.FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>();
	const FVoxelGraphParameters::FQuery* LayerQuery = Query.FindParameter<FVoxelGraphParameters::FQuery>();
	if (!Cache || !Cache->Manager || !ChunkBounds || !LayerQuery || !LayerQuery->Query)
	{
		Report(*this, TEXT("{0}: Cannot use cache here"));
		return;
	}

	const float ChunkSize = ChunkSizePin.GetValue(Query).Get<float>();
	const float CacheSize = CacheSizePin.GetValue(Query).Get<float>();
	const float BoundsExtension = BoundsExtensionPin.GetValue(Query).Get<float>();

	const float S = ChunkSize * 100.f;
	// Written as !(x > 0) so that NaN fails too. S is tested as well because the product can
	// overflow: ChunkSize 1e37 is finite, but 1e39 does not fit a float.
	if (!FMath::IsFinite(ChunkSize) || !(ChunkSize > 0.f) || !FMath::IsFinite(S) || !(S > 0.f))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: ChunkSize must be a positive finite number, not {1}"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()), FString::SanitizeFloat(ChunkSize));
		SetOut(FVoxelPointSet::Create());
		return;
	}

	const FVoxelBox B = ChunkBounds->bHasExtendedBounds ? ChunkBounds->ExtendedBounds : ChunkBounds->ChunkBounds;
	const double E = double(BoundsExtension);
	// Chunks keep points up to E outside their box, so a chunk that lies almost E beyond B may
	// still hold points inside B.
	const FVoxelBox GrownB = Grow(B, E);

	if (!GrownB.IsFinite())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Cannot cache points of bounds {1} extended by {2}: not finite"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()), B.Min.ToString() + TEXT(" .. ") + B.Max.ToString(), FString::SanitizeFloat(BoundsExtension));
		SetOut(FVoxelPointSet::Create());
		return;
	}

	const double H = double(S * 0.5f);
	const double Inv = 1.0 / double(S);
	TOptional<TPair<int64, int64>> Ranges[3];
	int64 NumChunks = 1;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		Ranges[Axis] = GetChunkRange(GrownB.Min[Axis], GrownB.Max[Axis], H, Inv);
		if (!Ranges[Axis])
		{
			NumChunks = MAX_int64;
			break;
		}
		// Each factor is at most 2^32, so the product only needs checking after every step.
		NumChunks *= FMath::Max<int64>(0, Ranges[Axis]->Value - Ranges[Axis]->Key + 1);
		if (NumChunks > MaxChunks)
		{
			break;
		}
	}
	if (NumChunks > MaxChunks)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Too many chunks to cache: the bounds cover more than {1} chunks of ChunkSize {2}"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()), FString::FromInt(MaxChunks), FString::SanitizeFloat(ChunkSize));
		SetOut(FVoxelPointSet::Create());
		return;
	}

	TVoxelHashSet<FName> CachedAttributes;
	for (const FName Name : AttributesToCache)
	{
		CachedAttributes.Add(Name);
	}
	CachedAttributes.Add(DizedNames::Point_Id);
	CachedAttributes.Add(DizedNames::Point_Position);

	const FCacheContext Context{*this, Query, *Cache, *LayerQuery->Query, CachedAttributes, E, ChunkSize, CacheSize, BoundsExtension};

	TArray<TSharedRef<const FVoxelPointSet>> Chunks;
	Chunks.Reserve(int32(NumChunks));
	if (NumChunks > 0)
	{
		for (int64 X = Ranges[0]->Key; X <= Ranges[0]->Value; X++)
		{
			for (int64 Y = Ranges[1]->Key; Y <= Ranges[1]->Value; Y++)
			{
				for (int64 Z = Ranges[2]->Key; Z <= Ranges[2]->Value; Z++)
				{
					const FIntVector Chunk(static_cast<int32>(X), static_cast<int32>(Y), static_cast<int32>(Z));
					Chunks.Add(Context.GetOrComputeChunk(Chunk, MakeChunkBox(Chunk, ChunkSize), MakeChunkKey(Chunk, ChunkSize, CacheSize, BoundsExtension)));
				}
			}
		}
	}

	const TSharedRef<const FVoxelPointSet> Merged = FVoxelPointSet::Merge(MoveTemp(Chunks));
	const FVoxelDoubleVectorBuffer* Positions = FindPositions(*Merged);
	if (!Positions)
	{
		SetOut(FVoxelPointSet::Create());
		return;
	}

	TArray<int32> Kept;
	FVoxelBoolBuffer IsNeighbor;
	TArray<bool> Neighbors;
	Kept.Reserve(Merged->Num);
	Neighbors.Reserve(Merged->Num);
	for (int32 Index = 0; Index < Merged->Num; Index++)
	{
		const FVector Position = GetPosition(*Positions, Index);
		// Chunks cover more than was asked for, so points outside B are dropped. A point in B but
		// outside ChunkBounds stays and is flagged as a neighbour, the flag by which Filter leaves
		// points out of a chunk.
		if (B.Contains(Position))
		{
			Kept.Add(Index);
			Neighbors.Add(!ChunkBounds->ChunkBounds.Contains(Position));
		}
	}

	// Keeping every point, the usual case of a hit, needs no gather: a new set shares the buffers
	// (Merged may be a cached chunk itself, which nobody changes).
	TSharedPtr<FVoxelPointSet> Result;
	if (Kept.Num() == Merged->Num)
	{
		Result = FVoxelPointSet::Create();
		Result->Num = Merged->Num;
		Result->Attributes = Merged->Attributes;
	}
	else
	{
		Result = Merged->Gather(Kept);
	}
	// Without extended bounds B is ChunkBounds itself, so no kept point can be a neighbour and no
	// flags are added. The flags go into Result's own attribute map, not into that of a cached
	// chunk.
	if (ChunkBounds->bHasExtendedBounds)
	{
		IsNeighbor.Allocate(Neighbors.Num());
		for (int32 Index = 0; Index < Neighbors.Num(); Index++)
		{
			IsNeighbor.Edit(Index) = Neighbors[Index];
		}
		Result->Add(DizedNames::Point_IsNeighbor, MakeShared<FVoxelBoolBuffer>(MoveTemp(IsNeighbor)));
	}
	SetOut(Result.ToSharedRef());
}
