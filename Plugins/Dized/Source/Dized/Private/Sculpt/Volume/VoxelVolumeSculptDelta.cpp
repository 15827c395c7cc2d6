/*
 * Records how one version of a sculpt's chunk tree differs from another and replays that on a
 * version that may have changed meanwhile. Create walks both trees in step and descends only where
 * a chunk exists on both sides, differs by hash and is loaded. Apply replaces a whole chunk where
 * the current hash is the recorded old one; elsewhere it goes down a level and rebuilds the
 * parents from their changed children. It is all or nothing: one entry that does not fit gives a
 * null result, and Current is left untouched.
 */
#include "Sculpt/Volume/VoxelVolumeSculptDelta.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"

namespace
{
	// The loaded, well-read value of a pointer; null otherwise.
	TSharedPtr<FVoxelBulkData> GetLoaded(const FVoxelBulkPtr* Ptr)
	{
		if (!Ptr || Ptr->IsNull())
		{
			return nullptr;
		}
		TSharedPtr<FVoxelBulkData> Value = Ptr->GetValue();
		return Value && !Value->HasLoadFailed() ? Value : nullptr;
	}
	FVoxelBulkHash GetHash(const FVoxelBulkPtr* Ptr)
	{
		// An absent chunk gets the default hash, so absence can be compared like any other state:
		// an added chunk records it as OldHash and fits where there is still no chunk.
		return Ptr && !Ptr->IsNull() ? Ptr->GetHash() : FVoxelBulkHash();
	}

	// Lambda(Index, Old or null, New or null) once per index of either sorted list.
	template<typename LambdaType>
	void MergeChildren(const FVoxelVolumeBulkPtrIndexedArray* A, const FVoxelVolumeBulkPtrIndexedArray* B, LambdaType&& Lambda)
	{
		using FEntry = FVoxelVolumeBulkPtrIndexedArray::FEntry;
		// A null array acts as an empty one, so all entries of the other side come out as present
		// on one side only.
		const TConstArrayView<FEntry> EntriesA = A ? A->GetEntries() : TConstArrayView<FEntry>();
		const TConstArrayView<FEntry> EntriesB = B ? B->GetEntries() : TConstArrayView<FEntry>();
		int32 IndexA = 0;
		int32 IndexB = 0;
		while (IndexA < EntriesA.Num() || IndexB < EntriesB.Num())
		{
			// With indices 3, 7 in A and 7, 9 in B the calls are (3, old, null), (7, old, new) and
			// (9, null, new). Both lists must be in ascending order, or an index they share could
			// be reported twice.
			if (IndexB >= EntriesB.Num() || (IndexA < EntriesA.Num() && EntriesA[IndexA].Index < EntriesB[IndexB].Index))
			{
				Lambda(EntriesA[IndexA].Index, &EntriesA[IndexA].Child, nullptr);
				IndexA++;
			}
			else if (IndexA >= EntriesA.Num() || EntriesB[IndexB].Index < EntriesA[IndexA].Index)
			{
				Lambda(EntriesB[IndexB].Index, nullptr, &EntriesB[IndexB].Child);
				IndexB++;
			}
			else
			{
				Lambda(EntriesA[IndexA].Index, &EntriesA[IndexA].Child, &EntriesB[IndexB].Child);
				IndexA++;
				IndexB++;
			}
		}
	}

	// Whether an entry is needed, and whether it descends (both present, different, loaded).
	bool Differs(const FVoxelBulkPtr* Old, const FVoxelBulkPtr* New, bool& bOutDescend, TSharedPtr<FVoxelBulkData>& OutOld, TSharedPtr<FVoxelBulkData>& OutNew)
	{
		// A missing pointer and a pointer to a null chunk both count as absent.
		const bool bHasOld = Old && !Old->IsNull();
		const bool bHasNew = New && !New->IsNull();
		bOutDescend = false;
		if (bHasOld && bHasNew)
		{
			// Equal hashes end the walk here, so an unchanged subtree costs one comparison and
			// need not be loaded.
			if (Old->GetHash() == New->GetHash())
			{
				return false;
			}
			OutOld = GetLoaded(Old);
			OutNew = GetLoaded(New);
			if (!OutOld || !OutNew)
			{
				// Not comparable: the edited chunks are loaded, so nothing edited is lost.
				return false;
			}
			// Set only once both values are loaded, so callers may dereference OutOld and OutNew
			// without a check when it is true.
			bOutDescend = true;
			return true;
		}
		// With one side absent the chunk was added or removed as a whole, and there is nothing to
		// compare below it.
		return bHasOld || bHasNew;
	}

	// Rule (a), then (b) one level down; false when the delta does not fit.
	template<typename EntryType, typename ChildrenLambda>
	bool ApplyEntry(const EntryType& Entry, const FVoxelBulkPtr* Current, FVoxelBulkPtr& OutResult, ChildrenLambda&& ApplyChildren)
	{
		// The base is as it was when the delta was made, so the recorded chunk is taken with
		// everything under it and needs no rebuild.
		if (GetHash(Current) == Entry.OldHash)
		{
			OutResult = Entry.NewChunk;
			return true;
		}
		// An entry for an added or removed chunk has no children, so there is nothing finer to try
		// against a different base.
		if (Entry.Children.Num() == 0)
		{
			return false;
		}
		// Stays empty when Current is absent, and then only additions further down can fit.
		// Otherwise it is a copy, so that editing it leaves the shared loaded chunk alone.
		FVoxelVolumeBulkPtrIndexedArray Children;
		if (Current && !Current->IsNull())
		{
			const TSharedPtr<FVoxelBulkData> Value = GetLoaded(Current);
			const FVoxelVolumeBulkPtrIndexedArray* CurrentChildren = Value ? FVoxelVolumeChunk::GetChildren(*Value) : nullptr;
			if (!CurrentChildren)
			{
				// An unloaded base cannot be descended into.
				return false;
			}
			Children = *CurrentChildren;
		}
		return ApplyChildren(Children, OutResult);
	}

	// Replaces or removes a child in a copy of children; the copy is rebuilt afterwards.
	void SetChild(FVoxelVolumeBulkPtrIndexedArray& Children, const uint16 Index, const FVoxelBulkPtr& Child)
	{
		FVoxelVolumeBulkPtrIndexedArray Result;
		Result.Reserve(Children.Num() + 1);
		for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Entry : Children)
		{
			if (Entry.Index != Index)
			{
				Result.Add(Entry.Child, Entry.Index);
			}
		}
		if (!Child.IsNull())
		{
			// Appended without regard to index order, so the list must not be searched or merged
			// before Rebuild has run.
			Result.Add(Child, Index);
		}
		// ensure evaluates its argument in shipping builds too, so the rebuild still happens
		// there; inside check it would be dropped.
		ensure(Result.Rebuild());
		Children = MoveTemp(Result);
	}
}

TSharedRef<const FVoxelVolumeSculptDelta> FVoxelVolumeSculptDelta::Create(const FVoxelBulkPtr& Old, const FVoxelBulkPtr& New)
{
	const TSharedRef<FVoxelVolumeSculptDelta> Delta = MakeShared<FVoxelVolumeSculptDelta>();
	Delta->OldHash = Old.IsNull() ? FVoxelBulkHash() : Old.GetHash();
	Delta->NewData = New;

	const TSharedPtr<FVoxelBulkData> OldValue = GetLoaded(&Old);
	const TSharedPtr<FVoxelBulkData> NewValue = GetLoaded(&New);
	// A version that is null, not loaded or of another struct is treated as an empty tree, which
	// turns all chunks of the other version into additions or removals.
	const FVoxelSculptVolumeData* OldData = OldValue && OldValue->GetStruct() == FVoxelSculptVolumeData::StaticStruct() ? static_cast<const FVoxelSculptVolumeData*>(OldValue.Get()) : nullptr;
	const FVoxelSculptVolumeData* NewData = NewValue && NewValue->GetStruct() == FVoxelSculptVolumeData::StaticStruct() ? static_cast<const FVoxelSculptVolumeData*>(NewValue.Get()) : nullptr;

	const auto AddFar = [&](const FIntVector& Key, const FVoxelBulkPtr* OldFar, const FVoxelBulkPtr* NewFar)
	{
		bool bDescend = false;
		TSharedPtr<FVoxelBulkData> OldFarValue;
		TSharedPtr<FVoxelBulkData> NewFarValue;
		if (!Differs(OldFar, NewFar, bDescend, OldFarValue, NewFarValue))
		{
			return;
		}
		// This reference into Entries is used by the nested lambdas below. It stays valid because
		// Entries does not grow again until AddFar returns; the same goes for Mid within
		// Far.Children.
		FFarEntry& Far = Delta->Entries.AddDefaulted_GetRef();
		Far.Key = Key;
		Far.OldHash = GetHash(OldFar);
		// A null NewChunk records a removal.
		Far.NewChunk = NewFar ? *NewFar : FVoxelBulkPtr();
		if (!bDescend)
		{
			return;
		}
		MergeChildren(FVoxelVolumeChunk::GetChildren(*OldFarValue), FVoxelVolumeChunk::GetChildren(*NewFarValue), [&](const uint16 MidIndex, const FVoxelBulkPtr* OldMid, const FVoxelBulkPtr* NewMid)
		{
			bool bMidDescend = false;
			TSharedPtr<FVoxelBulkData> OldMidValue;
			TSharedPtr<FVoxelBulkData> NewMidValue;
			if (!Differs(OldMid, NewMid, bMidDescend, OldMidValue, NewMidValue))
			{
				return;
			}
			FMidEntry& Mid = Far.Children.AddDefaulted_GetRef();
			Mid.ChildIndex = MidIndex;
			Mid.OldHash = GetHash(OldMid);
			Mid.NewChunk = NewMid ? *NewMid : FVoxelBulkPtr();
			if (!bMidDescend)
			{
				return;
			}
			MergeChildren(FVoxelVolumeChunk::GetChildren(*OldMidValue), FVoxelVolumeChunk::GetChildren(*NewMidValue), [&](const uint16 NearIndex, const FVoxelBulkPtr* OldNear, const FVoxelBulkPtr* NewNear)
			{
				// Near chunks are the last level, so hashes suffice and a difference is recorded
				// even if the chunks are not loaded.
				if (OldNear && NewNear && OldNear->GetHash() == NewNear->GetHash())
				{
					return;
				}
				FNearEntry& Near = Mid.Children.AddDefaulted_GetRef();
				Near.ChildIndex = NearIndex;
				Near.OldHash = GetHash(OldNear);
				Near.NewChunk = NewNear ? *NewNear : FVoxelBulkPtr();
			});
		});
	};

	const TConstArrayView<FVoxelVolumeFarChunkMap::FEntry> OldFar = OldData ? OldData->Chunks.GetEntries() : TConstArrayView<FVoxelVolumeFarChunkMap::FEntry>();
	const TConstArrayView<FVoxelVolumeFarChunkMap::FEntry> NewFar = NewData ? NewData->Chunks.GetEntries() : TConstArrayView<FVoxelVolumeFarChunkMap::FEntry>();
	int32 IndexA = 0;
	int32 IndexB = 0;
	while (IndexA < OldFar.Num() || IndexB < NewFar.Num())
	{
		// The same merge as in MergeChildren, ordered by KeyLess. Both maps must be sorted that
		// way, or a far chunk found in both could be recorded as a removal and an addition.
		if (IndexB >= NewFar.Num() || (IndexA < OldFar.Num() && FVoxelSculptChunkCore::KeyLess(OldFar[IndexA].Key, NewFar[IndexB].Key)))
		{
			AddFar(OldFar[IndexA].Key, &OldFar[IndexA].Chunk, nullptr);
			IndexA++;
		}
		else if (IndexA >= OldFar.Num() || FVoxelSculptChunkCore::KeyLess(NewFar[IndexB].Key, OldFar[IndexA].Key))
		{
			AddFar(NewFar[IndexB].Key, nullptr, &NewFar[IndexB].Chunk);
			IndexB++;
		}
		else
		{
			AddFar(OldFar[IndexA].Key, &OldFar[IndexA].Chunk, &NewFar[IndexB].Chunk);
			IndexA++;
			IndexB++;
		}
	}
	return Delta;
}

// ErrorPercentage goes into the rebuilt tile lists, so two sides that are to arrive at the same
// hashes must pass the same value.
FVoxelBulkPtr FVoxelVolumeSculptDelta::Apply(const FVoxelVolumeSculptDelta& Delta, const FVoxelBulkPtr& Current, const float ErrorPercentage)
{
	if (!Current.IsNull() && Current.GetHash() == Delta.OldHash)
	{
		return Delta.NewData;
	}
	const TSharedPtr<FVoxelBulkData> CurrentValue = GetLoaded(&Current);
	if (!CurrentValue || CurrentValue->GetStruct() != FVoxelSculptVolumeData::StaticStruct())
	{
		return {};
	}
	const FVoxelSculptVolumeData& CurrentData = static_cast<const FVoxelSculptVolumeData&>(*CurrentValue);

	// Edits go to this copy while lookups read CurrentData.Chunks, so calling Set cannot disturb a
	// pointer returned by Find.
	FVoxelVolumeFarChunkMap Chunks = CurrentData.Chunks;
	for (const FFarEntry& Far : Delta.Entries)
	{
		FVoxelBulkPtr NewFar;
		// Suppose the delta changes near chunk 4 and Current has since changed near chunk 9 of the
		// same mid chunk. The far and mid hashes no longer match, so both levels descend; chunk 4
		// still has its OldHash and is replaced, chunk 9 stays, and mid and then far are rebuilt.
		const bool bFits = ApplyEntry(Far, CurrentData.Chunks.Find(Far.Key), NewFar, [&](FVoxelVolumeBulkPtrIndexedArray& MidChildren, FVoxelBulkPtr& OutFar)
		{
			for (const FMidEntry& Mid : Far.Children)
			{
				FVoxelBulkPtr NewMid;
				const bool bMidFits = ApplyEntry(Mid, MidChildren.Find(Mid.ChildIndex), NewMid, [&](FVoxelVolumeBulkPtrIndexedArray& NearChildren, FVoxelBulkPtr& OutMid)
				{
					for (const FNearEntry& Near : Mid.Children)
					{
						// Nothing lies below a near chunk, so if both sides changed the same one
						// the whole delta is refused.
						if (GetHash(NearChildren.Find(Near.ChildIndex)) != Near.OldHash)
						{
							return false;
						}
						SetChild(NearChildren, Near.ChildIndex, Near.NewChunk);
					}
					// Summarizing the loaded children only would give another hash than the
					// server's: such a delta does not fit.
					if (!FVoxelVolumeChunk::AreChildrenLoaded(NearChildren))
					{
						return false;
					}
					OutMid = FVoxelVolumeChunk::BuildFromChildren(NearChildren, EVoxelVolumeChunkLevel::Mid, ErrorPercentage);
					return true;
				});
				if (!bMidFits)
				{
					return false;
				}
				SetChild(MidChildren, Mid.ChildIndex, NewMid);
			}
			// Mid chunks the delta did not touch must be loaded as well, because the far tile list
			// is derived from all of them.
			if (!FVoxelVolumeChunk::AreChildrenLoaded(MidChildren))
			{
				return false;
			}
			OutFar = FVoxelVolumeChunk::BuildFromChildren(MidChildren, EVoxelVolumeChunkLevel::Far, ErrorPercentage);
			return true;
		});
		if (!bFits)
		{
			return {};
		}
		Chunks.Set(Far.Key, NewFar);
	}
	// Removed far chunks were set to null above and leave the map only here, before it is sorted
	// and the bounds are computed.
	Chunks.RemoveNullChunks();
	ensure(Chunks.SortAndRebuild());

	const TSharedRef<FVoxelSculptVolumeData> Data = MakeShared<FVoxelSculptVolumeData>();
	Data->Chunks = MoveTemp(Chunks);
	// Bounds follow from Chunks, so they are computed after the move and before the data is
	// wrapped in a bulk pointer.
	Data->ComputeBounds();
	return FVoxelBulkPtr::Create(Data);
}
