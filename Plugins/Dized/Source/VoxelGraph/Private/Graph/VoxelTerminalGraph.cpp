/*
 * Keeps a terminal graph's GUID, member names and member types consistent, and looks up function
 * inputs and outputs across the graph hierarchy. The owning graph's map decides the GUID; the copy
 * held here is a cache. Terminal graphs stored under the same GUID in the base graphs form one
 * chain, and the lookups walk that chain.
 */
#include "Graph/VoxelTerminalGraph.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelGraphUniqueName.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"

UVoxelTerminalGraph::UVoxelTerminalGraph(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	Runtime = ObjectInitializer.CreateDefaultSubobject<UVoxelTerminalGraphRuntime>(this, TEXT("Runtime"));
	// RF_Public lets objects in other packages refer to this one and its runtime.
	SetFlags(RF_Public);
	Runtime->SetFlags(RF_Public);
}

UVoxelGraph* UVoxelTerminalGraph::GetOuterGraph() const
{
	return Cast<UVoxelGraph>(GetOuter());
}

void UVoxelTerminalGraph::PostLoad()
{
	Super::PostLoad();

	UVoxelGraph* Graph = GetOuterGraph();
	if (!Graph)
	{
		return;
	}
	// The owning graph must finish loading first, because the GUID lookup below reads its map. The
	// call does nothing if that has already happened.
	Graph->ConditionalPostLoad();
	// Left as loaded when its graph does not store it.
	if (!Graph->FindTerminalGraphGuid(this).IsValid())
	{
		return;
	}
	Fixup();
}

FGuid UVoxelTerminalGraph::GetGuid()
{
	const UVoxelGraph* Graph = GetOuterGraph();
	if (!Graph)
	{
		return PrivateGuid;
	}
	const TObjectPtr<UVoxelTerminalGraph>* Stored = Graph->GetGuidToTerminalGraph().Find(PrivateGuid);
	// The cached GUID is trusted only while the map still holds this very object under it.
	// Otherwise the map is searched for this object and the cache refreshed.
	if (Stored && *Stored == this)
	{
		return PrivateGuid;
	}
	PrivateGuid = Graph->FindTerminalGraphGuid(this);
	return PrivateGuid;
}

void UVoxelTerminalGraph::Fixup()
{
	if (const UVoxelGraph* Graph = GetOuterGraph())
	{
		PrivateGuid = Graph->FindTerminalGraphGuid(this);
	}

	for (auto& It : GuidToFunctionInput)
	{
		// Brings each stored default in line with the input's current type, which may have changed
		// since it was saved.
		It.Value.DefaultPinValue.Fixup(It.Value.Type.GetExposedType());
	}

	// Unique within each map: an input and an output may share a name.
	const auto FixupMembers = [](auto& GuidToMember)
	{
		// A new set for each call keeps the three maps independent. Two unnamed members of one map
		// become MyMember and MyMember_0.
		TSet<FName> Names;
		for (auto& It : GuidToMember)
		{
			FVoxelGraphProperty& Member = It.Value;
			if (!Member.Type.IsBuffer() && Member.Type == FVoxelPinType::Make<FVoxelCurve>())
			{
				Member.Type = FVoxelPinType::Make<FVoxelRuntimeCurveRef>();
			}
			VoxelGraphUniqueName::MakeUnique(Member.Name, Names, TEXT("MyMember"));
		}
	};
	FixupMembers(GuidToFunctionInput);
	FixupMembers(GuidToFunctionOutput);
	FixupMembers(GuidToLocalVariable);
}

TSet<UVoxelTerminalGraph*, DefaultKeyFuncs<UVoxelTerminalGraph*>, TInlineSetAllocator<16>> UVoxelTerminalGraph::GetBaseTerminalGraphs()
{
	TSet<UVoxelTerminalGraph*, DefaultKeyFuncs<UVoxelTerminalGraph*>, TInlineSetAllocator<16>> Result;
	const UVoxelGraph* Graph = GetOuterGraph();
	if (!Graph)
	{
		// Without an owning graph there is no hierarchy to search, so the chain is this object
		// alone.
		Result.Add(this);
		return Result;
	}
	const FGuid Guid = GetGuid();
	for (const UVoxelGraph* BaseGraph : Graph->GetBaseGraphs())
	{
		const TObjectPtr<UVoxelTerminalGraph>* TerminalGraph = BaseGraph->GetGuidToTerminalGraph().Find(Guid);
		// A base graph that lacks this GUID, or stores null under it, adds nothing.
		if (TerminalGraph && *TerminalGraph)
		{
			Result.Add(*TerminalGraph);
		}
	}
	return Result;
}

const FVoxelGraphFunctionInput* UVoxelTerminalGraph::FindInput(const FGuid& Guid)
{
	for (UVoxelTerminalGraph* TerminalGraph : GetBaseTerminalGraphs())
	{
		if (const FVoxelGraphFunctionInput* Input = TerminalGraph->GuidToFunctionInput.Find(Guid))
		{
			// The pointer leads into the map of whichever terminal graph matched first, so it must
			// not be kept across changes to that map.
			return Input;
		}
	}
	return nullptr;
}

const FVoxelGraphFunctionOutput* UVoxelTerminalGraph::FindOutput(const FGuid& Guid)
{
	for (UVoxelTerminalGraph* TerminalGraph : GetBaseTerminalGraphs())
	{
		if (const FVoxelGraphFunctionOutput* Output = TerminalGraph->GuidToFunctionOutput.Find(Guid))
		{
			return Output;
		}
	}
	return nullptr;
}

TSet<FGuid> UVoxelTerminalGraph::GetAllFunctionInputGuids()
{
	// A set, so an input declared at several levels of the hierarchy is returned once.
	TSet<FGuid> Result;
	for (UVoxelTerminalGraph* TerminalGraph : GetBaseTerminalGraphs())
	{
		for (const auto& It : TerminalGraph->GuidToFunctionInput)
		{
			Result.Add(It.Key);
		}
	}
	return Result;
}

TSet<FGuid> UVoxelTerminalGraph::GetAllFunctionOutputGuids()
{
	TSet<FGuid> Result;
	for (UVoxelTerminalGraph* TerminalGraph : GetBaseTerminalGraphs())
	{
		for (const auto& It : TerminalGraph->GuidToFunctionOutput)
		{
			Result.Add(It.Key);
		}
	}
	return Result;
}
