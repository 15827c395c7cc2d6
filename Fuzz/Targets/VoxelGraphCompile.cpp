// A terminal graph's stored form, translated into a compile graph and run through the compile
// passes, as every compilation of an asset does. Whatever the bytes hold (unknown structures,
// wrong pin types, dangling, self or same-side links, cycles, names stored twice, defaults of the
// wrong type), compiling reports messages and stops in order: it never crashes or loops, and the
// compile graph it leaves keeps its links on both ends.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"
#include "KavriFuzzSerializedGraph.h"

#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilePasses.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelNode_Preview.h"

#include "Graph/VoxelSerializedGraphFixtures.h"
#include "Graph/VoxelSerializedGraphOlderForm.h"

namespace
{
	using Kavri::Fuzz::LoadSerializedGraph;
	using Kavri::Fuzz::SaveSerializedGraph;

	void CheckLinks(const FVoxelCompileGraph& Graph)
	{
		for (const FVoxelCompileNode* Node : Graph.GetNodes())
		{
			for (const FVoxelCompilePin* Pin : Node->Pins)
			{
				Kavri::Fuzz::Require(Pin->Node == Node, "a pin belongs to the node that lists it");
				for (const FVoxelCompilePin* Other : Pin->LinkedTo)
				{
					Kavri::Fuzz::Require(Other->LinkedTo.Contains(Pin), "links are stored on both ends");
				}
			}
		}
	}

	FVoxelSerializedPin& AddPin(FVoxelSerializedNode& Node, const TCHAR* Name, const FVoxelPinType& Type, const bool bIsInput)
	{
		FVoxelSerializedPin& Pin = (bIsInput ? Node.InputPins : Node.OutputPins).Add(FName(Name));
		Pin.PinName = FName(Name);
		Pin.Type = Type;
		return Pin;
	}

	FVoxelSerializedNode& AddPreviewNode(FVoxelSerializedGraph& Graph, const TCHAR* Name, const FVoxelPinType& Type)
	{
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(FName(Name));
		Node.VoxelNode.InitializeAs<FVoxelNode_Preview>();
		Node.StructName = FName(TEXT("VoxelNode_Preview"));
		Node.EdGraphNodeName = FName(Name);
		Node.EdGraphNodeTitle = FName(Name);
		AddPin(Node, TEXT("Value"), Type, true).DefaultValue = FVoxelPinValue::Make(1.5f);
		return Node;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size > size_t(MAX_int32))
	{
		return;
	}
	bool bHasErrors = false;
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { bHasErrors |= Message->Severity == EVoxelMessageSeverity::Error; });
	FVoxelSerializedGraph SerializedGraph;
	if (!LoadSerializedGraph(TConstArrayView<uint8>(Data, int32(Size)), SerializedGraph))
	{
		return;
	}

	FVoxelCompileGraph Graph(nullptr, SerializedGraph);
	bool bFlagA = false;
	bool bFlagB = false;
	const bool bTranslated = Graph.TranslateSerializedGraph(bFlagA, bFlagB);
	Kavri::Fuzz::Require(bTranslated || bHasErrors, "a failed translation says why");
	if (!bTranslated)
	{
		return;
	}
	CheckLinks(Graph);
	const bool bCompiled = RunVoxelCompilePasses(Graph, [&] { return bHasErrors; });
	Kavri::Fuzz::Require(bCompiled != bHasErrors, "the passes fail exactly when an error was reported");
	CheckLinks(Graph);
	for (const FVoxelCompileNode* Node : Graph.GetNodes())
	{
		Node->ReportErrors();
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FVoxelPinType VectorType = FVoxelPinType::Make<FVector>();

	FVoxelSerializedGraph Empty;
	Seeds.Add(SaveSerializedGraph(Empty));
	FVoxelSerializedGraph Chain = MakeSerializedChainGraph(3);
	Seeds.Add(SaveSerializedGraph(Chain));
	Seeds.Add(LoadSerializedChainGraphOlderForm());
	// A megabyte and more: a long chain.
	FVoxelSerializedGraph LongChain = MakeSerializedChainGraph(400);
	Seeds.Add(SaveSerializedGraph(LongChain));

	// Preview nodes (the one node class with a pin of its own here): a promoted one previewed,
	// a split sub-pin with its make node, links between inputs, to itself and to nowhere.
	FVoxelSerializedGraph Graph;
	Graph.bIsValid = true;
	AddPreviewNode(Graph, TEXT("Plain"), FVoxelPinType::MakeWildcard());
	FVoxelSerializedNode& Split = AddPreviewNode(Graph, TEXT("Split"), FVoxelPinType::MakeWildcard());
	FVoxelSerializedPin& SubPin = AddPin(Split, TEXT("Value|X"), FloatType, true);
	SubPin.ParentPinName = FName(TEXT("Value"));
	SubPin.DefaultValue = FVoxelPinValue::Make(2.f);
	Graph.TypeToMakeNode.Add(VectorType).InitializeAs<FVoxelNode_Preview>();
	Graph.PreviewedPin = {FName(TEXT("Plain")), FName(TEXT("Value")), true};
	Seeds.Add(SaveSerializedGraph(Graph));

	FVoxelSerializedNode& Linked = AddPreviewNode(Graph, TEXT("Linked"), FVoxelPinType::MakeWildcard());
	Linked.InputPins[FName(TEXT("Value"))].LinkedTo.Add({FName(TEXT("Plain")), FName(TEXT("Value")), true});
	Graph.NodeNameToNode[FName(TEXT("Plain"))].InputPins[FName(TEXT("Value"))].LinkedTo.Add({FName(TEXT("Plain")), FName(TEXT("Value")), false});
	Graph.NodeNameToNode[FName(TEXT("Split"))].OutputPins.Add(FName(TEXT("Value")), SubPin).LinkedTo.Add({FName(TEXT("Nowhere")), FName(TEXT("A")), true});
	Seeds.Add(SaveSerializedGraph(Graph));

	// A uniform value feeding a buffer pin, which the compiler routes through a conversion node:
	// an input node promoted to Float feeding a preview promoted to a Float buffer.
	FVoxelSerializedGraph Conversion;
	Conversion.bIsValid = true;
	FVoxelSerializedNode& Input = Conversion.NodeNameToNode.Add(FName(TEXT("Input")));
	FVoxelNode_FunctionInput_WithDefaults& InputNode = Input.VoxelNode.InitializeAs<FVoxelNode_FunctionInput_WithDefaults>();
	for (const FName PinName : {FVoxelNode_FunctionInput_WithDefaults::DefaultPinName, FVoxelNode_FunctionInput_WithDefaults::PreviewPinName, FVoxelNode_FunctionInput_WithDefaults::ValuePinName})
	{
		InputNode.PromotePin(InputNode.GetPin(PinName), FloatType);
	}
	Input.StructName = FName(TEXT("VoxelNode_FunctionInput_WithDefaults"));
	Input.EdGraphNodeName = FName(TEXT("Input"));
	AddPin(Input, TEXT("Default"), FloatType, true).DefaultValue = FVoxelPinValue::Make(3.f);
	AddPin(Input, TEXT("Preview"), FloatType, true).DefaultValue = FVoxelPinValue::Make(4.f);
	AddPin(Input, TEXT("Value"), FloatType, false).LinkedTo.Add({FName(TEXT("Buffer")), FName(TEXT("Value")), true});
	FVoxelSerializedNode& Buffer = AddPreviewNode(Conversion, TEXT("Buffer"), FloatType.GetBufferType());
	FVoxelNode_Preview& BufferNode = Buffer.VoxelNode.Get<FVoxelNode_Preview>();
	BufferNode.PromotePin(BufferNode.GetPin(FVoxelNode_Preview::ValuePinName), FloatType.GetBufferType());
	Buffer.InputPins[FName(TEXT("Value"))].LinkedTo.Add({FName(TEXT("Input")), FName(TEXT("Value")), false});
	Seeds.Add(SaveSerializedGraph(Conversion));
}
