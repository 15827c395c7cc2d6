/*
 * Gathers what a graph needs before it can be evaluated: its compiled form, a runtime value for
 * each parameter, and the transform it is placed with. Both public factories end in CreateImpl,
 * which settles the parameter values once, so a later change to an override calls for a new
 * environment. The dependency collector is handed to the compiled graph lookup.
 */
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelExternalParameter.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "PinValues/VoxelPinValue.h"
#include "Utilities/VoxelTransformUtilities.h"

FVoxelGraphEnvironment::FVoxelGraphEnvironment(
	const FVoxelObjectPtr& InOwner,
	const TSharedRef<const FVoxelCompiledGraph>& InCompiledGraph,
	TVoxelHashMap<FGuid, FVoxelRuntimePinValue>&& InParameterValues,
	const FTransform& InLocalToWorld,
	const bool bInIsPreviewScene)
	: Owner(InOwner)
	, CompiledGraph(InCompiledGraph)
	, ParameterValues(MoveTemp(InParameterValues))
	, LocalToWorld(InLocalToWorld)
	, LocalToWorld2D(FVoxelUtilities::MakeTransform2d(InLocalToWorld))
	, bIsPreviewScene(bInIsPreviewScene)
{
}

TSharedRef<FVoxelGraphEnvironment> FVoxelGraphEnvironment::Create(
	const FVoxelObjectPtr& Owner,
	UVoxelGraph& Graph,
	const FVoxelParameterOverrides& Overrides,
	const FTransform& LocalToWorld,
	FVoxelDependencyCollector& DependencyCollector)
{
	return CreateImpl(Owner, Graph, &Overrides, LocalToWorld, DependencyCollector);
}

TSharedPtr<FVoxelGraphEnvironment> FVoxelGraphEnvironment::CreateForOwner(
	const FVoxelObjectPtr& Owner,
	IVoxelParameterOverridesOwner& OverridesOwner,
	const FTransform& LocalToWorld,
	FVoxelDependencyCollector& DependencyCollector)
{
	// An owner may have no graph assigned. That gives a null environment without a message, so
	// callers must test the result.
	UVoxelGraph* Graph = OverridesOwner.GetGraph();
	if (!Graph)
	{
		return nullptr;
	}
	return CreateImpl(Owner, *Graph, &OverridesOwner.GetParameterOverrides(), LocalToWorld, DependencyCollector);
}

TSharedRef<FVoxelGraphEnvironment> FVoxelGraphEnvironment::CreateImpl(
	const FVoxelObjectPtr& Owner,
	UVoxelGraph& Graph,
	const FVoxelParameterOverrides* OwnerOverrides,
	const FTransform& LocalToWorld,
	FVoxelDependencyCollector& DependencyCollector)
{
	const TSharedRef<const FVoxelCompiledGraph> CompiledGraph = UVoxelGraph::GetCompiledGraph(Graph, DependencyCollector);

	// Ordered by priority: the owner's overrides come first, then those of the base graphs in the
	// order GetBaseGraphs gives them. The search below stops at the first match, so reordering
	// this list changes which value wins.
	TArray<const FVoxelParameterOverrides*, TInlineAllocator<4>> OverridesList;
	if (OwnerOverrides)
	{
		OverridesList.Add(OwnerOverrides);
	}
	for (UVoxelGraph* BaseGraph : Graph.GetBaseGraphs())
	{
		OverridesList.Add(&BaseGraph->GetParameterOverrides());
	}

	FVoxelPinValueContext Context;
	// Holds the address of the Owner argument, so this context must not outlive the call.
	Context.Data[0] = &Owner;

	TVoxelHashMap<FGuid, FVoxelRuntimePinValue> ParameterValues;
	ParameterValues.Reserve(Graph.NumParameters());
	Graph.ForeachParameter([&](const FGuid& Guid, const FVoxelParameter& Parameter)
	{
		// If a GUID comes up twice, the first parameter keeps it.
		if (ParameterValues.Contains(Guid))
		{
			return;
		}
		const FVoxelPinValue* Value = nullptr;
		for (const FVoxelParameterOverrides* Overrides : OverridesList)
		{
			const FVoxelParameterValueOverride* Override = Overrides->GuidToValueOverride.Find(Guid);
			// A disabled override is passed over, not taken as a reset to the default. If the
			// owner has 5 disabled and a base graph has 7 enabled, the result is 7; with no
			// enabled override anywhere, the default of the exposed type is used.
			if (Override && Override->bEnable)
			{
				Value = &Override->Value;
				break;
			}
		}
		const FVoxelPinValue DefaultValue(Parameter.Type.GetExposedType());
		FVoxelRuntimePinValue RuntimeValue = FVoxelRuntimePinValue::MakeFromPinValue(Parameter.Type, Value ? *Value : DefaultValue, Context);

		// An external parameter learns which graph parameter it stands for through its GUID. This
		// has to happen before the value is moved into the map; buffers are left as they are.
		const UScriptStruct* Struct = RuntimeValue.GetStruct();
		if (!RuntimeValue.GetType().IsBuffer() && Struct && Struct->IsChildOf(FVoxelExternalParameter::StaticStruct()))
		{
			// The value was made just now for this environment alone.
			static_cast<FVoxelExternalParameter*>(const_cast<void*>(RuntimeValue.GetStructMemory(FVoxelExternalParameter::StaticStruct())))->ParameterGuid = Guid;
		}
		ParameterValues.Add(Guid, MoveTemp(RuntimeValue));
	});

	return MakeShared<FVoxelGraphEnvironment>(Owner, CompiledGraph, MoveTemp(ParameterValues), LocalToWorld, false);
}
