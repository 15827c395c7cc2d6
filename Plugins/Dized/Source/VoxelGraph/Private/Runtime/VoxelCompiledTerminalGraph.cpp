#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilePasses.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode_FunctionOutput.h"
#include "Objects/VoxelVirtualStruct.h"

namespace
{
	// Per thread, so that two threads compiling at once keep their messages apart.
	thread_local FVoxelGraphCompileScope* GVoxelCurrentCompileScope = nullptr;

	bool IsGuidLess(const FGuid& A, const FGuid& B)
	{
		if (A.A != B.A) { return uint32(A.A) < uint32(B.A); }
		if (A.B != B.B) { return uint32(A.B) < uint32(B.B); }
		if (A.C != B.C) { return uint32(A.C) < uint32(B.C); }
		return uint32(A.D) < uint32(B.D);
	}

	// The GUID the serialized graph stores for the node NodeRef was made from: the node of its
	// name, when it is one of this terminal graph's own nodes (not one the compiler made, nor one
	// of a template's expansion) and still has that identifier. Null otherwise, and when the
	// stored node has no GUID.
	const FGuid* FindStoredNodeGuid(const FVoxelCompileGraph& CompileGraph, const FVoxelGraphNodeRef& NodeRef)
	{
		if (NodeRef.bIsGenerated ||
			NodeRef.TemplateInstance != 0 ||
			!(NodeRef.TerminalGraph == FVoxelObjectPtr(CompileGraph.TerminalGraph)))
		{
			return nullptr;
		}
		const FVoxelSerializedNode* SerializedNode = CompileGraph.SerializedGraph->NodeNameToNode.Find(NodeRef.EdGraphNodeName);
		if (!SerializedNode || SerializedNode->GetNodeId() != NodeRef.NodeId)
		{
			return nullptr;
		}
		const FVoxelNode* StoredNode = SerializedNode->GetNode();
		return StoredNode && StoredNode->NodeGuid.IsValid() ? &StoredNode->NodeGuid : nullptr;
	}
}

FVoxelGraphCompileScope::FVoxelGraphCompileScope(UVoxelTerminalGraph& InTerminalGraph)
	: TerminalGraph(InTerminalGraph)
	, PreviousScope(GVoxelCurrentCompileScope)
{
	GVoxelCurrentCompileScope = this;
	Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message)
	{
		Messages.Add(Message);
		bHasError |= Message->Severity == EVoxelMessageSeverity::Error;
	});
}

FVoxelGraphCompileScope::~FVoxelGraphCompileScope()
{
	Consumer.Reset();
	GVoxelCurrentCompileScope = PreviousScope;
}

FVoxelGraphCompileScope* FVoxelGraphCompileScope::GetCurrent()
{
	return GVoxelCurrentCompileScope;
}

namespace
{
	// The compile graph of TerminalGraph after translation and every compile pass; null once an
	// error was reported.
	TSharedPtr<FVoxelCompileGraph> CompileTerminalGraph(FVoxelGraphCompileScope& Scope, UVoxelTerminalGraph& TerminalGraph, const FVoxelCompilePassObserver& Observer)
	{
		const TSharedRef<FVoxelCompileGraph> CompileGraph = MakeShared<FVoxelCompileGraph>(&TerminalGraph, TerminalGraph.GetRuntime().GetSerializedGraph());
		bool bFlagA = false;
		bool bFlagB = false;
		if (!CompileGraph->TranslateSerializedGraph(bFlagA, bFlagB) || Scope.bHasError)
		{
			return nullptr;
		}
		if (!RunVoxelCompilePasses(*CompileGraph, [&] { return Scope.bHasError; }, Observer))
		{
			return nullptr;
		}
		return CompileGraph;
	}

	// The runtime form taking shape from a compiled graph's nodes. Each step returns false once an
	// error was reported, and the build stops there.
	class FRuntimeGraphBuilder
	{
	public:
		FRuntimeGraphBuilder(FVoxelGraphCompileScope& InScope, const FVoxelCompileGraph& InCompileGraph)
			: Scope(InScope)
			, CompileGraph(InCompileGraph)
		{
		}

		// Every node once: a node reference seen twice is an error. Then the nodes' own errors.
		bool CollectNodes()
		{
			TSet<FVoxelGraphNodeRef> NodeRefs;
			for (FVoxelCompileNode* Node : CompileGraph.GetNodes())
			{
				bool bAlreadyInSet = false;
				NodeRefs.Add(Node->NodeRef, &bAlreadyInSet);
				if (bAlreadyInSet)
				{
					FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Duplicated node ref {0}"), FVoxelMessageToken_NodeRef::Make(Node->NodeRef));
					continue;
				}
				CompileNodes.Add(Node);
			}
			if (Scope.bHasError)
			{
				return false;
			}
			for (const FVoxelCompileNode* Node : CompileNodes)
			{
				Node->ReportErrors();
			}
			return !Scope.bHasError;
		}

		// A copy gets a GUID of its own; a runtime node takes back the one the asset stores for its
		// node, so that whatever is keyed by a node (scatter registrations, point caches, saved
		// references to a node) names the same node in every compilation of the graph. A GUID the
		// asset gives two nodes goes to the first only.
		bool CopyNodes()
		{
			TVoxelHashSet<FGuid> StoredGuids;
			for (const FVoxelCompileNode* CompileNode : CompileNodes)
			{
				if (!CompileNode->VoxelNode)
				{
					// Pass-through nodes are all gone after the passes.
					FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Missing pin ref for {1}"), CompileNode->MakeToken(), TEXT("node"));
					return false;
				}
				if (CompileNodeToNode.Contains(CompileNode))
				{
					continue;
				}
				const TSharedPtr<FVoxelNode> Node = CompileNode->VoxelNode->MakeSharedCopy<FVoxelNode>();
				if (const FGuid* StoredGuid = FindStoredNodeGuid(CompileGraph, CompileNode->NodeRef))
				{
					bool bAlreadyInSet = false;
					StoredGuids.Add(*StoredGuid, &bAlreadyInSet);
					if (!bAlreadyInSet)
					{
						Node->NodeGuid = *StoredGuid;
					}
				}
				CompileNodeToNode.Add(CompileNode, Node);
				Nodes.Add(Node);
			}
			return true;
		}

		bool InitializeNodes()
		{
			for (int32 Index = 0; Index < CompileNodes.Num(); Index++)
			{
				const FVoxelCompileNode& CompileNode = *CompileNodes[Index];
				FVoxelNode& Node = *CompileNodeToNode.FindChecked(&CompileNode);
				FVoxelNodeRefs NodeRefs;
				NodeRefs.NodeRef = CompileNode.NodeRef;
				for (const FVoxelGraphNodeRef& MergedRef : CompileNode.MergedNodeRefs)
				{
					if (!(MergedRef == CompileNode.NodeRef) && !NodeRefs.OtherNodeRefs.Contains(MergedRef))
					{
						NodeRefs.OtherNodeRefs.Add(MergedRef);
					}
				}
				Node.InitializeRuntimeNode(Index, NodeRefs, NodeToInputRefs.FindOrAdd(&Node), NodeToOutputRefs.FindOrAdd(&Node));
				if (Scope.bHasError)
				{
					return false;
				}
			}
			return true;
		}

		// A value slot for each linked output, in node then pin order.
		bool BindOutputs()
		{
			for (const FVoxelCompileNode* CompileNode : CompileNodes)
			{
				FVoxelNode& Node = *CompileNodeToNode.FindChecked(CompileNode);
				const FVoxelOutputPinRefMap& OutputRefs = NodeToOutputRefs.FindChecked(&Node);
				for (const FVoxelCompilePin* Pin : CompileNode->OutputPins)
				{
					FVoxelOutputPinRef* const* PinRef = OutputRefs.Find(Pin->Name);
					if (!PinRef)
					{
						FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Missing pin ref for {1}"), CompileNode->MakeToken(), Pin->MakeToken());
						return false;
					}
					(*PinRef)->Type = Pin->Type;
					(*PinRef)->Node = &Node;
					(*PinRef)->ValueSlotIndex = Pin->LinkedTo.Num() > 0 ? NumPinValues++ : -1;
				}
			}
			return true;
		}

		// Each input reads its producer's slot, or holds its default value.
		bool BindInputs()
		{
			for (const FVoxelCompileNode* CompileNode : CompileNodes)
			{
				FVoxelNode& Node = *CompileNodeToNode.FindChecked(CompileNode);
				const FVoxelInputPinRefMap& InputRefs = NodeToInputRefs.FindChecked(&Node);
				for (const FVoxelCompilePin* Pin : CompileNode->InputPins)
				{
					FVoxelInputPinRef* const* FoundPinRef = InputRefs.Find(Pin->Name);
					if (!FoundPinRef)
					{
						FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Missing pin ref for {1}"), CompileNode->MakeToken(), Pin->MakeToken());
						return false;
					}
					FVoxelInputPinRef& PinRef = **FoundPinRef;
					PinRef.Type = Pin->Type;
					PinRef.Node = &Node;
					if (!(Pin->LinkedTo.Num() > 0 ? BindProducer(*Pin, PinRef) : BindDefaultValue(*Pin, PinRef)))
					{
						return false;
					}
				}
			}
			return true;
		}

		TSharedRef<FVoxelCompiledTerminalGraph> MakeResult(UVoxelTerminalGraph& TerminalGraph)
		{
			const TSharedRef<FVoxelCompiledTerminalGraph> Result = MakeShared<FVoxelCompiledTerminalGraph>();
			for (const TSharedPtr<FVoxelNode>& Node : Nodes)
			{
				if (!Node->IsQueryable())
				{
					continue;
				}
				for (const UScriptStruct* Struct = Node->GetStruct(); Struct && Struct != FVoxelNode::StaticStruct(); Struct = Cast<UScriptStruct>(Struct->GetSuperStruct()))
				{
					Result->StructToQueryableNodes.FindOrAdd(Struct).Add(Node.Get());
				}
			}
			if (TArray<const FVoxelNode*>* FunctionOutputs = Result->StructToQueryableNodes.Find(FVoxelNode_FunctionOutput::StaticStruct()))
			{
				FunctionOutputs->StableSort([](const FVoxelNode& A, const FVoxelNode& B)
				{
					return IsGuidLess(static_cast<const FVoxelNode_FunctionOutput&>(A).Guid, static_cast<const FVoxelNode_FunctionOutput&>(B).Guid);
				});
			}
			for (const TSharedPtr<FVoxelNode>& Node : Nodes)
			{
				Result->NodeSet.Add(Node.Get());
			}
			Result->TerminalGraphGuid = TerminalGraph.GetGuid();
			Result->NumNodes = Nodes.Num();
			Result->NumPinValues = NumPinValues;
			Result->Nodes = MoveTemp(Nodes);
			return Result;
		}

	private:
		FVoxelGraphCompileScope& Scope;
		const FVoxelCompileGraph& CompileGraph;
		TArray<FVoxelCompileNode*> CompileNodes;
		TVoxelHashMap<const FVoxelCompileNode*, TSharedPtr<FVoxelNode>> CompileNodeToNode;
		TArray<TSharedPtr<FVoxelNode>> Nodes;
		TVoxelHashMap<const FVoxelNode*, FVoxelInputPinRefMap> NodeToInputRefs;
		TVoxelHashMap<const FVoxelNode*, FVoxelOutputPinRefMap> NodeToOutputRefs;
		int32 NumPinValues = 0;

		// A linked input: the first link's producer, which must be one of the copied nodes.
		bool BindProducer(const FVoxelCompilePin& Pin, FVoxelInputPinRef& PinRef) const
		{
			const FVoxelCompilePin& OutputPin = *Pin.LinkedTo[0];
			const TSharedPtr<FVoxelNode>* Producer = CompileNodeToNode.Find(&OutputPin.GetNode());
			if (!Producer)
			{
				return false;
			}
			FVoxelOutputPinRef* const* ProducerPinRef = NodeToOutputRefs.FindChecked(Producer->Get()).Find(OutputPin.Name);
			if (!ProducerPinRef)
			{
				return false;
			}
			PinRef.ProducerNode = Producer->Get();
			PinRef.ProducerNodeIndex = (*Producer)->GetNodeIndex();
			PinRef.ProducerValueSlotIndex = (*ProducerPinRef)->ValueSlotIndex;
			PinRef.Metadata = (*ProducerPinRef)->Metadata;
			return true;
		}

		// An unlinked input: the pin's default, or the type's zero value where the type has none.
		static bool BindDefaultValue(const FVoxelCompilePin& Pin, FVoxelInputPinRef& PinRef)
		{
			FVoxelRuntimePinValue DefaultValue;
			if (Pin.Type.HasPinDefaultValue())
			{
				DefaultValue = FVoxelRuntimePinValue::MakeFromPinValue(Pin.Type, Pin.DefaultValue);
			}
			else
			{
				DefaultValue = FVoxelRuntimePinValue(Pin.Type);
				if (Pin.Type.IsBuffer() || Pin.Type.GetInternalType() == EVoxelPinInternalType::Struct)
				{
					DefaultValue.InitializeDefaultStruct();
				}
			}
			if (!DefaultValue.IsValid() || !DefaultValue.GetType().CanBeUsedAs(Pin.Type))
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Invalid default value"), Pin.MakeToken());
				return false;
			}
			PinRef.DefaultValue = MoveTemp(DefaultValue);
			return true;
		}
	};

	TSharedPtr<const FVoxelCompiledTerminalGraph> BuildInScope(FVoxelGraphCompileScope& Scope, UVoxelTerminalGraph& TerminalGraph, const FVoxelCompilePassObserver& Observer)
	{
		const TSharedPtr<FVoxelCompileGraph> CompileGraph = CompileTerminalGraph(Scope, TerminalGraph, Observer);
		if (!CompileGraph)
		{
			return nullptr;
		}
		FRuntimeGraphBuilder Builder(Scope, *CompileGraph);
		if (!Builder.CollectNodes() ||
			!Builder.CopyNodes() ||
			!Builder.InitializeNodes() ||
			!Builder.BindOutputs() ||
			!Builder.BindInputs())
		{
			return nullptr;
		}
		return Builder.MakeResult(TerminalGraph);
	}
}

TSharedPtr<const FVoxelCompiledTerminalGraph> FVoxelCompiledTerminalGraph::Build(
	UVoxelTerminalGraph& TerminalGraph,
	TArray<TSharedRef<FVoxelMessage>>& OutMessages,
	const FVoxelCompilePassObserver& Observer)
{
	FVoxelGraphCompileScope Scope(TerminalGraph);
	TSharedPtr<const FVoxelCompiledTerminalGraph> Result = BuildInScope(Scope, TerminalGraph, Observer);
	OutMessages = Scope.Messages;
	return Result;
}
