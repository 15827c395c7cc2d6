// Graph stamps applied by layer queries, and the previous-stamp nodes inside their graphs.

#include "Query/QueryTestFixture.h"
#include "Stamps/Graphs/VoxelGraphStampEvaluation.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Sampling/VoxelSamplePreviousStampsNodes.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/Sampling/VoxelQueryPreviousParameters.h"
#include "Metadata/VoxelMetadata.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Stamps/GraphStampTestUtilities.h"
#include "Stamps/StampComponentTestUtilities.h"

using namespace GraphStampTest;

namespace
{
	using VoxelGraphStampApplicationTest = FQueryTest;

	// Wide enough for the samples the tests take up to X = 1000, while X = 6000 falls outside and
	// must stay void.
	const FVoxelBox2D LargeBounds(FVector2d(-5000, -5000), FVector2d(5000, 5000));

	// Height -100 over +-5000, as pin defaults.
	UVoxelHeightGraph& MakeFlatGraph(TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit = [](FVoxelSerializedGraphBuilder&) {})
	{
		// Edit runs last, so a caller can replace the defaults set here. It is a non-owning
		// TFunctionRef, which is fine because MakeHeightGraph runs this callback before it
		// returns.
		return MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
		{
			SetDefault(Builder, TEXT("Height"), -100.f);
			SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 0.f));
			SetDefault(Builder, TEXT("Bounds"), LargeBounds);
			Edit(Builder);
		});
	}

	// Height <- SamplePreviousHeightStamps at the stamp's positions (and Alpha <- a second one).
	UVoxelHeightGraph& MakePreviousGraph(const bool bTwoNodes)
	{
		return MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
		{
			// The range has to include the heights the stamps below give in the layer tests, such
			// as 110 and 0, which this graph passes on.
			SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
			SetDefault(Builder, TEXT("Bounds"), LargeBounds);
			Builder.AddNode<FVoxelNode_SamplePreviousHeightStamps>("First");
			Builder.Link("First", "Height", "Output", "Height");
			// With the second node, the Height and Alpha pins each lead to a node of their own, so
			// a test can run one after the other within the same query.
			if (bTwoNodes)
			{
				Builder.AddNode<FVoxelNode_SamplePreviousHeightStamps>("Second");
				Builder.Link("Second", "Height", "Output", "Alpha");
			}
		});
	}

	TSharedRef<FVoxelStampRuntime> MakeRuntime(const FVoxelStamp& Stamp)
	{
		const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
		// Create can return a runtime that is marked as failed, so a non-null pointer alone
		// doesn't prove that the graph is usable.
		check(Runtime && !Runtime->bFailed);
		return Runtime.ToSharedRef();
	}
}

// The graph stamp answers sparse height queries, and the bulk volume query through the height
// layer below the volume layer.
TEST_F(VoxelGraphStampApplicationTest, AFlatHeightGraphStampShapesBothQueryKinds)
{
	FVoxelHeightGraphStamp Stamp;
	Stamp.Layer = Height;
	Stamp.Graph = &MakeFlatGraph();
	Stamp.LODRange = {0, 20};
	Register(MakeRuntime(Stamp));
	const FVoxelQuery Query = MakeQuery();

	// The third position lies outside the +-5000 bounds, so the stamp must leave it void instead
	// of writing -100 there.
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Height), Positions2D({{0, 0}, {1000, 50}, {6000, 0}}));
	ASSERT_EQ(Heights.Num(), 3);
	EXPECT_FLOAT_EQ(Heights[0], -100.f);
	EXPECT_FLOAT_EQ(Heights[1], -100.f);
	EXPECT_TRUE(QueryTest::IsVoid(Heights[2]));

	// The samples run along X first, then Z, 100 units apart. A volume distance made from a height
	// is Z - height: 0 + 100 = 100 for the two samples at Z = 0, and 100 + 100 = 200 for index 2
	// at Z = 100.
	const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Key(Volume), FVector(0, 0, 0), FIntVector(2, 1, 2), 100.f);
	ASSERT_EQ(Distances.Num(), 4);
	EXPECT_FLOAT_EQ(Distances[0], 100.f);
	EXPECT_FLOAT_EQ(Distances[1], 100.f);
	EXPECT_FLOAT_EQ(Distances[2], 200.f);
}

// A volume graph stamp fills the void inside its bounds, in sparse and bulk queries alike.
TEST_F(VoxelGraphStampApplicationTest, AVolumeGraphStampWritesItsDistances)
{
	FVoxelVolumeGraphStamp Stamp;
	Stamp.Layer = Volume;
	Stamp.LODRange = {0, 20};
	Stamp.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("Distance"), -50.f);
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
	});
	Register(MakeRuntime(Stamp));
	const FVoxelQuery Query = MakeQuery();

	const FVoxelFloatBuffer Sparse = Query.SampleVolumeLayer(Key(Volume), Positions3D({{0, 0, 0}, {5000, 0, 0}}));
	ASSERT_EQ(Sparse.Num(), 2);
	EXPECT_FLOAT_EQ(Sparse[0], -50.f);
	EXPECT_TRUE(QueryTest::IsVoid(Sparse[1]));

	// The step of 5000 puts the second sample at X = 5000, outside the +-100 bounds, so the bulk
	// query repeats the two positions of the sparse one.
	const FVoxelFloatBuffer Bulk = Query.SampleVolumeLayerBulk(Key(Volume), FVector(0, 0, 0), FIntVector(2, 1, 1), 5000.f);
	ASSERT_EQ(Bulk.Num(), 2);
	EXPECT_FLOAT_EQ(Bulk[0], -50.f);
	EXPECT_TRUE(QueryTest::IsVoid(Bulk[1]));
}

// A stamp that does not affect shape evaluates nothing in a bulk query and leaves its heights.
TEST_F(VoxelGraphStampApplicationTest, ABulkQueryOnAStampNotAffectingShapeLeavesTheHeights)
{
	FVoxelHeightGraphStamp Stamp;
	Stamp.Layer = Height;
	Stamp.Graph = &MakeFlatGraph();
	Stamp.Behavior = EVoxelStampBehavior::AffectSurfaceType;
	const TSharedRef<FVoxelStampRuntime> Runtime = MakeRuntime(Stamp);
	const FVoxelQuery Query = MakeQuery();
	// Four different values for the 2 x 2 grid, so that any write or change of order shows in the
	// comparison.
	TArray<float> Values = {1.f, 2.f, 3.f, 4.f};
	const FVoxelHeightBulkQuery Bulk(Query, Values, FVector2d(0, 0), FIntPoint(2, 2), 10.f);
	// ApplyBulk is called directly, without registering the stamp, so the result doesn't depend on
	// whether a layer would have skipped this stamp beforehand.
	static_cast<const FVoxelHeightStampRuntime&>(*Runtime).ApplyBulk(Bulk, FVoxelHeightTransform());
	EXPECT_EQ(Values, TArray<float>({1.f, 2.f, 3.f, 4.f}));
}

// An override stamp whose graph reads the stamps below gets their heights.
TEST_F(VoxelGraphStampApplicationTest, AnOverrideGraphSamplesThePreviousStamps)
{
	// The plane's height is 100 + 0.25 * X, which gives 110 at X = 40 and 0 at X = -400, the two
	// values expected below.
	Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 100, 0.25));
	FVoxelHeightGraphStamp Stamp;
	Stamp.Layer = Height;
	Stamp.Graph = &MakePreviousGraph(false);
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	// The priority makes this stamp apply after the plane, so the plane counts as one of the
	// stamps below it. With Override the result is then the height the graph read, not a blend
	// with the plane.
	Stamp.Priority = 10;
	Stamp.LODRange = {0, 20};
	Register(MakeRuntime(Stamp));
	const FVoxelQuery Query = MakeQuery();

	// The log has to exist before the query runs. The previous-stamp node reports wrong use as a
	// message, so an empty log is part of the result.
	FStampMessageLog Log;
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Height), Positions2D({{40, 0}, {-400, 0}}));
	ASSERT_EQ(Heights.Num(), 2);
	EXPECT_FLOAT_EQ(Heights[0], 110.f);
	EXPECT_FLOAT_EQ(Heights[1], 0.f);
	EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
}

namespace
{
	// An evaluation of a previous-heights graph outside any layer: the caller adds what a stamp
	// application would.
	struct FDirectEvaluation
	{
		TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime;
		TUniquePtr<FVoxelGraphContext> Context;
		// Points into Context, so it is valid only as long as Context lives.
		FVoxelGraphQuery* Query = nullptr;
		// Transform and Previous are handed to the query by address, and the callback in Previous
		// captures this. An instance therefore must not be copied or moved once it is constructed.
		FVoxelHeightTransform Transform;
		FVoxelDoubleVector2DBuffer Positions;
		FVoxelPreviousStamps Previous;
		// Counts how often the stamps below were run, not how many points they were asked for.
		int32 NumSamples = 0;

		// LayerQuery is kept by address in the height query parameter, so the caller's query has
		// to outlive this object.
		FDirectEvaluation(const FVoxelQuery& LayerQuery, const EVoxelHeightBlendMode BlendMode, const bool bTwoNodes)
		{
			Positions.X.Allocate(3);
			Positions.Y.Allocate(3);
			// Fills in the points (1, 2), (3, 4) and (5, 6). With the stamps below giving x +
			// 1000, the heights become 1001, 1003 and 1005.
			for (int32 Index = 0; Index < 3; Index++)
			{
				Positions.X.Edit(Index) = 1 + 2 * Index;
				Positions.Y.Edit(Index) = 2 + 2 * Index;
			}
			FVoxelHeightGraphStamp Stamp;
			Stamp.Graph = &MakePreviousGraph(bTwoNodes);
			Stamp.BlendMode = BlendMode;
			Runtime = StaticCastSharedPtr<FVoxelHeightGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
			check(Runtime && !Runtime->bFailed);
			Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			Query = &Context->MakeQuery();
			Query->AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Positions);
			FVoxelGraphParameters::FHeightQuery& HeightQuery = Query->AddParameter<FVoxelGraphParameters::FHeightQuery>();
			HeightQuery.Query = &LayerQuery;
			HeightQuery.Transform = &Transform;
			HeightQuery.PreviousStamps = &Previous;
			// The stamps below: height = x + 1000 at every point.
			Previous.HeightSparse = [this](const FVoxelHeightSparseQuery& Below)
			{
				NumSamples++;
				for (int32 Index = 0; Index < Below.Num; Index++)
				{
					// Positions are read by the query's own index, but heights go through
					// GetOutputIndex, because a sparse query may cover only some of the entries of
					// the output array or hold them in another order.
					Below.Heights[Below.GetOutputIndex(Index)] = float(Below.Positions.X[Index] + 1000);
				}
			};
		}

		// Computes the pin within the prepared query and copies the buffer out. A value without a
		// buffer gives an empty array, so a comparison with expected heights fails cleanly instead
		// of reading through null.
		TArray<float> Evaluate(const FVoxelInputPinRef& Pin) const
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
		const FVoxelOutputNode_OutputHeight& Output() const
		{
			return Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputHeight>();
		}
	};
}

// Takes away one precondition at a time: first the blend mode, then the stamps below. Each must
// lead to exactly one message, which the node reports instead of sampling.
TEST_F(VoxelGraphStampApplicationTest, ThePreviousHeightsNodeNeedsAnOverrideStampWithPreviousStamps)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	{
		// Each case has its own scope and log, so the count of one message can't include the other
		// case's.
		FStampMessageLog Log;
		// The stamps below are supplied here as in the valid case, so the blend mode alone is what
		// stops the node. NumSamples staying at 0 shows that it gives up before running them.
		FDirectEvaluation Max(LayerQuery, EVoxelHeightBlendMode::Max, false);
		Max.Evaluate(Max.Output().HeightPin);
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": blend mode should be set to Override"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
		EXPECT_EQ(Max.NumSamples, 0);
	}
	{
		FStampMessageLog Log;
		FDirectEvaluation None(LayerQuery, EVoxelHeightBlendMode::Override, false);
		// The constructor has already set this pointer, so it is cleared in place on the query's
		// parameter, after construction and before the pin is read.
		None.Query->FindParameter<FVoxelGraphParameters::FHeightQuery>()->PreviousStamps = nullptr;
		None.Evaluate(None.Output().HeightPin);
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": no previous stamp data"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
	}
}

// A node at the application's own positions fills the slot once; with the slot already filled
// (by an earlier node) it samples on its own and leaves the slot as it is. Both output the heights
// below.
TEST_F(VoxelGraphStampApplicationTest, OnlyTheFirstPreviousNodeFillsTheSlot)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	const TArray<float> Expected = {1001.f, 1003.f, 1005.f};
	for (const bool bAlreadyFilled : {false, true})
	{
		// Two nodes are needed: Height is read through the first and Alpha through the second, so
		// the second meets a slot that is already filled in both rounds.
		FDirectEvaluation Evaluation(LayerQuery, EVoxelHeightBlendMode::Override, true);
		FVoxelGraphParameters::FHeightQueryPrevious& Slot = InstallHeightQueryPrevious(*Evaluation.Query);
		Slot.bQueryHeight = true;
		// The slot must hold the same positions the query evaluates at. That is how a node can
		// tell that its samples are the ones the application needs.
		Slot.Positions = Evaluation.Positions;
		if (bAlreadyFilled)
		{
			// A mark the stamps below could not have produced: one entry instead of three, and -7
			// instead of a height above 1000. If a node wrote to the slot anyway, either the count
			// or the value would change.
			Slot.bIsComputed = true;
			Slot.Heights.Allocate(1);
			Slot.Heights.Edit(0) = -7.f;
		}

		// The order matters: reading Height first makes the first node fill the empty slot, and
		// the Alpha read that follows must return the right heights without relying on having
		// filled it.
		EXPECT_EQ(Evaluation.Evaluate(Evaluation.Output().HeightPin), Expected);
		EXPECT_EQ(Evaluation.Evaluate(Evaluation.Output().AlphaPin), Expected);
		ASSERT_TRUE(Slot.bIsComputed);
		if (bAlreadyFilled)
		{
			ASSERT_EQ(Slot.Heights.Num(), 1);
			EXPECT_EQ(Slot.Heights[0], -7.f);
			continue;
		}
		// Query-space heights, a copy: the node's own output was turned back in place.
		ASSERT_EQ(Slot.Heights.Num(), 3);
		for (int32 Index = 0; Index < 3; Index++)
		{
			EXPECT_EQ(Slot.Heights[Index], Expected[Index]);
		}
	}
}

// The volume twin: distances of the stamps below, divided back by the transform's scale.
TEST_F(VoxelGraphStampApplicationTest, ThePreviousDistancesNodeSamplesTheStampsBelow)
{
	const FVoxelQuery LayerQuery = MakeQuery();
	// Override gives the distances, while Additive must end in the blend mode message. The setup
	// is otherwise the same, so nothing but the blend mode can explain the difference.
	for (const EVoxelVolumeBlendMode BlendMode : {EVoxelVolumeBlendMode::Override, EVoxelVolumeBlendMode::Additive})
	{
		FVoxelVolumeGraphStamp Stamp;
		Stamp.BlendMode = BlendMode;
		Stamp.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
		{
			SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
			Builder.AddNode<FVoxelNode_SamplePreviousVolumeStamps>("Below");
			Builder.Link("Below", "Distance", "Output", "Distance");
		});
		const TSharedPtr<FVoxelVolumeGraphStampRuntime> Runtime = StaticCastSharedPtr<FVoxelVolumeGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
		ASSERT_TRUE(Runtime && !Runtime->bFailed);
		const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions3D({{1, 0, 0}, {2, 0, 0}}));
		FVoxelVolumeTransform Transform;
		// The local X of 1 and 2 become 2 and 4 in query space, where the stamps below write X *
		// 10 = 20 and 40. Dividing by the scale of 2 gives the expected 10 and 20. MaxScale is set
		// by hand and has to agree with Scale.
		Transform.Scale = FVector3f(2.f, 2.f, 2.f);
		Transform.MaxScale = 2.f;
		FVoxelPreviousStamps Previous;
		Previous.VolumeSparse = [](const FVoxelVolumeSparseQuery& Below)
		{
			for (int32 Index = 0; Index < Below.Num; Index++)
			{
				Below.Distances[Below.GetOutputIndex(Index)] = float(Below.Positions.X[Index] * 10);
			}
		};
		FVoxelGraphParameters::FVolumeQuery& VolumeQuery = Query.AddParameter<FVoxelGraphParameters::FVolumeQuery>();
		// The parameter holds plain pointers to locals of this test, which have to stay alive
		// until the pin has been read.
		VolumeQuery.Query = &LayerQuery;
		VolumeQuery.Transform = &Transform;
		VolumeQuery.PreviousStamps = &Previous;

		FStampMessageLog Log;
		const FVoxelRuntimePinValue Value = Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputVolume>().DistancePin.GetSynchronous(Query);
		// Distances refers to the buffer held by Value, so Value has to stay in scope for the
		// checks that follow.
		const FVoxelFloatBuffer& Distances = Value.Get<FVoxelFloatBuffer>();
		if (BlendMode == EVoxelVolumeBlendMode::Override)
		{
			EXPECT_TRUE(Log.Messages.IsEmpty());
			ASSERT_EQ(Distances.Num(), 2);
			// Query-space X is twice the stamp's; the distance comes back halved.
			EXPECT_FLOAT_EQ(Distances[0], 10.f);
			EXPECT_FLOAT_EQ(Distances[1], 20.f);
			continue;
		}
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_TRUE(Log.Messages[0].EndsWith(TEXT(": blend mode should be set to Override")));
	}
}

// The surface types the stamps below write come out of the previous-heights node's "SurfaceType"
// and go through the output node's "SurfaceType" into a query that asks for them; one that does
// not keeps its own. The node samples at the application's own positions, so the stamps below
// run once.
TEST_F(VoxelGraphStampApplicationTest, SurfaceTypesOfTheStampsBelowPassThroughTheGraph)
{
	FVoxelHeightGraphStamp Stamp;
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	// Both output pins are linked to the same node, so one run of the stamps below has to supply
	// the heights and the surface types together.
	Stamp.Graph = &MakeHeightGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
		SetDefault(Builder, TEXT("Bounds"), LargeBounds);
		Builder.AddNode<FVoxelNode_SamplePreviousHeightStamps>("Below");
		Builder.Link("Below", "Height", "Output", "Height");
		Builder.Link("Below", "SurfaceType", "Output", "SurfaceType");
	});
	const TSharedRef<FVoxelHeightGraphStampRuntime> Runtime = StaticCastSharedRef<FVoxelHeightGraphStampRuntime>(MakeRuntime(Stamp));
	const FVoxelQuery LayerQuery = MakeQuery();
	// The test only compares this type for equality, so a raw value is enough and no surface asset
	// has to exist.
	const FVoxelSurfaceType Rock = FVoxelSurfaceType::FromRawValue(4);

	for (const bool bQuerySurfaceTypes : {true, false})
	{
		int32 NumSamples = 0;
		bool bBelowAskedForSurfaceTypes = false;
		FVoxelPreviousStamps Previous;
		Previous.HeightSparse = [&](const FVoxelHeightSparseQuery& Below)
		{
			NumSamples++;
			bBelowAskedForSurfaceTypes = Below.bQuerySurfaceTypes;
			for (int32 Index = 0; Index < Below.Num; Index++)
			{
				Below.Heights[Below.GetOutputIndex(Index)] = 50.f;
				// The surface type array may be used only when the query asks for it. Reset comes
				// before AddLayer so that Rock ends up as the single layer, which the Num() check
				// below counts on.
				if (Below.bQuerySurfaceTypes)
				{
					FVoxelSurfaceTypeBlend& Blend = Below.SurfaceTypes[Below.GetOutputIndex(Index)];
					Blend.Reset();
					Blend.AddLayer(Rock, 65535);
				}
			}
		};
		TArray<float> Heights = {0.f, 0.f};
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		SurfaceTypes.SetNum(2);
		// The surface type array is passed in both rounds and only the flag changes. If the stamp
		// ignored the flag, its write would land in the array and the IsEmpty check would catch
		// it.
		FVoxelHeightSparseQuery Query = FVoxelHeightSparseQuery::Create(LayerQuery, Heights, SurfaceTypes, nullptr, Positions2D({{0, 0}, {10, 0}}), bQuerySurfaceTypes, {});
		// A layer would normally supply the stamps below; here ApplySparse is called without one,
		// so they are attached by hand.
		Query.PreviousStamps = &Previous;

		FStampMessageLog Log;
		// The test installs no slot itself, unlike the direct evaluations above. A single run of
		// the stamps below therefore shows that the application and the node share their samples.
		Runtime->ApplySparse(Query, FVoxelHeightTransform());
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
		EXPECT_EQ(NumSamples, 1) << "the node filled the slot: the stamps below run once";
		EXPECT_EQ(Heights, TArray<float>({50.f, 50.f}));
		EXPECT_TRUE(bBelowAskedForSurfaceTypes) << "the graph reads the node's SurfaceType, asked for or not";
		for (const FVoxelSurfaceTypeBlend& Blend : SurfaceTypes)
		{
			if (bQuerySurfaceTypes)
			{
				ASSERT_EQ(Blend.Num(), 1);
				EXPECT_TRUE(Blend.GetTopType() == Rock);
			}
			else
			{
				EXPECT_TRUE(Blend.IsEmpty()) << "not asked for: left as it was";
			}
		}
	}
}

// Read on its own, the previous-distances node's "SurfaceType" asks the stamps below for surface
// types, with no slot to fill; points no stamp covers have none.
TEST_F(VoxelGraphStampApplicationTest, ThePreviousDistancesNodeOutputsTheSurfaceTypesBelow)
{
	FVoxelVolumeGraphStamp Stamp;
	Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
	Stamp.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
		Builder.AddNode<FVoxelNode_SamplePreviousVolumeStamps>("Below");
		// Only SurfaceType is linked. The Distance pin keeps its default, so the request for
		// surface types can come from nowhere but this output.
		Builder.Link("Below", "SurfaceType", "Output", "SurfaceType");
	});
	const TSharedPtr<FVoxelVolumeGraphStampRuntime> Runtime = StaticCastSharedPtr<FVoxelVolumeGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// One point on each side of X = 0: the callback below covers the first and skips the second.
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions3D({{1, 0, 0}, {-1, 0, 0}}));
	const FVoxelQuery LayerQuery = MakeQuery();
	const FVoxelVolumeTransform Transform;
	const FVoxelSurfaceType Sand = FVoxelSurfaceType::FromRawValue(6);
	FVoxelPreviousStamps Previous;
	Previous.VolumeSparse = [&](const FVoxelVolumeSparseQuery& Below)
	{
		// ASSERT inside a lambda returns from the lambda alone. The test goes on after a failure
		// here, and the blends then stay empty.
		ASSERT_TRUE(Below.bQuerySurfaceTypes);
		for (int32 Index = 0; Index < Below.Num; Index++)
		{
			if (Below.Positions.X[Index] > 0)
			{
				// The layer is added without a Reset, so this counts on the node handing out empty
				// blends. The skipped point depends on the same thing, as it must read back as
				// empty.
				Below.SurfaceTypes[Below.GetOutputIndex(Index)].AddLayer(Sand, 65535);
			}
		}
	};
	FVoxelGraphParameters::FVolumeQuery& VolumeQuery = Query.AddParameter<FVoxelGraphParameters::FVolumeQuery>();
	VolumeQuery.Query = &LayerQuery;
	VolumeQuery.Transform = &Transform;
	VolumeQuery.PreviousStamps = &Previous;

	// Turns the pin's value into one blend per position, so the two entries match the order of the
	// points set above.
	const TArray<FVoxelSurfaceTypeBlend> SurfaceTypes = VoxelGraphStamp::ReadSurfaceTypes(
		Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputVolume>().SurfaceTypePin.GetSynchronous(Query));
	ASSERT_EQ(SurfaceTypes.Num(), 2);
	EXPECT_TRUE(SurfaceTypes[0].GetTopType() == Sand);
	EXPECT_TRUE(SurfaceTypes[1].IsEmpty());
}

// The metadata outputs of the previous-heights node carry what the stamps below write, a metadata
// nobody below writes its default; the application's slot asking for metadata is filled too, so
// the stamps below still run once.
TEST_F(VoxelGraphStampApplicationTest, ThePreviousHeightsNodeCarriesTheMetadataBelow)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Unwritten = New<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();
	Unwritten->Guid = FGuid::NewGuid();
	// Differs from the 0.25 and 0.5 the callback writes, so a value read from the wrong metadata
	// can't pass for the default.
	Unwritten->DefaultValue = 0.75f;
	const FVoxelMetadataRef WetnessRef(Wetness);

	struct FCase
	{
		UVoxelFloatMetadata* Read;
		TArray<float> Expected;
	};
	// The stamps below write 0.25 * (Index + 1) for Wetness, which gives 0.25 and 0.5. Nothing
	// writes the other metadata, so both of its points must come out as its default of 0.75.
	for (const FCase& Case : {FCase{Wetness, {0.25f, 0.5f}}, FCase{Unwritten, {0.75f, 0.75f}}})
	{
		FVoxelHeightGraphStamp Stamp;
		Stamp.BlendMode = EVoxelHeightBlendMode::Override;
		Stamp.Graph = &MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
		{
			SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
			SetDefault(Builder, TEXT("Bounds"), LargeBounds);
			FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_SamplePreviousHeightStamps>("Below");
			FVoxelNode_SamplePreviousHeightStamps& Below = Node.VoxelNode.Get<FVoxelNode_SamplePreviousHeightStamps>();
			// The list holds a null and a repeated entry on purpose: only two pins may be left,
			// one for each distinct metadata.
			Below.MetadatasToQuery = {Wetness, nullptr, Unwritten, Wetness};
			// The order is fixed: FixupMetadataPins creates the pins on the node, StorePins
			// records them in the serialized graph, and only after that can Link find a metadata
			// pin by the asset's name.
			Below.FixupMetadataPins();
			EXPECT_EQ(Below.MetadataPins.Num(), 2);
			FVoxelSerializedGraphBuilder::StorePins(Node);
			Builder.Link("Below", "Height", "Output", "Height");
			Builder.Link("Below", Case.Read->GetFName(), "Output", "Alpha");
		});
		const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = StaticCastSharedPtr<FVoxelHeightGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
		ASSERT_TRUE(Runtime && !Runtime->bFailed);

		const FVoxelQuery LayerQuery = MakeQuery();
		const FVoxelHeightTransform Transform;
		const FVoxelDoubleVector2DBuffer Positions = Positions2D({{1, 0}, {2, 0}});
		const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalDouble(Positions);
		Query.AddParameter<FVoxelGraphParameters::FHeightStamp>().BlendMode = EVoxelHeightBlendMode::Override;
		int32 NumSamples = 0;
		FVoxelPreviousStamps Previous;
		Previous.HeightSparse = [&](const FVoxelHeightSparseQuery& Below)
		{
			NumSamples++;
			// A failed ASSERT leaves only this callback, not the test. It guards the Find call
			// below, which needs the map to be there.
			ASSERT_TRUE(Below.MetadataOutputs);
			EXPECT_TRUE(Below.MetadatasToQuery.Contains(WetnessRef));
			for (int32 Index = 0; Index < Below.Num; Index++)
			{
				Below.Heights[Below.GetOutputIndex(Index)] = 10.f;
				// Find returns a pointer to the stored buffer pointer, or null if this metadata
				// wasn't asked for. The other metadata is left alone on purpose, so that its
				// default can show.
				if (FVoxelBuffer* const* Buffer = Below.MetadataOutputs->Find(WetnessRef))
				{
					static_cast<FVoxelFloatBuffer*>(*Buffer)->Edit(Below.GetOutputIndex(Index)) = 0.25f * float(Index + 1);
				}
			}
		};
		FVoxelGraphParameters::FHeightQuery& HeightQuery = Query.AddParameter<FVoxelGraphParameters::FHeightQuery>();
		HeightQuery.Query = &LayerQuery;
		HeightQuery.Transform = &Transform;
		HeightQuery.PreviousStamps = &Previous;
		FVoxelGraphParameters::FHeightQueryPrevious& Slot = InstallHeightQueryPrevious(Query);
		Slot.bQueryHeight = true;
		// The slot asks for Wetness alone, by index, while the node also queries the other
		// metadata. One run has to cover what both of them need.
		Slot.MetadataIndices = {WetnessRef.Index};
		Slot.Positions = Positions;

		FStampMessageLog Log;
		// Alpha is read before Height, yet both lead to the same node. The counter must still
		// stand at 1 afterwards, and the slot must be filled no matter which output was read
		// first.
		const FVoxelRuntimePinValue Alpha = Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputHeight>().AlphaPin.GetSynchronous(Query);
		(void)Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputHeight>().HeightPin.GetSynchronous(Query);
		EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
		ASSERT_TRUE(Alpha.GetBuffer());
		const FVoxelFloatBuffer& Alphas = static_cast<const FVoxelFloatBuffer&>(*Alpha.GetBuffer());
		ASSERT_EQ(Alphas.Num(), 2);
		EXPECT_EQ(Alphas[0], Case.Expected[0]);
		EXPECT_EQ(Alphas[1], Case.Expected[1]);
		EXPECT_EQ(NumSamples, 1);

		ASSERT_TRUE(Slot.bIsComputed);
		const TSharedPtr<FVoxelBuffer>* Stored = Slot.Metadatas.Find(WetnessRef.Index);
		ASSERT_TRUE(Stored && *Stored);
		ASSERT_EQ((*Stored)->Num(), 2);
		// The slot keeps the metadata as the stamps below wrote it: 0.25 * 2 = 0.5 at the second
		// point, in both cases, since it doesn't depend on which output the graph reads.
		EXPECT_EQ(static_cast<const FVoxelFloatBuffer&>(**Stored)[1], 0.5f);
	}
}

// A graph stamp writes the metadata its output node names, by the stamp's weights: a metadata
// it does not name keeps what earlier stamps wrote, and a second entry for the same metadata is
// reported and ignored.
TEST_F(VoxelGraphStampApplicationTest, AGraphStampWritesTheMetadataItsOutputNames)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Kept = New<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();
	Kept->Guid = FGuid::NewGuid();
	const FVoxelMetadataRef WetnessRef(Wetness);
	const FVoxelMetadataRef KeptRef(Kept);

	FVoxelHeightGraphStamp Stamp;
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	Stamp.Graph = &MakeFlatGraph([&](FVoxelSerializedGraphBuilder& Builder)
	{
		FVoxelSerializedNode& Node = Builder.Node("Output");
		FVoxelOutputNode_OutputHeight& Output = Node.VoxelNode.Get<FVoxelOutputNode_OutputHeight>();
		// Two entries with the same name still need pins of their own, so the second entry's pins
		// carry the suffix _0, as the names used below show.
		Output.MetadataNames = {TEXT("Entry"), TEXT("Entry")};
		Output.FixupMetadataEntries();
		for (const TCHAR* Value : {TEXT("MetadataValue_Entry"), TEXT("MetadataValue_Entry_0")})
		{
			// Promotion gives the value pins their float buffer type. It has to come before
			// StorePins, so that the serialized pins have a type that matches the float defaults
			// set further down.
			Output.PromotePin(Output.GetPin(Value), FVoxelPinType::Make<float>().GetBufferType());
		}
		FVoxelSerializedGraphBuilder::StorePins(Node);
		// MakeFlatGraph set the first three of these before calling this lambda. They are set
		// again because StorePins has stored the node's pins anew since then.
		SetDefault(Builder, TEXT("Height"), -100.f);
		SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 0.f));
		SetDefault(Builder, TEXT("Bounds"), LargeBounds);
		// Full weight makes the metadata land as exactly 0.5 instead of a mix with the 9 that is
		// already in the buffer.
		SetDefault(Builder, TEXT("Alpha"), 1.f);
		// The name pins take the channel asset.
		FVoxelPinValue Name(FVoxelPinType::Make<FVoxelMetadataRef>().GetPinDefaultValueType());
		Name.SetObject(Wetness);
		Builder.Input("Output", "MetadataName_Entry").DefaultValue = Name;
		Builder.Input("Output", "MetadataValue_Entry").DefaultValue = FVoxelPinValue::Make(0.5f);
		// The second entry names the same metadata as the first but has another value, 0.25
		// instead of 0.5, so the result tells which of the two was used.
		Builder.Input("Output", "MetadataName_Entry_0").DefaultValue = Name;
		Builder.Input("Output", "MetadataValue_Entry_0").DefaultValue = FVoxelPinValue::Make(0.25f);
	});
	// Opened before Create because the duplicate is reported while the runtime is being made, not
	// when the stamp is applied.
	FStampMessageLog Log;
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	// Collected ahead of the assertion so that a graph that doesn't compile fails with the
	// compiler's own messages.
	TArray<FString> CompileMessages;
	for (const TSharedRef<FVoxelMessage>& Message : Stamp.Graph->GetMainTerminalGraph().GetRuntime().CompileMessages)
	{
		CompileMessages.Add(Message->ToString());
	}
	ASSERT_TRUE(Runtime && !Runtime->bFailed) << TCHAR_TO_UTF8(*FString::Join(CompileMessages, TEXT("\n")));
	ASSERT_EQ(Log.Messages.Num(), 1) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
	EXPECT_TRUE(Log.Messages[0].Contains(TEXT("is outputted multiple times"))) << TCHAR_TO_UTF8(*Log.Messages[0]);
	const FVoxelRuntimeMetadataOverrides& Overrides = *static_cast<const FVoxelHeightGraphStampRuntime&>(*Runtime).MetadataOverrides;
	ASSERT_EQ(Overrides.Overrides.Num(), 1);
	ASSERT_TRUE(Overrides.Find(WetnessRef));
	// Index 0 means that the first entry won and the repeated one was dropped.
	EXPECT_EQ(Overrides.Find(WetnessRef)->PinIndex, 0);

	const FVoxelQuery LayerQuery = MakeQuery();
	TArray<float> Heights = {0.f, 0.f};
	FVoxelFloatBuffer WetnessValues;
	WetnessValues.Allocate(2);
	// The starting values stand for what earlier stamps wrote: 9 has to be replaced by 0.5, while
	// 3 has to survive because the output node doesn't name that metadata.
	WetnessValues.Edit(0) = WetnessValues.Edit(1) = 9.f;
	FVoxelFloatBuffer KeptValues;
	KeptValues.Allocate(2);
	KeptValues.Edit(0) = KeptValues.Edit(1) = 3.f;
	// Outputs holds pointers to the two local buffers, so the stamp's writes land there and can be
	// checked after the call.
	FVoxelMetadataOutputs Outputs;
	Outputs.Add(WetnessRef, &WetnessValues);
	Outputs.Add(KeptRef, &KeptValues);
	FVoxelHeightSparseQuery Query = FVoxelHeightSparseQuery::Create(LayerQuery, Heights, {}, &Outputs, Positions2D({{0, 0}, {10, 0}}), false, {WetnessRef, KeptRef});
	// Nothing below writes anything.
	FVoxelPreviousStamps Previous;
	Previous.HeightSparse = [](const FVoxelHeightSparseQuery&) {};
	Query.PreviousStamps = &Previous;
	static_cast<const FVoxelHeightGraphStampRuntime&>(*Runtime).ApplySparse(Query, FVoxelHeightTransform());

	EXPECT_EQ(Heights, TArray<float>({-100.f, -100.f}));
	EXPECT_EQ(WetnessValues[0], 0.5f);
	EXPECT_EQ(WetnessValues[1], 0.5f);
	EXPECT_EQ(KeptValues[0], 3.f);
	EXPECT_EQ(KeptValues[1], 3.f);
}

// The volume twin, read on its own (no slot): the node asks the stamps below for its metadata.
TEST_F(VoxelGraphStampApplicationTest, ThePreviousDistancesNodeCarriesTheMetadataBelow)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();
	const FVoxelMetadataRef WetnessRef(Wetness);
	FVoxelVolumeGraphStamp Stamp;
	Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
	Stamp.Graph = &MakeVolumeGraph([&](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_SamplePreviousVolumeStamps>("Below");
		FVoxelNode_SamplePreviousVolumeStamps& Below = Node.VoxelNode.Get<FVoxelNode_SamplePreviousVolumeStamps>();
		// The same steps as for the height node: fix up the pins, store them, then link by the
		// asset's name. Only Alpha is linked, so the metadata output is the one thing that makes
		// the node run.
		Below.MetadatasToQuery = {Wetness};
		Below.FixupMetadataPins();
		FVoxelSerializedGraphBuilder::StorePins(Node);
		Builder.Link("Below", Wetness->GetFName(), "Output", "Alpha");
	});
	const TSharedPtr<FVoxelVolumeGraphStampRuntime> Runtime = StaticCastSharedPtr<FVoxelVolumeGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions3D({{1, 0, 0}, {-1, 0, 0}}));
	Query.AddParameter<FVoxelGraphParameters::FVolumeStamp>().BlendMode = EVoxelVolumeBlendMode::Override;
	const FVoxelQuery LayerQuery = MakeQuery();
	const FVoxelVolumeTransform Transform;
	FVoxelPreviousStamps Previous;
	Previous.VolumeSparse = [&](const FVoxelVolumeSparseQuery& Below)
	{
		// Both this and the buffer check must hold before the loop writes. On a failure only the
		// callback returns, and the value check at the end of the test fails as well.
		ASSERT_TRUE(Below.MetadataOutputs);
		FVoxelBuffer* const* Buffer = Below.MetadataOutputs->Find(WetnessRef);
		ASSERT_TRUE(Buffer && *Buffer);
		for (int32 Index = 0; Index < Below.Num; Index++)
		{
			// Only the point at X = 1 is written. The one at X = -1 keeps what the node put in the
			// buffer beforehand, which must be the metadata's default.
			if (Below.Positions.X[Index] > 0)
			{
				// The cast fits because Wetness is a float metadata, so the buffer made for it
				// holds floats.
				static_cast<FVoxelFloatBuffer*>(*Buffer)->Edit(Below.GetOutputIndex(Index)) = 0.5f;
			}
		}
	};
	FVoxelGraphParameters::FVolumeQuery& VolumeQuery = Query.AddParameter<FVoxelGraphParameters::FVolumeQuery>();
	VolumeQuery.Query = &LayerQuery;
	VolumeQuery.Transform = &Transform;
	VolumeQuery.PreviousStamps = &Previous;

	FStampMessageLog Log;
	const FVoxelRuntimePinValue Alpha = Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputVolume>().AlphaPin.GetSynchronous(Query);
	EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
	// A failed read may give a value without a buffer, and the cast below would then dereference
	// null, so the test has to stop here.
	ASSERT_TRUE(Alpha.GetBuffer());
	const FVoxelFloatBuffer& Values = static_cast<const FVoxelFloatBuffer&>(*Alpha.GetBuffer());
	ASSERT_EQ(Values.Num(), 2);
	EXPECT_EQ(Values[0], 0.5f);
	EXPECT_EQ(Values[1], 0.f) << "the channel's default where nothing below writes it";
}
