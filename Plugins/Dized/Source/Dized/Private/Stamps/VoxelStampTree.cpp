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
		int32 NumEntries = 0;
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

	// The stamps of the layer's kind in application order, and where each one's entries start:
	// entries [Offsets[i], Offsets[i + 1]) are Records[i]'s.
	struct FSortedStamps
	{
		TArray<FSortRecord> Records;
		TArray<int32> Offsets;
		bool bAnyOtherKind = false;
	};

	// The entries of the stamps of the layer's kind in application order, one per local box, made
	// by MakeEntry(Runtime, LocalBounds, Entry). Everything the build asks of a runtime is asked in
	// one parallel pass over the stamps as given, while the runtime is at hand: runtimes are
	// scattered in memory, and once sorted they would be visited in no order at all. The second
	// pass only moves each stamp's entries to their place.
	template <typename EntryType, typename MakeEntryType>
	TArray<EntryType> MakeEntries(const FVoxelLayerStamps& LayerStamps, TConstArrayView<TSharedRef<const FVoxelStampRuntime>> Stamps, FSortedStamps& Out, MakeEntryType&& MakeEntry)
	{
		TArray<FSortRecord>& Records = Out.Records;
		Records.SetNum(Stamps.Num());
		// Most stamps have one local box.
		TArray<TArray<EntryType, TInlineAllocator<1>>> StampEntries;
		StampEntries.SetNum(Stamps.Num());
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

				const FVoxelStampLocalBounds LocalBounds = Runtime.GetAllLocalBounds();
				TArray<EntryType, TInlineAllocator<1>>& Entries = StampEntries[Index];
				Entries.SetNum(LocalBounds.Num());
				for (int32 BoxIndex = 0; BoxIndex < LocalBounds.Num(); BoxIndex++)
				{
					Entries[BoxIndex].StampRuntime = &Runtime;
					Entries[BoxIndex].BoxIndex = BoxIndex;
					MakeEntry(Runtime, LocalBounds[BoxIndex], Entries[BoxIndex]);
				}
				Record.NumEntries = LocalBounds.Num();
			}
		});
		Out.bAnyOtherKind = bAnyOtherKind;
		if (Out.bAnyOtherKind)
		{
			Records.RemoveAll([](const FSortRecord& Record) { return Record.StampIndex == INDEX_NONE; });
		}
		Records.Sort();

		TArray<int32>& Offsets = Out.Offsets;
		Offsets.SetNumUninitialized(Records.Num() + 1);
		int32 Num = 0;
		for (int32 Index = 0; Index < Records.Num(); Index++)
		{
			Offsets[Index] = Num;
			Num += Records[Index].NumEntries;
		}
		Offsets[Records.Num()] = Num;

		TArray<EntryType> Result;
		Result.Reserve(Num);
		// Each element is constructed below.
		Result.SetNumUninitialized(Num);
		EntryType* const Data = Result.GetData();
		Dized::ParallelFor(Records.Num(), [&](const int64 Start, const int64 End)
		{
			for (int64 Index = Start; Index < End; Index++)
			{
				const TArray<EntryType, TInlineAllocator<1>>& Entries = StampEntries[Records[Index].StampIndex];
				for (int32 BoxIndex = 0; BoxIndex < Entries.Num(); BoxIndex++)
				{
					::new (static_cast<void*>(Data + Offsets[Index] + BoxIndex)) EntryType(Entries[BoxIndex]);
				}
			}
		});
		return Result;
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

	FSortedStamps Sorted;
	const TArray<FSortRecord>& Records = Sorted.Records;
	const TArray<int32>& Offsets = Sorted.Offsets;
	const FTransform& WorldToLocal = LayerStamps.WorldToLocal;
	FVoxelAABBTree::FElements Elements;
	if (Result->bIsHeight)
	{
		TArray<FHeightEntry>& Entries = Result->HeightEntries;
		std::atomic<bool> bAnyRelative = false;
		Entries = MakeEntries<FHeightEntry>(LayerStamps, Stamps, Sorted, [&](const FVoxelStampRuntime& Runtime, const FVoxelBox& Box, FHeightEntry& Entry)
		{
			const FVoxelHeightStampRuntime& HeightRuntime = static_cast<const FVoxelHeightStampRuntime&>(Runtime);
			Entry.Payload = FVoxelHeightTransform::Make(Runtime.GetTransform(), WorldToLocal, Box, HeightRuntime.GetHeightStamp().HeightPaddingMultiplier);
			Entry.Bounds = Entry.Payload.TransformBounds(Box);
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
		Entries = MakeEntries<FVolumeEntry>(LayerStamps, Stamps, Sorted, [&](const FVoxelStampRuntime& Runtime, const FVoxelBox& Box, FVolumeEntry& Entry)
		{
			const FVoxelVolumeStamp& Stamp = static_cast<const FVoxelVolumeStampRuntime&>(Runtime).GetVolumeStamp();
			Entry.Payload = FVoxelVolumeTransform::Make(Runtime.GetTransform(), WorldToLocal, Box, Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension);
			Entry.Bounds = Entry.Payload.TransformBounds(Box);
			if (Stamp.BlendMode == EVoxelVolumeBlendMode::Intersect)
			{
				Entry.Payload.MaxDistance = std::numeric_limits<float>::infinity();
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
	if (Sorted.bAnyOtherKind)
	{
		Stamps.RemoveAll([&](const TSharedRef<const FVoxelStampRuntime>& Runtime) { return Runtime->IsHeight() != LayerStamps.bIsHeight; });
	}
	Result->Stamps = MoveTemp(Stamps);
	return Result;
}
