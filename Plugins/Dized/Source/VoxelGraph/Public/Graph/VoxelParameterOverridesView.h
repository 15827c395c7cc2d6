#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/WeakObjectPtr.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Graph/VoxelParameterOverridesOwner.h"

class UVoxelGraph;

// A read-only snapshot of the parameters an owner sees, resolving each value through the
// owner's own overrides and then the overrides of its graph hierarchy:
//
//     const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(Owner);
//     if (const FVoxelParameterOverridesView::FParameter* Parameter = View ? View->FindParameter(TEXT("Height")) : nullptr)
//     {
//         const FVoxelPinValue Value = View->GetValue(*Parameter);
//     }
//
// Parameters are listed base-most graph first; when two graphs of the hierarchy declare the
// same name, the base-most declaration is kept. The view copies names and types and holds
// only weak references to the owner and the graphs: once one is destroyed, lookups skip it.
// Its records, and the pointers FindParameter returns, live as long as the view. Made and read
// on the game thread.
class FVoxelParameterOverridesView
{
public:
	struct FOwner
	{
		IVoxelParameterOverridesOwner* Interface = nullptr;
		TWeakObjectPtr<UObject> WeakObject;
		TWeakPtr<IVoxelParameterOverridesOwner> WeakShared;
		// Set while FixupParameterOverrides asks what the owner would see without its own overrides.
		bool bIgnoreOwnOverrides = false;
		// The owner's graph and its base graphs, without the owner itself when it is one of them.
		TArray<TWeakObjectPtr<UVoxelGraph>> Graphs;

		[[nodiscard]] bool IsAlive() const;
	};

	struct FParameter
	{
		// The view's owner record. Records live in the view and last as long as it does: a
		// plain pointer spares building a view two reference-count changes per parameter.
		const FOwner* Owner = nullptr;
		FGuid Guid;
		FName Name;
		FVoxelPinType Type;
	};

	// Null when the owner has no graph.
	static TSharedPtr<FVoxelParameterOverridesView> Create(IVoxelParameterOverridesOwner& Owner);

	[[nodiscard]] const TSharedRef<FOwner>& GetOwner() const { return Owner; }
	[[nodiscard]] const TArray<FParameter>& GetParameters() const { return Parameters; }

	[[nodiscard]] const FParameter* FindParameter(const FName Name) const
	{
		const int32 Index = NameToParameter.Find(HashName(Name), [&](const FParameter& Parameter) { return Parameter.Name == Name; }, Parameters);
		return Index == -1 ? nullptr : Parameters.GetData() + Index;
	}
	[[nodiscard]] const FParameter* FindParameter(const FGuid& Guid) const
	{
		const int32 Index = GuidToParameter.Find(HashGuid(Guid), [&](const FParameter& Parameter) { return Parameter.Guid == Guid; }, Parameters);
		return Index == -1 ? nullptr : Parameters.GetData() + Index;
	}

	// The owner's own enabled override, else the first enabled one along the graph hierarchy.
	[[nodiscard]] const FVoxelParameterValueOverride* FindOverride(const FGuid& Guid) const;
	// The graph hierarchy's alone.
	[[nodiscard]] const FVoxelParameterValueOverride* FindInheritedOverride(const FGuid& Guid) const;
	// Whether a graph of the hierarchy that still exists holds any override: when none does,
	// FindInheritedOverride finds nothing until one is added.
	[[nodiscard]] bool HasInheritedOverrides() const;

	// The override's value, else the default of the parameter's exposed type.
	[[nodiscard]] FVoxelPinValue GetValue(const FParameter& Parameter) const;
	[[nodiscard]] FVoxelPinValue GetInheritedValue(const FParameter& Parameter) const;

private:
	explicit FVoxelParameterOverridesView(const TSharedRef<FOwner>& InOwner)
		: Owner(InOwner)
	{
	}

	// Indices of records by the hash of one of their fields, open-addressed and at most half
	// full. The records hold the keys, so a slot is only a hash and an index, and a lookup
	// asks the caller whether a record of the same hash matches. A view is rebuilt for every
	// call on an owner, so its tables are made to be filled fast.
	class FRecordIndex
	{
	public:
		void Reserve(const int32 Number)
		{
			int32 NumSlots = 8;
			while (NumSlots < 2 * Number)
			{
				NumSlots *= 2;
			}
			if (NumSlots > Slots.Num())
			{
				Rehash(NumSlots);
			}
		}

		// The index of the record of that hash that Matches, else -1.
		template <typename MatchesType>
		[[nodiscard]] FORCEINLINE int32 Find(const uint32 Hash, MatchesType&& Matches, const TArray<FParameter>& Records) const
		{
			const FSlot* SlotData = Slots.GetData();
			const uint32 Mask = uint32(Slots.Num() - 1);
			if (!SlotData)
			{
				return -1;
			}
			for (uint32 SlotIndex = Hash & Mask;; SlotIndex = (SlotIndex + 1) & Mask)
			{
				const FSlot& Slot = SlotData[SlotIndex];
				if (Slot.Index == -1)
				{
					return -1;
				}
				if (Slot.Hash == Hash && Matches(Records.GetData()[Slot.Index]))
				{
					return Slot.Index;
				}
			}
		}

		// The caller knows the key is new: it is not looked for.
		void Add(const uint32 Hash, const int32 Index)
		{
			if (2 * (Num + 1) > Slots.Num())
			{
				Rehash(FMath::Max(8, 2 * Slots.Num()));
			}
			Insert(Hash, Index);
			Num++;
		}

	private:
		// An empty slot is all ones, so that a table is emptied by filling its bytes.
		struct FSlot
		{
			uint32 Hash = ~0u;
			int32 Index = -1;
		};
		TArray<FSlot> Slots;
		int32 Num = 0;

		void Insert(const uint32 Hash, const int32 Index)
		{
			FSlot* SlotData = Slots.GetData();
			const uint32 Mask = uint32(Slots.Num() - 1);
			uint32 SlotIndex = Hash & Mask;
			while (SlotData[SlotIndex].Index != -1)
			{
				SlotIndex = (SlotIndex + 1) & Mask;
			}
			SlotData[SlotIndex] = FSlot{Hash, Index};
		}
		void Rehash(const int32 NumSlots)
		{
			const TArray<FSlot> OldSlots = MoveTemp(Slots);
			Slots.Reset();
			Slots.SetNumUninitialized(NumSlots);
			FMemory::Memset(Slots.GetData(), 0xFF, NumSlots * sizeof(FSlot));
			for (const FSlot& Slot : OldSlots)
			{
				if (Slot.Index != -1)
				{
					Insert(Slot.Hash, Slot.Index);
				}
			}
		}
	};

	// Parameter GUIDs are random: one 64-bit mix of their words spreads them as well as the
	// general GUID hash at a fraction of its cost.
	[[nodiscard]] static FORCEINLINE uint32 HashGuid(const FGuid& Guid)
	{
		return uint32(FVoxelUtilities::MurmurHash64((uint64(Guid.A ^ Guid.C) << 32) | uint64(Guid.B ^ Guid.D)));
	}
	// Names of parameters often differ only by their number: both halves are mixed.
	[[nodiscard]] static FORCEINLINE uint32 HashName(const FName Name)
	{
		return uint32(FVoxelUtilities::MurmurHash64((uint64(Name.GetComparisonIndex().ToUnstableInt()) << 32) | uint64(uint32(Name.GetNumber()))));
	}

	TSharedRef<FOwner> Owner;
	TArray<FParameter> Parameters;
	// Each key is held once: Create checks a key is new before adding it.
	FRecordIndex GuidToParameter;
	FRecordIndex NameToParameter;
};
