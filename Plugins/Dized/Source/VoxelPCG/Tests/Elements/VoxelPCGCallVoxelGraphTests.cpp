// The procedural node that runs a voxel graph over its points: its pins, and a run in a component.

#include "VoxelPCGGraphTestTypes.h"
#include "Elements/VoxelPCGCallVoxelGraph.h"
#include "Graph/VoxelPCGGraph.h"
#include "Nodes/VoxelPCGPointNodes.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "PCGParamData.h"
#include "Nodes/VoxelNode_Parameter.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Engine/StaticMesh.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/MemoryReader.h"
#include "Misc/PackageName.h"
#include "UObject/UObjectGlobals.h"

#include <filesystem>
#include <unistd.h>
#include "Metadata/PCGMetadata.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Tasks/VoxelTaskContext.h"
#include "HAL/PlatformTime.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	// GetInputPoints → Mark (Value) → the output's "Points"; the output declares PinNames.
	UVoxelPCGGraph* MakeGraph(const TArray<FName>& PinNames, const float Value = 0.5f)
	{
		// Nodes are named here by the ids that Link uses below, so a renamed id has to change in
		// both places.
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelNode_GetInputPoints>("Input");
		Builder.AddNode<FVoxelPCGTestNode_Mark>("Mark").VoxelNode.Get<FVoxelPCGTestNode_Mark>().Value = Value;
		FVoxelSerializedNode& Output = Builder.AddNode<FVoxelOutputNode_OutputPoints>("Output");
		Output.VoxelNode.Get<FVoxelOutputNode_OutputPoints>().PinNames = PinNames;
		// PinNames has to be set first, since the node's declared pins follow from it. StorePins
		// then records the resulting pins on the serialized node before anything links to them.
		Output.VoxelNode.Get<FVoxelOutputNode_OutputPoints>().FixupPins();
		FVoxelSerializedGraphBuilder::StorePins(Output);
		Builder.Link("Input", "Points", "Mark", "In");
		// Only "Points" gets a link. Every pin from PinNames stays unconnected inside the graph,
		// which is why the component test expects no points on "A".
		Builder.Link("Mark", "Out", "Output", "Points");

		// The graph lives in the transient package; a test that wants it saved must first move it
		// into a package of its own.
		UVoxelPCGGraph* Graph = NewObject<UVoxelPCGGraph>(GetTransientPackage());
		// The built nodes and links go straight into the main terminal graph's runtime, so no
		// editor graph is involved.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return Graph;
	}

	// Keeps the order of the pins, so comparing the result also checks their order and any
	// duplicates.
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
	// No graph is set yet: the title has to say so, and the node still offers its fixed pins.
	EXPECT_EQ(Settings->GetAdditionalTitleInformation(), TEXT("Missing Graph"));
	EXPECT_EQ(Labels(Settings->OutputPinProperties()), (TArray<FString>{TEXT("Out")}));
	EXPECT_EQ(Labels(Settings->InputPinProperties()), (TArray<FString>{TEXT("Points"), TEXT("Bounding Shape")}));
	// Index 1 is "Bounding Shape"; the label comparison above pins down that order, and these
	// lookups by index rely on it.
	EXPECT_FALSE(Settings->InputPinProperties()[1].bAllowMultipleConnections);
	EXPECT_EQ(Settings->InputPinProperties()[0].PinStatus, EPCGPinStatus::Required);
	EXPECT_EQ(Settings->InputPinProperties()[1].PinStatus, EPCGPinStatus::Normal);

	// The pins are asked for again after this with no rebuild call in between, so they must follow
	// the current graph: "Out" first, then the graph's names in their declared order.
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
		// Output pins of the call node to be treated as connected. A pin left out must yield no
		// data, even though the graph declares it.
		TArray<FName> Connected;
		// How many point data the source puts out. Each one is a separate input and must give its
		// own output, so 3 leads to three entries on "Out".
		int32 NumDatas;
		// Pins of the generated output, in order.
		TArray<FString> OutputPins;
	};
	// The cases cover the default pin alone, the declared pin alone, both for one input, three
	// inputs, and nothing connected, where the run must end with no output at all.
	for (const FCase& Case : {
		FCase{{"Out"}, 1, {TEXT("Out")}},
		FCase{{"A"}, 1, {TEXT("A")}},
		FCase{{"Out", "A"}, 1, {TEXT("Out"), TEXT("A")}},
		FCase{{"Out"}, 3, {TEXT("Out"), TEXT("Out"), TEXT("Out")}},
		FCase{{}, 1, {}},
	})
	{
		// The trace shows the number of expected outputs, here 1, 1, 2, 3 and 0, so the first two
		// cases share a label.
		SCOPED_TRACE(Case.OutputPins.Num());
		UPCGComponent* Component = NewObject<UPCGComponent>();
		UPCGGraph* Graph = NewObject<UPCGGraph>();
		UVoxelPCGTestPointsSettings* SourceSettings = NewObject<UVoxelPCGTestPointsSettings>(Graph);
		SourceSettings->NumDatas = Case.NumDatas;
		UPCGNode* Source = Graph->AddNode(SourceSettings);
		UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>(Graph);
		// The graph declares "A" without feeding it. The value 0.25 has to show up below both as
		// the density and as the "Mark" attribute.
		Settings->Graph = MakeGraph({"A"}, 0.25f);
		UPCGNode* Call = Graph->AddNode(Settings);
		Graph->AddEdge(Source, "Out", Call, "Points");
		// No node follows the call node in this graph, so its connected outputs are filled in by
		// hand instead of through edges.
		for (const FName& Pin : Case.Connected)
		{
			Call->ConnectedOutputPins.Add(Pin);
		}
		Component->Graph = Graph;

		Component->Generate();
		// A run that never finishes ends the loop after 30 seconds instead of hanging the test;
		// the assertion after the loop then reports it.
		const double Deadline = FPlatformTime::Seconds() + 30.;
		while (!Component->TickGeneration() && FPlatformTime::Seconds() < Deadline)
		{
			// The loop occupies the game thread, so tasks queued for that thread are run here
			// between ticks. Without this, a generation waiting for such a task could not go on.
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		ASSERT_FALSE(Component->IsGenerating());

		const TArray<FPCGTaggedData>& Outputs = Component->GetGeneratedGraphOutput().TaggedData;
		TArray<FString> Pins;
		for (const FPCGTaggedData& Output : Outputs)
		{
			Pins.Add(Output.Pin.ToString());
			const UPCGPointData* Data = Cast<UPCGPointData>(Output.Data.Get());
			// Stops the test on an output that is no point data, since the pointer is used right
			// after.
			ASSERT_TRUE(Data);
			const TArray<FPCGPoint>& Points = Data->GetPoints();
			if (Output.Pin != PCGPinConstants::DefaultOutputLabel)
			{
				// "A" is fed by nothing in the graph: computed, and empty.
				EXPECT_EQ(Points.Num(), 0);
				continue;
			}
			ASSERT_EQ(Points.Num(), 3);
			// The lookup is by name and type, so a "Mark" or "Height" stored as anything but float
			// gives null and stops at the assertions below.
			const FPCGMetadataAttribute<float>* Mark = Data->ConstMetadata()->GetConstTypedAttribute<float>("Mark");
			const FPCGMetadataAttribute<float>* Height = Data->ConstMetadata()->GetConstTypedAttribute<float>("Height");
			ASSERT_TRUE(Mark);
			ASSERT_TRUE(Height);
			for (int32 Index = 0; Index < Points.Num(); Index++)
			{
				// Checks order as well as place: the point at index 2 must sit at X = 200 and
				// carry a Height of 2.
				EXPECT_EQ(Points[Index].Transform.GetLocation(), FVector(100. * Index, 0., 0.));
				EXPECT_EQ(Points[Index].Density, 0.25f);
				// The value is found through the point's own metadata entry, so a point that lost
				// or swapped its entry fails here. 0.25 is exact in binary, which makes the plain
				// equality valid.
				EXPECT_EQ(Mark->GetValueFromItemKey(Points[Index].MetadataEntry), 0.25f);
				// Carried through the graph as an attribute.
				EXPECT_EQ(Height->GetValueFromItemKey(Points[Index].MetadataEntry), float(Index));
			}
		}
		// Compares the full list, so a missing, extra or reordered output fails. With both pins
		// connected, "Out" comes before "A".
		EXPECT_EQ(Pins, Case.OutputPins);
	}
}

// The context gone while its worker runs: the late callback touches nothing.
TEST(VoxelPCGCallVoxelGraphTest, CallbackAfterTheContextIsGoneDoesNothing)
{
	TWeakPtr<int32> WeakToken;
	{
		// This is the only strong reference. It ends with the scope, so the weak token handed to
		// the callback can no longer be pinned.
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
	// The guid ties a parameter to its bag property. Names can collide once cleaned, so the
	// lookups below go by guid.
	const FGuid First = FGuid::NewGuid();
	const FGuid Second = FGuid::NewGuid();
	const FGuid Third = FGuid::NewGuid();
	// "My Param" loses its space and becomes "MyParam", the name the second parameter already has.
	// The one added first keeps the plain name and the second becomes "MyParam_0"; "(a.b)" loses
	// its brackets and dot and becomes "ab".
	Graph->GetGuidToParameter().Add(First, FVoxelParameter{TEXT("My Param"), FVoxelPinType::Make<float>()});
	Graph->GetGuidToParameter().Add(Second, FVoxelParameter{TEXT("MyParam"), FVoxelPinType::Make<int32>()});
	Graph->GetGuidToParameter().Add(Third, FVoxelParameter{TEXT("(a.b)"), FVoxelPinType::Make<bool>()});
	Settings->Graph = Graph;
	// Assigning Graph directly is followed by this call throughout these tests where the bag
	// matters: it brings the bag in line with the graph's parameters.
	Settings->OnParameterOverridesChanged();

	// A reference into the settings, so the checks after each later rebuild see the current bag.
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
	// Looked up again instead of reusing an earlier pointer, because a rebuild may replace the
	// bag's property descriptions.
	ASSERT_TRUE(Bag.FindPropertyByID(Third));
	EXPECT_EQ(Bag.FindPropertyByID(Third)->Desc.ValueType, EPropertyBagPropertyType::Double);

	// Without a graph there are no parameters, so the bag must end up empty rather than keep the
	// old properties.
	Settings->Graph = nullptr;
	Settings->OnParameterOverridesChanged();
	EXPECT_EQ(Bag.GetNumPropertiesInType(), 0);
}

// An array parameter becomes an array of the bag, with an override pin of its own; its values
// read back as the parameter's array and survive a copy of the bag.
TEST(VoxelPCGCallVoxelGraphTest, ArrayParametersBecomeBagArrays)
{
	UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
	UVoxelPCGGraph* Graph = MakeGraph({});
	const FGuid Guid = FGuid::NewGuid();
	// The array form of float: the parameter holds a list of floats instead of a single one.
	const FVoxelPinType ArrayType = FVoxelPinType::Make<float>().GetBufferArrayType();
	Graph->GetGuidToParameter().Add(Guid, FVoxelParameter{TEXT("Heights"), ArrayType});
	Settings->Graph = Graph;
	Settings->OnParameterOverridesChanged();

	FInstancedPropertyBag& Bag = Settings->ParameterPinOverrides;
	const FInstancedPropertyBag::FProperty* Property = Bag.FindPropertyByID(Guid);
	ASSERT_TRUE(Property);
	EXPECT_EQ(Property->Desc.ValueType, EPropertyBagPropertyType::Float);
	// ValueType describes the element, so it stays Float; that the property is an array shows in
	// ContainerTypes alone.
	EXPECT_EQ(Property->Desc.ContainerTypes, TArray<EPropertyBagContainerType>({EPropertyBagContainerType::Array}));
	const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(Property->CachedProperty);
	ASSERT_TRUE(ArrayProperty);
	// The inner property must be a float, because the elements are written below through a raw
	// float pointer.
	ASSERT_TRUE(CastField<FFloatProperty>(ArrayProperty->Inner));
	ASSERT_EQ(Settings->OverridableParams().Num(), 1);
	EXPECT_EQ(Settings->OverridableParams()[0].Property, ArrayProperty) << "the override pin writes the array";

	{
		// The helper works on the array inside the bag's own memory: the property gives the offset
		// and GetMutableValue the start of the struct.
		const FScriptArrayHelper Helper(ArrayProperty, ArrayProperty->ContainerPtrToValuePtr<void>(Bag.GetMutableValue()));
		EXPECT_EQ(Helper.Num(), 0);
		// Grows the array from 0 to 3 elements, which then get 10, 20 and 30.
		Helper.AddValues(3);
		for (int32 Index = 0; Index < 3; Index++)
		{
			*reinterpret_cast<float*>(Helper.GetRawPtr(Index)) = 10.f * float(Index + 1);
		}
	}
	// Serves twice: as a copy that must hold the same values, and as a snapshot to compare the bag
	// with after the repeated call at the end.
	const FInstancedPropertyBag Copy = Bag;
	EXPECT_TRUE(Copy.Identical(&Bag, 0));
	for (const FInstancedPropertyBag* Source : {static_cast<const FInstancedPropertyBag*>(&Bag), &Copy})
	{
		const FInstancedPropertyBag::FProperty* Read = Source->FindPropertyByID(Guid);
		ASSERT_TRUE(Read && Read->CachedProperty);
		// Each bag is read with its own property and its own memory; mixing the two would read one
		// bag's data through the other's layout.
		const FVoxelPinValue Value = FVoxelPinValue::MakeFromProperty(*Read->CachedProperty, Read->CachedProperty->ContainerPtrToValuePtr<void>(Source->GetValue()));
		EXPECT_EQ(Value.GetType(), ArrayType);
		ASSERT_EQ(Value.GetArray().Num(), 3);
		// The last element, written as 10 * (2 + 1).
		EXPECT_EQ(Value.GetArray()[2].Get<float>(), 30.f);
	}

	// The same graph keeps the bag and its values.
	Settings->OnParameterOverridesChanged();
	EXPECT_EQ(&Bag, &Settings->ParameterPinOverrides);
	EXPECT_TRUE(Copy.Identical(&Settings->ParameterPinOverrides, 0));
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
	// Second case: X runs from max(-1000, 500) = 500 to min(1000, 3000) = 1000, Y from -1000 to 0,
	// and Z keeps 50 to 100. The third shape starts at X = 2000, past the actor's 1000, so the
	// result is zero. The fourth starts exactly at 1000 and keeps a box of no width in X, not
	// zero.
	for (const FCase& Case : {
		FCase{false, FBox(), Zero},
		FCase{true, FBox(FVector(500., -2000., 50.), FVector(3000., 0., 100.)), FVoxelBox(FVector(500., -1000., 50.), FVector(1000., 0., 100.))},
		FCase{true, FBox(FVector(2000., 0., 0.), FVector(3000., 10., 10.)), Zero},
		FCase{true, FBox(FVector(1000., 0., 0.), FVector(3000., 10., 10.)), FVoxelBox(FVector(1000., 0., 0.), FVector(1000., 10., 10.))},
	})
	{
		SCOPED_TRACE(Case.Expected.Max.X);
		UPCGComponent* Component = NewObject<UPCGComponent>();
		// The component has no actor to take bounds from here, so its actor data is set by hand.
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
		// The element is driven directly, without a graph around it, so the test can stop between
		// two phases.
		const FPCGElementPtr Element = Settings->CreateElement();
		FPCGContext* Context = Element->Initialize(Input, Component, Node);
		const double Deadline = FPlatformTime::Seconds() + 30.;
		// Stops on reaching the Execute phase: the bounds have to be known by the end of
		// preparation. Done ends the loop too, for an element that finishes early.
		while (Context->CurrentPhase != EPCGExecutionPhase::Execute && Context->CurrentPhase != EPCGExecutionPhase::Done && FPlatformTime::Seconds() < Deadline)
		{
			(void)Element->Execute(Context);
		}
		// The cast relies on this settings class's element creating that context type. The bounds
		// are copied out because the context is deleted below.
		const FVoxelBox Bounds = static_cast<FPCGCallVoxelGraphContext*>(Context)->Bounds;
		EXPECT_EQ(Bounds.Min, Case.Expected.Min);
		EXPECT_EQ(Bounds.Max, Case.Expected.Max);
		delete Context;
	}
}

namespace
{
	// GetInputPoints → SetDensity (Value ← the float parameter "Strength") → the output's "Points".
	UVoxelPCGGraph* MakeStrengthGraph(const FGuid& Guid)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelNode_GetInputPoints>("Input");
		FVoxelSerializedNode& Parameter = Builder.AddNode<FVoxelNode_Parameter>("Parameter");
		// The node refers to its parameter by guid, and the same guid must be registered on the
		// graph further down.
		Parameter.VoxelNode.Get<FVoxelNode_Parameter>().ParameterGuid = Guid;
		Parameter.VoxelNode.Get<FVoxelNode_Parameter>().ParameterName = TEXT("Strength");
		FVoxelNode& ParameterNode = *Parameter.GetNode();
		// The value pin is given its concrete float type before StorePins, so that the stored pin
		// already has the type the link to "Set" needs.
		ParameterNode.PromotePin(ParameterNode.GetPin(FVoxelNode_Parameter::ValuePinName), FVoxelPinType::Make<float>());
		FVoxelSerializedGraphBuilder::StorePins(Parameter);
		Builder.AddNode<FVoxelPCGTestNode_SetDensity>("Set");
		FVoxelSerializedNode& Output = Builder.AddNode<FVoxelOutputNode_OutputPoints>("Output");
		Output.VoxelNode.Get<FVoxelOutputNode_OutputPoints>().FixupPins();
		FVoxelSerializedGraphBuilder::StorePins(Output);
		Builder.Link("Input", "Points", "Set", "In");
		Builder.Link("Parameter", "Value", "Set", "Value");
		Builder.Link("Set", "Out", "Output", "Points");

		UVoxelPCGGraph* Graph = NewObject<UVoxelPCGGraph>(GetTransientPackage());
		Graph->GetGuidToParameter().Add(Guid, FVoxelParameter{TEXT("Strength"), FVoxelPinType::Make<float>()});
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return Graph;
	}

	// One row with one attribute, stored as a double. "Strength" is a float, so a value that
	// reaches it this way has been converted.
	UPCGParamData* MakeParams(const FName Attribute, const double Value)
	{
		UPCGParamData* Params = NewObject<UPCGParamData>();
		const PCGMetadataEntryKey Row = Params->MutableMetadata()->AddEntry();
		// The attribute's default is 0, so Value is found only through Row; reading the default
		// instead would give 0 and fail the cases below.
		Params->MutableMetadata()->FindOrCreateAttribute<double>(Attribute, 0., true, true, true)->SetValue(Row, Value);
		return Params;
	}

	// Settings' element run to the end over three points, with Extra beside them on the inputs;
	// the density of the first point put out on "Out" (-1 without output).
	float RunDensity(UPCGCallVoxelGraphSettings* Settings, const TArray<FPCGTaggedData>& Extra)
	{
		UPCGComponent* Component = NewObject<UPCGComponent>();
		UPCGNode* Node = NewObject<UPCGNode>();
		Node->Settings = Settings;
		Node->ConnectedOutputPins.Add("Out");

		UPCGPointData* Points = NewObject<UPCGPointData>();
		Points->InitializeMetadata();
		for (int32 Index = 0; Index < 3; Index++)
		{
			// Each point gets a metadata entry of its own, so attribute values can differ between
			// points.
			Points->GetMutablePoints().AddDefaulted_GetRef().MetadataEntry = Points->MutableMetadata()->AddEntry();
		}
		FPCGDataCollection Input;
		FPCGTaggedData& PointsInput = Input.TaggedData.AddDefaulted_GetRef();
		PointsInput.Data = Points;
		PointsInput.Pin = "Points";
		Input.TaggedData.Append(Extra);

		const FPCGElementPtr Element = Settings->CreateElement();
		FPCGContext* Context = Element->Initialize(Input, Component, Node);
		const double Deadline = FPlatformTime::Seconds() + 30.;
		// Execute returns true once the element is finished. Until then the game thread's tasks
		// are flushed between calls, as the work may depend on them.
		while (!Element->Execute(Context) && FPlatformTime::Seconds() < Deadline)
		{
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		// Stays -1 when no output on "Out" holds three points, including after a timeout. No case
		// expects -1, so a failed run cannot pass for a result.
		float Density = -1.f;
		for (const FPCGTaggedData& Output : Context->OutputData.TaggedData)
		{
			const UPCGPointData* Data = Cast<UPCGPointData>(Output.Data.Get());
			if (Output.Pin == PCGPinConstants::DefaultOutputLabel && Data && Data->GetPoints().Num() == 3)
			{
				Density = Data->GetPoints()[0].Density;
			}
		}
		// The caller owns the context that Initialize returned. It goes last, after the density
		// has been read from its output.
		delete Context;
		return Density;
	}
}

// The value a run gives a parameter: the settings' override, else the value on the parameter's
// own pin, or an attribute of its name on "Overrides" (converted to the parameter's type). Pins
// change the execution's copy of the settings only.
TEST(VoxelPCGCallVoxelGraphTest, ParametersAndPinOverridesReachTheRun)
{
	const FGuid Guid = FGuid::NewGuid();
	UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
	Settings->Graph = MakeStrengthGraph(Guid);
	Settings->OnParameterOverridesChanged();
	ASSERT_TRUE(Settings->ParameterPinOverrides.FindPropertyByID(Guid));
	// The graph has one parameter, so there is one override pin; the fixed settings add none.
	ASSERT_EQ(Settings->OverridableParams().Num(), 1);
	// The value every run falls back to when no pin supplies one. It differs from each pin value
	// below, so the result tells which source was used.
	ASSERT_TRUE(Settings->SetParameter("Strength", FVoxelPinValue::Make(0.75f)));

	const auto On = [](const FName Pin, UPCGParamData* Params)
	{
		FPCGTaggedData Data;
		Data.Data = Params;
		Data.Pin = Pin;
		return TArray<FPCGTaggedData>{Data};
	};
	struct FCase
	{
		const TCHAR* Name;
		TArray<FPCGTaggedData> Extra;
		float Expected;
	};
	// On the parameter's own pin the attribute may have any name, so "Anything" still gives 0.25.
	// On "Overrides" the name decides: "Strength" gives 0.125, while "Other" matches no parameter
	// and leaves the 0.75 of the settings.
	for (const FCase& Case : {
		FCase{TEXT("settings"), {}, 0.75f},
		FCase{TEXT("own pin"), On("Strength", MakeParams("Anything", 0.25)), 0.25f},
		FCase{TEXT("Overrides"), On("Overrides", MakeParams("Strength", 0.125)), 0.125f},
		FCase{TEXT("Overrides without it"), On("Overrides", MakeParams("Other", 0.5)), 0.75f},
	})
	{
		EXPECT_EQ(RunDensity(Settings, Case.Extra), Case.Expected) << TCHAR_TO_UTF8(Case.Name);
	}
	// The runs with pin values came before this, so a pin that wrote into the shared settings
	// would show here as a value other than 0.75.
	EXPECT_EQ(Settings->GetParameter("Strength").Get<float>(), 0.75f);
}

// The bag is saved with the settings, values included, and a load that finds it matching the
// graph keeps it.
TEST(VoxelPCGCallVoxelGraphTest, TheParameterBagIsSavedWithItsValues)
{
	// The process id keeps test processes running at the same time out of each other's files.
	// Anything left under the same name is removed first.
	const std::filesystem::path Directory = std::filesystem::temp_directory_path() / ("KavriVoxelPCGBagTests_" + std::to_string(getpid()));
	std::filesystem::remove_all(Directory);
	std::filesystem::create_directories(Directory);
	const FString ContentDir = FString(Directory.string().c_str()) + TEXT("/");
	// Maps the package root to the temporary directory, so that saving and loading below find the
	// file by its package name.
	FPackageName::RegisterMountPoint(TEXT("/VoxelPCGBagTests/"), ContentDir);

	const FGuid Guid = FGuid::NewGuid();
	UPackage* Package = CreatePackage(TEXT("/VoxelPCGBagTests/Node"));
	// RF_Standalone keeps the object alive through garbage collection, so the flag has to be
	// cleared before the unload below.
	UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>(Package, TEXT("Settings"), RF_Public | RF_Standalone);
	UVoxelPCGGraph* Graph = MakeStrengthGraph(Guid);
	// Moves the graph out of the transient package into the saved one, so the settings' reference
	// to it can be restored on load.
	Graph->Rename(TEXT("Graph"), Package);
	Settings->Graph = Graph;
	Settings->OnParameterOverridesChanged();
	const FInstancedPropertyBag::FProperty* Property = Settings->ParameterPinOverrides.FindPropertyByID(Guid);
	ASSERT_TRUE(Property && Property->CachedProperty);
	*Property->CachedProperty->ContainerPtrToValuePtr<float>(Settings->ParameterPinOverrides.GetMutableValue()) = 2.5f;
	// Copied now, because the property belongs to the settings that are about to be collected.
	const FString Name = Property->Desc.Name.ToString();

	// Taken before the package is renamed, so it still names the object as it is saved on disk.
	const FString ObjectPath = Settings->GetPathName();
	ASSERT_TRUE(UPackage::SavePackage(Package, Settings, *FPackageName::LongPackageNameToFilename(Package->GetName(), FPackageName::GetAssetPackageExtension())));
	// Frees the original package name. Otherwise the load below could find the objects still in
	// memory and never read the file.
	Package->Rename(TEXT("/VoxelPCGBagTests/Node_Unloaded"), nullptr);
	Settings->ClearFlags(RF_Standalone);
	Settings->MarkAsGarbage();
	Package->MarkAsGarbage();
	// Collects the old settings, so what is loaded next is a new object. Pointers into the old
	// one, such as Property, must not be used after this.
	CollectGarbage();

	const UPCGCallVoxelGraphSettings* Loaded = LoadObject<UPCGCallVoxelGraphSettings>(nullptr, *ObjectPath);
	ASSERT_TRUE(Loaded);
	const FInstancedPropertyBag::FProperty* LoadedProperty = Loaded->ParameterPinOverrides.FindPropertyByID(Guid);
	ASSERT_TRUE(LoadedProperty && LoadedProperty->CachedProperty);
	EXPECT_EQ(LoadedProperty->Desc.Name.ToString(), Name);
	// 2.5 was written to the bag alone and not to the graph's parameter, so a bag rebuilt from the
	// graph instead of read from the file would not hold it.
	EXPECT_EQ(*LoadedProperty->CachedProperty->ContainerPtrToValuePtr<float>(Loaded->ParameterPinOverrides.GetValue()), 2.5f);
	EXPECT_EQ(Loaded->OverridableParams().Num(), 1);

	// The mount point goes before the directory it maps to, and other tests in the process no
	// longer see that root.
	FPackageName::UnRegisterMountPoint(TEXT("/VoxelPCGBagTests/"), ContentDir);
	std::filesystem::remove_all(Directory);
}

// A bag cut short anywhere loads as an error and an empty bag, never a partial one.
TEST(VoxelPCGCallVoxelGraphTest, ATruncatedBagLoadsEmpty)
{
	const FGuid Guid = FGuid::NewGuid();
	UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
	Settings->Graph = MakeStrengthGraph(Guid);
	Settings->OnParameterOverridesChanged();
	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		Settings->ParameterPinOverrides.Serialize(Writer);
	}
	// The full data must load without an error first; this shows that the errors below come from
	// the cut and not from the format.
	FInstancedPropertyBag Whole;
	{
		FMemoryReader Reader(Bytes);
		Whole.Serialize(Reader);
		EXPECT_FALSE(Reader.IsError());
		EXPECT_TRUE(Whole.Identical(&Settings->ParameterPinOverrides, 0));
	}
	// Tries every length from 0 to one byte short of the whole, so the cut falls inside each field
	// in turn. Empty data counts as an error as well.
	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		// Copies just the first Size bytes, so the reader meets a real end of data there.
		TArray<uint8> Cut(Bytes.GetData(), Size);
		FMemoryReader Reader(Cut);
		FInstancedPropertyBag Partial;
		Partial.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError()) << Size;
		EXPECT_EQ(Partial.GetNumPropertiesInType(), 0) << Size;
	}
}

// The objects an object attribute names are loaded before the run: within the first preparation
// call when asked to load synchronously, by the next call otherwise.
TEST(VoxelPCGCallVoxelGraphTest, ObjectAttributesAreLoadedBeforeTheRun)
{
	for (const bool bSynchronous : {false, true})
	{
		UPCGCallVoxelGraphSettings* Settings = NewObject<UPCGCallVoxelGraphSettings>();
		Settings->Graph = MakeGraph({});
		Settings->bSynchronousLoad = bSynchronous;
		// Tells the node that the attribute "Mesh" names objects of the static mesh type; without
		// such an entry the node is not asked to load them.
		FVoxelPCGObjectAttributeType& ObjectAttribute = Settings->ObjectAttributeToType.AddDefaulted_GetRef();
		ObjectAttribute.Attribute.SetAttributeName("Mesh");
		ObjectAttribute.Type = FVoxelPinType::Make<FVoxelGraphStaticMesh>();
		UPCGNode* Node = NewObject<UPCGNode>();
		Node->Settings = Settings;
		Node->ConnectedOutputPins.Add("Out");

		UPCGPointData* Points = NewObject<UPCGPointData>();
		Points->InitializeMetadata();
		FPCGPoint& Point = Points->GetMutablePoints().AddDefaulted_GetRef();
		Point.MetadataEntry = Points->MutableMetadata()->AddEntry();
		// The attribute holds the path of a mesh that exists in memory only, so the test needs no
		// asset on disk.
		Points->MutableMetadata()->FindOrCreateAttribute<FSoftObjectPath>("Mesh", FSoftObjectPath(), false, true, true)->SetValue(Point.MetadataEntry, FSoftObjectPath(NewObject<UStaticMesh>(GetTransientPackage())));
		FPCGDataCollection Input;
		FPCGTaggedData& Data = Input.TaggedData.AddDefaulted_GetRef();
		Data.Data = Points;
		Data.Pin = "Points";

		const FPCGElementPtr Element = Settings->CreateElement();
		FPCGContext* Context = Element->Initialize(Input, NewObject<UPCGComponent>(), Node);
		(void)Element->Execute(Context);
		// The load must have been requested by the first call in both modes; they differ only in
		// whether that call also waits for it.
		EXPECT_TRUE(static_cast<FPCGCallVoxelGraphContext*>(Context)->WasLoadRequested());
		// A synchronous load completes preparation within this call and moves on to Execute, while
		// the other mode stays in PrepareData until the next call.
		EXPECT_EQ(Context->CurrentPhase, bSynchronous ? EPCGExecutionPhase::Execute : EPCGExecutionPhase::PrepareData);
		(void)Element->Execute(Context);
		// For the asynchronous mode this is the step out of preparation; the synchronous one was
		// already in this phase and is still in it.
		EXPECT_EQ(Context->CurrentPhase, EPCGExecutionPhase::Execute);
		// The run itself is not awaited, since only the preparation is checked here.
		delete Context;
	}
}
