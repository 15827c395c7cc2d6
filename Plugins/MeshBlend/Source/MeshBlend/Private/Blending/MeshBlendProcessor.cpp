#include "Blending/MeshBlendProcessor.h"

#include "Blending/MeshBlendActorFunctions.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/MeshComponent.h"
#include "GameFramework/Actor.h"
#include "Templates/Casts.h"
#include "UObject/ObjectKey.h"
#include "UObject/UObjectArray.h"

#include <cmath>

namespace
{
	// Above this many instances a component gets one ID for all of them, which bounds the work of
	// one component.
	constexpr int32 MaxInstancesPicked = 1000;
	// A box across cell borders that touches at most this many cells is kept with each of them.
	constexpr int32 MaxCellsOfCopiedBox = 4;

	// Whether the object of the slot and serial still lives: what FObjectKey::ResolveObjectPtr
	// tells, read here without a call, for the sweep that asks it of every record.
	bool IsLiveObject(const int32 ObjectIndex, const int32 Serial)
	{
		if (ObjectIndex == INDEX_NONE || Serial == 0)
		{
			return false;
		}
		const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
		return Item && Item->Object && Item->GetSerialNumber() == Serial && !Item->IsGarbage() && !Item->IsUnreachable();
	}

	// The cells on one axis that the extent [Min, Max] can touch, widened by more than the
	// rounding of the cells' single-precision borders and of the divisions. Cells exist only
	// within MaxGridCell of the origin (GetCellOfBox), so the range is clamped there. When OwnIndex
	// is given and the extent lies inside that cell by more than a unit, far more than the
	// divisions can round by, the range is that cell alone, found without a division; returns
	// whether it was.
	bool GetCellRange(const double Min, const double Max, const int32* OwnIndex, double& OutFirst, double& OutLast)
	{
		const double Limit = double(FBlendValueBucket::MaxGridCell);
		const double Slack = 1.0 + 1.0e-6 * FMath::Max(FMath::Abs(Min), FMath::Abs(Max));
		if (OwnIndex)
		{
			const double CellMin = double(*OwnIndex) * FBlendValueBucket::CellSize;
			if (Min - Slack >= CellMin + 1.0 && Max + Slack < CellMin + FBlendValueBucket::CellSize - 1.0)
			{
				OutFirst = double(*OwnIndex);
				OutLast = OutFirst;
				return true;
			}
		}
		OutFirst = FMath::Max(std::floor((Min - Slack) / FBlendValueBucket::CellSize), -Limit);
		OutLast = FMath::Min(std::floor((Max + Slack) / FBlendValueBucket::CellSize), Limit);
		return false;
	}

	// Whether a box of the cell can overlap Box: the cell's square, widened as GetCellRange
	// widens, touches Box's XY extent. Boxes kept with a cell lie inside its single-precision
	// square (GetCellOfBox) or cross it (copies), so this never skips one that overlaps.
	bool CellNearBox(const FIntPoint& Cell, const FBox& Box)
	{
		const auto Near = [](const int32 Index, const double Min, const double Max)
		{
			const double CellMin = double(Index) * FBlendValueBucket::CellSize;
			const double CellMax = CellMin + FBlendValueBucket::CellSize;
			const double Slack = 1.0 + 1.0e-6 * FMath::Max(FMath::Abs(CellMin), FMath::Abs(CellMax));
			return CellMin - Slack <= Max && Min <= CellMax + Slack;
		};
		return Near(Cell.X, Box.Min.X, Box.Max.X) && Near(Cell.Y, Box.Min.Y, Box.Max.Y);
	}
}

UMeshBlendProcessor::UMeshBlendProcessor()
{
	ResetCursors();
}

int32 UMeshBlendProcessor::GetFirstID(const EAutoBlendOption Option)
{
	return Option < EAutoBlendOption::Disabled ? 7 + 63 * int32(Option) : 0;
}

void UMeshBlendProcessor::ResetCursors()
{
	SmallCursor = GetFirstID(EAutoBlendOption::Small);
	MediumCursor = GetFirstID(EAutoBlendOption::Medium);
	LargeCursor = GetFirstID(EAutoBlendOption::Large);
	ExtraLargeCursor = GetFirstID(EAutoBlendOption::Extra_Large);
}

int32* UMeshBlendProcessor::FindCursor(const EAutoBlendOption Option)
{
	switch (Option)
	{
	case EAutoBlendOption::Small:
		return &SmallCursor;
	case EAutoBlendOption::Medium:
		return &MediumCursor;
	case EAutoBlendOption::Large:
		return &LargeCursor;
	case EAutoBlendOption::Extra_Large:
		return &ExtraLargeCursor;
	default:
		return nullptr;
	}
}

int32 UMeshBlendProcessor::GetCursor(const EAutoBlendOption Option) const
{
	const int32* Cursor = const_cast<UMeshBlendProcessor*>(this)->FindCursor(Option);
	return Cursor ? *Cursor : 0;
}

FBlendValueBucket& UMeshBlendProcessor::FindOrAddBucket(const uint8 ID)
{
	if (FBlendValueBucket* Bucket = BucketsByID[ID])
	{
		return *Bucket;
	}
	BlendValueBucket.Add(ID).LooseList = Arena.AddList();
	for (auto& Pair : BlendValueBucket)
	{
		BucketsByID[Pair.Key] = &Pair.Value;
	}
	return *BucketsByID[ID];
}

uint8 UMeshBlendProcessor::PickBlendID(const FBox& Box, const EAutoBlendOption Option, const UMeshComponent* Owner)
{
	int32* Cursor = FindCursor(Option);
	const int32 FirstID = GetFirstID(Option);
	// Takes the cursor's value and steps it by 2 through the main range.
	const auto TakeCandidate = [&]() -> uint8
	{
		if (!Cursor)
		{
			return 0;
		}
		const int32 Candidate = *Cursor;
		*Cursor = ((Candidate - FirstID + 2) % NumMainIDs) + FirstID;
		return uint8(Candidate);
	};
	// The cell the box would be kept with, and that cell of the candidate's bucket as the overlap
	// test met it, so adding the box looks nothing up again.
	FIntPoint OwnCell;
	const bool bInCell = FBlendValueBucket::GetCellOfBox(Box, OwnCell);
	const auto TryCandidate = [&](const uint8 Candidate)
	{
		if (bInCell)
		{
			// The cell's lines are on their way while the loose boxes are tested.
			GridCells.Prefetch(GridCells.HashOf(Candidate, OwnCell));
		}
		FBlendValueBucket& Bucket = FindOrAddBucket(Candidate);
		FGridCell* FoundCell = nullptr;
		if (FindOverlap(Bucket, Candidate, Box, bInCell ? &OwnCell : nullptr, &FoundCell))
		{
			return false;
		}
		BucketAddBox(Bucket, Candidate, Box, Owner, bInCell ? &OwnCell : nullptr, FoundCell);
		return true;
	};

	for (int32 Attempt = 0; Attempt < NumMainAttempts; ++Attempt)
	{
		const uint8 Candidate = TakeCandidate();
		if (TryCandidate(Candidate))
		{
			return Candidate;
		}
	}
	for (int32 Overflow = 0; Overflow < NumOverflowIDs; ++Overflow)
	{
		const uint8 Candidate = Cursor ? uint8(FirstID + NumMainIDs + 1 + Overflow) : 0;
		if (TryCandidate(Candidate))
		{
			return Candidate;
		}
	}
	return TakeCandidate();
}

bool UMeshBlendProcessor::BucketOverlaps(const uint8 ID, const FBox& Box) const
{
	const FBlendValueBucket* Bucket = BucketsByID[ID];
	return Bucket && const_cast<UMeshBlendProcessor*>(this)->FindOverlap(*Bucket, ID, Box, nullptr, nullptr);
}

bool UMeshBlendProcessor::FindOverlap(const FBlendValueBucket& Bucket, const uint8 ID, const FBox& Box, const FIntPoint* OwnCell, FGridCell** OutOwnCell)
{
	if (Arena.Overlaps(Bucket.LooseList, Box))
	{
		return true;
	}
	if (Bucket.NumGridCells == 0)
	{
		return false;
	}
	double MinX, MaxX, MinY, MaxY;
	const bool bOwnX = GetCellRange(Box.Min.X, Box.Max.X, OwnCell ? &OwnCell->X : nullptr, MinX, MaxX);
	const bool bOwnY = GetCellRange(Box.Min.Y, Box.Max.Y, OwnCell ? &OwnCell->Y : nullptr, MinY, MaxY);
	if (bOwnX && bOwnY)
	{
		// Well inside its own cell, which then touches the box: one lookup, no border test.
		FGridCell* Cell = GridCells.Find(ID, *OwnCell);
		if (OutOwnCell)
		{
			*OutOwnCell = Cell;
		}
		return Cell && Arena.Overlaps(Cell->BoxList, Box);
	}
	if (MinX > MaxX || MinY > MaxY)
	{
		return false;
	}
	// Looked up one by one unless that costs more than walking the table.
	const double NumCandidates = (MaxX - MinX + 1.0) * (MaxY - MinY + 1.0);
	if (NumCandidates <= 2.0 * double(GridCells.Num()))
	{
		for (int32 Y = int32(MinY); Y <= int32(MaxY); ++Y)
		{
			for (int32 X = int32(MinX); X <= int32(MaxX); ++X)
			{
				const FIntPoint Key(X, Y);
				FGridCell* Cell = GridCells.Find(ID, Key);
				if (OwnCell && OutOwnCell && Key == *OwnCell)
				{
					*OutOwnCell = Cell;
				}
				if (Cell && Arena.Overlaps(Cell->BoxList, Box))
				{
					return true;
				}
			}
		}
		return false;
	}
	return GridCells.AnyCellOf(ID, [&](const FIntPoint& Key, const FGridCell& Cell)
	{
		return CellNearBox(Key, Box) && Arena.Overlaps(Cell.BoxList, Box);
	});
}

int32 UMeshBlendProcessor::FindOrAddCellList(FBlendValueBucket& Bucket, const uint8 ID, const FIntPoint& Cell)
{
	bool bAdded = false;
	FGridCell& GridCell = GridCells.FindOrAdd(ID, Cell, bAdded);
	if (bAdded)
	{
		GridCell.BoxList = Arena.AddList();
		++Bucket.NumGridCells;
	}
	return GridCell.BoxList;
}

void UMeshBlendProcessor::BucketAddBox(FBlendValueBucket& Bucket, const uint8 ID, const FBox& Box, const UMeshComponent* Owner, const FIntPoint* BoxCell, FGridCell* KnownCell)
{
	FMeshBlendOwnerTable::FRecord* OwnerRecord = FindOrAddRecord(Owner);
	const auto AddTo = [&](const int32 List, const bool bCopy)
	{
		const int32 Slot = Arena.Add(List, Box);
		check(Slot < FBoxHandle::CopyBit);
		if (OwnerRecord)
		{
			AddHandle(*OwnerRecord, FBoxHandle{List, bCopy ? Slot | FBoxHandle::CopyBit : Slot});
		}
	};
	++NumRecordedBoxes;
	if (BoxCell)
	{
		AddTo(KnownCell ? KnownCell->BoxList : FindOrAddCellList(Bucket, ID, *BoxCell), false);
		return;
	}
	// A box across the borders of a few cells is kept with each of them rather than loose, so a
	// query inside one cell tests that cell's boxes alone. The cells are the ones a query's range
	// (GetCellRange) would meet the box in; larger boxes, and boxes beyond the grid, stay loose.
	double MinX, MaxX, MinY, MaxY;
	GetCellRange(Box.Min.X, Box.Max.X, nullptr, MinX, MaxX);
	GetCellRange(Box.Min.Y, Box.Max.Y, nullptr, MinY, MaxY);
	const double Limit = double(FBlendValueBucket::MaxGridCell);
	const bool bInsideGrid = FMath::Abs(Box.Min.X) < Limit * FBlendValueBucket::CellSize && FMath::Abs(Box.Max.X) < Limit * FBlendValueBucket::CellSize
		&& FMath::Abs(Box.Min.Y) < Limit * FBlendValueBucket::CellSize && FMath::Abs(Box.Max.Y) < Limit * FBlendValueBucket::CellSize;
	if (!bInsideGrid || !(MinX <= MaxX && MinY <= MaxY) || (MaxX - MinX + 1.0) * (MaxY - MinY + 1.0) > double(MaxCellsOfCopiedBox))
	{
		AddTo(Bucket.LooseList, false);
		return;
	}
	bool bCopy = false;
	for (int32 Y = int32(MinY); Y <= int32(MaxY); ++Y)
	{
		for (int32 X = int32(MinX); X <= int32(MaxX); ++X)
		{
			AddTo(FindOrAddCellList(Bucket, ID, FIntPoint(X, Y)), bCopy);
			bCopy = true;
		}
	}
}

bool UMeshBlendProcessor::PackHandle(const FBoxHandle& Handle, uint32& OutValue)
{
	// NoBoxes is the value of the last list and slot, which is never packed.
	constexpr int32 MaxPackedList = int32(NoBoxes >> PackedSlotBits) - 1;
	if (Handle.List < 0 || Handle.List > MaxPackedList || Handle.Slot < 0 || Handle.Slot >= (1 << PackedSlotBits))
	{
		return false;
	}
	OutValue = uint32(Handle.List) << PackedSlotBits | uint32(Handle.Slot);
	return true;
}

UMeshBlendProcessor::FBoxHandle UMeshBlendProcessor::UnpackHandle(const uint32 Value)
{
	return FBoxHandle{int32(Value >> PackedSlotBits), int32(Value & ((1u << PackedSlotBits) - 1))};
}

FMeshBlendOwnerTable::FRecord* UMeshBlendProcessor::FindOrAddRecord(const UMeshComponent* Owner)
{
	const FObjectKey Key(Owner);
	if (Key.GetObjectIndex() == INDEX_NONE)
	{
		return nullptr;
	}
	if (FMeshBlendOwnerTable::FRecord* Record = Owners.Find(Key.GetObjectIndex()))
	{
		if (Record->Serial == Key.GetSerialNumber())
		{
			return Record;
		}
		// The slot's former occupant is gone: its boxes go now rather than at the next sweep.
		ForgetRecord(Key.GetObjectIndex());
	}
	FMeshBlendOwnerTable::FRecord& Added = Owners.Add(Key.GetObjectIndex(), Key.GetSerialNumber());
	Added.Value = NoBoxes;
	return &Added;
}

void UMeshBlendProcessor::AddHandle(FMeshBlendOwnerTable::FRecord& Record, const FBoxHandle& Handle)
{
	if (Record.Value == NoBoxes && !(Handle.Slot & FBoxHandle::CopyBit) && PackHandle(Handle, Record.Value))
	{
		return;
	}
	if (!(Record.Value & ExtraListBit))
	{
		const int32 Extra = FreeExtraLists.IsEmpty() ? ExtraBoxLists.AddDefaulted() : FreeExtraLists.Pop();
		if (Record.Value != NoBoxes)
		{
			ExtraBoxLists[Extra].Add(UnpackHandle(Record.Value));
		}
		Record.Value = ExtraListBit | uint32(Extra);
	}
	TArray<FBoxHandle>& Extra = ExtraBoxLists[int32(Record.Value & ~ExtraListBit)];
	if (Extra.Num() == Extra.Max())
	{
		// An eighth more at a time: the lists of large instanced components hold most handles.
		Extra.Reserve(Extra.Max() + FMath::Max(4, Extra.Max() / 8));
	}
	Extra.Add(Handle);
}

void UMeshBlendProcessor::ForgetRecord(const int32 ObjectIndex)
{
	if (const FMeshBlendOwnerTable::FRecord* Record = Owners.Find(ObjectIndex))
	{
		RemoveBoxes(*Record);
		Owners.Remove(ObjectIndex);
	}
}

void UMeshBlendProcessor::RemoveBoxes(const FMeshBlendOwnerTable::FRecord& Record)
{
	const auto Remove = [this](const FBoxHandle& Handle)
	{
		if (Arena.IsValidList(Handle.List))
		{
			Arena.Remove(Handle.List, Handle.Slot & ~FBoxHandle::CopyBit);
			// A box kept with several cells is counted once, by its first handle.
			NumRecordedBoxes -= (Handle.Slot & FBoxHandle::CopyBit) ? 0 : 1;
		}
	};
	if (Record.Value & ExtraListBit)
	{
		const int32 Extra = int32(Record.Value & ~ExtraListBit);
		for (const FBoxHandle& Handle : ExtraBoxLists[Extra])
		{
			Remove(Handle);
		}
		ExtraBoxLists[Extra].Empty();
		FreeExtraLists.Add(Extra);
	}
	else if (Record.Value != NoBoxes)
	{
		Remove(UnpackHandle(Record.Value));
	}
}

void UMeshBlendProcessor::ResetBuckets()
{
	BlendValueBucket.Empty();
	for (FBlendValueBucket*& Bucket : BucketsByID)
	{
		Bucket = nullptr;
	}
	GridCells.Empty();
	Arena.Empty();
	Owners.Empty();
	ExtraBoxLists.Empty();
	FreeExtraLists.Empty();
	ForgetCursor = 0;
	NumSwept = 0;
	NumRecordedBoxes = 0;
}

void UMeshBlendProcessor::ForgetComponent(const UMeshComponent* Component)
{
	// A record of the slot's former occupant, were there one, is as stale as the component's own.
	const FObjectKey Key(Component);
	if (Key.GetObjectIndex() != INDEX_NONE)
	{
		ForgetRecord(Key.GetObjectIndex());
	}
}

int32 UMeshBlendProcessor::ForgetDestroyedComponents()
{
	int32 NumForgotten = 0;
	Owners.Walk(0, [&](const int32 Slot, const FMeshBlendOwnerTable::FRecord& Record)
	{
		if (IsLiveObject(Slot, Record.Serial))
		{
			return FMeshBlendOwnerTable::EVisit::Keep;
		}
		RemoveBoxes(Record);
		++NumForgotten;
		return FMeshBlendOwnerTable::EVisit::Remove;
	});
	return NumForgotten;
}

bool UMeshBlendProcessor::ForgetDestroyedComponents(const double Deadline)
{
	// Records are found by slot, so the cursor stays valid between calls whatever was removed; a
	// component added behind it meanwhile is alive anyway.
	const int32 StoppedAt = Owners.Walk(ForgetCursor, [&](const int32 Slot, const FMeshBlendOwnerTable::FRecord& Record)
	{
		if (NumSwept % ComponentsPerBudgetTest == 0 && MeshBlend::IsBudgetExceeded(Deadline))
		{
			return FMeshBlendOwnerTable::EVisit::Stop;
		}
		++NumSwept;
		if (IsLiveObject(Slot, Record.Serial))
		{
			return FMeshBlendOwnerTable::EVisit::Keep;
		}
		RemoveBoxes(Record);
		return FMeshBlendOwnerTable::EVisit::Remove;
	});
	if (StoppedAt != INDEX_NONE)
	{
		ForgetCursor = StoppedAt;
		return false;
	}
	ForgetCursor = 0;
	NumSwept = 0;
	return true;
}

SIZE_T UMeshBlendProcessor::GetAllocatedSize() const
{
	SIZE_T Size = BlendValueBucket.GetAllocatedSize() + GridCells.GetAllocatedSize() + Arena.GetAllocatedSize() + Owners.GetAllocatedSize();
	Size += ExtraBoxLists.GetAllocatedSize() + FreeExtraLists.GetAllocatedSize();
	for (const TArray<FBoxHandle>& List : ExtraBoxLists)
	{
		Size += List.GetAllocatedSize();
	}
	return Size;
}

void UMeshBlendProcessor::WriteComponent(UMeshComponent* Component, const EAutoBlendOption Option, const int32 SlotIndex)
{
	// A component processed again (its tag was taken away) gives up the boxes of its old IDs.
	ForgetComponent(Component);
	const FBox LocalBox = MeshBlend::GetMeshLocalBox(Component);
	const auto ToValue = [](const uint8 ID) { return float(double(ID) / 255.0); };
	const auto PlaceBox = [&LocalBox](const FTransform& Transform)
	{
		// A component without a mesh still gets an ID, for the point it stands at.
		FBox World = FBox(LocalBox.Min, LocalBox.Max).TransformBy(Transform);
		World.IsValid = 1;
		return World;
	};

	UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component);
	if (!Instanced)
	{
		const uint8 ID = PickBlendID(PlaceBox(Component->GetComponentTransform()), Option, Component);
		Component->SetCustomPrimitiveDataFloat(SlotIndex, ToValue(ID));
		return;
	}
	const int32 NumInstances = Instanced->GetInstanceCount();
	if (NumInstances > MaxInstancesPicked)
	{
		const float Value = ToValue(PickBlendID(PlaceBox(Instanced->GetComponentTransform()), Option, Component));
		for (int32 Instance = 0; Instance < NumInstances; ++Instance)
		{
			MeshBlend::SetInstanceCustomDataValue(Instanced, Instance, SlotIndex, Value);
		}
	}
	else
	{
		for (int32 Instance = 0; Instance < NumInstances; ++Instance)
		{
			FTransform InstanceTransform;
			Instanced->GetInstanceTransform(Instance, InstanceTransform, true);
			MeshBlend::SetInstanceCustomDataValue(Instanced, Instance, SlotIndex, ToValue(PickBlendID(PlaceBox(InstanceTransform), Option, Component)));
		}
	}
	Instanced->MarkRenderStateDirty();
}

bool UMeshBlendProcessor::ProcessActor(AActor* Actor, const double Deadline)
{
	if (!Actor)
	{
		return true;
	}
	TArray<UMeshComponent*, TInlineAllocator<8>> Components;
	Actor->GetComponents(Components);
	EAutoBlendOption ActorOption = EAutoBlendOption::Disabled;
	if (!MeshBlend::GetActorBlendOption(Actor, ActorOption))
	{
		ActorOption = EAutoBlendOption::Disabled;
	}
	for (UMeshComponent* Component : Components)
	{
		if (MeshBlend::IsBudgetExceeded(Deadline))
		{
			return false;
		}
		if (!Component || Component->ComponentHasTag(MeshBlendNames::HasPrimitiveDataTag()))
		{
			continue;
		}
		const EAutoBlendOption Option = MeshBlend::ResolveComponentBlendOption(Component, ActorOption);
		if (Option == EAutoBlendOption::Disabled)
		{
			continue;
		}
		const int32 SlotIndex = Component->GetCustomPrimitiveDataIndexForScalarParameter(MeshBlendNames::AutoBlendIDParameter());
		if (SlotIndex == INDEX_NONE)
		{
			continue;
		}
		Component->ComponentTags.Add(MeshBlendNames::HasPrimitiveDataTag());
		MeshBlend::EnsureInstanceCustomData(Component, SlotIndex);
		WriteComponent(Component, Option, SlotIndex);
	}
	Actor->Tags.Add(MeshBlendNames::HasPrimitiveDataTag());
	return true;
}
