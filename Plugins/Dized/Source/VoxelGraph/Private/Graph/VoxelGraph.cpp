/*
 * Keeps a graph's terminal graphs and parameters in maps keyed by GUID and resolves them through a
 * chain of base graphs. Lookups walk GetBaseGraphs starting from this graph, so its own entry
 * hides a base's entry with the same GUID. The constructor adds the default main and editor
 * graphs, and PostLoad repairs both maps once the saved data is in.
 */
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Graph/VoxelGraphUniqueName.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "Messages/VoxelMessage.h"
#include "UObject/UnrealType.h"
#include "Dependencies/VoxelDependency.h"

UVoxelGraph::UVoxelGraph(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	// The GUID is kept twice, on the terminal graph and as its map key, and the two must agree;
	// after loading, FixupTerminalGraphs sets the former from the latter.
	const auto AddDefault = [&](const TCHAR* Name, const FGuid& Guid)
	{
		UVoxelTerminalGraph* TerminalGraph = ObjectInitializer.CreateDefaultSubobject<UVoxelTerminalGraph>(this, Name);
		if (TerminalGraph)
		{
			TerminalGraph->PrivateGuid = Guid;
			GuidToTerminalGraph.Add(Guid, TerminalGraph);
		}
	};
	AddDefault(TEXT("MainGraph"), MainTerminalGraphGuid);
	AddDefault(TEXT("EditorGraph"), EditorTerminalGraphGuid);
	Dependency = FVoxelDependency::Create(GetPathName());
}

// Accepts a base that closes a loop: GetBaseGraphs detects that when it walks the chain. Setting
// the current base again keeps the compiled graph.
void UVoxelGraph::SetBaseGraph(UVoxelGraph* NewBaseGraph)
{
	if (PrivateBaseGraph == NewBaseGraph)
	{
		return;
	}
	PrivateBaseGraph = NewBaseGraph;
	InvalidateCompiledGraph();
}

void UVoxelGraph::PostInitProperties()
{
	Super::PostInitProperties();
	FixupParameterOverrides();
}

void UVoxelGraph::PostLoad()
{
	Super::PostLoad();
	FixupTerminalGraphs();
	FixupParameters();
	// PostInitProperties already did this, but before the saved data was read. It comes last here,
	// when the parameters have their final types.
	FixupParameterOverrides();
}

// Works in passes: drop or replace unusable entries, give each entry a valid key, copy the keys to
// the graphs, then fix up each graph. Fixup thus runs with the map complete and the GUIDs final.
void UVoxelGraph::FixupTerminalGraphs()
{
	for (auto It = GuidToTerminalGraph.CreateIterator(); It; ++It)
	{
		UVoxelTerminalGraph* TerminalGraph = It.Value();
		if (!TerminalGraph)
		{
			It.RemoveCurrent();
			continue;
		}
		if (TerminalGraph->GetOuter() == this)
		{
			continue;
		}

		// A graph made from a template refers to the template's editor graph: it gets its own.
		const UObject* OtherOuter = TerminalGraph->GetOuter();
		if (TerminalGraph->GetGuid() == EditorTerminalGraphGuid &&
			OtherOuter &&
			OtherOuter->HasAnyFlags(EObjectFlags(RF_ClassDefaultObject | RF_DefaultSubObject)))
		{
			UVoxelTerminalGraph* EditorGraph = NewObject<UVoxelTerminalGraph>(this, TEXT("EditorGraph"), RF_Transactional);
			if (EditorGraph && EditorGraph->GetOuter() == this)
			{
				EditorGraph->PrivateGuid = EditorTerminalGraphGuid;
				It.Value() = EditorGraph;
				continue;
			}
		}
		It.RemoveCurrent();
	}

	// A key cannot be edited inside the map without breaking its hash, so the entries are copied
	// out and added again, with a new GUID in place of an invalid key.
	TArray<TPair<FGuid, UVoxelTerminalGraph*>> Pairs;
	for (const auto& It : GuidToTerminalGraph)
	{
		Pairs.Add({It.Key.IsValid() ? It.Key : FGuid::NewGuid(), It.Value.Get()});
	}
	GuidToTerminalGraph.Reset();
	for (const TPair<FGuid, UVoxelTerminalGraph*>& Pair : Pairs)
	{
		GuidToTerminalGraph.Add(Pair.Key, Pair.Value);
	}

	for (const auto& It : GuidToTerminalGraph)
	{
		It.Value->PrivateGuid = It.Key;
	}
	for (const auto& It : GuidToTerminalGraph)
	{
		// The engine may not have post-loaded this object yet, and Fixup should see its loaded
		// state. The call does nothing if that has already happened.
		It.Value->ConditionalPostLoad();
		It.Value->Fixup();
	}
	GuidToTerminalGraph.Compact();
}

// The order of the type checks matters. A plain buffer of FVoxelCurve first becomes FVoxelCurve
// and then FVoxelRuntimeCurveRef, and an inner type that is invalid still ends up as float.
void UVoxelGraph::FixupParameters()
{
	GuidToParameter.Compact();

	// Shared by the whole loop, but filled from this graph only: names used in base graphs are not
	// considered.
	TSet<FName> Names;
	for (auto& It : GuidToParameter)
	{
		FVoxelParameter& Parameter = It.Value;
		// A plain buffer parameter is the uniform value broadcast; only arrays are their own type.
		if (Parameter.Type.IsBuffer() && !Parameter.Type.IsBufferArray())
		{
			Parameter.Type = Parameter.Type.GetInnerType();
		}
		if (!Parameter.Type.IsValid())
		{
			Parameter.Type = FVoxelPinType::Make<float>();
		}
		if (!Parameter.Type.IsBuffer() && Parameter.Type == FVoxelPinType::Make<FVoxelCurve>())
		{
			Parameter.Type = FVoxelPinType::Make<FVoxelRuntimeCurveRef>();
		}
		VoxelGraphUniqueName::MakeUnique(Parameter.Name, Names, TEXT("Parameter"));
	}
}

// Returns this graph first, then its bases from nearest to farthest: C based on B based on A gives
// C, B, A. The result is never empty.
TArray<UVoxelGraph*, TInlineAllocator<1>> UVoxelGraph::GetBaseGraphs() const
{
	UVoxelGraph* This = const_cast<UVoxelGraph*>(this);
	TArray<UVoxelGraph*, TInlineAllocator<1>> Result;
	Result.Add(This);
	if (!PrivateBaseGraph)
	{
		return Result;
	}

	TSet<UVoxelGraph*> Visited;
	Visited.Add(This);
	for (UVoxelGraph* Graph = PrivateBaseGraph; Graph; Graph = Graph->PrivateBaseGraph)
	{
		// If A is based on B and B on A, the walk from A reaches A again: the error lists A and B,
		// and the result is A alone, so nothing is inherited. Visited starts with this graph,
		// which also catches a graph based on itself.
		if (Visited.Contains(Graph))
		{
			FString List;
			for (const UVoxelGraph* VisitedGraph : Result)
			{
				List += (List.IsEmpty() ? TEXT("") : TEXT(", ")) + VisitedGraph->GetPathName();
			}
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Hierarchy loop detected: {0}"), List);

			Result.Reset();
			Result.Add(This);
			return Result;
		}
		Visited.Add(Graph);
		Result.Add(Graph);
	}
	return Result;
}

bool UVoxelGraph::HasMainTerminalGraph() const
{
	return GuidToTerminalGraph.Contains(MainTerminalGraphGuid);
}

// Creates the main graph if there is none, so a call can change the map. TerminalGraph refers to
// the map's own slot, and assigning to it stores the new object.
UVoxelTerminalGraph& UVoxelGraph::GetMainTerminalGraph()
{
	TObjectPtr<UVoxelTerminalGraph>& TerminalGraph = GuidToTerminalGraph.FindOrAdd(MainTerminalGraphGuid);
	if (!TerminalGraph)
	{
		TerminalGraph = NewObject<UVoxelTerminalGraph>(this, TEXT("MainGraph"), RF_Transactional);
	}
	if (!TerminalGraph)
	{
		// A loaded object of another class holds the name.
		TerminalGraph = NewObject<UVoxelTerminalGraph>(this, NAME_None, RF_Transactional);
	}
	check(TerminalGraph);
	return *TerminalGraph;
}

UVoxelTerminalGraph* UVoxelGraph::FindMainTerminalGraphInHierarchy()
{
	for (UVoxelGraph* Graph : GetBaseGraphs())
	{
		// Asked first because GetMainTerminalGraph would create a graph in the first one visited,
		// and a base's main graph would never be found.
		if (Graph->HasMainTerminalGraph())
		{
			return &Graph->GetMainTerminalGraph();
		}
	}
	return nullptr;
}

// Searches this graph only, not its bases. An invalid GUID means not found.
FGuid UVoxelGraph::FindTerminalGraphGuid(const UVoxelTerminalGraph* TerminalGraph) const
{
	FGuid Result;
	for (const auto& It : GuidToTerminalGraph)
	{
		if (It.Value == TerminalGraph)
		{
			Result = It.Key;
		}
	}
	return Result;
}

UVoxelTerminalGraph* UVoxelGraph::FindTerminalGraph(const FGuid& Guid) const
{
	for (const UVoxelGraph* Graph : GetBaseGraphs())
	{
		const TObjectPtr<UVoxelTerminalGraph>* TerminalGraph = Graph->GuidToTerminalGraph.Find(Guid);
		// A null entry counts as absent, so the search goes on to the next base.
		if (TerminalGraph && *TerminalGraph)
		{
			return *TerminalGraph;
		}
	}
	return nullptr;
}

TSet<FGuid> UVoxelGraph::GetTerminalGraphGuids() const
{
	TSet<FGuid> Result;
	for (const UVoxelGraph* Graph : GetBaseGraphs())
	{
		for (const auto& It : Graph->GuidToTerminalGraph)
		{
			if (It.Key.IsValid() && It.Value)
			{
				Result.Add(It.Key);
			}
		}
	}
	return Result;
}

// The result points into the owning graph's map and must not be kept across changes to that map.
const FVoxelParameter* UVoxelGraph::FindParameter(const FGuid& Guid) const
{
	for (const UVoxelGraph* Graph : GetBaseGraphs())
	{
		if (const FVoxelParameter* Parameter = Graph->GuidToParameter.Find(Guid))
		{
			return Parameter;
		}
	}
	return nullptr;
}

int32 UVoxelGraph::NumParameters() const
{
	int32 Num = 0;
	for (const UVoxelGraph* Graph : GetBaseGraphs())
	{
		Num += Graph->GuidToParameter.Num();
	}
	return Num;
}

TSet<FGuid> UVoxelGraph::GetParameterGuids() const
{
	TSet<FGuid> Result;
	ForeachParameter([&](const FGuid& Guid, const FVoxelParameter&)
	{
		Result.Add(Guid);
	});
	return Result;
}

// Goes through the chain backwards, so inherited parameters come before own ones: A, B, C for C
// based on B based on A. Lambda must not add or remove parameters, as it runs while the map is
// iterated.
void UVoxelGraph::ForeachParameter(const TFunctionRef<void(const FGuid&, const FVoxelParameter&)> Lambda) const
{
	const TArray<UVoxelGraph*, TInlineAllocator<1>> BaseGraphs = GetBaseGraphs();
	for (int32 Index = BaseGraphs.Num() - 1; Index >= 0; --Index)
	{
		for (const auto& It : BaseGraphs[Index]->GuidToParameter)
		{
			Lambda(It.Key, It.Value);
		}
	}
}

// True only for parameters declared in this graph; inherited ones, which FindParameter would find,
// give false.
bool UVoxelGraph::ShouldForceEnableOverride(const FGuid& Guid) const
{
	return GuidToParameter.Contains(Guid);
}

FProperty* UVoxelGraph::GetParameterOverridesProperty() const
{
	static FProperty* Property = FindFProperty<FProperty>(StaticClass(), TEXT("ParameterOverrides"));
	return Property;
}
