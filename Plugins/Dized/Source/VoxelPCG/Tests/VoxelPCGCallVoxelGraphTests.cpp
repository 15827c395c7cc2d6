// The procedural node that runs a voxel graph over its points: its pins, and a run in a component.

#include "VoxelPCGGraphTestTypes.h"
#include "Elements/VoxelPCGCallVoxelGraph.h"
#include "Graph/VoxelPCGGraph.h"
#include "Nodes/VoxelPCGPointNodes.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Tasks/VoxelTaskContext.h"
#include "HAL/PlatformTime.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// GetInputPoints → Mark (Value) → the output's "Points"; the output declares PinNames.
	UVoxelPCGGraph* MakeGraph(const TArray<FName>& PinNames, const float Value = 0.5f)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelNode_GetInputPoints>("Input");
		Builder.AddNode<FVoxelPCGTestNode_Mark>("Mark").VoxelNode.Get<FVoxelPCGTestNode_Mark>().Value = Value;
		FVoxelSerializedNode& Output = Builder.AddNode<FVoxelOutputNode_OutputPoints>("Output");
		Output.VoxelNode.Get<FVoxelOutputNode_OutputPoints>().PinNames = PinNames;
		Output.VoxelNode.Get<FVoxelOutputNode_OutputPoints>().FixupPins();
		FVoxelSerializedGraphBuilder::StorePins(Output);
		Builder.Link("Input", "Points", "Mark", "In");
		Builder.Link("Mark", "Out", "Output", "Points");

		UVoxelPCGGraph* Graph = NewObject<UVoxelPCGGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return Graph;
	}

	TArray<FString> Labels(const TArray<FPCGPinProperties>& Pins)
	{
		TArray<FString> Result;
		for (const FPCGPinProperties& Pin : Pins)
		{
			Result.Add(Pin.Label.ToString());
		}
		return Result;
	}
}

TEST(VoxelPCGCallVoxelGraphTest, PinsFollowTheGraph)
{
	UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
	EXPECT_EQ(Settings->GetAdditionalTitleInformation(), TEXT("Missing Graph"));
	EXPECT_EQ(Labels(Settings->OutputPinProperties()), (TArray<FString>{TEXT("Out")}));
	EXPECT_EQ(Labels(Settings->InputPinProperties()), (TArray<FString>{TEXT("Points"), TEXT("Bounding Shape")}));
	EXPECT_FALSE(Settings->InputPinProperties()[1].bAllowMultipleConnections);

	Settings->Graph = MakeGraph({"A", "B"});
	EXPECT_EQ(Labels(Settings->OutputPinProperties()), (TArray<FString>{TEXT("Out"), TEXT("A"), TEXT("B")}));
	EXPECT_EQ(Settings->GetAdditionalTitleInformation(), Settings->Graph->GetName());
}

// A procedural graph in a component: hand-made points → CallVoxelGraph (GetInputPoints → Mark →
// OutputPoints). The points come back in place, with the graph's attribute, on the pins asked for;
// the generation ends only once every input's points are in.
TEST(VoxelPCGCallVoxelGraphTest, ComponentRunsTheGraphOverItsPoints)
{
	struct FCase
	{
		TArray<FName> Connected;
		int32 NumDatas;
		// Pins of the generated output, in order.
		TArray<FString> OutputPins;
	};
	for (const FCase& Case : {
		FCase{{"Out"}, 1, {TEXT("Out")}},
		FCase{{"A"}, 1, {TEXT("A")}},
		FCase{{"Out", "A"}, 1, {TEXT("Out"), TEXT("A")}},
		FCase{{"Out"}, 3, {TEXT("Out"), TEXT("Out"), TEXT("Out")}},
		FCase{{}, 1, {}},
	})
	{
		SCOPED_TRACE(Case.OutputPins.Num());
		UPCGComponent* Component = NewObject<UPCGComponent>();
		UPCGGraph* Graph = NewObject<UPCGGraph>();
		UVoxelPCGTestPointsSettings* SourceSettings = NewObject<UVoxelPCGTestPointsSettings>(Graph);
		SourceSettings->NumDatas = Case.NumDatas;
		UPCGNode* Source = Graph->AddNode(SourceSettings);
		UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>(Graph);
		Settings->Graph = MakeGraph({"A"}, 0.25f);
		UPCGNode* Call = Graph->AddNode(Settings);
		Graph->AddEdge(Source, "Out", Call, "Points");
		for (const FName& Pin : Case.Connected)
		{
			Call->ConnectedOutputPins.Add(Pin);
		}
		Component->Graph = Graph;

		Component->Generate();
		const double Deadline = FPlatformTime::Seconds() + 30.;
		while (!Component->TickGeneration() && FPlatformTime::Seconds() < Deadline)
		{
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		ASSERT_FALSE(Component->IsGenerating());

		const TArray<FPCGTaggedData>& Outputs = Component->GetGeneratedGraphOutput().TaggedData;
		TArray<FString> Pins;
		for (const FPCGTaggedData& Output : Outputs)
		{
			Pins.Add(Output.Pin.ToString());
			const UPCGPointData* Data = Cast<UPCGPointData>(Output.Data.Get());
			ASSERT_TRUE(Data);
			const TArray<FPCGPoint>& Points = Data->GetPoints();
			if (Output.Pin != PCGPinConstants::DefaultOutputLabel)
			{
				// "A" is fed by nothing in the graph: computed, and empty.
				EXPECT_EQ(Points.Num(), 0);
				continue;
			}
			ASSERT_EQ(Points.Num(), 3);
			const FPCGMetadataAttribute<float>* Mark = Data->ConstMetadata()->GetConstTypedAttribute<float>("Mark");
			const FPCGMetadataAttribute<float>* Height = Data->ConstMetadata()->GetConstTypedAttribute<float>("Height");
			ASSERT_TRUE(Mark);
			ASSERT_TRUE(Height);
			for (int32 Index = 0; Index < Points.Num(); Index++)
			{
				EXPECT_EQ(Points[Index].Transform.GetLocation(), FVector(100. * Index, 0., 0.));
				EXPECT_EQ(Points[Index].Density, 0.25f);
				EXPECT_EQ(Mark->GetValueFromItemKey(Points[Index].MetadataEntry), 0.25f);
				// Carried through the graph as an attribute.
				EXPECT_EQ(Height->GetValueFromItemKey(Points[Index].MetadataEntry), float(Index));
			}
		}
		EXPECT_EQ(Pins, Case.OutputPins);
	}
}

// The context gone while its worker runs: the late callback touches nothing.
TEST(VoxelPCGCallVoxelGraphTest, CallbackAfterTheContextIsGoneDoesNothing)
{
	TWeakPtr<int32> WeakToken;
	{
		const TSharedRef<int32> Token = MakeShared<int32>(0);
		WeakToken = Token;
	}
	// The context is never read once its token cannot be pinned.
	FPCGCallVoxelGraphElement::OnInputComputed(WeakToken, nullptr, 0);
}

// Each parameter a bag can hold is one property, named without the characters a pin cannot hold
// and made distinct by a number suffix; a changed type rebuilds the bag.
TEST(VoxelPCGCallVoxelGraphTest, ParametersBecomeDistinctBagProperties)
{
	UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
	UVoxelPCGGraph* Graph = MakeGraph({});
	const FGuid First = FGuid::NewGuid();
	const FGuid Second = FGuid::NewGuid();
	const FGuid Third = FGuid::NewGuid();
	Graph->GetGuidToParameter().Add(First, FVoxelParameter{TEXT("My Param"), FVoxelPinType::Make<float>()});
	Graph->GetGuidToParameter().Add(Second, FVoxelParameter{TEXT("MyParam"), FVoxelPinType::Make<int32>()});
	Graph->GetGuidToParameter().Add(Third, FVoxelParameter{TEXT("(a.b)"), FVoxelPinType::Make<bool>()});
	Settings->Graph = Graph;
	Settings->OnParameterOverridesChanged();

	const FInstancedPropertyBag& Bag = Settings->ParameterPinOverrides;
	ASSERT_EQ(Bag.GetNumPropertiesInType(), 3);
	struct FCase
	{
		FGuid Guid;
		const TCHAR* Name;
		EPropertyBagPropertyType Type;
	};
	for (const FCase& Case : {
		FCase{First, TEXT("MyParam"), EPropertyBagPropertyType::Float},
		FCase{Second, TEXT("MyParam_0"), EPropertyBagPropertyType::Int32},
		FCase{Third, TEXT("ab"), EPropertyBagPropertyType::Bool},
	})
	{
		const FInstancedPropertyBag::FProperty* Property = Bag.FindPropertyByID(Case.Guid);
		ASSERT_TRUE(Property) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Property->Desc.Name.ToString(), Case.Name);
		EXPECT_EQ(Property->Desc.ValueType, Case.Type) << TCHAR_TO_UTF8(Case.Name);
	}

	// A changed type rebuilds it.
	Graph->GetGuidToParameter()[Third].Type = FVoxelPinType::Make<double>();
	Settings->OnParameterOverridesChanged();
	ASSERT_TRUE(Bag.FindPropertyByID(Third));
	EXPECT_EQ(Bag.FindPropertyByID(Third)->Desc.ValueType, EPropertyBagPropertyType::Double);

	Settings->Graph = nullptr;
	Settings->OnParameterOverridesChanged();
	EXPECT_EQ(Bag.GetNumPropertiesInType(), 0);
}

// The bounds a run passes the graph: the bounding shape's box where it overlaps the actor data's,
// all zero without a shape or without an overlap; boxes touching at a face give a flat box.
TEST(VoxelPCGCallVoxelGraphTest, BoundsAreTheShapeWithinTheActorData)
{
	const FBox Actor(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.));
	const FVoxelBox Zero(FVector::ZeroVector, FVector::ZeroVector);
	struct FCase
	{
		bool bShape;
		FBox Shape;
		FVoxelBox Expected;
	};
	for (const FCase& Case : {
		FCase{false, FBox(), Zero},
		FCase{true, FBox(FVector(500., -2000., 50.), FVector(3000., 0., 100.)), FVoxelBox(FVector(500., -1000., 50.), FVector(1000., 0., 100.))},
		FCase{true, FBox(FVector(2000., 0., 0.), FVector(3000., 10., 10.)), Zero},
		FCase{true, FBox(FVector(1000., 0., 0.), FVector(3000., 10., 10.)), FVoxelBox(FVector(1000., 0., 0.), FVector(1000., 10., 10.))},
	})
	{
		SCOPED_TRACE(Case.Expected.Max.X);
		UPCGComponent* Component = NewObject<UPCGComponent>();
		Component->ActorData = NewObject<UPCGVolumeData>();
		Component->ActorData->Bounds = Actor;
		UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
		Settings->Graph = MakeGraph({});
		UPCGNode* Node = NewObject<UPCGNode>();
		Node->Settings = Settings;
		Node->ConnectedOutputPins.Add("Out");

		FPCGDataCollection Input;
		if (Case.bShape)
		{
			UPCGVolumeData* Shape = NewObject<UPCGVolumeData>();
			Shape->Bounds = Case.Shape;
			FPCGTaggedData& Data = Input.TaggedData.AddDefaulted_GetRef();
			Data.Data = Shape;
			Data.Pin = "Bounding Shape";
		}
		const FPCGElementPtr Element = Settings->CreateElement();
		FPCGContext* Context = Element->Initialize(Input, Component, Node);
		const double Deadline = FPlatformTime::Seconds() + 30.;
		while (Context->CurrentPhase != EPCGExecutionPhase::Execute && Context->CurrentPhase != EPCGExecutionPhase::Done && FPlatformTime::Seconds() < Deadline)
		{
			(void)Element->Execute(Context);
		}
		const FVoxelBox Bounds = static_cast<FPCGCallVoxelGraphContext*>(Context)->Bounds;
		EXPECT_EQ(Bounds.Min, Case.Expected.Min);
		EXPECT_EQ(Bounds.Max, Case.Expected.Max);
		delete Context;
	}
}
