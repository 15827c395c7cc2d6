// The graph tools: the sculpt graph's "Radius" sizes their modifiers and previews, and a graph
// they cannot run makes nothing.

#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Messages/VoxelMessage.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Volume/VoxelVolumeGraphModifier.h"
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "Tools/VoxelHeightTools.h"
#include "Tools/VoxelVolumeTools.h"
#include "UObject/Package.h"
#include "VoxelToolTestWorld.h"

namespace
{
	using VoxelHeightToolGraphTest = FVoxelToolTestWorld;
	using VoxelVolumeToolGraphTest = FVoxelToolTestWorld;

	// A graph whose output node's "Radius" reads its pin default: unset, the pin's own 0.
	template<typename GraphType, typename OutputType>
	GraphType* MakeRadiusGraph(const TOptional<float> Radius, const int32 NumOutputs = 1)
	{
		FVoxelSerializedGraphBuilder Builder;
		for (int32 Index = 0; Index < NumOutputs; Index++)
		{
			const FName Name(*FString::Printf(TEXT("Output%d"), Index));
			Builder.AddNode<OutputType>(Name);
			if (Radius)
			{
				// Each its own radius: equal nodes would be merged into one.
				Builder.Input(Name, "Radius").DefaultValue = FVoxelPinValue::Make(*Radius + float(Index));
			}
		}
		GraphType* Graph = NewObject<GraphType>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		Graph->AddToRoot();
		return Graph;
	}
}

TEST_F(VoxelHeightToolGraphTest, HeightGraphRadiusSizesTheModifierAndPreview)
{
	World->OriginLocation = FIntVector(100, 200, 300);
	UVoxelGraphHeightTool* Tool = NewTool<UVoxelGraphHeightTool>();
	Tool->HitLocation = FVector(1, 2, 3);
	Tool->CreatePreview();
	ASSERT_NE(Tool->GetPreviewActor(), nullptr);
	EXPECT_EQ(GetSlot0(Tool->GetPreviewActor()), nullptr);

	// No graph: nothing, and the preview stays where it was spawned.
	EXPECT_FALSE(Tool->MakeModifier(1.f).IsValid());
	Tool->UpdatePreview();
	EXPECT_EQ(Tool->GetPreviewActor()->GetActorLocation(), FVector::ZeroVector);

	Tool->Graph = MakeRadiusGraph<UVoxelHeightSculptGraph, FVoxelOutputNode_OutputSculptHeight>(250.f);
	const TSharedPtr<FVoxelHeightModifier> Modifier = Tool->MakeModifier(0.f);
	ASSERT_TRUE(Modifier.IsValid());
	const FVoxelGraphHeightModifier& Made = static_cast<const FVoxelGraphHeightModifier&>(*Modifier);
	EXPECT_EQ(Made.Radius, 250.f);
	EXPECT_EQ(Made.Center, FVector2D(101, 202));
	EXPECT_EQ(Made.Graph.Graph, Tool->Graph);

	Tool->UpdatePreview();
	EXPECT_EQ(Tool->GetPreviewActor()->GetActorLocation(), FVector(1, 2, 3));
	EXPECT_EQ(Tool->GetPreviewActor()->GetActorScale3D(), FVector(5, 5, 1000));
	ASSERT_NE(Tool->GetPreviewMaterial(), nullptr);
	EXPECT_EQ(GetSlot0(Tool->GetPreviewActor()), Tool->GetPreviewMaterial());

	// An unlinked "Radius" with no default: radius 0 and a preview of no width.
	UVoxelHeightSculptGraph* Unlinked = MakeRadiusGraph<UVoxelHeightSculptGraph, FVoxelOutputNode_OutputSculptHeight>({});
	Tool->Graph = Unlinked;
	EXPECT_EQ(static_cast<const FVoxelGraphHeightModifier&>(*Tool->MakeModifier(1.f)).Radius, 0.f);
	Tool->UpdatePreview();
	EXPECT_EQ(Tool->GetPreviewActor()->GetActorScale3D(), FVector(0, 0, 1000));

	// Two output nodes: the graph cannot run, and says so.
	UVoxelHeightSculptGraph* Twice = MakeRadiusGraph<UVoxelHeightSculptGraph, FVoxelOutputNode_OutputSculptHeight>(250.f, 2);
	Tool->Graph = Twice;
	{
		TArray<FString> Errors;
		const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Errors.Add(Message->ToString()); });
		EXPECT_FALSE(Tool->MakeModifier(1.f).IsValid());
		EXPECT_FALSE(Errors.IsEmpty());
	}

	for (UObject* Graph : TArray<UObject*>{Made.Graph.Graph.Get(), Unlinked, Twice})
	{
		Graph->RemoveFromRoot();
	}
}

TEST_F(VoxelVolumeToolGraphTest, VolumeGraphsRunInTheTraceFrameAtTheAbsoluteHit)
{
	World->OriginLocation = FIntVector(0, 0, 1000);
	UVoxelGraphVolumeTool* Tool = NewTool<UVoxelGraphVolumeTool>();
	Tool->HitLocation = FVector(10, 0, 0);
	Tool->TraceDirection = FVector(0, 0, -2);
	Tool->HitNormal = FVector(1, 0, 1);
	EXPECT_FALSE(Tool->MakeModifier(1.f).IsValid());

	UVoxelVolumeSculptGraph* Graph = MakeRadiusGraph<UVoxelVolumeSculptGraph, FVoxelOutputNode_OutputSculptDistance>(400.f);
	Tool->Graph = Graph;
	const TSharedPtr<FVoxelVolumeModifier> Modifier = Tool->MakeModifier(1.f);
	ASSERT_TRUE(Modifier.IsValid());
	const FVoxelGraphVolumeModifier& Made = static_cast<const FVoxelGraphVolumeModifier&>(*Modifier);
	EXPECT_EQ(Made.Radius, 400.f);
	EXPECT_EQ(Made.Transform.GetTranslation(), FVector(10, 0, 1000));
	EXPECT_EQ(Made.Transform.GetScale3D(), FVector(1));
	// X along the trace, Z the part of the normal across it.
	ExpectVectorNear(Made.Transform.GetRotation().RotateVector(FVector(1, 0, 0)), FVector(0, 0, -1));
	ExpectVectorNear(Made.Transform.GetRotation().RotateVector(FVector(0, 0, 1)), FVector(1, 0, 0));

	// Looking along the normal still gives a proper frame, the same for every such hit.
	Tool->HitNormal = FVector(0, 0, 1);
	const FQuat Along = Tool->GetGraphTransform().GetRotation();
	ExpectVectorNear(Along.RotateVector(FVector(1, 0, 0)), FVector(0, 0, -1));
	EXPECT_NEAR(Along.Size(), 1., 1e-9);

	Tool->CreatePreview();
	Tool->UpdatePreview();
	ASSERT_NE(Tool->GetPreviewActor(), nullptr);
	EXPECT_EQ(GetMeshPath(Tool->GetPreviewActor()), TEXT("/Engine/BasicShapes/Sphere.Sphere"));
	EXPECT_EQ(Tool->GetPreviewActor()->GetActorScale3D(), FVector(8));
	EXPECT_EQ(Tool->GetPreviewActor()->GetActorLocation(), FVector(10, 0, 0));
	Graph->RemoveFromRoot();
}
