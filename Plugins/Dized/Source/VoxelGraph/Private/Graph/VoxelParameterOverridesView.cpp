/*
 * Flattens the parameters of an owner's graph hierarchy into one list, indexed by GUID and by
 * name, and resolves the value of each. Creation snapshots the parameters, while overrides are
 * read live on each lookup. A value comes from the owner's own enabled override, then from the
 * first graph in the hierarchy with an enabled one, then from the default of the parameter's
 * exposed type.
 */
#include "Graph/VoxelParameterOverridesView.h"
#include "Graph/VoxelGraph.h"

bool FVoxelParameterOverridesView::FOwner::IsAlive() const
{
	// One valid handle is enough, as an owner may be tied to an object or to a shared pointer.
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
	const TArray<UVoxelGraph*, TInlineAllocator<1>> BaseGraphs = Graph->GetBaseGraphs();
	UObject* OwnerObject = Owner.GetOwnerObject();
	for (UVoxelGraph* BaseGraph : BaseGraphs)
	{
		// A graph that is itself the owner is left out: its overrides are reached through
		// Interface, and listing it here would make them count as inherited even while
		// bIgnoreOwnOverrides is set.
		if (BaseGraph != OwnerObject)
		{
			OwnerRecord->Graphs.Add(BaseGraph);
		}
	}
	// One graph's parameters are keyed by GUID: only a hierarchy can declare a GUID twice.
	const bool bMayRepeatGuids = BaseGraphs.Num() > 1;

	const TSharedRef<FVoxelParameterOverridesView> View = MakeShareable(new FVoxelParameterOverridesView(OwnerRecord));
	const int32 MaxParameters = Graph->NumParameters();
	View->Parameters.Reserve(MaxParameters);
	View->GuidToParameter.Reserve(MaxParameters);
	View->NameToParameter.Reserve(MaxParameters);
	Graph->ForeachParameter([&](const FGuid& Guid, const FVoxelParameter& Parameter)
	{
		// Base-most first: a derived graph re-declaring a name or a GUID does not replace it.
		const FName Name = Parameter.Name;
		const uint32 NameHash = HashName(Name);
		const uint32 GuidHash = HashGuid(Guid);
		// A result of -1 means not found. If two graphs declare Speed under different GUIDs, only
		// the first one visited is kept, and the second GUID is not in the view.
		if (View->NameToParameter.Find(NameHash, [&](const FParameter& Other) { return Other.Name == Name; }, View->Parameters) != -1 ||
			(bMayRepeatGuids && View->GuidToParameter.Find(GuidHash, [&](const FParameter& Other) { return Other.Guid == Guid; }, View->Parameters) != -1))
		{
			return;
		}
		// Both tables store this index into Parameters, so entries must not be reordered or
		// removed afterwards.
		const int32 Index = View->Parameters.Add(FParameter{&OwnerRecord.Get(), Guid, Name, Parameter.Type});
		View->GuidToParameter.Add(GuidHash, Index);
		View->NameToParameter.Add(NameHash, Index);
	});
	return View;
}

const FVoxelParameterValueOverride* FVoxelParameterOverridesView::FindOverride(const FGuid& Guid) const
{
	// Interface is a raw pointer, so liveness is tested before it is used. A disabled own override
	// falls through to the inherited ones.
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
	for (const TWeakObjectPtr<UVoxelGraph>& WeakGraph : Owner->Graphs)
	{
		UVoxelGraph* Graph = WeakGraph.Get();
		if (!Graph)
		{
			continue;
		}
		// Most graphs override nothing: no need to hash the GUID for them.
		const TMap<FGuid, FVoxelParameterValueOverride>& GuidToOverride = Graph->GetParameterOverrides().GuidToValueOverride;
		if (GuidToOverride.Num() == 0)
		{
			continue;
		}
		const FVoxelParameterValueOverride* Override = GuidToOverride.Find(Guid);
		if (Override && Override->bEnable)
		{
			return Override;
		}
	}
	return nullptr;
}

bool FVoxelParameterOverridesView::HasInheritedOverrides() const
{
	// Disabled overrides count too: false proves that nothing is inherited, while true only means
	// that a lookup is worth making.
	for (const TWeakObjectPtr<UVoxelGraph>& WeakGraph : Owner->Graphs)
	{
		UVoxelGraph* Graph = WeakGraph.Get();
		if (Graph && Graph->GetParameterOverrides().GuidToValueOverride.Num() > 0)
		{
			return true;
		}
	}
	return false;
}

FVoxelPinValue FVoxelParameterOverridesView::GetValue(const FParameter& Parameter) const
{
	if (const FVoxelParameterValueOverride* Override = FindOverride(Parameter.Guid))
	{
		return Override->Value;
	}
	return FVoxelPinValue(Parameter.Type.GetExposedType());
}

FVoxelPinValue FVoxelParameterOverridesView::GetInheritedValue(const FParameter& Parameter) const
{
	// Skips the owner's own override whatever bIgnoreOwnOverrides says, which gives the value the
	// owner would see without it.
	if (const FVoxelParameterValueOverride* Override = FindInheritedOverride(Parameter.Guid))
	{
		return Override->Value;
	}
	return FVoxelPinValue(Parameter.Type.GetExposedType());
}
