// The text form of the graph records, as copied and pasted and held in text assets (UTF-8): a
// serialized graph, node, pin, pin type or graph parameter, the first byte picking which. A
// text that imports must export as text that imports to the same export. A node made by an
// import is a copy and takes an identity of its own, so identities are left out of the check.

#include "KavriFuzz.h"
#include "KavriFuzzGraphSeeds.h"
#include "KavriFuzzVoxel.h"

#include "Misc/OutputDevice.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode.h"
#include "Graph/VoxelParameter.h"
#include "Graph/VoxelSerializedGraph.h"

namespace
{
	template <typename T>
	FString Export(const T& Value)
	{
		FString Text;
		T::StaticStruct()->ExportText(Text, &Value, nullptr, nullptr, PPF_None, nullptr);
		return Text;
	}

	template <typename T>
	bool Import(const FString& Text, T& Value)
	{
		FOutputDeviceNull Errors;
		return T::StaticStruct()->ImportText(*Text, &Value, nullptr, PPF_None, &Errors, T::StaticStruct()->GetName()) != nullptr;
	}

	void ForgetIdentity(const FVoxelInstancedStruct& Holder)
	{
		if (FVoxelNode* Node = Holder.GetPtr<FVoxelNode>())
		{
			Node->NodeGuid = FGuid();
		}
	}

	// Pins, pin types and parameters hold no node.
	template <typename T>
	void ForgetIdentities(T& Record)
	{
	}

	void ForgetIdentities(FVoxelSerializedNode& Node)
	{
		ForgetIdentity(Node.VoxelNode);
	}

	void ForgetIdentities(FVoxelSerializedGraph& Graph)
	{
		for (auto& [Name, Node] : Graph.NodeNameToNode)
		{
			ForgetIdentities(Node);
		}
		for (const TMap<FVoxelPinType, FVoxelInstancedStruct>* Map : {&Graph.TypeToMakeNode, &Graph.TypeToBreakNode})
		{
			for (const auto& [Type, Holder] : *Map)
			{
				ForgetIdentity(Holder);
			}
		}
		ForgetIdentity(Graph.PreviewHandler);
	}

	template <typename T>
	void Check(const FString& Text)
	{
		T Value;
		if (!Import(Text, Value))
		{
			return;
		}
		ForgetIdentities(Value);
		const FString Exported = Export(Value);
		T Again;
		Kavri::Fuzz::Require(Import(Exported, Again), "an imported record's text imports");
		ForgetIdentities(Again);
		Kavri::Fuzz::Require(Export(Again).Equals(Exported, ESearchCase::CaseSensitive), "an imported record's text imports to the same text");
	}

	using FCheck = void (*)(const FString&);
	constexpr FCheck Checks[] = {
		&Check<FVoxelSerializedGraph>,
		&Check<FVoxelSerializedNode>,
		&Check<FVoxelSerializedPin>,
		&Check<FVoxelPinType>,
		&Check<FVoxelParameter>,
	};
	constexpr int32 NumChecks = int32(sizeof(Checks) / sizeof(Checks[0]));

	TArray<uint8> MakeSeed(const uint8 Check, const FString& Text)
	{
		TArray<uint8> Seed = {Check};
		Seed.Append(Kavri::Fuzz::TextToBytes(Text));
		return Seed;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 1)
	{
		return;
	}
	// Import reports go nowhere: the fuzzer looks at the result.
	FVoxelScopedMessageConsumer Consumer([](const TSharedRef<FVoxelMessage>&) {});
	Checks[Data[0] % NumChecks](Kavri::Fuzz::BytesToText(Data + 1, Size - 1));
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What each record exports.
	const FVoxelSerializedGraph Graph = Kavri::Fuzz::MakeSeedGraph();
	const FVoxelSerializedNode& NodeA = Graph.NodeNameToNode[FName(TEXT("A"))];
	const FVoxelSerializedPin& SubPin = Graph.NodeNameToNode[FName(TEXT("B_1"))].InputPins[FName(TEXT("In_X"))];
	FVoxelParameter Parameter;
	Parameter.Name = FName(TEXT("Radius"));
	Parameter.Type = FVoxelPinType::Make<double>();

	Seeds.Add(MakeSeed(0, Export(Graph)));
	Seeds.Add(MakeSeed(0, Export(FVoxelSerializedGraph())));
	Seeds.Add(MakeSeed(1, Export(NodeA)));
	Seeds.Add(MakeSeed(2, Export(SubPin)));
	Seeds.Add(MakeSeed(3, Export(SubPin.Type)));
	Seeds.Add(MakeSeed(3, Export(FVoxelPinType::Make<FVector>())));
	Seeds.Add(MakeSeed(4, Export(Parameter)));

	// A megabyte and more: a graph of many copies of its nodes.
	FVoxelSerializedGraph Large = Graph;
	for (int32 Index = 0; Index < 2000; Index++)
	{
		Large.NodeNameToNode.Add(FName(TEXT("Copy"), Index), NodeA);
	}
	Seeds.Add(MakeSeed(0, Export(Large)));
}
