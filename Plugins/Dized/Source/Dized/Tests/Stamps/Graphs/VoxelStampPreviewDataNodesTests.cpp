// Stamp graphs previewed on their own: the preview-data nodes stand for the stamp and for the
// stamps below it.

#include "Layers/LayerTestUtilities.h"
#include "Stamps/Graphs/VoxelGraphStampAssets.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Stamps/Sampling/VoxelSamplePreviousStampsNodes.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/Graphs/VoxelStampPreviewDataNodes.h"
#include "Metadata/VoxelMetadata.h"
#include "Query/VoxelQuery.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Stamps/StampComponentTestUtilities.h"
#include "UObject/Package.h"

namespace
{
	using VoxelStampPreviewDataNodesTest = FLayerTest;

	// Builds by hand a node that calls a library function: the function has to be looked up on
	// Class, so the entry is filled in directly and its name, title and struct name are set here.
	// StorePins comes last because it records the pins of the VoxelNode initialised above it. Name
	// becomes the key that later Link and Input calls use.
	FVoxelSerializedNode& AddCall(FVoxelSerializedGraphBuilder& Builder, const FName Name, UClass& Class, const TCHAR* Function)
	{
		FVoxelSerializedNode& Node = Builder.Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(Class.FindFunctionByName(Function)));
		Node.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
		Node.EdGraphNodeName = Node.EdGraphNodeTitle = Name;
		FVoxelSerializedGraphBuilder::StorePins(Node);
		return Node;
	}

	// Gives a node its metadata list and makes the pins that follow from it. The order matters:
	// FixupMetadataPins derives the pins from MetadatasToQuery, and StorePins then writes them to
	// the serialized node. Until this has run, the builder has no pin named after a metadata to
	// link or to give a default.
	template <typename NodeType>
	void SetMetadatas(FVoxelSerializedNode& Node, const TArray<TObjectPtr<UVoxelMetadata>>& Metadatas)
	{
		NodeType& Typed = Node.VoxelNode.Get<NodeType>();
		Typed.MetadatasToQuery = Metadatas;
		Typed.FixupMetadataPins();
		FVoxelSerializedGraphBuilder::StorePins(Node);
	}

	// A graph compiled into an editor-preview environment (or a game one), evaluated at two
	// positions, its preview-data node (when it has one) run first as a preview would.
	struct FPreview
	{
		// Keeps the compiled graph's environment alive for the evaluator and the context. Members
		// are destroyed in reverse order, so the context goes first and the environment last.
		TSharedPtr<FVoxelGraphEnvironment> Environment;
		FVoxelNodeEvaluator Evaluator;
		TUniquePtr<FVoxelGraphContext> Context;
		// Points at the query made by Context, so it is usable only while this struct lives. It
		// stays null when the evaluator could not be created, which is why tests assert
		// Evaluator.IsValid() before touching it.
		FVoxelGraphQuery* Query = nullptr;

		// Leaves the query ready to read: positions first, then, if asked, whatever the
		// preview-data node adds. bPreviewScene and bAddPreviewData are separate so that a test
		// can combine a preview without data, or data without a preview.
		FPreview(UVoxelGraph& Graph, const UScriptStruct& OutputStruct, const bool bPreviewScene, const bool bAddPreviewData)
		{
			const TSharedRef<FVoxelGraphEnvironment> Game = FVoxelGraphEnvironment::Create({}, Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
			// The preview environment reuses the graph that Create has just compiled, so both
			// kinds of environment evaluate the same compiled graph.
			Environment = bPreviewScene ? MakeShared<FVoxelGraphEnvironment>(nullptr, Game->CompiledGraph, TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, true) : Game;
			Evaluator = FVoxelNodeEvaluator::Create(&OutputStruct, Environment.ToSharedRef());
			// A graph that fails to compile leaves Context and Query null, and the caller reports
			// the collected messages.
			if (!Evaluator.IsValid())
			{
				return;
			}
			Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			Query = &Context->MakeQuery();
			FVoxelDoubleVectorBuffer Positions;
			Positions.Allocate(2);
			for (int32 Index = 0; Index < 2; Index++)
			{
				// The two positions are (0, 0, 0) and (10, 0, 0). Only X differs, so a value
				// derived from X shows which position it was computed at.
				Positions.X.Edit(Index) = 10 * Index;
				Positions.Y.Edit(Index) = 0;
				Positions.Z.Edit(Index) = 0;
			}
			Query->AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions);
			FVoxelDoubleVector2DBuffer Positions2D;
			Positions2D.X = Positions.X;
			Positions2D.Y = Positions.Y;
			// The 2D parameter takes the X and Y buffers of the 3D one, so nodes that read either
			// see the same two points.
			Query->AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Positions2D);
			if (!bAddPreviewData)
			{
				return;
			}
			// Nothing links the preview-data node to the output in these graphs, so pulling the
			// output pin would not reach it. It is therefore searched for by type among the
			// compiled nodes and run explicitly.
			for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
			{
				if (Node->GetStruct()->IsChildOf(FVoxelPreviewDataNode::StaticStruct()))
				{
					static_cast<const FVoxelPreviewDataNode&>(*Node).AddPreviewData(*Query);
				}
			}
		}

		// Pulls the pin through the graph and copies its values out. Only float pins may be
		// passed, since the buffer is cast without a check. The result has as many entries as the
		// buffer, and is empty if the value has no buffer.
		TArray<float> Read(const FVoxelInputPinRef& Pin) const
		{
			TArray<float> Result;
			const FVoxelRuntimePinValue Value = Pin.GetSynchronous(*Query);
			if (const FVoxelBuffer* Buffer = Value.GetBuffer())
			{
				for (int32 Index = 0; Index < Buffer->Num(); Index++)
				{
					Result.Add(static_cast<const FVoxelFloatBuffer&>(*Buffer)[Index]);
				}
			}
			return Result;
		}
	};

	// Output.Height <- Below.Height, Output.Alpha <- Below's AlphaMetadata; the preview-data node's
	// "Height" is the X of the positions, its Wetness 0.25.
	UVoxelHeightGraph& MakeHeightPreviewGraph(UVoxelMetadata* Wetness, UVoxelMetadata* AlphaMetadata, const EVoxelHeightBlendMode BlendMode)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputHeight>("Output");
		FVoxelSerializedNode& PreviewNode = Builder.AddNode<FVoxelPreviewDataNode_HeightPreviewData>("Preview");
		// This has to come before the default for the Wetness pin is set below, because the call
		// creates that pin.
		SetMetadatas<FVoxelPreviewDataNode_HeightPreviewData>(PreviewNode, {Wetness});
		Builder.Input("Preview", "BlendMode").DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelHeightBlendMode>(), uint8(BlendMode));
		Builder.Input("Preview", "Smoothness").DefaultValue = FVoxelPinValue::Make(5.f);
		Builder.Input("Preview", "LOD").DefaultValue = FVoxelPinValue::Make(3);
		// The seed is given as text; the query later holds the number that ToSeed makes of it.
		Builder.Input("Preview", "StampSeed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{TEXT("Forest")});
		Builder.Input("Preview", Wetness->GetFName()).DefaultValue = FVoxelPinValue::Make(0.25f);
		// Position feeds Break, whose X feeds the preview height. At the two positions of FPreview
		// that gives heights 0 and 10, so a test can tell a height evaluated per position from a
		// constant.
		AddCall(Builder, "Position", *UVoxelPositionFunctionLibrary::StaticClass(), TEXT("GetPosition2D"));
		AddCall(Builder, "Break", *UVoxelMathFunctionLibrary::StaticClass(), TEXT("BreakVector2D"));
		Builder.Link("Position", "ReturnValue", "Break", "Value");
		Builder.Link("Break", "X", "Preview", "Height");

		FVoxelSerializedNode& BelowNode = Builder.AddNode<FVoxelNode_SamplePreviousHeightStamps>("Below");
		// AlphaMetadata may differ from Wetness. The sampling node then asks for a channel for
		// which the preview-data node has no pin.
		SetMetadatas<FVoxelNode_SamplePreviousHeightStamps>(BelowNode, {AlphaMetadata});
		Builder.Link("Below", "Height", "Output", "Height");
		Builder.Link("Below", AlphaMetadata->GetFName(), "Output", "Alpha");

		UVoxelHeightGraph* Graph = NewObject<UVoxelHeightGraph>(GetTransientPackage());
		// The builder is local, so its graph is copied into the asset's main terminal graph, which
		// is what gets compiled.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return *Graph;
	}
}

// In a preview, the previous-heights node reads the preview-data node's pins at its own positions;
// a metadata the preview-data node has no pin for gives its default. The preview-data node also
// stands for the stamp's settings.
TEST_F(VoxelStampPreviewDataNodesTest, APreviewedHeightGraphSamplesThePreviewDataNode)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Dryness = New<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();
	Dryness->Guid = FGuid::NewGuid();
	// Neither 0 nor the 0.25 of the Wetness pin, so reading 0.75 shows that the value came from
	// this metadata's default.
	Dryness->DefaultValue = 0.75f;

	struct FCase
	{
		UVoxelFloatMetadata* Alpha;
		float Expected;
	};
	// Wetness has a pin on the preview-data node and reads its 0.25. Dryness has none and falls
	// back to its own 0.75.
	for (const FCase& Case : {FCase{Wetness, 0.25f}, FCase{Dryness, 0.75f}})
	{
		// Created before the preview so that messages raised while the graph compiles are
		// collected too.
		FStampMessageLog Log;
		const FPreview Preview(MakeHeightPreviewGraph(Wetness, Case.Alpha, EVoxelHeightBlendMode::Override), *FVoxelOutputNode_OutputHeight::StaticStruct(), true, true);
		ASSERT_TRUE(Preview.Evaluator.IsValid()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));

		// Stamps below that a preview must not sample, though the query carries them.
		int32 NumSampledBelow = 0;
		// The query keeps only a pointer to this, so it has to stay in scope for the reads below.
		FVoxelPreviousStamps Below;
		Below.HeightSparse = [&](const FVoxelHeightSparseQuery&) { NumSampledBelow++; };
		Preview.Query->AddParameter<FVoxelGraphParameters::FHeightQuery>().PreviousStamps = &Below;

		// Present only because AddPreviewData put it in the query; FPreview itself adds nothing
		// but positions.
		const FVoxelGraphParameters::FHeightStamp* Stamp = Preview.Query->FindParameter<FVoxelGraphParameters::FHeightStamp>();
		ASSERT_TRUE(Stamp);
		EXPECT_EQ(Stamp->BlendMode, EVoxelHeightBlendMode::Override);
		EXPECT_EQ(Stamp->Smoothness, 5.f);
		ASSERT_TRUE(Preview.Query->FindParameter<FVoxelGraphParameters::FLOD>());
		EXPECT_EQ(Preview.Query->FindParameter<FVoxelGraphParameters::FLOD>()->Value, 3);
		ASSERT_TRUE(Preview.Query->FindParameter<FVoxelGraphParameters::FStampSeed>());
		// The expected number is computed with the same ToSeed conversion, so the test does not
		// depend on how text is hashed.
		EXPECT_EQ(Preview.Query->FindParameter<FVoxelGraphParameters::FStampSeed>()->Seed, FVoxelExposedSeed{TEXT("Forest")}.ToSeed().Seed);

		const FVoxelOutputNode_OutputHeight& Output = Preview.Evaluator.GetNode<FVoxelOutputNode_OutputHeight>();
		EXPECT_EQ(Preview.Read(Output.HeightPin), TArray<float>({0.f, 10.f})) << "the preview's heights as they are, at the node's positions";
		const TArray<float> Alpha = Preview.Read(Output.AlphaPin);
		ASSERT_FALSE(Alpha.IsEmpty());
		EXPECT_FLOAT_EQ(Alpha[0], Case.Expected);
		// Checked after both pins have been read, since sampling happens only when a pin is
		// pulled.
		EXPECT_EQ(NumSampledBelow, 0);
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
	}
}

// A preview still needs an override stamp, and a preview-data node to stand for the stamps below;
// outside a preview the preview-data node is not read.
TEST_F(VoxelStampPreviewDataNodesTest, APreviewWithoutItsDataOrOutsideAPreviewIsReported)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();

	struct FCase
	{
		EVoxelHeightBlendMode BlendMode;
		bool bPreviewScene;
		bool bAddPreviewData;
		// Only the end of the message is compared; what precedes the colon is left out of the
		// expectation.
		const TCHAR* Message;
	};
	// The first case has its data but a Max stamp, so the blend mode is refused. The second is an
	// Override preview with no preview terrain. The third is an Override stamp outside a preview:
	// the preview data is in the query but not used, and no previous stamps were given, so those
	// are what is reported.
	const FCase Cases[] = {
		{EVoxelHeightBlendMode::Max, true, true, TEXT(": blend mode should be set to Override")},
		{EVoxelHeightBlendMode::Override, true, false, TEXT(": No Height Preview Data node in Editor Graph found")},
		{EVoxelHeightBlendMode::Override, false, true, TEXT(": no previous stamp data")},
	};
	for (const FCase& Case : Cases)
	{
		FStampMessageLog Log;
		const FPreview Preview(MakeHeightPreviewGraph(Wetness, Wetness, Case.BlendMode), *FVoxelOutputNode_OutputHeight::StaticStruct(), Case.bPreviewScene, Case.bAddPreviewData);
		ASSERT_TRUE(Preview.Evaluator.IsValid()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
		// Without preview data there would be no stamp record in the query either. One is added by
		// hand so that the case gets past the blend mode check and reaches the missing terrain.
		if (!Case.bAddPreviewData)
		{
			// The stamp's settings without the preview's terrain.
			Preview.Query->AddParameter<FVoxelGraphParameters::FHeightStamp>() = {};
			// A fresh record has the lowest blend mode, Max, so the mode must be written or the
			// first case's message would appear instead.
			Preview.Query->FindParameter<FVoxelGraphParameters::FHeightStamp>()->BlendMode = Case.BlendMode;
		}
		(void)Preview.Read(Preview.Evaluator.GetNode<FVoxelOutputNode_OutputHeight>().HeightPin);
		// One message for the whole read, although two positions are evaluated.
		ASSERT_EQ(Log.Messages.Num(), 1) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
		EXPECT_TRUE(Log.Messages[0].EndsWith(Case.Message)) << TCHAR_TO_UTF8(*Log.Messages[0]);
	}
}

// The volume twin reads the volume preview-data node's "Distance" and "SurfaceType".
TEST_F(VoxelStampPreviewDataNodesTest, APreviewedVolumeGraphSamplesTheVolumePreviewDataNode)
{
	// The first pass has preview data and reads its distance; the second has none and expects the
	// report instead.
	for (const bool bAddPreviewData : {true, false})
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputVolume>("Output");
		Builder.AddNode<FVoxelPreviewDataNode_VolumePreviewData>("Preview");
		Builder.Input("Preview", "BlendMode").DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelVolumeBlendMode>(), uint8(EVoxelVolumeBlendMode::Override));
		// A constant, unlike the height graph's X, so the first value is enough to compare.
		Builder.Input("Preview", "Distance").DefaultValue = FVoxelPinValue::Make(-30.f);
		Builder.AddNode<FVoxelNode_SamplePreviousVolumeStamps>("Below");
		Builder.Link("Below", "Distance", "Output", "Distance");
		UVoxelVolumeGraph* Graph = NewObject<UVoxelVolumeGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;

		FStampMessageLog Log;
		const FPreview Preview(*Graph, *FVoxelOutputNode_OutputVolume::StaticStruct(), true, bAddPreviewData);
		ASSERT_TRUE(Preview.Evaluator.IsValid()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
		if (!bAddPreviewData)
		{
			// As in the height test, an Override record is supplied by hand so that the missing
			// preview data is the one thing left to report.
			Preview.Query->AddParameter<FVoxelGraphParameters::FVolumeStamp>() = {};
			Preview.Query->FindParameter<FVoxelGraphParameters::FVolumeStamp>()->BlendMode = EVoxelVolumeBlendMode::Override;
		}
		const TArray<float> Distances = Preview.Read(Preview.Evaluator.GetNode<FVoxelOutputNode_OutputVolume>().DistancePin);
		if (bAddPreviewData)
		{
			ASSERT_FALSE(Distances.IsEmpty());
			EXPECT_EQ(Distances[0], -30.f);
			EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
		}
		else
		{
			ASSERT_EQ(Log.Messages.Num(), 1);
			EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": No Volume Preview Data node in Editor Graph found"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
		}
	}
}

// Each channel once: a repeated entry goes, a null one stays without a pin.
TEST_F(VoxelStampPreviewDataNodesTest, TheMetadataPinsFollowTheDistinctChannels)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	FVoxelPreviewDataNode_HeightPreviewData Node;
	// The second Wetness is dropped and the null kept, leaving {Wetness, nullptr}: two entries but
	// a single pin.
	Node.MetadatasToQuery = {Wetness, nullptr, Wetness};
	Node.FixupMetadataPins();
	EXPECT_EQ(Node.MetadatasToQuery.Num(), 2);
	ASSERT_EQ(Node.MetadataPins.Num(), 1);
	EXPECT_TRUE(Node.FindPin(Wetness->GetFName()));
	// Rebuilding the metadata pins must leave the node's fixed pins in place.
	for (const TCHAR* Pin : {TEXT("LOD"), TEXT("StampSeed"), TEXT("SurfaceType"), TEXT("BlendMode"), TEXT("Smoothness"), TEXT("Height")})
	{
		EXPECT_TRUE(Node.FindPin(Pin)) << TCHAR_TO_UTF8(Pin);
	}
}

// Before a preview-data node sets them, the stamp records read as the lowest blend mode (Max,
// Additive) with a smoothness of 100; the node then writes its inputs over them.
TEST_F(VoxelStampPreviewDataNodesTest, StampRecordsStartAtTheFirstBlendModeAndASmoothnessOf100)
{
	const FVoxelGraphParameters::FHeightStamp Height;
	EXPECT_EQ(uint8(Height.BlendMode), 0);
	EXPECT_EQ(Height.Smoothness, 100.f);
	const FVoxelGraphParameters::FVolumeStamp Volume;
	EXPECT_EQ(uint8(Volume.BlendMode), 0);
	EXPECT_EQ(Volume.Smoothness, 100.f);

	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();
	// Min differs from the starting mode and 5 from the starting smoothness, so both checks fail
	// if the node's inputs are not written. Min is accepted here because the sampling node, which
	// insists on Override, is never read.
	const FPreview Preview(MakeHeightPreviewGraph(Wetness, Wetness, EVoxelHeightBlendMode::Min), *FVoxelOutputNode_OutputHeight::StaticStruct(), true, true);
	ASSERT_TRUE(Preview.Evaluator.IsValid());
	const FVoxelGraphParameters::FHeightStamp* Stamp = Preview.Query->FindParameter<FVoxelGraphParameters::FHeightStamp>();
	ASSERT_TRUE(Stamp);
	EXPECT_EQ(Stamp->BlendMode, EVoxelHeightBlendMode::Min);
	EXPECT_EQ(Stamp->Smoothness, 5.f);
}
