#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/WeakObjectPtr.h"
#include "VoxelMinimal/Containers/VoxelHashMap.h"
#include "VoxelMinimal/Utilities/VoxelHashUtilities.h"
#include "VoxelParameterOverridesOwner.h"

class UVoxelGraph;

// A parameter GUID as the key of the view's table. Parameter GUIDs are random: one 64-bit mix
// of their words spreads them as well as the general GUID hash at a fraction of its cost, and
// a view is rebuilt for every call.
struct FVoxelParameterGuidKey
{
	FGuid Guid;

	[[nodiscard]] bool operator==(const FVoxelParameterGuidKey& Other) const
	{
		return Guid == Other.Guid;
	}
};

template <>
struct TVoxelKeyHash<FVoxelParameterGuidKey>
{
	[[nodiscard]] static FORCEINLINE uint32 Get(const FVoxelParameterGuidKey& Key)
	{
		const FGuid& Guid = Key.Guid;
		return uint32(FVoxelUtilities::MurmurHash64((uint64(Guid.A ^ Guid.C) << 32) | uint64(Guid.B ^ Guid.D)));
	}
};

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
// Made and read on the game thread.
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
		const int32* Index = NameToParameter.Find(Name);
		return Index ? Parameters.GetData() + *Index : nullptr;
	}
	[[nodiscard]] const FParameter* FindParameter(const FGuid& Guid) const
	{
		const int32* Index = GuidToParameter.Find(FVoxelParameterGuidKey{Guid});
		return Index ? Parameters.GetData() + *Index : nullptr;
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

	TSharedRef<FOwner> Owner;
	TArray<FParameter> Parameters;
	// Indices into Parameters. Each key is held once: Create checks a key is new before adding
	// it, so adding does not search for it a second time.
	TVoxelHashMap<FVoxelParameterGuidKey, int32> GuidToParameter;
	TVoxelHashMap<FName, int32> NameToParameter;
};
