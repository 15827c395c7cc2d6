/*
 * Runs calls from one graph into another: a function of a graph, a function of a library, or the
 * main graph of a parent. FixupCallPins rebuilds the node's pins from the callee, Initialize turns
 * them into pin references, and InitializeCall maps value slots to entries of CallOutputs, so it
 * has to follow Initialize. Execute then finds the compiled callee, opens a child query for it and
 * queues a copy of the requested output into the caller's slot. When a call can't be started,
 * Execute ends in FillMissingOutputs.
 */
#include "Nodes/VoxelCallFunctionNodes.h"
#include "Nodes/VoxelNode_FunctionOutput.h"
#include "Nodes/VoxelOutputNode.h"
#include "FunctionLibraries/VoxelFunctionRecursion.h"
#include "Graph/VoxelFunctionLibraryAsset.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"

namespace
{
	void RemoveAllPins(FVoxelNode& Node)
	{
		// The names are held in a separate array, because RemovePin changes the node's pins during
		// the loop.
		const TArray<FName> Names = Node.GetDeclaredPinNames();
		for (const FName Name : Names)
		{
			Node.RemovePin(Name);
		}
	}

	// One pin per function input, then one per function output, named by their GUIDs.
	void CreateFunctionPins(FVoxelNode& Node, UVoxelTerminalGraph* TerminalGraph)
	{
		// Old pins go first, so a callee that can't be found leaves the node with no pins at all.
		RemoveAllPins(Node);
		if (!TerminalGraph)
		{
			return;
		}
		for (const FGuid& Guid : TerminalGraph->GetAllFunctionInputGuids())
		{
			if (const FVoxelGraphFunctionInput* Input = TerminalGraph->FindInput(Guid))
			{
				Node.CreateInputPin(Input->Type, FVoxelNode_CallFunction::MakePinName(Guid));
			}
		}
		for (const FGuid& Guid : TerminalGraph->GetAllFunctionOutputGuids())
		{
			if (const FVoxelGraphFunctionOutput* Output = TerminalGraph->FindOutput(Guid))
			{
				Node.CreateOutputPin(Output->Type, FVoxelNode_CallFunction::MakePinName(Guid));
			}
		}
	}

	// The main graphs whose compilation a parent call's pin fixup started on this thread: a chain
	// of parent calls that comes back to one of them reads that graph as it is stored instead of
	// compiling it again without end.
	thread_local TArray<const UVoxelTerminalGraph*, TInlineAllocator<4>> GParentGraphsBeingCompiled;
}

FName FVoxelNode_CallFunction::MakePinName(const FGuid& Guid)
{
	// Eight zero-padded digits per word make the name exactly 32 characters long, as ParsePinName
	// requires. A word of 255 becomes 000000FF.
	return FName(*FString::Printf(TEXT("%08X%08X%08X%08X"), uint32(Guid.A), uint32(Guid.B), uint32(Guid.C), uint32(Guid.D)));
}

bool FVoxelNode_CallFunction::ParsePinName(const FName Name, FGuid& OutGuid)
{
	// The number of a name would be shown as a suffix: such a name is no GUID.
	if (Name.GetNumber() != 0)
	{
		return false;
	}
	const FString Text = Name.ToString();
	if (Text.Len() != 32)
	{
		return false;
	}
	uint32 Words[4] = {};
	for (int32 Index = 0; Index < 32; Index++)
	{
		const TCHAR Char = Text[Index];
		uint32 Digit = 0;
		if (Char >= TEXT('0') && Char <= TEXT('9'))
		{
			Digit = Char - TEXT('0');
		}
		else if (Char >= TEXT('A') && Char <= TEXT('F'))
		{
			Digit = Char - TEXT('A') + 10;
		}
		else
		{
			return false;
		}
		// Digits 0 to 7 build the first word, 8 to 15 the second, and so on. The shift makes room
		// for the new digit: F and then F gives 15 and then 15 * 16 + 15 = 255.
		Words[Index / 8] = (Words[Index / 8] << 4) | Digit;
	}
	OutGuid = FGuid(Words[0], Words[1], Words[2], Words[3]);
	return true;
}

bool FVoxelNode_CallFunction::IsGuidLess(const FGuid& A, const FGuid& B)
{
	// Words are compared from A to D and the first difference decides. ExecuteCall pairs outputs
	// by position, so this order has to agree with that of the callee's output nodes.
	if (A.A != B.A) { return uint32(A.A) < uint32(B.A); }
	if (A.B != B.B) { return uint32(A.B) < uint32(B.B); }
	if (A.C != B.C) { return uint32(A.C) < uint32(B.C); }
	return uint32(A.D) < uint32(B.D);
}

void FVoxelNode_CallFunction::Initialize(FVoxelPinRefInitializer& Initializer)
{
	const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& NameToPin = GetNameToPin();
	GuidToInputPinRef.Reserve(NameToPin.Num());
	// The initializer keeps pointers to the output references: the array never grows afterwards.
	CallOutputs.Reset(NameToPin.Num());
	for (const auto& It : NameToPin)
	{
		FGuid Guid;
		// Pins not named by a GUID are no part of the call and get no reference here.
		if (!ParsePinName(It.Key, Guid))
		{
			continue;
		}
		if (It.Value->bIsInput)
		{
			if (GuidToInputPinRef.Contains(Guid))
			{
				continue;
			}
			// Allocated on its own, so the reference keeps its address when the map grows.
			const TSharedRef<FVoxelInputPinRef> PinRef = MakeShared<FVoxelInputPinRef>();
			PinRef->Name = It.Key;
			Initializer.InitializeInputPinRef(*PinRef);
			GuidToInputPinRef.Add(Guid, PinRef);
		}
		else
		{
			FCallOutput& Output = CallOutputs.Emplace_GetRef();
			Output.Guid = Guid;
			Output.PinRef.Name = It.Key;
		}
	}
	if (CallOutputs.Num() >= 2)
	{
		CallOutputs.Sort([](const FCallOutput& A, const FCallOutput& B) { return IsGuidLess(A.Guid, B.Guid); });
	}
	// Registered only after the sort: sorting moves the entries, and pointers taken earlier would
	// end up at the wrong output.
	for (FCallOutput& Output : CallOutputs)
	{
		Initializer.InitializeOutputPinRef(Output.PinRef);
	}
}

void FVoxelNode_CallFunction::InitializeCall(FVoxelDependencyCollector&)
{
	OutputIndexToCallOutput.Reset();
	for (int32 Index = 0; Index < CallOutputs.Num(); Index++)
	{
		const int32 ValueSlot = CallOutputs[Index].PinRef.ValueSlotIndex;
		// A slot index of -1 means the output has no slot, so it can't be requested. If two
		// outputs shared a slot, the first would keep it.
		if (ValueSlot != -1 && !OutputIndexToCallOutput.Contains(ValueSlot))
		{
			OutputIndexToCallOutput.Add(ValueSlot, Index);
		}
	}
}

void FVoxelNode_CallFunction::ReportCallError(const TCHAR* Format) const
{
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
}

const FVoxelCompiledGraph* FVoxelNode_CallFunction::PinCompiledGraph(FVoxelGraphQuery& Query, const TWeakPtr<const FVoxelCompiledGraph>& CompiledGraph, const UVoxelGraph* Callee)
{
	// The weak pointer may have expired since InitializeCall; the callee is then asked for its
	// current compiled form.
	TSharedPtr<const FVoxelCompiledGraph> Pinned = CompiledGraph.Pin();
	if (!Pinned && Callee)
	{
		Pinned = Callee->FindCompiledGraph();
	}
	if (!Pinned)
	{
		return nullptr;
	}
	// The child query keeps raw pointers into the form: it must outlive the context.
	return Query.Context.New<TSharedPtr<const FVoxelCompiledGraph>>(MoveTemp(Pinned)).Get();
}

FVoxelGraphQuery* FVoxelNode_CallFunction::FindChildQuery(FVoxelGraphQuery& Query, const FVoxelCompiledGraph* CompiledGraph, const FGuid& TerminalGraphGuid) const
{
	// The map stores pointers, so both a missing entry and a null entry count as not found.
	const FVoxelCompiledTerminalGraph* const* Callee = CompiledGraph ? CompiledGraph->GuidToCompiledTerminalGraph.Find(TerminalGraphGuid) : nullptr;
	if (!Callee || !*Callee)
	{
		ReportCallError(TEXT("{0}: Failed to find function"));
		return nullptr;
	}
	return &Query.FindOrAddChildQuery(CompiledGraph, *Callee, FVoxelGraphQueryCaller{this, &Query});
}

bool FVoxelNode_CallFunction::ExecuteCall(FVoxelGraphQuery& Query, const int32 OutputIndex, const FVoxelCompiledGraph* CompiledGraph, const FGuid& FunctionGuid) const
{
	// An output that already has a value needs no further call and counts as success.
	if (Query.Values[OutputIndex].IsValid())
	{
		return true;
	}
	FVoxelGraphQuery* ChildQuery = FindChildQuery(Query, CompiledGraph, FunctionGuid);
	if (!ChildQuery)
	{
		return false;
	}

	// Outputs are matched by position in the two GUID-sorted lists: a function whose outputs
	// changed since this node's pins were made is caught here.
	const TArray<const FVoxelNode*>* FunctionOutputs = ChildQuery->CompiledTerminalGraph->StructToQueryableNodes.Find(FVoxelNode_FunctionOutput::StaticStruct());
	// A missing list counts as zero outputs. Equal counts also keep the index used below within
	// FunctionOutputs.
	if ((FunctionOutputs ? FunctionOutputs->Num() : 0) != CallOutputs.Num())
	{
		ReportCallError(TEXT("{0}: Outdated function call: missing function output"));
		return false;
	}
	const int32* CallOutputIndex = OutputIndexToCallOutput.Find(OutputIndex);
	if (!CallOutputIndex)
	{
		ReportCallError(TEXT("{0}: Invalid output pin queried"));
		return false;
	}
	const FVoxelNode_FunctionOutput& FunctionOutput = static_cast<const FVoxelNode_FunctionOutput&>(*(*FunctionOutputs)[*CallOutputIndex]);
	// Equal counts don't prove equal outputs: if one output was removed and another added, the
	// count passes and the GUIDs differ here.
	if (FunctionOutput.Guid != CallOutputs[*CallOutputIndex].Guid)
	{
		ReportCallError(TEXT("{0}: Outdated function call"));
		return false;
	}
	return StartCall(Query, *ChildQuery, *CallOutputIndex, FunctionOutput.ValuePin);
}

bool FVoxelNode_CallFunction::ExecuteParentCall(FVoxelGraphQuery& Query, const int32 OutputIndex, const FVoxelCompiledGraph* CompiledGraph) const
{
	if (Query.Values[OutputIndex].IsValid())
	{
		return true;
	}
	FVoxelGraphQuery* ChildQuery = FindChildQuery(Query, CompiledGraph, MainTerminalGraphGuid);
	if (!ChildQuery)
	{
		return false;
	}

	const TArray<const FVoxelNode*>* OutputNodes = ChildQuery->CompiledTerminalGraph->StructToQueryableNodes.Find(FVoxelOutputNode::StaticStruct());
	// Exactly one output node is required, because the requested value is looked up among the
	// inputs of that single node.
	if (!OutputNodes || OutputNodes->IsEmpty())
	{
		ReportCallError(TEXT("{0}: Outdated function call: missing parent output node"));
		return false;
	}
	if (OutputNodes->Num() > 1)
	{
		ReportCallError(TEXT("{0}: Outdated function call: multiple parent output nodes"));
		return false;
	}
	const int32* CallOutputIndex = OutputIndexToCallOutput.Find(OutputIndex);
	if (!CallOutputIndex)
	{
		ReportCallError(TEXT("{0}: Invalid output pin queried"));
		return false;
	}
	const FVoxelOutputNode& OutputNode = static_cast<const FVoxelOutputNode&>(*(*OutputNodes)[0]);
	// Parent outputs are matched by pin name and not by position, so CallOutputs needs no sorting
	// for this kind of call.
	FVoxelInputPinRef* const* Source = OutputNode.NameToInputPinRef.Find(CallOutputs[*CallOutputIndex].PinRef.Name);
	if (!Source || !*Source)
	{
		ReportCallError(TEXT("{0}: Outdated parent call"));
		return false;
	}
	return StartCall(Query, *ChildQuery, *CallOutputIndex, **Source);
}

bool FVoxelNode_CallFunction::StartCall(FVoxelGraphQuery& Query, FVoxelGraphQuery& ChildQuery, const int32 CallOutputIndex, const FVoxelInputPinRef& Source) const
{
	FVoxelGraphContext& Context = Query.Context;
	// Counts the calls of this node that have started in this context but not yet copied their
	// result. With a limit of 3, calls pass at counts 0, 1 and 2, and a fourth is refused while
	// those three are pending.
	int32& NumCalls = Context.CallCounts.FindOrAdd(this);
	// Read at every call, so that a change applies to the next one.
	if (NumCalls >= GVoxelMaxRecursionDepth)
	{
		ReportCallError(TEXT("{0}: Max recursion depth reached"));
		return false;
	}
	// Raised only after the limit check, so a refused call leaves the count alone. The queued task
	// below lowers it again.
	NumCalls++;

	// The callee's producer and everything it queues run before the copy below.
	if (Source.NeedsCompute(ChildQuery))
	{
		Source.QueueComputeUpstream(ChildQuery);
	}
	// Only the address is taken now; the value behind it is read when the task runs, after the
	// callee has filled it.
	const FVoxelRuntimePinValue* Value = &Source.GetValue(ChildQuery);
	Context.QueueTask([this, &Query, CallOutputIndex, Value]
	{
		// The entry may have moved as the map grew: found again.
		Query.Context.CallCounts.FindChecked(this)--;
		const FVoxelOutputPinRef& PinRef = CallOutputs[CallOutputIndex].PinRef;
		// Checked after the decrement, so the count stays balanced even when there is no slot to
		// write.
		if (PinRef.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelRuntimePinValue& Slot = Query.Values[PinRef.ValueSlotIndex];
		Slot = *Value;
		// The copy brings the callee's type along, so the type of this node's own pin is set
		// afterwards.
		Slot.SetType(PinRef.Type);
	});
	return true;
}

void FVoxelNode_CallMemberFunction::FixupCallPins(UVoxelGraph* OwnerGraph)
{
	// The nested call passes ContextOverride itself, so this test fails the second time and the
	// recursion stops after one step.
	if (ContextOverride && ContextOverride != OwnerGraph)
	{
		FixupCallPins(ContextOverride);
		return;
	}
	CreateFunctionPins(*this, OwnerGraph ? OwnerGraph->FindTerminalGraph(Guid) : nullptr);
}

void FVoxelNode_CallMemberFunction::InitializeCall(FVoxelDependencyCollector& DependencyCollector)
{
	FVoxelNode_CallFunction::InitializeCall(DependencyCollector);
	// Without an override the function belongs to the graph being run, and Execute takes the
	// compiled graph from the query.
	if (ContextOverride)
	{
		CachedCompiledGraph = UVoxelGraph::GetCompiledGraph(*ContextOverride, DependencyCollector);
	}
}

void FVoxelNode_CallMemberFunction::Execute(FVoxelGraphQuery& Query, const int32 ValueSlot) const
{
	const FVoxelCompiledGraph* CompiledGraph = Query.CompiledGraph;
	if (ContextOverride)
	{
		CompiledGraph = PinCompiledGraph(Query, CachedCompiledGraph, ContextOverride.Get());
		if (!CompiledGraph)
		{
			ReportCallError(TEXT("{0}: Failed to compile function"));
			FillMissingOutputs(Query);
			return;
		}
	}
	if (!ExecuteCall(Query, ValueSlot, CompiledGraph, Guid))
	{
		FillMissingOutputs(Query);
	}
}

void FVoxelNode_CallExternalFunction::FixupCallPins(UVoxelGraph*)
{
	CreateFunctionPins(*this, FunctionLibrary ? FunctionLibrary->GetGraph().FindTerminalGraph(Guid) : nullptr);
}

void FVoxelNode_CallExternalFunction::InitializeCall(FVoxelDependencyCollector& DependencyCollector)
{
	FVoxelNode_CallFunction::InitializeCall(DependencyCollector);
	if (FunctionLibrary)
	{
		CachedCompiledGraph = UVoxelGraph::GetCompiledGraph(FunctionLibrary->GetGraph(), DependencyCollector);
	}
}

void FVoxelNode_CallExternalFunction::Execute(FVoxelGraphQuery& Query, const int32 ValueSlot) const
{
	if (!FunctionLibrary)
	{
		ReportCallError(TEXT("{0}: FunctionLibrary is null"));
		FillMissingOutputs(Query);
		return;
	}
	const FVoxelCompiledGraph* CompiledGraph = PinCompiledGraph(Query, CachedCompiledGraph, &FunctionLibrary->GetGraph());
	if (!CompiledGraph)
	{
		ReportCallError(TEXT("{0}: Failed to compile function"));
		FillMissingOutputs(Query);
		return;
	}
	if (!ExecuteCall(Query, ValueSlot, CompiledGraph, Guid))
	{
		FillMissingOutputs(Query);
	}
}

// The pins mirror the parent's output node: what that node takes as inputs, this node offers as
// outputs under the same names.
void FVoxelNode_CallParentMainGraph::FixupCallPins(UVoxelGraph*)
{
	RemoveAllPins(*this);
	if (!ContextOverride || !ContextOverride->HasMainTerminalGraph())
	{
		return;
	}
	UVoxelTerminalGraph& MainGraph = ContextOverride->GetMainTerminalGraph();
	UVoxelTerminalGraphRuntime& Runtime = MainGraph.GetRuntime();
	if (!GParentGraphsBeingCompiled.Contains(&MainGraph))
	{
		GParentGraphsBeingCompiled.Add(&MainGraph);
		// The parent is brought up to date before its serialized graph is read, since the pins are
		// copied from there.
		Runtime.EnsureIsCompiled(false);
		// Nested fixups add and remove their entries in pairs, so the last entry is again the one
		// added above.
		GParentGraphsBeingCompiled.Pop();
	}
	const FVoxelSerializedGraph& SerializedGraph = Runtime.GetSerializedGraph();
	const FVoxelSerializedNode* OutputNode = SerializedGraph.NodeNameToNode.Find(SerializedGraph.OutputNodeName);
	if (!OutputNode)
	{
		return;
	}
	for (const auto& [Name, Pin] : OutputNode->InputPins)
	{
		CreateOutputPin(Pin.Type, Name);
	}
}

void FVoxelNode_CallParentMainGraph::InitializeCall(FVoxelDependencyCollector& DependencyCollector)
{
	FVoxelNode_CallFunction::InitializeCall(DependencyCollector);
	if (ContextOverride)
	{
		CachedCompiledGraph = UVoxelGraph::GetCompiledGraph(*ContextOverride, DependencyCollector);
	}
}

// Replaces the base version because these pins carry the parent's pin names, not GUIDs, and
// FixupCallPins creates outputs only. Space for all pins is reserved first, so the entries don't
// move once their references are registered.
void FVoxelNode_CallParentMainGraph::Initialize(FVoxelPinRefInitializer& Initializer)
{
	const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& NameToPin = GetNameToPin();
	CallOutputs.Reset(NameToPin.Num());
	for (const auto& It : NameToPin)
	{
		if (!It.Value->bIsInput)
		{
			CallOutputs.Emplace_GetRef().PinRef.Name = It.Key;
		}
	}
	for (FCallOutput& Output : CallOutputs)
	{
		Initializer.InitializeOutputPinRef(Output.PinRef);
	}
}

void FVoxelNode_CallParentMainGraph::Execute(FVoxelGraphQuery& Query, const int32 ValueSlot) const
{
	const FVoxelCompiledGraph* CompiledGraph = PinCompiledGraph(Query, CachedCompiledGraph, ContextOverride.Get());
	if (!CompiledGraph)
	{
		ReportCallError(TEXT("{0}: Failed to compile function"));
		FillMissingOutputs(Query);
		return;
	}
	if (!ExecuteParentCall(Query, ValueSlot, CompiledGraph))
	{
		FillMissingOutputs(Query);
	}
}
