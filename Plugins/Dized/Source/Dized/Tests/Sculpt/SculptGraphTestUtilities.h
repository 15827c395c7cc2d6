/*
 * Assembles serialized voxel graphs in memory, without an editor graph. The Add helpers put named
 * nodes into a builder, the makers wire them to a node called Output, and MakeGraph copies the
 * result into a transient graph object. Links and default values refer to nodes by name, so names
 * must be unique within a builder, and both ends of a link are added before it is made. The Kind
 * types let one maker serve height and volume graphs.
 */
#pragma once

// Sculpt graphs for the sculpt graph and graph modifier tests, built node by node: what each
// graph returns is spelled out by its maker's name and comment.

#include "CoreMinimal.h"
#include "Sculpt/VoxelSculptGraphFunctionLibrary.h"
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "VoxelSculptGraphTestTypes.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode_Select.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "UObject/Package.h"

namespace SculptGraphTest
{
	// Every error reported while it lives, as text.
	struct FMessageLog
	{
		TArray<FString> Errors;
		// Declared after Errors, so it is destroyed first and its callback cannot reach a
		// destroyed array. The callback captures this, so the log has to stay where it was
		// constructed.
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Errors.Add(Message->ToString());
		}};

		FString Joined() const
		{
			return FString::Join(Errors, TEXT("\n"));
		}
	};

	// Adds a node that calls a static library function, looked up by name. The returned reference
	// is to the node inside the builder's map.
	inline FVoxelSerializedNode& AddCall(FVoxelSerializedGraphBuilder& Builder, const FName Name, const UClass* Library, const TCHAR* Function)
	{
		UFunction* Found = Library->FindFunctionByName(Function);
		// A misspelled function name stops here, not later as a node that calls nothing.
		check(Found);
		FVoxelSerializedNode& Node = Builder.Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(Found));
		Node.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
		Node.EdGraphNodeName = Node.EdGraphNodeTitle = Name;
		// Comes after the node is initialized, since the pins are taken from it.
		FVoxelSerializedGraphBuilder::StorePins(Node);
		return Node;
	}

	// The value comes out of the pin "Height", while the distance call below uses "ReturnValue";
	// the makers branch on the kind for this reason.
	inline void AddPreviousHeight(FVoxelSerializedGraphBuilder& Builder, const FName Name)
	{
		AddCall(Builder, Name, UVoxelSculptGraphFunctionLibrary::StaticClass(), TEXT("GetPreviousHeight"));
	}
	inline void AddPreviousDistance(FVoxelSerializedGraphBuilder& Builder, const FName Name)
	{
		AddCall(Builder, Name, UVoxelSculptGraphFunctionLibrary::StaticClass(), TEXT("GetPreviousDistance"));
	}

	// Name.Result = the linked value + Offset, per element.
	inline void AddOffset(FVoxelSerializedGraphBuilder& Builder, const FName Name, const FName FromNode, const FName FromPin, const float Offset)
	{
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelTemplateNode_Add>(Name);
		FVoxelNode& Add = *Node.GetNode();
		const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
		// Both inputs and the result get the same buffer type, so the addition runs per element:
		// with Offset 2, the values 1 and 5 become 3 and 7.
		for (const FName Pin : {FName("Input_0"), FName("Input_1"), FName("Result")})
		{
			Add.PromotePin(Add.GetPin(Pin), FloatBuffer);
		}
		// Must follow the promotion, so that the serialized pins carry the buffer types.
		FVoxelSerializedGraphBuilder::StorePins(Node);
		Builder.Link(FromNode, FromPin, Name, "Input_0");
		Builder.Input(Name, "Input_1").DefaultValue = FVoxelPinValue::Make(Offset);
	}

	// Name.ReturnValue = Num copies of Value.
	inline void AddValues(FVoxelSerializedGraphBuilder& Builder, const FName Name, const int32 Num, const float Value)
	{
		AddCall(Builder, Name, UVoxelSculptGraphTestLibrary::StaticClass(), TEXT("MakeValues"));
		// Num is a constant of the graph, independent of how many positions the graph is later run
		// for.
		Builder.Input(Name, "Num").DefaultValue = FVoxelPinValue::Make(Num);
		Builder.Input(Name, "Value").DefaultValue = FVoxelPinValue::Make(Value);
	}

	// Name.ReturnValue = the local position's X; Name_Position is the position call.
	inline void AddLocalX(FVoxelSerializedGraphBuilder& Builder, const FName Name, const bool b3D)
	{
		// Takes a second name in the builder: "X" also adds "X_Position".
		const FName Position(Name.ToString() + TEXT("_Position"));
		AddCall(Builder, Position, UVoxelPositionFunctionLibrary::StaticClass(), b3D ? TEXT("GetPosition3D") : TEXT("GetPosition2D"));
		AddCall(Builder, Name, UVoxelMathFunctionLibrary::StaticClass(), b3D ? TEXT("BreakVector") : TEXT("BreakVector2D"));
		Builder.Link(Position, "ReturnValue", Name, "Value");
	}

	// Name.Result = Index ? True : False, per element; the options are float buffers.
	inline void AddSelect(FVoxelSerializedGraphBuilder& Builder, const FName Name)
	{
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_Select>(Name);
		FVoxelNode_Select& Select = Node.VoxelNode.Get<FVoxelNode_Select>();
		// A buffer index makes the choice per element. The value pins are fixed up once both types
		// are set, and the pins are stored last so that the final types are serialized. Linking
		// them is left to the caller.
		Select.GetPin("Index").Type = FVoxelPinType::Make<bool>().GetBufferType();
		Select.PromotePin(Select.GetPin("Result"), FVoxelPinType::Make<float>().GetBufferType());
		Select.FixupValuePins();
		FVoxelSerializedGraphBuilder::StorePins(Node);
	}

	template <typename GraphType>
	GraphType* MakeGraph(const FVoxelSerializedGraphBuilder& Builder)
	{
		// Nothing here keeps the graph referenced, so a caller that needs it past a garbage
		// collection must hold it.
		GraphType* Graph = NewObject<GraphType>(GetTransientPackage());
		// Copies the builder's graph, so the builder can go out of scope afterwards.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return Graph;
	}

	// Graphs of either kind: the output node of the kind and the name of its value pin.
	struct FHeightKind
	{
		using FGraph = UVoxelHeightSculptGraph;
		using FOutput = FVoxelOutputNode_OutputSculptHeight;
		static constexpr const TCHAR* ValuePin = TEXT("Height");
	};
	struct FVolumeKind
	{
		using FGraph = UVoxelVolumeSculptGraph;
		using FOutput = FVoxelOutputNode_OutputSculptDistance;
		static constexpr const TCHAR* ValuePin = TEXT("Distance");
	};

	// Output <- the previous value + Offset.
	template <typename Kind>
	typename Kind::FGraph* MakeOffsetGraph(const float Offset)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<typename Kind::FOutput>("Output");
		// Only the source pin differs between the kinds. With Offset 2, a previous value of 3
		// gives 5.
		if constexpr (std::is_same_v<Kind, FHeightKind>)
		{
			AddPreviousHeight(Builder, "Previous");
			AddOffset(Builder, "Add", "Previous", "Height", Offset);
		}
		else
		{
			AddPreviousDistance(Builder, "Previous");
			AddOffset(Builder, "Add", "Previous", "ReturnValue", Offset);
		}
		Builder.Link("Add", "Result", "Output", Kind::ValuePin);
		return MakeGraph<typename Kind::FGraph>(Builder);
	}

	// Output <- the previous value, unchanged.
	template <typename Kind>
	typename Kind::FGraph* MakeIdentityGraph()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<typename Kind::FOutput>("Output");
		if constexpr (std::is_same_v<Kind, FHeightKind>)
		{
			// Linked straight to the output, with no node in between that could alter the value.
			AddPreviousHeight(Builder, "Previous");
			Builder.Link("Previous", "Height", "Output", "Height");
		}
		else
		{
			AddPreviousDistance(Builder, "Previous");
			Builder.Link("Previous", "ReturnValue", "Output", "Distance");
		}
		return MakeGraph<typename Kind::FGraph>(Builder);
	}

	// Output <- Num copies of Value.
	template <typename Kind>
	typename Kind::FGraph* MakeValuesGraph(const int32 Num, const float Value)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<typename Kind::FOutput>("Output");
		AddValues(Builder, "Values", Num, Value);
		Builder.Link("Values", "ReturnValue", "Output", Kind::ValuePin);
		return MakeGraph<typename Kind::FGraph>(Builder);
	}

	// Output <- the X of the local position.
	template <typename Kind>
	typename Kind::FGraph* MakeLocalXGraph()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<typename Kind::FOutput>("Output");
		// Volume graphs read the 3D position, height graphs the 2D one.
		AddLocalX(Builder, "X", std::is_same_v<Kind, FVolumeKind>);
		// The first "X" is the node's name, the second its output pin.
		Builder.Link("X", "X", "Output", Kind::ValuePin);
		return MakeGraph<typename Kind::FGraph>(Builder);
	}

	// A graph of Kind's class holding the given output nodes (none, several, another kind's).
	template <typename Kind, typename... OutputTypes>
	typename Kind::FGraph* MakeGraphWithOutputs()
	{
		FVoxelSerializedGraphBuilder Builder;
		// Stays unused when no output types are given; the graph then has no nodes.
		[[maybe_unused]] int32 Count = 0;
		// Each with its own radius: equal nodes would be merged into one.
		([&]
		{
			// The fold runs in the order of the types, so two outputs become Output0 with radius 0
			// and Output1 with radius 1. Each type needs a "Radius" pin; the value pins stay
			// unlinked.
			const FName Name(FString::Printf(TEXT("Output%d"), Count));
			Builder.AddNode<OutputTypes>(Name);
			Builder.Input(Name, "Radius").DefaultValue = FVoxelPinValue::Make(float(Count++));
		}(), ...);
		return MakeGraph<typename Kind::FGraph>(Builder);
	}
}
