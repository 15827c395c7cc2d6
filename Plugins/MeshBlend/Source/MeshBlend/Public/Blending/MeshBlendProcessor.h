#pragma once

#include "CoreMinimal.h"
#include "Blending/AutoBlendOption.h"
#include "Blending/BlendValueBucket.h"
#include "Blending/MeshBlendBoxArena.h"
#include "Blending/MeshBlendCellTable.h"
#include "Blending/MeshBlendOwnerTable.h"
#include "UObject/Object.h"
#include "MeshBlendProcessor.generated.h"

class AActor;
class UMeshComponent;

// Chooses blend IDs so that overlapping meshes of one size class differ, and writes them.
//
// 	UMeshBlendProcessor* Processor = NewObject<UMeshBlendProcessor>(Activator);
// 	const bool bDone = Processor->ProcessActor(Actor, MeshBlend::GetCurrentTime() + 0.0003);
//
// Each class walks its 53 main IDs with a cursor in steps of 2 and keeps four overflow IDs; a box
// gets the first candidate whose bucket holds no overlapping box, and only when 21 candidates
// and the overflow IDs all overlap does it share an ID (then it is not recorded). The cursors
// persist for the processor's life. The boxes recorded for a component are forgotten when the
// component is reset, processed again or destroyed (ForgetDestroyedComponents), so stale boxes do
// not use up the IDs. Game thread.
UCLASS()
class MESHBLEND_API UMeshBlendProcessor : public UObject
{
	GENERATED_BODY()

public:
	static constexpr int32 NumMainIDs = 53;
	static constexpr int32 NumMainAttempts = 21;
	static constexpr int32 NumOverflowIDs = 4;

	UMeshBlendProcessor();

	// The first ID of the class's main range (7, 70, 133, 196); 0 above Extra_Large.
	static int32 GetFirstID(EAutoBlendOption Option);
	void ResetCursors();
	int32 GetCursor(EAutoBlendOption Option) const;

	// The ID for a valid world box; records it for the owner (which may be null) unless the ID is
	// the shared last resort.
	uint8 PickBlendID(const FBox& Box, EAutoBlendOption Option, const UMeshComponent* Owner = nullptr);
	// Empties every bucket and forgets every component; the cursors stay.
	void ResetBuckets();
	// Forgets the boxes recorded for the component.
	void ForgetComponent(const UMeshComponent* Component);
	// Forgets the boxes of components that no longer exist; returns how many components.
	int32 ForgetDestroyedComponents();
	// The same sweep in slices: from where the last call stopped until the deadline (seconds on
	// MeshBlend::GetCurrentTime, tested before every ComponentsPerBudgetTest components); true
	// once the last component was looked at, and the next call starts over.
	bool ForgetDestroyedComponents(double Deadline);
	static constexpr int32 ComponentsPerBudgetTest = 64;

	// Writes blend values for every mesh component of the actor that has none yet, until the
	// deadline (seconds on MeshBlend::GetCurrentTime) passes; true once every component was
	// handled (the actor is then tagged), false when stopped, to resume with the next call.
	bool ProcessActor(AActor* Actor, double Deadline);

	// Whether a box recorded with the ID overlaps Box.
	bool BucketOverlaps(uint8 ID, const FBox& Box) const;

	int32 GetNumRecordedBoxes() const { return NumRecordedBoxes; }
	// Bytes held by the buckets and the records of the components.
	SIZE_T GetAllocatedSize() const;

private:
	struct FBoxHandle
	{
		// Set in Slot on the further handles of a box kept with several cells.
		static constexpr int32 CopyBit = 1 << 30;
		int32 List = INDEX_NONE;
		int32 Slot = INDEX_NONE;
	};
	// A component's boxes, in the value of its record in Owners: most components hold one box,
	// whose handle is packed into the value when its list and slot are small enough; the boxes of
	// the others are in a list of ExtraBoxLists, named by the value with ExtraListBit set.
	static constexpr uint32 ExtraListBit = 1u << 31;
	static constexpr int32 PackedSlotBits = 12;
	static constexpr uint32 NoBoxes = ExtraListBit - 1;
	static bool PackHandle(const FBoxHandle& Handle, uint32& OutValue);
	static FBoxHandle UnpackHandle(uint32 Value);

	int32* FindCursor(EAutoBlendOption Option);
	FBlendValueBucket& FindOrAddBucket(uint8 ID);
	// The overlap test for the bucket of ID, also handing out the bucket's cell OwnCell when it met
	// it.
	bool FindOverlap(const FBlendValueBucket& Bucket, uint8 ID, const FBox& Box, const FIntPoint* OwnCell, FGridCell** OutOwnCell);
	// Adds to the cell BoxCell (the box's own, found by GetCellOfBox; null for a box across cell
	// borders, kept with each of a few cells or loose), which KnownCell is when not null.
	void BucketAddBox(FBlendValueBucket& Bucket, uint8 ID, const FBox& Box, const UMeshComponent* Owner, const FIntPoint* BoxCell, FGridCell* KnownCell);
	// The list of the bucket's cell, added when the cell had none.
	int32 FindOrAddCellList(FBlendValueBucket& Bucket, uint8 ID, const FIntPoint& Cell);
	// The record of the owner, added when it has none; a record left in its slot by a component
	// since destroyed is forgotten first.
	FMeshBlendOwnerTable::FRecord* FindOrAddRecord(const UMeshComponent* Owner);
	void AddHandle(FMeshBlendOwnerTable::FRecord& Record, const FBoxHandle& Handle);
	// Removes the boxes of the record in the slot, then the record.
	void ForgetRecord(int32 ObjectIndex);
	// Removes the boxes of the record, which stays.
	void RemoveBoxes(const FMeshBlendOwnerTable::FRecord& Record);
	void WriteComponent(UMeshComponent* Component, EAutoBlendOption Option, int32 SlotIndex);

public:
	int32 SmallCursor = 7;
	int32 MediumCursor = 70;
	int32 LargeCursor = 133;
	int32 ExtraLargeCursor = 196;

private:
	UPROPERTY(Transient)
	TMap<uint8, FBlendValueBucket> BlendValueBucket;
	// The buckets of BlendValueBucket by ID, null for an ID never tried; set again whenever a
	// bucket is added, which may move them all.
	FBlendValueBucket* BucketsByID[256] = {};
	// The grid cells of every bucket.
	FMeshBlendCellTable GridCells;
	// The boxes of every bucket's loose list and cells.
	FMeshBlendBoxArena Arena;
	// By component's object slot, walked in slot order by the sweep of destroyed components, which
	// can stop at a slot and resume there.
	FMeshBlendOwnerTable Owners;
	// The further boxes of components with more than one; a forgotten component's list is emptied
	// and its index kept in FreeExtraLists for the next.
	TArray<TArray<FBoxHandle>> ExtraBoxLists;
	TArray<int32> FreeExtraLists;
	// The slot the sliced sweep resumes at, and how many records it looked at so far.
	int32 ForgetCursor = 0;
	int32 NumSwept = 0;
	int32 NumRecordedBoxes = 0;
};
