#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/WeakObjectPtr.h"
#include "VoxelMinimal/Utilities/VoxelHashUtilities.h"
#include "VoxelParameterOverridesOwner.h"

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
		TSharedPtr<FOwner> Owner;
		FGuid Guid;
		FName Name;
		FVoxelPinType Type;
	};

	// Null when the owner has no graph.
	static TSharedPtr<FVoxelParameterOverridesView> Create(IVoxelParameterOverridesOwner& Owner);

	[[nodiscard]] const TSharedRef<FOwner>& GetOwner() const { return Owner; }
	[[nodiscard]] const TArray<FParameter>& GetParameters() const { return Parameters; }

	[[nodiscard]] const FParameter* FindParameter(FName Name) const;
	[[nodiscard]] const FParameter* FindParameter(const FGuid& Guid) const;

	// The owner's own enabled override, else the first enabled one along the graph hierarchy.
	[[nodiscard]] const FVoxelParameterValueOverride* FindOverride(const FGuid& Guid) const;
	// The graph hierarchy's alone.
	[[nodiscard]] const FVoxelParameterValueOverride* FindInheritedOverride(const FGuid& Guid) const;

	// The override's value, else the default of the parameter's exposed type.
	[[nodiscard]] FVoxelPinValue GetValue(const FParameter& Parameter) const;
	[[nodiscard]] FVoxelPinValue GetInheritedValue(const FParameter& Parameter) const;

private:
	explicit FVoxelParameterOverridesView(const TSharedRef<FOwner>& InOwner)
		: Owner(InOwner)
	{
	}

	// Parameter GUIDs are random: one 64-bit mix of their words spreads them as well as the
	// general GUID hash at a fraction of its cost, and a view is rebuilt for every call.
	struct FGuidKeyFuncs : TDefaultMapHashableKeyFuncs<FGuid, int32, true>
	{
		static FORCEINLINE uint32 GetKeyHash(const FGuid& Guid)
		{
			return uint32(FVoxelUtilities::MurmurHash64((uint64(Guid.A ^ Guid.C) << 32) | uint64(Guid.B ^ Guid.D)));
		}
	};

	TSharedRef<FOwner> Owner;
	TArray<FParameter> Parameters;
	// Each key is held once: Create checks a key is new before adding it, and multi-maps add
	// without searching for the key a second time.
	TMultiMap<FGuid, int32, FDefaultSetAllocator, FGuidKeyFuncs> GuidToParameter;
	TMultiMap<FName, int32> NameToParameter;
};
