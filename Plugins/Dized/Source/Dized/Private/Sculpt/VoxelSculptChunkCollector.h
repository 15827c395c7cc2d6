#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <type_traits>

class FVoxelBulkLoader;
class FVoxelDependencyCollector;

// What one sampling of a height or volume sculpt tree gathers as it walks far, mid and near
// chunks: the chunks it may use per level and the loads to start for the others. Both sculpts
// walk their trees alike; only the key and the tile a found chunk points at differ.
//
//     TVoxelSculptTreeWalk<FMyTreeTraits> Walk(RootHash, Snapshot, Loader.IsValid(), Level, TEXT("sculpt"));
//     GetKeyRanges(..., Walk.Min[Axis], Walk.Max[Axis]);        // per axis, by level
//     Walk.VisitRoot(Data.FarChunks);
//     const int32 Sampled = Walk.StartLoads(Query.DependencyCollector, Loader, Level);
//     Sample(Walk.Found[Sampled], Sampled, ...);
//
// A collector lives on the task that samples. The loads it starts outlive that task; the
// dependency it adds is invalidated when they are all done.
class FVoxelSculptChunkCollector
{
public:
	static constexpr int32 FarLevel = 0;
	static constexpr int32 MidLevel = 1;
	static constexpr int32 NearLevel = 2;

	struct FLoadRequest
	{
		FVoxelBulkPtr Chunk;
		TSharedPtr<FVoxelBulkHintData> Hint;
	};

	const FVoxelBulkHash RootHash;
	// Chunks made after this serial belong to a later state of the sculpt than the one sampled.
	const int64 SerialLimit;
	const bool bCanLoad;
	// How failure messages name the sculpt: "sculpt", "volume sculpt".
	const TCHAR* const SculptName;

	TArray<FLoadRequest> Requests[3];

	FVoxelSculptChunkCollector(const FVoxelBulkHash& InRootHash, const int64 InSerialLimit, const bool bInCanLoad, const TCHAR* InSculptName)
		: RootHash(InRootHash)
		, SerialLimit(InSerialLimit)
		, bCanLoad(bInCanLoad)
		, SculptName(InSculptName)
	{
	}

	// The chunk's value when this state may use it. Null when it is not in memory, or was made
	// after the state began (a load is requested when the collector can load), or when its load
	// gave no data or data of another type: absent for good, as asking again would complete at
	// once and recompute the world every frame.
	template<typename ChunkType, typename MakeHintType>
	const ChunkType* Use(const FVoxelBulkPtr& Chunk, const int32 Level, MakeHintType&& MakeHint)
	{
		if (Chunk.IsNull())
		{
			return nullptr;
		}
		if (Chunk.IsLoaded())
		{
			const TSharedPtr<FVoxelBulkData> Value = Chunk.GetValue();
			if (!Value || Value->HasLoadFailed() || Value->GetStruct() != ChunkType::StaticStruct())
			{
				ReportFailedChunk(Chunk);
				return nullptr;
			}
			if (Chunk.GetSerialId() <= SerialLimit)
			{
				return static_cast<const ChunkType*>(Value.Get());
			}
		}
		if (bCanLoad)
		{
			Requests[Level].Add({Chunk, MakeHint()});
		}
		return nullptr;
	}

	// Starts the requested loads with a dependency of the query that is invalidated when they are
	// all done, and returns the finest level that can be sampled whole now, at most Level: a mid
	// chunk still loading leaves only the far level, a near one the mid level. Loader is only
	// used when there are requests, which there are not without one.
	int32 StartLoads(FVoxelDependencyCollector& DependencyCollector, const TSharedPtr<FVoxelBulkLoader>& Loader, int32 Level) const;

	// An empty hint of the given type, for MakeHint.
	template<typename HintType>
	static TSharedRef<HintType> MakeHint()
	{
		return FVoxelUtilities::MakeSharedStruct<HintType>(HintType::StaticStruct());
	}

private:
	// Once per root: one unreadable save would otherwise report on every sampling.
	void ReportFailedChunk(const FVoxelBulkPtr& Chunk) const;
};

// A collector that also keeps the chunks found, by level.
template<typename FoundType>
class TVoxelSculptChunkCollector : public FVoxelSculptChunkCollector
{
public:
	using FVoxelSculptChunkCollector::FVoxelSculptChunkCollector;

	TArray<FoundType> Found[3];
};

// The shape of a sculpt tree: its key type (FIntPoint: two axes, FIntVector: three), what the
// walk's Found holds, the children per axis (16 for heights, 8 for volumes), and the chunk and
// hint types of its far, mid and near levels. The children lists of every level index alike, as
// the far chunk's do. A sculpt derives from it and adds GetTile(Chunk), the tile list a found
// chunk points at:
//
//     struct FMyTreeTraits : TVoxelSculptTreeShape<FIntPoint, FMyFound, 16, FMyFarChunk, ...>
//     {
//         template<typename ChunkType>
//         static const FMyTileList& GetTile(const ChunkType& Chunk) { return Chunk.Tile; }
//     };
template<
	typename KeyType,
	typename FoundType,
	int32 InNumChildrenPerAxis,
	typename FarChunkType,
	typename MidChunkType,
	typename NearChunkType,
	typename FarHintType,
	typename MidHintType,
	typename NearHintType>
struct TVoxelSculptTreeShape
{
	using FKey = KeyType;
	using FFound = FoundType;
	static constexpr int32 NumAxes = std::is_same_v<KeyType, FIntPoint> ? 2 : 3;
	static constexpr int32 NumChildrenPerAxis = InNumChildrenPerAxis;
	using FChildIndex = typename decltype(FarChunkType::Children)::IndexType;
	using FFarChunk = FarChunkType;
	using FMidChunk = MidChunkType;
	using FNearChunk = NearChunkType;
	using FFarHint = FarHintType;
	using FMidHint = MidHintType;
	using FNearHint = NearHintType;

	static int32 GetAxis(const FKey& Key, const int32 Axis)
	{
		if constexpr (NumAxes == 2)
		{
			return Axis == 0 ? Key.X : Key.Y;
		}
		else
		{
			return Key[Axis];
		}
	}
	// Z is not read for two axes.
	static FKey MakeKey(const int32 X, const int32 Y, const int32 Z)
	{
		if constexpr (NumAxes == 2)
		{
			return FKey(X, Y);
		}
		else
		{
			return FKey(X, Y, Z);
		}
	}
};

// The walk of a sculpt tree down to Level under per-axis key ranges, gathering its chunks. Traits
// give the tree's shape, as a TVoxelSculptTreeShape with GetTile.
//
// Child c of a chunk lies at index c.X + N c.Y + N^2 c.Z, and its key is the parent's times N plus
// c, N being NumChildrenPerAxis.
template<typename Traits>
class TVoxelSculptTreeWalk : public TVoxelSculptChunkCollector<typename Traits::FFound>
{
public:
	using FKey = typename Traits::FKey;
	static constexpr int32 NumAxes = Traits::NumAxes;
	static constexpr int32 N = Traits::NumChildrenPerAxis;
	static constexpr int32 FarLevel = FVoxelSculptChunkCollector::FarLevel;
	static constexpr int32 MidLevel = FVoxelSculptChunkCollector::MidLevel;
	static constexpr int32 NearLevel = FVoxelSculptChunkCollector::NearLevel;

	// Inclusive key ranges, by axis and level.
	int32 Min[NumAxes][3] = {};
	int32 Max[NumAxes][3] = {};
	const int32 Level;

	TVoxelSculptTreeWalk(const FVoxelBulkHash& InRootHash, const int64 InSerialLimit, const bool bInCanLoad, const int32 InLevel, const TCHAR* InSculptName)
		: TVoxelSculptChunkCollector<typename Traits::FFound>(InRootHash, InSerialLimit, bInCanLoad, InSculptName)
		, Level(InLevel)
	{
	}

	template<typename FarChunkMapType>
	void VisitRoot(const FarChunkMapType& FarChunks)
	{
		int64 NumFarKeys = 1;
		for (int32 Axis = 0; Axis < NumAxes; Axis++)
		{
			if (Max[Axis][FarLevel] < Min[Axis][FarLevel])
			{
				return;
			}
			NumFarKeys *= int64(Max[Axis][FarLevel] - Min[Axis][FarLevel] + 1);
		}
		if (NumFarKeys > FarChunks.Num())
		{
			// A range wider than the sculpt: walk the sculpt's far chunks instead of the keys.
			for (const auto& Entry : FarChunks)
			{
				if (ContainsFar(Entry.Key))
				{
					VisitFar(Entry.Key, Entry.Chunk);
				}
			}
			return;
		}
		const int32 MaxZ = NumAxes == 3 ? Max[NumAxes - 1][FarLevel] : 0;
		for (int32 Z = NumAxes == 3 ? Min[NumAxes - 1][FarLevel] : 0; Z <= MaxZ; Z++)
		{
			for (int32 Y = Min[1][FarLevel]; Y <= Max[1][FarLevel]; Y++)
			{
				for (int32 X = Min[0][FarLevel]; X <= Max[0][FarLevel]; X++)
				{
					const FKey Key = Traits::MakeKey(X, Y, Z);
					if (const FVoxelBulkPtr* FarPtr = FarChunks.Find(Key))
					{
						VisitFar(Key, *FarPtr);
					}
				}
			}
		}
	}

private:
	bool ContainsFar(const FKey& Key) const
	{
		for (int32 Axis = 0; Axis < NumAxes; Axis++)
		{
			const int32 Value = Traits::GetAxis(Key, Axis);
			if (Value < Min[Axis][FarLevel] || Value > Max[Axis][FarLevel])
			{
				return false;
			}
		}
		return true;
	}

	// Calls Visit(Index, Local) for the children of Parent inside the ranges of ChildLevel.
	template<typename VisitType>
	void ForEachChildInRange(const FKey& Parent, const int32 ChildLevel, VisitType&& Visit) const
	{
		int32 Lo[3] = {0, 0, 0};
		int32 Hi[3] = {0, 0, 0};
		for (int32 Axis = 0; Axis < NumAxes; Axis++)
		{
			Lo[Axis] = FMath::Max(0, Min[Axis][ChildLevel] - Traits::GetAxis(Parent, Axis) * N);
			Hi[Axis] = FMath::Min(N - 1, Max[Axis][ChildLevel] - Traits::GetAxis(Parent, Axis) * N);
		}
		for (int32 Z = Lo[2]; Z <= Hi[2]; Z++)
		{
			for (int32 Y = Lo[1]; Y <= Hi[1]; Y++)
			{
				for (int32 X = Lo[0]; X <= Hi[0]; X++)
				{
					Visit(typename Traits::FChildIndex(X + N * Y + N * N * Z), Traits::MakeKey(X, Y, Z));
				}
			}
		}
	}

	static FKey ChildKey(const FKey& Parent, const FKey& Local)
	{
		return Traits::MakeKey(
			Traits::GetAxis(Parent, 0) * N + Traits::GetAxis(Local, 0),
			Traits::GetAxis(Parent, 1) * N + Traits::GetAxis(Local, 1),
			NumAxes == 3 ? Traits::GetAxis(Parent, NumAxes - 1) * N + Traits::GetAxis(Local, NumAxes - 1) : 0);
	}

	void VisitFar(const FKey& FarKey, const FVoxelBulkPtr& FarPtr)
	{
		const auto* Far = this->template Use<typename Traits::FFarChunk>(FarPtr, FarLevel, [&]
		{
			const TSharedRef<typename Traits::FFarHint> Hint = FVoxelSculptChunkCollector::MakeHint<typename Traits::FFarHint>();
			Hint->RootHash = this->RootHash;
			Hint->FarKey = FarKey;
			return Hint;
		});
		if (!Far)
		{
			return;
		}
		this->Found[FarLevel].Add({FarKey, &Traits::GetTile(*Far)});
		if (Level == FarLevel || Far->Children.Num() == 0)
		{
			return;
		}
		ForEachChildInRange(FarKey, MidLevel, [&](const typename Traits::FChildIndex Index, const FKey& MidLocal)
		{
			if (const FVoxelBulkPtr* MidPtr = Far->Children.Find(Index))
			{
				VisitMid(FarKey, MidLocal, *MidPtr);
			}
		});
	}

	void VisitMid(const FKey& FarKey, const FKey& MidLocal, const FVoxelBulkPtr& MidPtr)
	{
		const auto* Mid = this->template Use<typename Traits::FMidChunk>(MidPtr, MidLevel, [&]
		{
			const TSharedRef<typename Traits::FMidHint> Hint = FVoxelSculptChunkCollector::MakeHint<typename Traits::FMidHint>();
			Hint->RootHash = this->RootHash;
			Hint->FarKey = FarKey;
			Hint->MidKey = MidLocal;
			return Hint;
		});
		if (!Mid)
		{
			return;
		}
		const FKey MidKey = ChildKey(FarKey, MidLocal);
		this->Found[MidLevel].Add({MidKey, &Traits::GetTile(*Mid)});
		if (Level != NearLevel || Mid->Children.Num() == 0)
		{
			return;
		}
		ForEachChildInRange(MidKey, NearLevel, [&](const typename Traits::FChildIndex Index, const FKey& NearLocal)
		{
			if (const FVoxelBulkPtr* NearPtr = Mid->Children.Find(Index))
			{
				VisitNear(FarKey, MidLocal, MidKey, NearLocal, *NearPtr);
			}
		});
	}

	void VisitNear(const FKey& FarKey, const FKey& MidLocal, const FKey& MidKey, const FKey& NearLocal, const FVoxelBulkPtr& NearPtr)
	{
		const auto* Near = this->template Use<typename Traits::FNearChunk>(NearPtr, NearLevel, [&]
		{
			const TSharedRef<typename Traits::FNearHint> Hint = FVoxelSculptChunkCollector::MakeHint<typename Traits::FNearHint>();
			Hint->RootHash = this->RootHash;
			Hint->FarKey = FarKey;
			Hint->MidKey = MidLocal;
			Hint->NearKey = NearLocal;
			return Hint;
		});
		if (Near)
		{
			this->Found[NearLevel].Add({ChildKey(MidKey, NearLocal), &Traits::GetTile(*Near)});
		}
	}
};
