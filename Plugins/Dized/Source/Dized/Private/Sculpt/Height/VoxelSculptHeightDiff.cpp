/*
 * Compares two height roots by chunk hash and moves the difference onto other roots. Two sorted
 * lists are walked in step at each level, and only chunks whose hashes differ are opened, so equal
 * subtrees cost one comparison. From this come the changed areas as 2D boxes and a diff tree of
 * old hashes and new chunks. Applying a diff takes the ready chunks where the base is unchanged,
 * merges near chunks where it is not, and gives null when both sides touched the same one. Nothing
 * here starts a load: a chunk that is not loaded is treated as a whole or makes the merge fail.
 */
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Containers/VoxelChunkedArray.h"
#include "Math/VoxelIntBox2D.h"
#include "Trees/VoxelAABBTree2D.h"

namespace
{
	using FEntries = TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry>;

	FVoxelBulkHash HashOf(const FVoxelBulkPtr* Ptr)
	{
		// An absent side gets the default hash, so additions and removals show up as differences
		// without a case of their own.
		return Ptr ? Ptr->GetHash() : FVoxelBulkHash();
	}

	template<typename ChunkType>
	const ChunkType* GetLoaded(const FVoxelBulkPtr* Ptr)
	{
		// Returns null instead of loading, so callers must decide what an unloaded chunk means to
		// them.
		if (!Ptr || !Ptr->IsLoaded())
		{
			return nullptr;
		}
		// A pointer of another kind of data is no chunk of this level.
		const TSharedPtr<FVoxelBulkData> Value = Ptr->GetValue();
		return Value && Ptr->GetStruct() == ChunkType::StaticStruct() ? static_cast<const ChunkType*>(Value.Get()) : nullptr;
	}

	// Calls Function(Index, Old or null, New or null) for every index of either side, ascending.
	template<typename FunctionType>
	void WalkChildren(const FEntries Old, const FEntries New, FunctionType&& Function)
	{
		int32 A = 0;
		int32 B = 0;
		// A merge of two lists, both of which must be sorted by index. Old {2, 5} and New {5, 9}
		// give 2 with old only, 5 with both, and 9 with new only. Unsorted input would report one
		// child twice, once as removed and once as added.
		while (A < Old.Num() || B < New.Num())
		{
			if (B == New.Num() || (A < Old.Num() && Old[A].Index < New[B].Index))
			{
				Function(Old[A].Index, &Old[A].Child, static_cast<const FVoxelBulkPtr*>(nullptr));
				A++;
			}
			else if (A == Old.Num() || New[B].Index < Old[A].Index)
			{
				Function(New[B].Index, static_cast<const FVoxelBulkPtr*>(nullptr), &New[B].Child);
				B++;
			}
			else
			{
				Function(Old[A].Index, &Old[A].Child, &New[B].Child);
				A++;
				B++;
			}
		}
	}

	bool KeyLess(const FIntPoint& A, const FIntPoint& B)
	{
		// X decides first, then Y. The walk below needs the entries of both maps in this same
		// order.
		return A.X != B.X ? A.X < B.X : A.Y < B.Y;
	}

	template<typename FunctionType>
	void WalkFarChunks(const FVoxelHeightFarChunkMap& Old, const FVoxelHeightFarChunkMap& New, FunctionType&& Function)
	{
		const TConstArrayView<FVoxelHeightFarChunkMap::FEntry> OldEntries = Old.GetEntries();
		const TConstArrayView<FVoxelHeightFarChunkMap::FEntry> NewEntries = New.GetEntries();
		int32 A = 0;
		int32 B = 0;
		// The same merge as WalkChildren, with 2D keys in place of indices.
		while (A < OldEntries.Num() || B < NewEntries.Num())
		{
			if (B == NewEntries.Num() || (A < OldEntries.Num() && KeyLess(OldEntries[A].Key, NewEntries[B].Key)))
			{
				Function(OldEntries[A].Key, &OldEntries[A].Chunk, static_cast<const FVoxelBulkPtr*>(nullptr));
				A++;
			}
			else if (A == OldEntries.Num() || KeyLess(NewEntries[B].Key, OldEntries[A].Key))
			{
				Function(NewEntries[B].Key, static_cast<const FVoxelBulkPtr*>(nullptr), &NewEntries[B].Chunk);
				B++;
			}
			else
			{
				Function(OldEntries[A].Key, &OldEntries[A].Chunk, &NewEntries[B].Chunk);
				A++;
				B++;
			}
		}
	}

	FEntries ChildrenOf(const FVoxelHeightFarChunk* Chunk)
	{
		// A null chunk gives an empty list, so callers can walk or copy it without a separate
		// check.
		return Chunk ? Chunk->Children.GetEntries() : FEntries();
	}
	FEntries ChildrenOf(const FVoxelHeightMidChunk* Chunk)
	{
		return Chunk ? Chunk->Children.GetEntries() : FEntries();
	}

	bool Differ(const FVoxelBulkPtr* Old, const FVoxelBulkPtr* New)
	{
		return HashOf(Old) != HashOf(New);
	}

	// Keys come from stored or received roots: the cells of one past the int32 range are clamped
	// to it rather than overflow.
	FVoxelIntBox2D MakeBox(const FIntPoint& Key, const int32 Size)
	{
		const auto Cell = [](const int64 Value)
		{
			return int32(FMath::Clamp<int64>(Value, MIN_int32, MAX_int32));
		};
		// The upper corner is exclusive. With a size of 4096, key -1 covers -4096 up to 0, and key
		// 524287 would end at 2147483648, which is clamped to 2147483647.
		return FVoxelIntBox2D(
			FIntPoint(Cell(int64(Key.X) * Size), Cell(int64(Key.Y) * Size)),
			FIntPoint(Cell((int64(Key.X) + 1) * Size), Cell((int64(Key.Y) + 1) * Size)));
	}

	void WidenHeights(const FVoxelHeightSculptTileList& Tile, float& Min, float& Max)
	{
		if (!Tile.Heights)
		{
			return;
		}
		const float Low = Tile.Heights->Offset;
		// The range comes from the tile's encoding, not from its samples: Mask 255, Step 0.5 and
		// Offset -10 give -10 to 117.5. It can be wider than the heights in use.
		const float High = float(Tile.Heights->Mask) * Tile.Heights->Step + Tile.Heights->Offset;
		if (High < Low)
		{
			// A range that runs backwards is left out, so it cannot distort the result.
			return;
		}
		Min = FMath::Min(Min, Low);
		Max = FMath::Max(Max, High);
	}

	struct FIntBoxAccumulator
	{
		// Starts inside out, so that the first box added sets all four sides and IsEmpty holds
		// until then.
		FIntPoint Min = FIntPoint(MAX_int32, MAX_int32);
		FIntPoint Max = FIntPoint(MIN_int32, MIN_int32);

		bool IsEmpty() const
		{
			return Min.X >= Max.X || Min.Y >= Max.Y;
		}
		bool Contains(const FVoxelIntBox2D& Box) const
		{
			// An empty box contains nothing; without that test, the start values would have to be
			// handled by each caller.
			return !IsEmpty() && Min.X <= Box.Min.X && Min.Y <= Box.Min.Y && Box.Max.X <= Max.X && Box.Max.Y <= Max.Y;
		}
		void Add(const FVoxelIntBox2D& Box)
		{
			Min = FIntPoint(FMath::Min(Min.X, Box.Min.X), FMath::Min(Min.Y, Box.Min.Y));
			Max = FIntPoint(FMath::Max(Max.X, Box.Max.X), FMath::Max(Max.Y, Box.Max.Y));
		}
	};

	// Null result with bOk: the child is removed.
	FVoxelBulkPtr ApplyMidEntry(const FVoxelSculptHeightDiff::FMidEntry& Entry, const FVoxelBulkPtr* Base, const float Precision, bool& bOk)
	{
		// The base still has the child the diff was made from, so the finished chunk fits as it
		// is. This also covers a child absent on both sides, and a null NewChunk removes it.
		if (HashOf(Base) == Entry.OldHash)
		{
			return Entry.NewChunk;
		}
		// From here on the children have to be merged one by one, which needs the base chunk in
		// memory.
		if (Base && !Base->IsLoaded())
		{
			bOk = false;
			return {};
		}
		const FVoxelHeightMidChunk* Chunk = GetLoaded<FVoxelHeightMidChunk>(Base);

		// A working copy: the base chunk may be shared with other roots and must stay unchanged.
		// Without a base chunk the list starts empty.
		TArray<FVoxelBulkPtrIndexedArray::FEntry> Children(ChildrenOf(Chunk));
		for (const FVoxelSculptHeightDiff::FNearEntry& Near : Entry.Children)
		{
			const int32 Existing = Children.IndexOfByPredicate([&](const FVoxelBulkPtrIndexedArray::FEntry& Child) { return Child.Index == Near.Index; });
			// Near chunks are the finest unit that can be merged. If the base changed near chunk 3
			// and the diff changes 7, both changes survive; if both changed 7, its hash is not
			// OldHash and the whole merge fails.
			if (HashOf(Existing != INDEX_NONE ? &Children[Existing].Child : nullptr) != Near.OldHash)
			{
				bOk = false;
				return {};
			}
			if (Existing != INDEX_NONE)
			{
				// NewChunk may be null for a removed child; such entries are filtered out after
				// the loop, so indices stay stable during it.
				Children[Existing].Child = Near.NewChunk;
			}
			else
			{
				Children.Add({Near.NewChunk, Near.Index});
			}
		}
		Children.RemoveAll([](const FVoxelBulkPtrIndexedArray::FEntry& Child) { return Child.Child.IsNull(); });
		if (Children.Num() == 0)
		{
			// A parent with no children is not kept: null with bOk still true tells the caller to
			// remove it too.
			return {};
		}
		// New children were appended at the end, while the walks over children need ascending
		// indices.
		Children.StableSort([](const FVoxelBulkPtrIndexedArray::FEntry& A, const FVoxelBulkPtrIndexedArray::FEntry& B) { return A.Index < B.Index; });
		// The parent's tile is built from all its children, including those the diff did not
		// touch, so each of them must be loaded.
		for (const FVoxelBulkPtrIndexedArray::FEntry& Child : Children)
		{
			if (!Child.Child.IsLoaded())
			{
				bOk = false;
				return {};
			}
		}
		return FVoxelSculptHeightUtilities::MakeMidChunk(Children, Precision);
	}

	// The same merge one level up. Children are merged by ApplyMidEntry, and a single failure
	// there gives up the whole far chunk through bOk.
	FVoxelBulkPtr ApplyFarEntry(const FVoxelSculptHeightDiff::FFarEntry& Entry, const FVoxelBulkPtr* Base, const float Precision, bool& bOk)
	{
		if (HashOf(Base) == Entry.OldHash)
		{
			return Entry.NewChunk;
		}
		if (Base && !Base->IsLoaded())
		{
			bOk = false;
			return {};
		}
		const FVoxelHeightFarChunk* Chunk = GetLoaded<FVoxelHeightFarChunk>(Base);

		TArray<FVoxelBulkPtrIndexedArray::FEntry> Children(ChildrenOf(Chunk));
		for (const FVoxelSculptHeightDiff::FMidEntry& Mid : Entry.Children)
		{
			const int32 Existing = Children.IndexOfByPredicate([&](const FVoxelBulkPtrIndexedArray::FEntry& Child) { return Child.Index == Mid.Index; });
			// Called even when the base lacks this child; the null pointer then stands for an
			// absent chunk, whose hash is compared like any other.
			const FVoxelBulkPtr Result = ApplyMidEntry(Mid, Existing != INDEX_NONE ? &Children[Existing].Child : nullptr, Precision, bOk);
			if (!bOk)
			{
				return {};
			}
			if (Existing != INDEX_NONE)
			{
				Children[Existing].Child = Result;
			}
			else
			{
				Children.Add({Result, Mid.Index});
			}
		}
		Children.RemoveAll([](const FVoxelBulkPtrIndexedArray::FEntry& Child) { return Child.Child.IsNull(); });
		if (Children.Num() == 0)
		{
			return {};
		}
		Children.StableSort([](const FVoxelBulkPtrIndexedArray::FEntry& A, const FVoxelBulkPtrIndexedArray::FEntry& B) { return A.Index < B.Index; });
		for (const FVoxelBulkPtrIndexedArray::FEntry& Child : Children)
		{
			if (!Child.Child.IsLoaded())
			{
				bOk = false;
				return {};
			}
		}
		return FVoxelSculptHeightUtilities::MakeFarChunk(Children, Precision);
	}
}

// Collects boxes that cover what differs between two roots, as finely as the loaded chunks allow.
// The result can be larger than the real change but does not leave out a chunk whose hash differs.
TSharedRef<const FVoxelAABBTree2D> FVoxelSculptHeightDiffUtilities::ComputeChangedBounds(const FVoxelSculptHeightData& Old, const FVoxelSculptHeightData& New)
{
	using namespace FVoxelSculptHeightUtilities;

	TVoxelChunkedArray<FVoxelIntBox2D> Boxes;
	WalkFarChunks(Old.FarChunks, New.FarChunks, [&](const FIntPoint& FarKey, const FVoxelBulkPtr* OldFar, const FVoxelBulkPtr* NewFar)
	{
		if (!Differ(OldFar, NewFar))
		{
			return;
		}
		const FVoxelHeightFarChunk* OldFarChunk = GetLoaded<FVoxelHeightFarChunk>(OldFar);
		const FVoxelHeightFarChunk* NewFarChunk = GetLoaded<FVoxelHeightFarChunk>(NewFar);
		// Added, removed or not loaded on one side: there is no pair of child lists to compare, so
		// the full area of the far chunk counts as changed.
		if (!OldFarChunk || !NewFarChunk)
		{
			Boxes.Add(MakeBox(FarKey, FarSize));
			return;
		}
		WalkChildren(ChildrenOf(OldFarChunk), ChildrenOf(NewFarChunk), [&](const uint8 MidIndex, const FVoxelBulkPtr* OldMid, const FVoxelBulkPtr* NewMid)
		{
			if (!Differ(OldMid, NewMid))
			{
				return;
			}
			const FIntPoint MidKey = GetChildKey(FarKey, MidIndex);
			const FVoxelHeightMidChunk* OldMidChunk = GetLoaded<FVoxelHeightMidChunk>(OldMid);
			const FVoxelHeightMidChunk* NewMidChunk = GetLoaded<FVoxelHeightMidChunk>(NewMid);
			// The same fallback one level down, with the smaller box of a mid chunk.
			if (!OldMidChunk || !NewMidChunk)
			{
				Boxes.Add(MakeBox(MidKey, MidSize));
				return;
			}
			WalkChildren(ChildrenOf(OldMidChunk), ChildrenOf(NewMidChunk), [&](const uint8 NearIndex, const FVoxelBulkPtr* OldNear, const FVoxelBulkPtr* NewNear)
			{
				if (Differ(OldNear, NewNear))
				{
					// Near chunks are compared by hash alone, so one changed height marks the
					// whole near chunk.
					Boxes.Add(MakeBox(GetChildKey(MidKey, NearIndex), NearSize));
				}
			});
		});
	});
	return FVoxelAABBTree2D::CreateFromIntBoxes(Boxes);
}

// Records what changed from Base to New as a tree of entries, each with the old hash and the new
// chunk. The complete new root is kept as well, so applying the diff to the same base needs no
// merge.
TSharedRef<const FVoxelSculptHeightDiff> FVoxelSculptHeightDiffUtilities::ComputeDiff(const FVoxelBulkPtr& Base, const FVoxelBulkPtr& New)
{
	const TSharedRef<FVoxelSculptHeightDiff> Diff = MakeShared<FVoxelSculptHeightDiff>();
	Diff->BaseHash = Base.GetHash();
	Diff->NewData = New;

	const FVoxelSculptHeightData* BaseData = GetLoaded<FVoxelSculptHeightData>(&Base);
	const FVoxelSculptHeightData* NewData = GetLoaded<FVoxelSculptHeightData>(&New);
	if (!NewData)
	{
		return Diff;
	}
	const FVoxelSculptHeightData EmptyData;
	// A base that is absent or not loaded is walked as an empty root, so each far chunk of New is
	// recorded as added.
	WalkFarChunks(BaseData ? BaseData->FarChunks : EmptyData.FarChunks, NewData->FarChunks, [&](const FIntPoint& Key, const FVoxelBulkPtr* OldFar, const FVoxelBulkPtr* NewFar)
	{
		if (!Differ(OldFar, NewFar))
		{
			return;
		}
		if (!OldFar || !NewFar)
		{
			// A far chunk on one side only is recorded whole, with no child entries. The new chunk
			// is null when it was removed.
			Diff->Entries.Add({Key, HashOf(OldFar), NewFar ? *NewFar : FVoxelBulkPtr(), {}});
			return;
		}
		const FVoxelHeightFarChunk* OldFarChunk = GetLoaded<FVoxelHeightFarChunk>(OldFar);
		const FVoxelHeightFarChunk* NewFarChunk = GetLoaded<FVoxelHeightFarChunk>(NewFar);
		if (!OldFarChunk || !NewFarChunk)
		{
			return;
		}
		// The reference stays valid because nothing is added to Diff->Entries until the inner walk
		// is done. The same holds for MidEntry and FarEntry.Children below.
		FVoxelSculptHeightDiff::FFarEntry& FarEntry = Diff->Entries.Add_GetRef({Key, OldFar->GetHash(), *NewFar, {}});
		WalkChildren(ChildrenOf(OldFarChunk), ChildrenOf(NewFarChunk), [&](const uint8 MidIndex, const FVoxelBulkPtr* OldMid, const FVoxelBulkPtr* NewMid)
		{
			if (!Differ(OldMid, NewMid))
			{
				return;
			}
			if (!OldMid || !NewMid)
			{
				FarEntry.Children.Add({MidIndex, HashOf(OldMid), NewMid ? *NewMid : FVoxelBulkPtr(), {}});
				return;
			}
			const FVoxelHeightMidChunk* OldMidChunk = GetLoaded<FVoxelHeightMidChunk>(OldMid);
			const FVoxelHeightMidChunk* NewMidChunk = GetLoaded<FVoxelHeightMidChunk>(NewMid);
			if (!OldMidChunk || !NewMidChunk)
			{
				return;
			}
			FVoxelSculptHeightDiff::FMidEntry& MidEntry = FarEntry.Children.Add_GetRef({MidIndex, OldMid->GetHash(), *NewMid, {}});
			WalkChildren(ChildrenOf(OldMidChunk), ChildrenOf(NewMidChunk), [&](const uint8 NearIndex, const FVoxelBulkPtr* OldNear, const FVoxelBulkPtr* NewNear)
			{
				if (Differ(OldNear, NewNear))
				{
					// The old hash stored here is what ApplyMidEntry later compares with the base
					// to detect a conflict.
					MidEntry.Children.Add({NearIndex, HashOf(OldNear), NewNear ? *NewNear : FVoxelBulkPtr()});
				}
			});
		});
	});
	return Diff;
}

// Lays a diff over another base and returns the new root, or null when it does not fit. It is all
// or nothing: one failed far chunk discards the result, and Base itself is not changed.
FVoxelBulkPtr FVoxelSculptHeightDiffUtilities::ApplyDiff(const FVoxelSculptHeightDiff& Diff, const FVoxelBulkPtr& Base, const float TargetPrecision)
{
	if (Base.GetHash() == Diff.BaseHash)
	{
		// Same base as when the diff was made, so the recorded root is the answer.
		return Diff.NewData;
	}
	const FVoxelSculptHeightData* BaseData = GetLoaded<FVoxelSculptHeightData>(&Base);
	// A null base counts as an empty sculpt, but one that exists and cannot be read must fail, or
	// its content would be lost from the result.
	if (!Base.IsNull() && !BaseData)
	{
		return {};
	}

	const TSharedRef<FVoxelSculptHeightData> Result = MakeShared<FVoxelSculptHeightData>();
	if (BaseData)
	{
		Result->FarChunks = BaseData->FarChunks;
	}
	for (const FVoxelSculptHeightDiff::FFarEntry& Entry : Diff.Entries)
	{
		const FVoxelBulkPtr* BaseFar = BaseData ? BaseData->FarChunks.Find(Entry.Key) : nullptr;
		bool bOk = true;
		const FVoxelBulkPtr NewFar = ApplyFarEntry(Entry, BaseFar, TargetPrecision, bOk);
		if (!bOk)
		{
			return {};
		}
		// Removed chunks are stored as null first and cleared after the loop. Sorting comes last,
		// as both steps change the list and the walks need sorted keys.
		Result->FarChunks.Set(Entry.Key, NewFar);
	}
	Result->FarChunks.RemoveNullChunks();
	ensure(Result->FarChunks.SortAndRebuild());
	ComputeBounds(*Result);
	return FVoxelBulkPtr::Create(Result);
}

void FVoxelSculptHeightDiffUtilities::ComputeBounds(FVoxelSculptHeightData& Data)
{
	using namespace FVoxelSculptHeightUtilities;

	FIntBoxAccumulator Box;
	// The height range starts at -1 to 1 and can only grow, so the box has thickness even when the
	// tiles hold no heights.
	float MinHeight = -1.f;
	float MaxHeight = 1.f;
	for (const FVoxelHeightFarChunkMap::FEntry& Far : Data.FarChunks)
	{
		const FVoxelHeightFarChunk* FarChunk = GetLoaded<FVoxelHeightFarChunk>(&Far.Chunk);
		if (FarChunk)
		{
			// Heights are widened before the containment test below, which may skip the rest of
			// this chunk.
			WidenHeights(FarChunk->Tile, MinHeight, MaxHeight);
		}
		const FVoxelIntBox2D FarBox = MakeBox(Far.Key, FarSize);
		// A chunk already inside the box cannot extend it, so its children need not be visited.
		if (Box.Contains(FarBox))
		{
			continue;
		}
		if (!FarChunk)
		{
			// The children are unknown, so the full area of the far chunk is taken; the bounds may
			// then be too large but not too small in X and Y.
			Box.Add(FarBox);
			continue;
		}
		for (const FVoxelBulkPtrIndexedArray::FEntry& Mid : FarChunk->Children)
		{
			const FVoxelHeightMidChunk* MidChunk = GetLoaded<FVoxelHeightMidChunk>(&Mid.Child);
			if (MidChunk)
			{
				WidenHeights(MidChunk->Tile, MinHeight, MaxHeight);
			}
			const FIntPoint MidKey = GetChildKey(Far.Key, Mid.Index);
			const FVoxelIntBox2D MidBox = MakeBox(MidKey, MidSize);
			if (Box.Contains(MidBox))
			{
				continue;
			}
			if (!MidChunk)
			{
				Box.Add(MidBox);
				continue;
			}
			for (const FVoxelBulkPtrIndexedArray::FEntry& Near : MidChunk->Children)
			{
				if (const FVoxelHeightNearChunk* NearChunk = GetLoaded<FVoxelHeightNearChunk>(&Near.Child))
				{
					WidenHeights(NearChunk->Tile, MinHeight, MaxHeight);
				}
				// The box is needed whether or not the near chunk is loaded, since its position
				// follows from keys alone.
				Box.Add(MakeBox(GetChildKey(MidKey, Near.Index), NearSize));
			}
		}
	}

	if (Box.IsEmpty())
	{
		// A root without chunks gets the default box, not the -1 to 1 height range over an
		// inverted area.
		Data.Bounds = FVoxelBox();
		return;
	}
	Data.Bounds = FVoxelBox(FVector(Box.Min.X, Box.Min.Y, MinHeight), FVector(Box.Max.X, Box.Max.Y, MaxHeight));
}
