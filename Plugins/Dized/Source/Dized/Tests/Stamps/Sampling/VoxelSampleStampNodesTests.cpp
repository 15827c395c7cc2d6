// The nodes that sample one stamp on its own inside a graph.

#include "Query/QueryTestFixture.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Sampling/VoxelSampleStampNodes.h"
#include "Stamps/Sampling/VoxelSamplePreviousStampsNodes.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Stamps/GraphStampTestUtilities.h"
#include "Stamps/StampComponentTestUtilities.h"

using namespace GraphStampTest;

namespace
{
	using VoxelSampleStampNodesTest = FQueryTest;

	// A flat height graph stamp: Height over Bounds, blended by BlendMode without smoothing.
	FVoxelHeightGraphStamp MakeFlatStamp(const float Height, const EVoxelHeightBlendMode BlendMode, const FVoxelBox2D& Bounds = FVoxelBox2D(FVector2d(-1000, -1000), FVector2d(1000, 1000)))
	{
		FVoxelHeightGraphStamp Stamp;
		// The builder runs during this call, so the lambda can capture the parameters by
		// reference.
		Stamp.Graph = &MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
		{
			SetDefault(Builder, TEXT("Height"), Height);
			SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
			SetDefault(Builder, TEXT("Bounds"), Bounds);
		});
		Stamp.BlendMode = BlendMode;
		// Without smoothing, Min and Max give exactly one of the two heights, which lets the tests
		// compare whole numbers.
		Stamp.Smoothness = 0.f;
		return Stamp;
	}

	// Builds a generic reference and passes its holder to the typed one. Nothing here compares
	// RefType with the stamp, so the caller has to pick the reference type that fits the stamp's
	// kind.
	template <typename RefType>
	RefType MakeRef(const FVoxelStamp& Stamp)
	{
		RefType Ref;
		Ref.Holder = FVoxelStampRef(Stamp).Holder;
		return Ref;
	}

	FVoxelSerializedNode& AddSampleNode(FVoxelSerializedGraphBuilder& Builder, const FName Name, const TOptional<FVoxelHeightGraphStamp>& Stamp)
	{
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_SampleHeightStamp>(Name);
		// An unset stamp leaves the node's reference empty, which is how the tests reach the
		// "Invalid stamp" report.
		if (Stamp)
		{
			Node.VoxelNode.Get<FVoxelNode_SampleHeightStamp>().Stamp = MakeRef<FVoxelHeightInstancedStampRef>(*Stamp);
		}
		return Node;
	}

	FVoxelDoubleVector2DBuffer Points2D(const TArray<FVector2d>& Points)
	{
		// X and Y are separate planes and are allocated to the same length, one entry per point.
		FVoxelDoubleVector2DBuffer Buffer;
		Buffer.X.Allocate(Points.Num());
		Buffer.Y.Allocate(Points.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			Buffer.X.Edit(Index) = Points[Index].X;
			Buffer.Y.Edit(Index) = Points[Index].Y;
		}
		return Buffer;
	}

	// The graph of an outer height stamp evaluated directly, as a layer query's stamp application
	// would (or without the layer query when bInLayerQuery is false).
	struct FHeightEvaluation
	{
		// Holds the compiled graph, the context made from it and one query of that context. Query
		// and QueryParameter point into objects the context provides, so they must not be used
		// once Context is gone.
		FVoxelNodeEvaluator Evaluator;
		TUniquePtr<FVoxelGraphContext> Context;
		FVoxelGraphQuery* Query = nullptr;
		// Kept so that a test can take the layer query away after the graph is built.
		FVoxelGraphParameters::FQuery* QueryParameter = nullptr;

		FHeightEvaluation(const FVoxelQuery& LayerQuery, TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit, const TArray<FVector2d>& Points)
		{
			UVoxelHeightGraph& Graph = MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
			{
				// Set before Edit runs, so a test's own edits come last.
				SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
				Edit(Builder);
			});
			// Compiles the graph toward its height output node, whose pins the accessors below
			// evaluate on demand.
			Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputHeight::StaticStruct(), FVoxelGraphEnvironment::Create({}, Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null));
			check(Evaluator.IsValid());
			Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			Query = &Context->MakeQuery();
			Query->AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Points2D(Points));
			QueryParameter = &Query->AddParameter<FVoxelGraphParameters::FQuery>();
			// The address is stored, so the caller's LayerQuery has to outlive this evaluation.
			QueryParameter->Query = &LayerQuery;
		}

		const FVoxelOutputNode_OutputHeight& Output() const
		{
			return Evaluator.GetNode<FVoxelOutputNode_OutputHeight>();
		}
		// Evaluates the Height pin for the current Query. A result without a buffer becomes an
		// empty array, so a failed sampling can be called for its message alone.
		TArray<float> Heights() const
		{
			TArray<float> Result;
			const FVoxelRuntimePinValue Value = Output().HeightPin.GetSynchronous(*Query);
			if (const FVoxelBuffer* Buffer = Value.GetBuffer())
			{
				for (int32 Index = 0; Index < Buffer->Num(); Index++)
				{
					Result.Add(static_cast<const FVoxelFloatBuffer&>(*Buffer)[Index]);
				}
			}
			return Result;
		}
		// Evaluates the Bounds pin by itself; Height is not asked for here.
		FVoxelBox2D Bounds() const
		{
			return Output().BoundsPin.GetSynchronous(*Query).Get<FVoxelBox2D>();
		}
	};

	// Puts the collected messages into one text for the output of a failed check.
	FString Join(const TArray<FString>& Messages)
	{
		return FString::Join(Messages, TEXT("\n"));
	}
}

// Unlinked, "PreviousHeight" is void: a Min stamp writes its own height. Linked, the stamp blends
// over what the graph gives it.
TEST_F(VoxelSampleStampNodesTest, TheHeightNodeAppliesTheStampOverVoidOrThePreviousHeights)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	// Both points lie inside the default bounds of -1000 to 1000, so the stamp reaches them.
	const TArray<FVector2d> Points = {{0, 0}, {500, -500}};
	{
		// Declared before the graph is built, so that a message raised while compiling it would
		// also fail the check for an empty log.
		FStampMessageLog Log;
		FHeightEvaluation Alone(LayerQuery, [](FVoxelSerializedGraphBuilder& Builder)
		{
			AddSampleNode(Builder, "Sample", MakeFlatStamp(50.f, EVoxelHeightBlendMode::Min));
			Builder.Link("Sample", "Height", "Output", "Height");
		}, Points);
		// Min against void keeps the stamp's 50 at both points; there is no previous height to be
		// lower.
		EXPECT_EQ(Alone.Heights(), TArray<float>({50.f, 50.f}));
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
	}
	{
		FStampMessageLog Log;
		FHeightEvaluation Chained(LayerQuery, [](FVoxelSerializedGraphBuilder& Builder)
		{
			// Ground is unlinked, so it samples over void and gives -100.
			AddSampleNode(Builder, "Ground", MakeFlatStamp(-100.f, EVoxelHeightBlendMode::Max));
			AddSampleNode(Builder, "Cap", MakeFlatStamp(50.f, EVoxelHeightBlendMode::Min));
			// Cap now takes the lower of its own 50 and Ground's -100. If the link were ignored,
			// the result would be 50, as in the first block.
			Builder.Link("Ground", "Height", "Cap", "PreviousHeight");
			Builder.Link("Cap", "Height", "Output", "Height");
		}, Points);
		EXPECT_EQ(Chained.Heights(), TArray<float>({-100.f, -100.f}));
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
	}
}

// "Bounds" gives the stamp's local X and Y extents without sampling, and the zero box (reported)
// for an empty stamp, which also refuses to sample.
TEST_F(VoxelSampleStampNodesTest, BoundsAreTheStampsOwnAndAnEmptyStampIsReported)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	{
		FStampMessageLog Log;
		FHeightEvaluation Evaluation(LayerQuery, [](FVoxelSerializedGraphBuilder& Builder)
		{
			// The four extents all differ, so a swapped axis or corner would show.
			AddSampleNode(Builder, "Sample", MakeFlatStamp(50.f, EVoxelHeightBlendMode::Max, FVoxelBox2D(FVector2d(-10, -20), FVector2d(30, 40))));
			Builder.Link("Sample", "Bounds", "Output", "Bounds");
		}, {{0, 0}});
		const FVoxelBox2D Bounds = Evaluation.Bounds();
		EXPECT_EQ(Bounds.Min, FVector2D(-10, -20));
		EXPECT_EQ(Bounds.Max, FVector2D(30, 40));
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
	}
	{
		FStampMessageLog Log;
		FHeightEvaluation Empty(LayerQuery, [](FVoxelSerializedGraphBuilder& Builder)
		{
			// The empty braces are an unset optional, so the node is added without a stamp.
			AddSampleNode(Builder, "Sample", {});
			Builder.Link("Sample", "Height", "Output", "Height");
			Builder.Link("Sample", "Bounds", "Output", "Bounds");
		}, {{0, 0}});
		const FVoxelBox2D Bounds = Empty.Bounds();
		// Bounds has to give a usable value even without a stamp, so the caller gets the zero box
		// along with the message.
		EXPECT_EQ(Bounds.Min, FVector2D::ZeroVector);
		EXPECT_EQ(Bounds.Max, FVector2D::ZeroVector);
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Invalid stamp"))) << TCHAR_TO_UTF8(*Log.Messages[0]);

		// Cleared so that the next count covers the sampling alone. Each of the two pins reports
		// the empty stamp once for itself.
		Log.Messages.Reset();
		(void)Empty.Heights();
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Invalid stamp"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
	}
}

TEST_F(VoxelSampleStampNodesTest, OutsideALayerQueryTheNodeCannotSample)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	FStampMessageLog Log;
	FHeightEvaluation Evaluation(LayerQuery, [](FVoxelSerializedGraphBuilder& Builder)
	{
		AddSampleNode(Builder, "Sample", MakeFlatStamp(50.f, EVoxelHeightBlendMode::Max));
		Builder.Link("Sample", "Height", "Output", "Height");
	}, {{0, 0}});
	// The graph is already compiled with a valid stamp, so the missing layer query is the one
	// reason left to refuse. The parameter stays in place with a null pointer.
	Evaluation.QueryParameter->Query = nullptr;
	(void)Evaluation.Heights();
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Cannot sample stamp here, no query"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
}

// The counts of positions and previous values broadcast like any buffers; the height node tells
// of mismatched counts first, the volume node of a missing stamp first.
TEST_F(VoxelSampleStampNodesTest, PositionsAndPreviousValuesBroadcastTogether)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	FHeightEvaluation Evaluation(LayerQuery, [](FVoxelSerializedGraphBuilder& Builder)
	{
		AddSampleNode(Builder, "Sample", MakeFlatStamp(50.f, EVoxelHeightBlendMode::Max));
		Builder.Link("Sample", "Height", "Output", "Height");
	}, {{0, 0}});
	// The node feeding the output's Height pin is the compiled sample node, because the graph
	// links it there. The cast relies on that link.
	const FVoxelNode_SampleHeightStamp& Node = static_cast<const FVoxelNode_SampleHeightStamp&>(*Evaluation.Output().HeightPin.ProducerNode);
	// Needed for the cases below, which pass this runtime on. Without it they would end in the
	// report of a missing stamp instead of a height.
	ASSERT_TRUE(Node.StampRuntime);

	struct FCase
	{
		int32 NumPositions;
		int32 NumPrevious;
		// The length of the result, or -1 when the two counts cannot be combined.
		int32 Expected;
	};
	// Equal counts fit, and a count of 1 stretches to the other: 1 and 100 give 100, 3 and 1 give
	// 3. With 2 and 3 neither is 1, so the node has to refuse.
	for (const FCase& Case : {FCase{1, 100, 100}, FCase{3, 1, 3}, FCase{4, 4, 4}, FCase{2, 3, -1}})
	{
		FStampMessageLog Log;
		FVoxelDoubleVector2DBuffer Positions;
		Positions.X.AllocateZeroed(Case.NumPositions);
		Positions.Y.AllocateZeroed(Case.NumPositions);
		FVoxelFloatBuffer Previous;
		Previous.Allocate(Case.NumPrevious);
		for (int32 Index = 0; Index < Case.NumPrevious; Index++)
		{
			Previous.Edit(Index) = 100.f;
		}
		// The query is shared by the cases, so the slot is emptied first. Otherwise the height
		// from the case before would still be there when 2 and 3 fail, and the slot would look
		// filled.
		Evaluation.Query->Values[Node.HeightPin.ValueSlotIndex] = {};
		// Called directly instead of through the pins, which allows counts that the query's own
		// position parameter does not have. The result arrives in the value slot of the Height
		// pin.
		Node.SampleStamp(*Evaluation.Query, Positions, Previous, Node.StampRuntime);
		const FVoxelRuntimePinValue& Value = Evaluation.Query->Values[Node.HeightPin.ValueSlotIndex];
		if (Case.Expected == -1)
		{
			EXPECT_FALSE(Value.IsValid());
			ASSERT_EQ(Log.Messages.Num(), 1);
			EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes"))) << TCHAR_TO_UTF8(*Log.Messages[0]);

			// An empty stamp too: still the size error alone.
			Log.Messages.Reset();
			// Two things are wrong now, the counts and the stamp. One message about the sizes
			// shows that the height node checks them first.
			Node.SampleStamp(*Evaluation.Query, Positions, Previous, nullptr);
			ASSERT_EQ(Log.Messages.Num(), 1);
			EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
			continue;
		}
		ASSERT_TRUE(Value.IsValid()) << Case.NumPositions << " " << Case.NumPrevious;
		const FVoxelFloatBuffer& Heights = Value.Get<FVoxelFloatBuffer>();
		ASSERT_EQ(Heights.Num(), Case.Expected);
		// The last element is read because it exists only if the shorter input was stretched to
		// the full count.
		EXPECT_FLOAT_EQ(Heights[Case.Expected - 1], 100.f) << "Max of 50 over 100";
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
	}

	// A node that was never compiled is enough here, since the call is expected to stop at the
	// missing stamp.
	FVoxelNode_SampleVolumeStamp VolumeNode;
	FVoxelDoubleVectorBuffer Positions;
	Positions.X.AllocateZeroed(2);
	Positions.Y.AllocateZeroed(2);
	Positions.Z.AllocateZeroed(2);
	FVoxelFloatBuffer Previous;
	// 3 previous values against 2 positions do not fit either, but this node must report the stamp
	// and not the sizes.
	Previous.AllocateZeroed(3);
	FStampMessageLog Log;
	VolumeNode.SampleStamp(*Evaluation.Query, Positions, Previous, nullptr);
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Invalid stamp"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
}

// A volume node samples its stamp in the stamp's own space, over void when unlinked.
TEST_F(VoxelSampleStampNodesTest, TheVolumeNodeSamplesItsStampsDistances)
{
	FVoxelVolumeGraphStamp Inner;
	Inner.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		// A constant distance, so both sampled points expect the same -50.
		SetDefault(Builder, TEXT("Distance"), -50.f);
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
	});
	FVoxelVolumeGraphStamp Outer;
	Outer.Graph = &MakeVolumeGraph([&](FVoxelSerializedGraphBuilder& Builder)
	{
		// The link below takes the place of this default: the bounds read at the end are the inner
		// stamp's 100, not 1000.
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-1000), FVector(1000)));
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_SampleVolumeStamp>("Sample");
		Node.VoxelNode.Get<FVoxelNode_SampleVolumeStamp>().Stamp = MakeRef<FVoxelVolumeInstancedStampRef>(Inner);
		Builder.Link("Sample", "Distance", "Output", "Distance");
		Builder.Link("Sample", "Bounds", "Output", "Bounds");
	});
	// The outer runtime is created to get its compiled evaluator. It is not registered, and its
	// graph is queried by hand below.
	const TSharedPtr<FVoxelVolumeGraphStampRuntime> Runtime = StaticCastSharedPtr<FVoxelVolumeGraphStampRuntime>(FVoxelStampRuntime::Create(Outer, {}, {}, FVector::ZeroVector));
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions3D({{0, 0, 0}, {50, 0, 0}}));
	const FVoxelQuery LayerQuery = MakeQuery();
	// The node refuses to sample without a layer query, even though the stamp it samples is its
	// own.
	Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;

	FStampMessageLog Log;
	const FVoxelOutputNode_OutputVolume& Output = Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputVolume>();
	const FVoxelRuntimePinValue Value = Output.DistancePin.GetSynchronous(Query);
	const FVoxelFloatBuffer& Distances = Value.Get<FVoxelFloatBuffer>();
	ASSERT_EQ(Distances.Num(), 2);
	EXPECT_FLOAT_EQ(Distances[0], -50.f);
	EXPECT_FLOAT_EQ(Distances[1], -50.f);
	const FVoxelBox Bounds = Output.BoundsPin.GetSynchronous(Query).Get<FVoxelBox>();
	EXPECT_EQ(Bounds.Min, FVector(-100));
	EXPECT_EQ(Bounds.Max, FVector(100));
	EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
}

// The Parameter form samples the stamp a graph value carries (a graph parameter, here set on the
// compiled node's unlinked input), the same as the plain form.
TEST_F(VoxelSampleStampNodesTest, TheParameterNodeSamplesTheStampItIsGiven)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	FStampMessageLog Log;
	FHeightEvaluation Evaluation(LayerQuery, [](FVoxelSerializedGraphBuilder& Builder)
	{
		Builder.AddNode<FVoxelNode_SampleHeightStampParameter>("Sample");
		Builder.Link("Sample", "Height", "Output", "Height");
		Builder.Link("Sample", "Bounds", "Output", "Bounds");
	}, {{0, 0}, {5, 5}});
	// As in the plain form, the link to the output makes this producer the node under test.
	const FVoxelNode_SampleHeightStampParameter& Node = static_cast<const FVoxelNode_SampleHeightStampParameter&>(*Evaluation.Output().HeightPin.ProducerNode);
	// The compiled node is const, so the cast is needed to write the unlinked pin's default. This
	// stands in for the value a graph parameter would deliver, and it affects later evaluations of
	// this graph too.
	FVoxelRuntimePinValue& Stamp = const_cast<FVoxelRuntimePinValue&>(Node.StampPin.DefaultValue);

	// A wrapper whose Runtime is null: the pin holds a value of the right type, but there is no
	// stamp in it.
	Stamp = FVoxelRuntimePinValue::Make(FVoxelHeightGraphStampWrapper());
	(void)Evaluation.Heights();
	ASSERT_EQ(Log.Messages.Num(), 1) << "an empty wrapper";
	EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Invalid stamp"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
	Log.Messages.Reset();

	const FVoxelHeightGraphStamp Flat = MakeFlatStamp(50.f, EVoxelHeightBlendMode::Min, FVoxelBox2D(FVector2d(-10, -20), FVector2d(30, 40)));
	FVoxelHeightGraphStampWrapper Wrapper;
	// The wrapper carries a created runtime and not the stamp itself, so the stamp has to be
	// turned into one first.
	Wrapper.Runtime = StaticCastSharedPtr<const FVoxelHeightStampRuntime>(FVoxelStampRuntime::Create(Flat, {}, {}, FVector::ZeroVector));
	ASSERT_TRUE(Wrapper.Runtime);
	Stamp = FVoxelRuntimePinValue::Make(Wrapper);
	// A new query has its own value slots, so nothing evaluated with the empty wrapper can be
	// reused.
	Evaluation.Query = &Evaluation.Context->MakeQuery();
	// Parameters belong to a query, so positions and layer query are added again. QueryParameter
	// still refers to the first query and has no effect on this one.
	Evaluation.Query->AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Points2D({{0, 0}, {5, 5}}));
	Evaluation.Query->AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
	EXPECT_EQ(Evaluation.Heights(), TArray<float>({50.f, 50.f}));
	const FVoxelBox2D Bounds = Evaluation.Bounds();
	EXPECT_EQ(Bounds.Min, FVector2D(-10, -20));
	EXPECT_EQ(Bounds.Max, FVector2D(30, 40));
	EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
}

TEST_F(VoxelSampleStampNodesTest, OlderGraphsCallingSampleStampLoadTheNodes)
{
	// Graphs saved with a call to the function of this name find the node through the redirect
	// table, so the names must stay as those graphs wrote them.
	EXPECT_EQ(GVoxelFunctionRedirects->FindNode(TEXT("SampleHeightStamp")), FVoxelNode_SampleHeightStamp::StaticStruct());
	EXPECT_EQ(GVoxelFunctionRedirects->FindNode(TEXT("SampleVolumeStamp")), FVoxelNode_SampleVolumeStamp::StaticStruct());
}

// Inside a smart surface graph the terrain node samples the layer being surfaced; elsewhere it
// is refused.
TEST_F(VoxelSampleStampNodesTest, TheTerrainNodeSamplesTheSurfacedLayerOnly)
{
	FVoxelVolumeGraphStamp Ground;
	// The ground goes into the layer that the terrain node is later told to sample.
	Ground.Layer = Volume;
	Ground.LODRange = {0, 20};
	Ground.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("Distance"), -50.f);
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
	});
	const TSharedPtr<FVoxelStampRuntime> GroundRuntime = FVoxelStampRuntime::Create(Ground, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(GroundRuntime && !GroundRuntime->bFailed);
	// Registered before the query is made, so that the query sees the ground stamp.
	Register(GroundRuntime.ToSharedRef());
	const FVoxelQuery LayerQuery = MakeQuery();

	// This stamp is not registered, so it adds nothing to the layer it reads. Its graph takes its
	// distance from the terrain node alone.
	FVoxelVolumeGraphStamp Reader;
	Reader.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-1000), FVector(1000)));
		Builder.AddNode<FVoxelNode_SampleTerrain>("Terrain");
		Builder.Link("Terrain", "Distance", "Output", "Distance");
	});
	const TSharedPtr<FVoxelVolumeGraphStampRuntime> Runtime = StaticCastSharedPtr<FVoxelVolumeGraphStampRuntime>(FVoxelStampRuntime::Create(Reader, {}, {}, FVector::ZeroVector));
	ASSERT_TRUE(Runtime && !Runtime->bFailed);

	for (const bool bInSurfaceGraph : {true, false})
	{
		FStampMessageLog Log;
		// A context and query for each pass, so the surface parameter and values of the first pass
		// do not carry over into the second.
		const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions3D({{0, 0, 0}, {50, 0, 0}}));
		Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
		if (bInSurfaceGraph)
		{
			// The parameter marks the query as part of a surface graph and also names the layer to
			// sample. Leaving it out is the only difference between the two passes.
			Query.AddParameter<FVoxelGraphParameters::FSmartSurfaceUniform>().Layer = Key(Volume);
		}
		const FVoxelRuntimePinValue Value = Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputVolume>().DistancePin.GetSynchronous(Query);
		if (bInSurfaceGraph)
		{
			const FVoxelFloatBuffer& Distances = Value.Get<FVoxelFloatBuffer>();
			ASSERT_EQ(Distances.Num(), 2);
			// The -50 comes from the registered ground stamp, read through the layer query.
			EXPECT_FLOAT_EQ(Distances[0], -50.f);
			EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
		}
		else
		{
			// The layer query is present here as well, so the refusal is due to the missing
			// surface parameter.
			ASSERT_EQ(Log.Messages.Num(), 1);
			EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": no previous stamp data, can only be used in surface graphs"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
		}
	}
}

// "Bounds" is computed on its own: it reads no position and samples nothing, so it answers where
// sampling cannot run (no layer query) and costs no sampling where it can.
TEST_F(VoxelSampleStampNodesTest, BoundsNeverSample)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	const FVoxelHeightGraphStamp Flat = MakeFlatStamp(50.f, EVoxelHeightBlendMode::Max, FVoxelBox2D(FVector2d(-10, -20), FVector2d(30, 40)));
	for (const bool bParameter : {false, true})
	{
		FStampMessageLog Log;
		FHeightEvaluation Evaluation(LayerQuery, [&](FVoxelSerializedGraphBuilder& Builder)
		{
			// Both forms of the node are tested; they differ in where the stamp comes from, a
			// reference on the node or a value on its pin.
			if (bParameter)
			{
				Builder.AddNode<FVoxelNode_SampleHeightStampParameter>("Sample");
			}
			else
			{
				AddSampleNode(Builder, "Sample", Flat);
			}
			// Height is linked although Bounds is read first, so the graph contains the sampling
			// that must not run.
			Builder.Link("Sample", "Height", "Output", "Height");
			Builder.Link("Sample", "Bounds", "Output", "Bounds");
		}, {{0, 0}});
		if (bParameter)
		{
			const FVoxelNode_SampleHeightStampParameter& Node = static_cast<const FVoxelNode_SampleHeightStampParameter&>(*Evaluation.Output().HeightPin.ProducerNode);
			FVoxelHeightGraphStampWrapper Wrapper;
			Wrapper.Runtime = StaticCastSharedPtr<const FVoxelHeightStampRuntime>(FVoxelStampRuntime::Create(Flat, {}, {}, FVector::ZeroVector));
			// Set before the first evaluation of the query, so no new query is needed as in the
			// test of the parameter form.
			const_cast<FVoxelRuntimePinValue&>(Node.StampPin.DefaultValue) = FVoxelRuntimePinValue::Make(Wrapper);
		}
		// From here on sampling would add a message to the log, which makes an empty log after
		// reading the bounds proof that none took place.
		Evaluation.QueryParameter->Query = nullptr;

		const FVoxelBox2D Bounds = Evaluation.Bounds();
		EXPECT_EQ(Bounds.Min, FVector2D(-10, -20)) << bParameter;
		EXPECT_EQ(Bounds.Max, FVector2D(30, 40)) << bParameter;
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));

		// What sampling would have said.
		(void)Evaluation.Heights();
		// Confirms that the setup does report a sampling attempt; without this, the empty log
		// above would prove little.
		ASSERT_EQ(Log.Messages.Num(), 1) << bParameter;
		EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": Cannot sample stamp here, no query"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
	}
}

// The volume node with an empty stamp or with one: an empty one reports "Invalid stamp" for its
// samples and for "Bounds", which is then the zero box; a set one gives its own bounds.
TEST_F(VoxelSampleStampNodesTest, AnEmptyVolumeStampIsReportedAndBoundedByTheZeroBox)
{
	FVoxelVolumeGraphStamp Inner;
	Inner.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("Distance"), -50.f);
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
	});
	const FVoxelQuery LayerQuery = MakeQuery();
	for (const bool bEmpty : {true, false})
	{
		FStampMessageLog Log;
		UVoxelVolumeGraph& Graph = MakeVolumeGraph([&](FVoxelSerializedGraphBuilder& Builder)
		{
			FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_SampleVolumeStamp>("Sample");
			// The empty case leaves the node's reference as constructed. The graph and its links
			// are otherwise the same in both passes.
			if (!bEmpty)
			{
				Node.VoxelNode.Get<FVoxelNode_SampleVolumeStamp>().Stamp = MakeRef<FVoxelVolumeInstancedStampRef>(Inner);
			}
			Builder.Link("Sample", "Distance", "Output", "Distance");
			Builder.Link("Sample", "Bounds", "Output", "Bounds");
		});
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputVolume::StaticStruct(), FVoxelGraphEnvironment::Create({}, Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null));
		ASSERT_TRUE(Evaluator.IsValid());
		const FVoxelOutputNode_OutputVolume& Output = Evaluator.GetNode<FVoxelOutputNode_OutputVolume>();
		// The node's stamp runtime is settled when the evaluator is created, before a query
		// exists, so an empty stamp is already known here.
		EXPECT_EQ(static_cast<const FVoxelNode_SampleVolumeStamp&>(*Output.DistancePin.ProducerNode).StampRuntime.IsValid(), !bEmpty);

		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions3D({{0, 0, 0}, {50, 0, 0}}));
		Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;

		// Read before the distances. The two pins are evaluated separately, which gives the empty
		// stamp one message from each.
		const FVoxelBox Bounds = Output.BoundsPin.GetSynchronous(Query).Get<FVoxelBox>();
		EXPECT_EQ(Bounds.Min, bEmpty ? FVector::ZeroVector : FVector(-100));
		EXPECT_EQ(Bounds.Max, bEmpty ? FVector::ZeroVector : FVector(100));
		const FVoxelRuntimePinValue Distances = Output.DistancePin.GetSynchronous(Query);
		if (bEmpty)
		{
			// One message from Bounds and one from Distance. The distance value itself is not
			// looked at in this case.
			ASSERT_EQ(Log.Messages.Num(), 2) << TCHAR_TO_UTF8(*Join(Log.Messages));
			for (const FString& Message : Log.Messages)
			{
				EXPECT_TRUE(Message.EndsWith(TEXT(": Invalid stamp"))) << TCHAR_TO_UTF8(*Message);
			}
		}
		else
		{
			ASSERT_EQ(Distances.Get<FVoxelFloatBuffer>().Num(), 2);
			// The second point, 50 units from the origin, is still inside the stamp's bounds of
			// 100.
			EXPECT_FLOAT_EQ(Distances.Get<FVoxelFloatBuffer>()[1], -50.f);
			EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Join(Log.Messages));
		}
	}
}
