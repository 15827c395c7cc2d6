/*
 * Resolves the parameters of a graph and the values that apply to them for one owner. Create takes
 * a snapshot of the parameter list, while overrides are read live from the owner and its base
 * graphs at each lookup. An enabled override of the owner wins, then one of the base graphs, then
 * the default of the parameter's exposed type.
 */
#include "VoxelParameterOverridesView.h"
#include "VoxelGraph.h"

// An owner may be held by a UObject or by a shared pointer, so either one being valid is enough.
// Interface is a raw pointer and must not be followed unless this returns true.
bool FVoxelParameterOverridesView::FOwner::IsAlive() const
{
	return WeakShared.IsValid() || WeakObject.IsValid();
}

TSharedPtr<FVoxelParameterOverridesView> FVoxelParameterOverridesView::Create(IVoxelParameterOverridesOwner& Owner)
{
	UVoxelGraph* Graph = Owner.GetGraph();
	if (!Graph)
	{
		return nullptr;
	}

	const TSharedRef<FOwner> OwnerRecord = MakeShared<FOwner>();
	OwnerRecord->Interface = &Owner;
	OwnerRecord->WeakObject = Owner.GetOwnerObject();
	OwnerRecord->WeakShared = Owner.GetOwnerSharedPtr();
	for (UVoxelGraph* BaseGraph : Graph->GetBaseGraphs())
	{
		// When the owner is itself one of these graphs, its overrides are read through Interface.
		// Listing it here too would make its own values look inherited.
		if (BaseGraph != Owner.GetOwnerObject())
		{
			OwnerRecord->Graphs.Add(BaseGraph);
		}
	}

	const TSharedRef<FVoxelParameterOverridesView> View = MakeShareable(new FVoxelParameterOverridesView(OwnerRecord));
	const int32 MaxParameters = Graph->NumParameters();
	View->Parameters.Reserve(MaxParameters);
	View->GuidToParameter.Reserve(MaxParameters);
	View->NameToParameter.Reserve(MaxParameters);
	Graph->ForeachParameter([&](const FGuid& Guid, const FVoxelParameter& Parameter)
	{
		// Base-most first: a derived graph re-declaring a name or a GUID does not replace it.
		if (View->NameToParameter.Contains(Parameter.Name) || View->GuidToParameter.Contains(Guid))
		{
			return;
		}
		// The maps store indices, not pointers, so they do not depend on where the array's memory
		// lies.
		const int32 Index = View->Parameters.Add(FParameter{OwnerRecord, Guid, Parameter.Name, Parameter.Type});
		View->GuidToParameter.Add(Guid, Index);
		View->NameToParameter.Add(Parameter.Name, Index);
	});
	return View;
}

const FVoxelParameterOverridesView::FParameter* FVoxelParameterOverridesView::FindParameter(const FName Name) const
{
	const int32* Index = NameToParameter.Find(Name);
	return Index ? &Parameters[*Index] : nullptr;
}

const FVoxelParameterOverridesView::FParameter* FVoxelParameterOverridesView::FindParameter(const FGuid& Guid) const
{
	const int32* Index = GuidToParameter.Find(Guid);
	return Index ? &Parameters[*Index] : nullptr;
}

// A disabled override of the owner does not hide an inherited one. The result points into a live
// override map, so it should not be kept across changes to the overrides.
const FVoxelParameterValueOverride* FVoxelParameterOverridesView::FindOverride(const FGuid& Guid) const
{
	if (!Owner->bIgnoreOwnOverrides && Owner->IsAlive())
	{
		const FVoxelParameterValueOverride* Override = Owner->Interface->GetParameterOverrides().GuidToValueOverride.Find(Guid);
		if (Override && Override->bEnable)
		{
			return Override;
		}
	}
	return FindInheritedOverride(Guid);
}

const FVoxelParameterValueOverride* FVoxelParameterOverridesView::FindInheritedOverride(const FGuid& Guid) const
{
	// The first enabled override in list order wins; graphs that have been destroyed are skipped.
	for (const TWeakObjectPtr<UVoxelGraph>& WeakGraph : Owner->Graphs)
	{
		UVoxelGraph* Graph = WeakGraph.Get();
		if (!Graph)
		{
			continue;
		}
		const FVoxelParameterValueOverride* Override = Graph->GetParameterOverrides().GuidToValueOverride.Find(Guid);
		if (Override && Override->bEnable)
		{
			return Override;
		}
	}
	return nullptr;
}

FVoxelPinValue FVoxelParameterOverridesView::GetValue(const FParameter& Parameter) const
{
	if (const FVoxelParameterValueOverride* Override = FindOverride(Parameter.Guid))
	{
		return Override->Value;
	}
	return FVoxelPinValue(Parameter.Type.GetExposedType());
}

// Gives the value the parameter would have without the owner's own override.
FVoxelPinValue FVoxelParameterOverridesView::GetInheritedValue(const FParameter& Parameter) const
{
	if (const FVoxelParameterValueOverride* Override = FindInheritedOverride(Parameter.Guid))
	{
		return Override->Value;
	}
	return FVoxelPinValue(Parameter.Type.GetExposedType());
}
