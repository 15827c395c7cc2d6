#include "Stamps/VoxelStampTree.h"
#include "Layers/VoxelLayerStamps.h"
#include "Math/VoxelFloatBox.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Tasks/VoxelParallelFor.h"

namespace
{
	struct FSortRecord
	{
		const FVoxelStampRuntime* Runtime = nullptr;
		int32 Priority = 0;
		int32 BlendOrder = 0;
		// The stamp's position in the layers' space, in the order (Z, X, Y).
		double Position[3] = {};
		uint64 StampHash = 0;
	};

	int32 GetBlendOrder(const FVoxelStampRuntime& Runtime)
	{
		if (Runtime.IsHeight())
		{
			switch (static_cast<const FVoxelHeightStampRuntime&>(Runtime).GetHeightStamp().BlendMode)
			{
			case EVoxelHeightBlendMode::Min: return 2;
			case EVoxelHeightBlendMode::Override: return 3;
			default: return 1;
			}
		}
		switch (static_cast<const FVoxelVolumeStampRuntime&>(Runtime).GetVolumeStamp().BlendMode)
		{
		case EVoxelVolumeBlendMode::Additive: return 2;
		case EVoxelVolumeBlendMode::Subtractive: return 3;
		case EVoxelVolumeBlendMode::Override: return 4;
		default: return 1;
		}
	}

	bool IsIntersect(const FVoxelStampRuntime& Runtime)
	{
		return !Runtime.IsHeight() && static_cast<const FVoxelVolumeStampRuntime&>(Runtime).GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Intersect;
	}

	// Numbers ascending, NaN after every number and equal to NaN: a strict weak order even for NaN
	// positions, which a plain < is not (the sort may then read out of range).
	int32 CompareDoubles(const double A, const double B)
	{
		const bool bNaNA = FMath::IsNaN(A);
		const bool bNaNB = FMath::IsNaN(B);
		if (bNaNA || bNaNB)
		{
			return int32(bNaNA) - int32(bNaNB);
		}
		return A < B ? -1 : (B < A ? 1 : 0);
	}

	bool SortLess(const FSortRecord& A, const FSortRecord& B)
	{
		if (A.Priority != B.Priority)
		{
			return A.Priority < B.Priority;
		}
		if (A.BlendOrder != B.BlendOrder)
		{
			return A.BlendOrder < B.BlendOrder;
		}
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (const int32 Order = CompareDoubles(A.Position[Axis], B.Position[Axis]))
			{
				return Order < 0;
			}
		}
		return A.StampHash < B.StampHash;
	}

	FVector GetLocalPosition(const FVoxelStampRuntime& Runtime, const FTransform& LocalToWorld)
	{
		const FVector Rotated = LocalToWorld.GetRotation().UnrotateVector(Runtime.GetTransform().GetTranslation() - LocalToWorld.GetTranslation());
		const FVector Scale = LocalToWorld.GetScale3D();
		FVector Result;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			Result[Axis] = FMath::Abs(Scale[Axis]) <= 1e-8 ? 0 : Rotated[Axis] / Scale[Axis];
		}
		return Result;
	}

	FVoxelBox IntersectOrZero(const FVoxelBox& A, const FVoxelBox& B)
	{
		const FVoxelBox Result = A.IntersectWith(B);
		return Result.IsValid() ? Result : FVoxelBox();
	}

	// The entries of every record in record order: each record's local boxes, then one entry per
	// box made by MakeEntry(Runtime, BoxIndex, LocalBounds, Entry), written in place in parallel.
	template <typename EntryType, typename MakeEntryType>
	TArray<EntryType> MakeEntries(TConstArrayView<FSortRecord> Records, MakeEntryType&& MakeEntry)
	{
		TArray<FVoxelStampLocalBounds> LocalBounds;
		LocalBounds.SetNum(Records.Num());
		Dized::ParallelFor(Records.Num(), [&](const int64 Start, const int64 End)
		{
			for (int64 Index = Start; Index < End; Index++)
			{
				LocalBounds[Index] = Records[Index].Runtime->GetAllLocalBounds();
			}
		});
		TArray<int32> Offsets;
		Offsets.SetNumUninitialized(Records.Num());
		int32 Num = 0;
		for (int32 Index = 0; Index < Records.Num(); Index++)
		{
			Offsets[Index] = Num;
			Num += LocalBounds[Index].Num();
		}
		TArray<EntryType> Entries;
		Entries.SetNum(Num);
		Dized::ParallelFor(Records.Num(), [&](const int64 Start, const int64 End)
		{
			for (int64 Index = Start; Index < End; Index++)
			{
				for (int32 BoxIndex = 0; BoxIndex < LocalBounds[Index].Num(); BoxIndex++)
				{
					EntryType& Entry = Entries[Offsets[Index] + BoxIndex];
					Entry.StampRuntime = Records[Index].Runtime;
					Entry.BoxIndex = BoxIndex;
					MakeEntry(*Records[Index].Runtime, LocalBounds[Index][BoxIndex], Entry);
				}
			}
		});
		return Entries;
	}

	void RefineRelativeHeights(TArray<FVoxelStampTree::FHeightEntry>& Entries, const TSharedPtr<const FVoxelStampTree>& Below)
	{
		FVoxelAABBTree::FElements Elements;
		Elements.Reserve(Entries.Num());
		for (int32 Index = 0; Index < Entries.Num(); Index++)
		{
			Elements.Add(FVoxelFloatBox::FromDouble(Entries[Index].Bounds), Index);
		}
		FVoxelAABBTree Tree(12, 1);
		Tree.Build(MoveTemp(Elements));

		TArray<int32> ToRefine;
		for (int32 Index = 0; Index < Entries.Num(); Index++)
		{
			const FVoxelStampTree::FHeightEntry& Entry = Entries[Index];
			const FVoxelBox LocalBounds = Entry.StampRuntime->GetAllLocalBounds()[Entry.BoxIndex];
			if (static_cast<const FVoxelHeightStampRuntime*>(Entry.StampRuntime)->HasRelativeHeightRange(Entry.Payload, LocalBounds, Entry.Bounds))
			{
				ToRefine.Add(Index);
			}
		}

		for (const int32 Index : ToRefine)
		{
			FVoxelStampTree::FHeightEntry& Entry = Entries[Index];
			double RangeMin = 1e30;
			double RangeMax = -1e30;
			const auto AddRange = [&](const FVoxelBox& Bounds)
			{
				RangeMin = FMath::Min(RangeMin, Bounds.Min.Z);
				RangeMax = FMath::Max(RangeMax, Bounds.Max.Z);
			};
			const FVoxelBox SearchBox(FVector(Entry.Bounds.Min.X, Entry.Bounds.Min.Y, -1e30), FVector(Entry.Bounds.Max.X, Entry.Bounds.Max.Y, 1e30));
			const FVoxelFloatBox Search = FVoxelFloatBox::FromDouble(SearchBox);

			Tree.ForEachIntersection(Search, [&](const int32 Other)
			{
				const FVoxelStampTree::FHeightEntry& OtherEntry = Entries[Other];
				if (Other < Index && OtherEntry.StampRuntime != Entry.StampRuntime && OtherEntry.StampRuntime->AffectsShape())
				{
					AddRange(OtherEntry.Bounds);
				}
			});
			for (const FVoxelStampTree* Lower = Below.Get(); Lower; Lower = Lower->TreeBelow.Get())
			{
				for (const int32 Infinite : Lower->InfiniteEntries)
				{
					Lower->GetEntryRuntime(Infinite).AddDependencies(FVoxelDependencyCollector::Null, SearchBox);
				}
				Lower->Tree.ForEachIntersection(Search, [&](const int32 Other)
				{
					if (Lower->GetEntryRuntime(Other).AffectsShape())
					{
						AddRange(Lower->GetEntryBounds(Other));
					}
				});
			}

			const double ScaleZ = Entry.Payload.ScaleZ;
			if (!FMath::IsFinite(RangeMin) || !FMath::IsFinite(RangeMax) || RangeMin > RangeMax || FMath::Abs(ScaleZ) <= 1e-8)
			{
				continue;
			}
			FVoxelBox LocalBounds = Entry.StampRuntime->GetAllLocalBounds()[Entry.BoxIndex];
			LocalBounds.Min.Z += (RangeMin - Entry.Payload.OffsetZ) / ScaleZ;
			LocalBounds.Max.Z += (RangeMax - Entry.Payload.OffsetZ) / ScaleZ;
			Entry.Bounds = Entry.Payload.TransformBounds(LocalBounds);
			Entry.Payload.SetHeightRange(Entry.Bounds.Min.Z, Entry.Bounds.Max.Z);
		}
	}
}

TSharedRef<const FVoxelStampTree> FVoxelStampTree::Build(const FVoxelLayerStamps& LayerStamps, const int32 Level, TArray<TSharedRef<const FVoxelStampRuntime>> Stamps, const TSharedPtr<const FVoxelStampTree>& Below)
{
	const TSharedRef<FVoxelStampTree> Result = MakeShared<FVoxelStampTree>();
	Result->bIsHeight = LayerStamps.bIsHeight;
	Result->Dependency = LayerStamps.LevelDependencies[Level];
	Result->TreeBelow = Below;

	// A stamp of the other kind cannot be applied by this layer.
	Stamps.RemoveAll([&](const TSharedRef<const FVoxelStampRuntime>& Runtime) { return Runtime->IsHeight() != LayerStamps.bIsHeight; });

	TArray<FSortRecord> Records;
	Records.SetNum(Stamps.Num());
	Dized::ParallelFor(Stamps.Num(), [&](const int64 Start, const int64 End)
	{
		for (int64 Index = Start; Index < End; Index++)
		{
			const FVoxelStampRuntime& Runtime = *Stamps[Index];
			FSortRecord& Record = Records[Index];
			Record.Runtime = &Runtime;
			Record.Priority = Runtime.GetStamp().Priority;
			Record.BlendOrder = GetBlendOrder(Runtime);
			const FVector Position = GetLocalPosition(Runtime, LayerStamps.LocalToWorld);
			Record.Position[0] = Position.Z;
			Record.Position[1] = Position.X;
			Record.Position[2] = Position.Y;
			Record.StampHash = Runtime.GetStampHash();
		}
	});
	Records.Sort(SortLess);

	const FTransform& WorldToLocal = LayerStamps.WorldToLocal;
	FVoxelAABBTree::FElements Elements;
	if (Result->bIsHeight)
	{
		TArray<FHeightEntry>& Entries = Result->HeightEntries;
		std::atomic<bool> bAnyRelative = false;
		Entries = MakeEntries<FHeightEntry>(Records, [&](const FVoxelStampRuntime& Runtime, const FVoxelBox& LocalBounds, FHeightEntry& Entry)
		{
			const FVoxelHeightStampRuntime& HeightRuntime = static_cast<const FVoxelHeightStampRuntime&>(Runtime);
			Entry.Payload = FVoxelHeightTransform::Make(Runtime.GetTransform(), WorldToLocal, LocalBounds, HeightRuntime.GetHeightStamp().HeightPaddingMultiplier, &Entry.Bounds);
			if (HeightRuntime.HasRelativeHeightRange(Entry.Payload, LocalBounds, Entry.Bounds))
			{
				bAnyRelative.store(true, std::memory_order_relaxed);
			}
		});
		if (bAnyRelative)
		{
			RefineRelativeHeights(Entries, Below);
		}
		Elements.Reserve(Entries.Num());
		for (int32 Index = 0; Index < Entries.Num(); Index++)
		{
			Elements.Add(FVoxelFloatBox::FromDouble(Entries[Index].Bounds), Index);
		}
	}
	else
	{
		TArray<FVolumeEntry>& Entries = Result->VolumeEntries;
		Entries = MakeEntries<FVolumeEntry>(Records, [&](const FVoxelStampRuntime& Runtime, const FVoxelBox& LocalBounds, FVolumeEntry& Entry)
		{
			const FVoxelVolumeStamp& Stamp = static_cast<const FVoxelVolumeStampRuntime&>(Runtime).GetVolumeStamp();
			Entry.Payload = FVoxelVolumeTransform::Make(Runtime.GetTransform(), WorldToLocal, LocalBounds, Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension, &Entry.Bounds);
			if (Stamp.BlendMode == EVoxelVolumeBlendMode::Intersect)
			{
				Entry.Payload.BoundsExtension = std::numeric_limits<float>::infinity();
			}
		});

		// Backwards: what an Intersect stamp applied later leaves of the stamps before it.
		FVoxelBox Clip = FVoxelBox::Infinite;
		FVoxelBox StampUnion = FVoxelBox::InvertedInfinite;
		TArray<int32> Kept;
		Kept.Reserve(Entries.Num());
		for (int32 Index = Entries.Num() - 1; Index >= 0; Index--)
		{
			FVolumeEntry& Entry = Entries[Index];
			if (Index + 1 < Entries.Num() && Entries[Index + 1].StampRuntime != Entry.StampRuntime)
			{
				if (IsIntersect(*Entries[Index + 1].StampRuntime))
				{
					Clip = IntersectOrZero(Clip, StampUnion);
				}
				StampUnion = FVoxelBox::InvertedInfinite;
			}
			StampUnion = StampUnion.Union(Entry.Bounds);
			Entry.Bounds = IntersectOrZero(Entry.Bounds, Clip);
			if (Entry.Bounds.IsFinite() && Entry.Bounds.IsValid() && !Entry.Bounds.IsZero())
			{
				Kept.Add(Index);
			}
		}
		Elements.Reserve(Kept.Num());
		for (int32 Index = Kept.Num() - 1; Index >= 0; Index--)
		{
			Elements.Add(FVoxelFloatBox::FromDouble(Entries[Kept[Index]].Bounds), Kept[Index]);
		}
	}

	for (int32 Index = 0; Index < Result->NumEntries(); Index++)
	{
		if (Result->GetEntryRuntime(Index).IsInfinite())
		{
			Result->InfiniteEntries.Add(Index);
		}
	}
	Result->Tree.Build(MoveTemp(Elements));
	Result->Stamps = MoveTemp(Stamps);
	return Result;
}
