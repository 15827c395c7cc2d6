#include "Stamps/VoxelStampTree.h"
#include "Layers/VoxelLayerStamps.h"
#include "Math/VoxelFloatBox.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Tasks/VoxelParallelFor.h"

#include <bit>
#include <new>

namespace
{
	// One per stamp of the layer's kind: its place in the application order, and what its
	// entries need of it, read while the runtime is at hand.
	struct FSortRecord
	{
		// The priority, its sign flipped so that it orders as unsigned, above the blend order.
		uint64 Order = 0;
		// The stamp's position in the layers' space, in the order (Z, X, Y), as GetOrderKey gives.
		uint64 Position[3] = {};
		uint64 StampHash = 0;
		// In the stamps given to the build; INDEX_NONE for a stamp of the other kind.
		int32 StampIndex = INDEX_NONE;
		bool bIntersect = false;
		bool bInfinite = false;

		bool operator<(const FSortRecord& Other) const
		{
			if (Order != Other.Order)
			{
				return Order < Other.Order;
			}
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				if (Position[Axis] != Other.Position[Axis])
				{
					return Position[Axis] < Other.Position[Axis];
				}
			}
			return StampHash < Other.StampHash;
		}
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

	// A double as an unsigned integer of the same order: numbers ascending, -0 equal to +0, NaN
	// after every number and equal to every NaN. Compared so, positions are in a strict weak order
	// even with NaN, which a plain < on doubles is not (the sort may then read out of range).
	uint64 GetOrderKey(const double Value)
	{
		if (FMath::IsNaN(Value))
		{
			return MAX_uint64;
		}
		// -0 + 0 is +0.
		const uint64 Bits = std::bit_cast<uint64>(Value + 0.0);
		return Bits >> 63 ? ~Bits : Bits | (uint64(1) << 63);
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

	// The entries of every record in record order, one per local box, made by MakeEntry(Runtime,
	// LocalBounds, Entry) in parallel, each in place in the one allocation. Entries [Offsets[i],
	// Offsets[i + 1]) are record i's.
	template <typename EntryType, typename MakeEntryType>
	TArray<EntryType> MakeEntries(TConstArrayView<FSortRecord> Records, TConstArrayView<TSharedRef<const FVoxelStampRuntime>> Stamps, TConstArrayView<FVoxelStampLocalBounds> LocalBounds, TConstArrayView<int32> Offsets, MakeEntryType&& MakeEntry)
	{
		TArray<EntryType> Entries;
		Entries.Reserve(Offsets.Last());
		Entries.SetNumUninitialized(Offsets.Last());
		EntryType* const Data = Entries.GetData();
		Dized::ParallelFor(Records.Num(), [&](const int64 Start, const int64 End)
		{
			for (int64 Index = Start; Index < End; Index++)
			{
				const FVoxelStampRuntime& Runtime = *Stamps[Records[Index].StampIndex];
				const FVoxelStampLocalBounds& Boxes = LocalBounds[Records[Index].StampIndex];
				for (int32 BoxIndex = 0; BoxIndex < Boxes.Num(); BoxIndex++)
				{
					EntryType& Entry = *::new (static_cast<void*>(Data + Offsets[Index] + BoxIndex)) EntryType();
					Entry.StampRuntime = &Runtime;
					Entry.BoxIndex = BoxIndex;
					MakeEntry(Runtime, Boxes[BoxIndex], Entry);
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

	// Everything the build asks of a runtime, asked in one pass: the runtimes are scattered in
	// memory, and once sorted they would be visited in no order at all.
	TArray<FSortRecord> Records;
	Records.SetNum(Stamps.Num());
	TArray<FVoxelStampLocalBounds> LocalBounds;
	LocalBounds.SetNum(Stamps.Num());
	std::atomic<bool> bAnyOtherKind = false;
	Dized::ParallelFor(Stamps.Num(), [&](const int64 Start, const int64 End)
	{
		for (int64 Index = Start; Index < End; Index++)
		{
			const FVoxelStampRuntime& Runtime = *Stamps[Index];
			// A stamp of the other kind cannot be applied by this layer.
			if (Runtime.IsHeight() != LayerStamps.bIsHeight)
			{
				bAnyOtherKind.store(true, std::memory_order_relaxed);
				continue;
			}
			FSortRecord& Record = Records[Index];
			Record.StampIndex = int32(Index);
			Record.Order = uint64(uint32(Runtime.GetStamp().Priority) ^ 0x80000000u) << 32 | uint32(GetBlendOrder(Runtime));
			const FVector Position = GetLocalPosition(Runtime, LayerStamps.LocalToWorld);
			Record.Position[0] = GetOrderKey(Position.Z);
			Record.Position[1] = GetOrderKey(Position.X);
			Record.Position[2] = GetOrderKey(Position.Y);
			Record.StampHash = Runtime.GetStampHash();
			Record.bIntersect = IsIntersect(Runtime);
			Record.bInfinite = Runtime.IsInfinite();
			LocalBounds[Index] = Runtime.GetAllLocalBounds();
		}
	});
	if (bAnyOtherKind)
	{
		Records.RemoveAll([](const FSortRecord& Record) { return Record.StampIndex == INDEX_NONE; });
	}
	Records.Sort();

	TArray<int32> Offsets;
	Offsets.SetNumUninitialized(Records.Num() + 1);
	int32 NumEntries = 0;
	for (int32 Index = 0; Index < Records.Num(); Index++)
	{
		Offsets[Index] = NumEntries;
		NumEntries += LocalBounds[Records[Index].StampIndex].Num();
	}
	Offsets[Records.Num()] = NumEntries;

	const FTransform& WorldToLocal = LayerStamps.WorldToLocal;
	FVoxelAABBTree::FElements Elements;
	if (Result->bIsHeight)
	{
		TArray<FHeightEntry>& Entries = Result->HeightEntries;
		std::atomic<bool> bAnyRelative = false;
		Entries = MakeEntries<FHeightEntry>(Records, Stamps, LocalBounds, Offsets, [&](const FVoxelStampRuntime& Runtime, const FVoxelBox& Box, FHeightEntry& Entry)
		{
			const FVoxelHeightStampRuntime& HeightRuntime = static_cast<const FVoxelHeightStampRuntime&>(Runtime);
			Entry.Payload = FVoxelHeightTransform::Make(Runtime.GetTransform(), WorldToLocal, Box, HeightRuntime.GetHeightStamp().HeightPaddingMultiplier, &Entry.Bounds);
			if (HeightRuntime.HasRelativeHeightRange(Entry.Payload, Box, Entry.Bounds))
			{
				bAnyRelative.store(true, std::memory_order_relaxed);
			}
		});
		if (bAnyRelative)
		{
			RefineRelativeHeights(Entries, Below);
		}
		Elements.SetNum(Entries.Num());
		for (int32 Index = 0; Index < Entries.Num(); Index++)
		{
			Elements.Set(Index, FVoxelFloatBox::FromDouble(Entries[Index].Bounds), Index);
		}
	}
	else
	{
		TArray<FVolumeEntry>& Entries = Result->VolumeEntries;
		Entries = MakeEntries<FVolumeEntry>(Records, Stamps, LocalBounds, Offsets, [&](const FVoxelStampRuntime& Runtime, const FVoxelBox& Box, FVolumeEntry& Entry)
		{
			const FVoxelVolumeStamp& Stamp = static_cast<const FVoxelVolumeStampRuntime&>(Runtime).GetVolumeStamp();
			Entry.Payload = FVoxelVolumeTransform::Make(Runtime.GetTransform(), WorldToLocal, Box, Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension, &Entry.Bounds);
			if (Stamp.BlendMode == EVoxelVolumeBlendMode::Intersect)
			{
				Entry.Payload.BoundsExtension = std::numeric_limits<float>::infinity();
			}
		});

		// Backwards: what an Intersect stamp applied later leaves of the stamps before it.
		FVoxelBox Clip = FVoxelBox::Infinite;
		FVoxelBox StampUnion = FVoxelBox::InvertedInfinite;
		// Of the entry after the current one.
		const FVoxelStampRuntime* NextRuntime = nullptr;
		bool bNextIsIntersect = false;
		TArray<int32> Kept;
		Kept.Reserve(Entries.Num());
		for (int32 RecordIndex = Records.Num() - 1; RecordIndex >= 0; RecordIndex--)
		{
			for (int32 Index = Offsets[RecordIndex + 1] - 1; Index >= Offsets[RecordIndex]; Index--)
			{
				FVolumeEntry& Entry = Entries[Index];
				if (NextRuntime && NextRuntime != Entry.StampRuntime)
				{
					if (bNextIsIntersect)
					{
						Clip = IntersectOrZero(Clip, StampUnion);
					}
					StampUnion = FVoxelBox::InvertedInfinite;
				}
				NextRuntime = Entry.StampRuntime;
				bNextIsIntersect = Records[RecordIndex].bIntersect;
				StampUnion = StampUnion.Union(Entry.Bounds);
				Entry.Bounds = IntersectOrZero(Entry.Bounds, Clip);
				if (Entry.Bounds.IsFinite() && Entry.Bounds.IsValid() && !Entry.Bounds.IsZero())
				{
					Kept.Add(Index);
				}
			}
		}
		Elements.SetNum(Kept.Num());
		for (int32 Index = 0; Index < Kept.Num(); Index++)
		{
			const int32 EntryIndex = Kept[Kept.Num() - 1 - Index];
			Elements.Set(Index, FVoxelFloatBox::FromDouble(Entries[EntryIndex].Bounds), EntryIndex);
		}
	}

	for (int32 Index = 0; Index < Records.Num(); Index++)
	{
		if (Records[Index].bInfinite)
		{
			for (int32 EntryIndex = Offsets[Index]; EntryIndex < Offsets[Index + 1]; EntryIndex++)
			{
				Result->InfiniteEntries.Add(EntryIndex);
			}
		}
	}
	Result->Tree.Build(MoveTemp(Elements));
	if (bAnyOtherKind)
	{
		Stamps.RemoveAll([&](const TSharedRef<const FVoxelStampRuntime>& Runtime) { return Runtime->IsHeight() != LayerStamps.bIsHeight; });
	}
	Result->Stamps = MoveTemp(Stamps);
	return Result;
}
