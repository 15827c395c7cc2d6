// Spline stamps: their runtimes taken from the spline next to the stamp component, their bounds,
// their change detection, and their application by layer queries.

#include "SplineStampTestUtilities.h"
#include "Stamps/StampComponentTestUtilities.h"
#include "Stamps/Splines/VoxelHeightSplineStamp_K2.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"

using namespace SplineStampTest;

namespace
{
	using VoxelSplineStampTest = FSplineStampTest;

	void ExpectBox(const FVoxelBox& Box, const FVector& Min, const FVector& Max)
	{
		EXPECT_DOUBLE_EQ(Box.Min.X, Min.X);
		EXPECT_DOUBLE_EQ(Box.Min.Y, Min.Y);
		EXPECT_DOUBLE_EQ(Box.Min.Z, Min.Z);
		EXPECT_DOUBLE_EQ(Box.Max.X, Max.X);
		EXPECT_DOUBLE_EQ(Box.Max.Y, Max.Y);
		EXPECT_DOUBLE_EQ(Box.Max.Z, Max.Z);
	}
}

// The segments' boxes grow by "MaxWidth" on X and Y; on Z they move by "HeightRange", or become
// it for an override stamp whose range is relative to what lies below.
TEST_F(VoxelSplineStampTest, HeightBoundsFollowTheWidthAndTheHeightRange)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 200)});
	struct FCase
	{
		EVoxelHeightBlendMode BlendMode;
		bool bRelativePin;
		double MinZ;
		double MaxZ;
		bool bRelative;
	};
	const FCase Cases[] = {
		{EVoxelHeightBlendMode::Max, true, -100, 250, false},
		{EVoxelHeightBlendMode::Override, true, -100, 50, true},
		{EVoxelHeightBlendMode::Override, false, -100, 250, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(int32(Case.BlendMode) * 10 + Case.bRelativePin);
		FVoxelHeightSplineStamp Stamp;
		Stamp.BlendMode = Case.BlendMode;
		Stamp.Graph = &MakeFlatHeightGraph(0.f, FVoxelFloatRange(-100.f, 50.f), 30.f, [&](FVoxelSerializedGraphBuilder& Builder)
		{
			GraphStampTest::SetDefault(Builder, TEXT("RelativeHeightRange"), Case.bRelativePin);
		});
		const TSharedRef<FVoxelHeightSplineStampRuntime> Runtime = MakeHeightRuntime(Stamp);
		ASSERT_FALSE(Runtime->bFailed);
		ASSERT_EQ(Runtime->Segments.Num(), 1);
		EXPECT_EQ(Runtime->bRelativeHeightRange, Case.bRelative);
		EXPECT_EQ(Runtime->HasQueryDependencies(), Case.bRelative);
		ExpectBox(Runtime->Segments[0].Bounds, FVector(-30, -30, Case.MinZ), FVector(1030, 30, Case.MaxZ));
		ExpectBox(Runtime->GetLocalBounds(), FVector(-30, -30, Case.MinZ), FVector(1030, 30, Case.MaxZ));
		ASSERT_EQ(Runtime->GetAllLocalBounds().Num(), 1);
	}
}

// The graph's blend-mode override changes the runtime's copy of the stamp, not whether its
// heights are relative: that is the placed stamp's blend mode.
TEST_F(VoxelSplineStampTest, TheGraphsBlendModeOverrideKeepsTheRangeAbsolute)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0)});
	FVoxelHeightSplineStamp Stamp;
	Stamp.BlendMode = EVoxelHeightBlendMode::Max;
	Stamp.Graph = &MakeFlatHeightGraph(0.f, FVoxelFloatRange(-10.f, 10.f), 0.f, [](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("RelativeHeightRange"), true);
		GraphStampTest::SetDefault(Builder, TEXT("EnableBlendModeOverride"), true);
		Builder.Input("Output", "BlendModeOverride").DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelHeightBlendMode>(), uint8(EVoxelHeightBlendMode::Override));
	});
	const TSharedRef<FVoxelHeightSplineStampRuntime> Runtime = MakeHeightRuntime(Stamp);
	ASSERT_FALSE(Runtime->bFailed);
	EXPECT_EQ(Runtime->GetHeightStamp().BlendMode, EVoxelHeightBlendMode::Override);
	EXPECT_TRUE(Runtime->GetHeightStamp().bDisableEditingBlendMode);
	EXPECT_FALSE(Runtime->bRelativeHeightRange);
	EXPECT_TRUE(Runtime->IsOverride());
}

// A negative width shrinks a volume segment's box on every axis, no further than its centre.
TEST_F(VoxelSplineStampTest, ANegativeVolumeWidthCollapsesNarrowAxesToTheirCentre)
{
	SetPoints({FVector(0, 0, 0), FVector(4, 100, 0)});
	FVoxelVolumeSplineStamp Stamp;
	Stamp.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("MaxWidth"), -10.f);
	});
	const TSharedRef<FVoxelVolumeSplineStampRuntime> Runtime = MakeVolumeRuntime(Stamp);
	ASSERT_FALSE(Runtime->bFailed);
	ASSERT_EQ(Runtime->Segments.Num(), 1);
	ExpectBox(Runtime->Segments[0].Bounds, FVector(2, 10, 0), FVector(2, 90, 0));
}

// Without a graph, a spline component, two points or the spline's metadata there is no runtime
// to apply, and a registered stamp leaves the layer as it was.
TEST_F(VoxelSplineStampTest, AStampWithoutAUsableSplineHasNoEffect)
{
	UVoxelHeightSplineGraph& Graph = MakeFlatHeightGraph(-50.f, FVoxelFloatRange(-100.f, 0.f), 100.f);
	struct FCase
	{
		const TCHAR* Name;
		TFunction<void()> Prepare;
		bool bGraph;
	};
	const FCase Cases[] = {
		{TEXT("no graph"), [this] { SetPoints({FVector(0), FVector(100, 0, 0)}); }, false},
		{TEXT("one point"), [this] { SetPoints({FVector(0)}); }, true},
		{TEXT("no metadata"), [this] { SetPoints({FVector(0), FVector(100, 0, 0)}); Spline->Metadata = nullptr; }, true},
		{TEXT("no spline component"), [this] { Spline->DetachFromComponent(); Spline->DestroyComponent(); Spline = nullptr; }, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		Case.Prepare();
		FVoxelHeightSplineStamp Stamp;
		Stamp.Layer = Height;
		Stamp.LODRange = {0, 20};
		Stamp.Graph = Case.bGraph ? &Graph : nullptr;
		const TSharedRef<FVoxelHeightSplineStampRuntime> Runtime = MakeHeightRuntime(Stamp);
		EXPECT_TRUE(Runtime->bFailed);
	}

	// Registered through the component: the stamp is known, the layer stays void.
	FVoxelHeightSplineStamp Stamp;
	Stamp.Layer = Height;
	Stamp.LODRange = {0, 20};
	Stamp.Graph = &Graph;
	Component->SetStamp(Stamp);
	Manager().FlushPendingStamps();
	EXPECT_TRUE(Component->GetStamp().IsRegistered());
	const FVoxelFloatBuffer Heights = MakeQuery().SampleHeightLayer(Key(Height), Positions2D({{0, 0}}));
	ASSERT_EQ(Heights.Num(), 1);
	EXPECT_TRUE(QueryTest::IsVoid(Heights[0]));
}

// Two runtimes of one stamp on a moved spline differ only where the spans touching the moved
// point lie; another width makes them incomparable.
TEST_F(VoxelSplineStampTest, MovingOnePointChangesOnlyTheSpansAroundIt)
{
	const TArray<FVector> Points = {FVector(0, 0, 0), FVector(1000, 0, 0), FVector(2000, 0, 0), FVector(3000, 0, 0), FVector(4000, 0, 0)};
	SetPoints(Points);
	// Fixed tangents: moving a point leaves its neighbours' tangents alone.
	for (int32 Index = 0; Index < Points.Num(); Index++)
	{
		Spline->SetTangentAtSplinePoint(Index, FVector(1000, 0, 0), ESplineCoordinateSpace::Local);
	}
	FVoxelHeightSplineStamp Stamp;
	Stamp.Graph = &MakeFlatHeightGraph(0.f, FVoxelFloatRange(-10.f, 10.f), 50.f);
	const TSharedRef<FVoxelHeightSplineStampRuntime> Before = MakeHeightRuntime(Stamp);
	ASSERT_FALSE(Before->bFailed);
	ASSERT_EQ(Before->Segments.Num(), 4);

	TArray<FVoxelBox> Boxes;
	EXPECT_TRUE(MakeHeightRuntime(Stamp)->IsSameData(*Before, Boxes));
	EXPECT_EQ(Boxes.Num(), 0);

	Spline->SetLocationAtSplinePoint(2, FVector(2000, 300, 0), ESplineCoordinateSpace::Local);
	const TSharedRef<FVoxelHeightSplineStampRuntime> After = MakeHeightRuntime(Stamp);
	ASSERT_TRUE(After->HasComparableData());
	ASSERT_TRUE(After->IsSameData(*Before, Boxes));
	ASSERT_EQ(Boxes.Num(), 4);
	// The old runtime's spans first, then the new one's.
	ExpectBox(Boxes[0], Before->Segments[1].Bounds.Min, Before->Segments[1].Bounds.Max);
	ExpectBox(Boxes[1], Before->Segments[2].Bounds.Min, Before->Segments[2].Bounds.Max);
	ExpectBox(Boxes[2], After->Segments[1].Bounds.Min, After->Segments[1].Bounds.Max);
	ExpectBox(Boxes[3], After->Segments[2].Bounds.Min, After->Segments[2].Bounds.Max);

	FVoxelHeightSplineStamp Wider = Stamp;
	Wider.Graph = &MakeFlatHeightGraph(0.f, FVoxelFloatRange(-10.f, 10.f), 60.f);
	Boxes.Reset();
	EXPECT_FALSE(MakeHeightRuntime(Wider)->IsSameData(*After, Boxes));

	// The overrides are emptied from the runtimes' copies: the stamps' hashes tell them apart.
	FVoxelHeightSplineStamp Seeded = Stamp;
	Seeded.StampSeed.Seed = TEXT("Other");
	EXPECT_FALSE(MakeHeightRuntime(Seeded)->IsSameData(*After, Boxes));
}

// A stamp that does not shape still hides what lies below when it overrides: the stamps below
// answer the bulk query, through a copy that cannot reach back into them.
TEST_F(VoxelSplineStampTest, ABulkQueryOnAnOverrideNotShapingGoesToTheStampsBelow)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0)});
	FVoxelHeightSplineStamp Stamp;
	Stamp.Graph = &MakeFlatHeightGraph(-50.f, FVoxelFloatRange(-100.f, 0.f), 100.f);
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	Stamp.Behavior = EVoxelStampBehavior::AffectSurfaceType;
	const TSharedRef<FVoxelHeightSplineStampRuntime> Runtime = MakeHeightRuntime(Stamp);
	ASSERT_FALSE(Runtime->bFailed);

	const FVoxelQuery Query = MakeQuery();
	TArray<float> Values = {1.f, 2.f, 3.f, 4.f};
	FVoxelPreviousStamps Previous;
	int32 NumCalls = 0;
	Previous.HeightBulk = [&](const FVoxelHeightBulkQuery& Below)
	{
		NumCalls++;
		EXPECT_EQ(Below.PreviousStamps, nullptr);
	};
	FVoxelHeightBulkQuery Bulk(Query, Values, FVector2d(0, 0), FIntPoint(2, 2), 10.f);
	Bulk.PreviousStamps = &Previous;
	Runtime->ApplyBulk(Bulk, FVoxelHeightTransform());
	EXPECT_EQ(NumCalls, 1);
	EXPECT_EQ(Values, TArray<float>({1.f, 2.f, 3.f, 4.f}));

	// A volume query's cached heights are those of the layer above, not of the stamps below.
	FVoxelVolumeSplineStamp VolumeStamp;
	VolumeStamp.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder&) {});
	VolumeStamp.BlendMode = EVoxelVolumeBlendMode::Override;
	VolumeStamp.Behavior = EVoxelStampBehavior::AffectSurfaceType;
	const TSharedRef<FVoxelVolumeSplineStampRuntime> VolumeRuntime = MakeVolumeRuntime(VolumeStamp);
	ASSERT_FALSE(VolumeRuntime->bFailed);
	int32 NumVolumeCalls = 0;
	Previous.VolumeBulk = [&](const FVoxelVolumeBulkQuery& Below)
	{
		NumVolumeCalls++;
		EXPECT_EQ(Below.PreviousStamps, nullptr);
		EXPECT_EQ(Below.HeightProvider.Function, nullptr);
	};
	TArray<float> Distances = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f};
	FVoxelVolumeBulkQuery VolumeBulk(Query, Distances, FVector3d(0, 0, 0), FIntVector(2, 2, 2), 10.f);
	VolumeBulk.PreviousStamps = &Previous;
	VolumeBulk.HeightProvider = {[](const void*, TArrayView<float>, const FVoxelIntBox2D&) { return false; }, nullptr};
	VolumeRuntime->ApplyBulk(VolumeBulk, FVoxelVolumeTransform());
	EXPECT_EQ(NumVolumeCalls, 1);
	EXPECT_EQ(Distances, TArray<float>({1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f}));
}

// An override height spline stamp above a flat graph stamp: its height along the spline, within
// its width; the graph stamp's beyond it. Sparse and bulk queries agree.
TEST_F(VoxelSplineStampTest, AnOverrideSplineStampShapesTheTerrainAlongItsSpline)
{
	FVoxelHeightGraphStamp Ground;
	Ground.Layer = Height;
	Ground.LODRange = {0, 20};
	Ground.Graph = &GraphStampTest::MakeHeightGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("Height"), -100.f);
		GraphStampTest::SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 0.f));
		GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox2D(FVector2d(-5000, -5000), FVector2d(5000, 5000)));
	});
	const TSharedPtr<FVoxelStampRuntime> GroundRuntime = FVoxelStampRuntime::Create(Ground, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(GroundRuntime && !GroundRuntime->bFailed);
	Register(GroundRuntime.ToSharedRef());

	SetPoints({FVector(-3000, 0, 0), FVector(3000, 0, 0)});
	FVoxelHeightSplineStamp Stamp;
	Stamp.Layer = Height;
	Stamp.LODRange = {0, 20};
	Stamp.Priority = 1;
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	Stamp.Graph = &MakeFlatHeightGraph(-50.f, FVoxelFloatRange(-100.f, 0.f), 100.f);
	const TSharedRef<FVoxelHeightSplineStampRuntime> Runtime = MakeHeightRuntime(Stamp);
	ASSERT_FALSE(Runtime->bFailed);
	Register(Runtime);

	FStampMessageLog Log;
	const FVoxelQuery Query = MakeQuery();
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Height), Positions2D({{-2000, 0}, {-2000, 500}, {2900, -90}, {3500, 0}}));
	ASSERT_EQ(Heights.Num(), 4);
	EXPECT_FLOAT_EQ(Heights[0], -50.f);
	EXPECT_FLOAT_EQ(Heights[1], -100.f);
	EXPECT_FLOAT_EQ(Heights[2], -50.f);
	EXPECT_FLOAT_EQ(Heights[3], -100.f);

	const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Key(Volume), FVector(-2000, 0, 0), FIntVector(1, 2, 1), 500.f);
	ASSERT_EQ(Distances.Num(), 2);
	EXPECT_FLOAT_EQ(Distances[0], 50.f);
	EXPECT_FLOAT_EQ(Distances[1], 100.f);
	EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
}

// A volume spline stamp writes its distances near its spline only.
TEST_F(VoxelSplineStampTest, AVolumeSplineStampWritesItsDistancesNearTheSpline)
{
	SetPoints({FVector(-1000, 0, 0), FVector(1000, 0, 0)});
	FVoxelVolumeSplineStamp Stamp;
	Stamp.Layer = Volume;
	Stamp.LODRange = {0, 20};
	Stamp.Graph = &MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("Distance"), -25.f);
		GraphStampTest::SetDefault(Builder, TEXT("MaxWidth"), 200.f);
	});
	const TSharedRef<FVoxelVolumeSplineStampRuntime> Runtime = MakeVolumeRuntime(Stamp);
	ASSERT_FALSE(Runtime->bFailed);
	Register(Runtime);
	const FVoxelQuery Query = MakeQuery();

	const FVoxelFloatBuffer Sparse = Query.SampleVolumeLayer(Key(Volume), Positions3D({{0, 150, 0}, {0, 0, 5000}}));
	ASSERT_EQ(Sparse.Num(), 2);
	EXPECT_FLOAT_EQ(Sparse[0], -25.f);
	EXPECT_TRUE(QueryTest::IsVoid(Sparse[1]));

	const FVoxelFloatBuffer Bulk = Query.SampleVolumeLayerBulk(Key(Volume), FVector(0, 0, 0), FIntVector(1, 1, 2), 5000.f);
	ASSERT_EQ(Bulk.Num(), 2);
	EXPECT_FLOAT_EQ(Bulk[0], -25.f);
	EXPECT_TRUE(QueryTest::IsVoid(Bulk[1]));
}

// The stamp asks for a spline component, and fitting it to a graph gives the spline's metadata
// an entry per spline parameter of the graph, one value per point: values kept, missing ones the
// default, parameters the graph lacks dropped.
TEST_F(VoxelSplineStampTest, TheStampRequiresASplineAndFitsItsMetadataToTheGraph)
{
	FVoxelHeightSplineStamp Stamp;
	const TArray<UClass*> Required = Stamp.GetRequiredComponents();
	ASSERT_EQ(Required.Num(), 1);
	EXPECT_EQ(Required[0], UVoxelSplineComponent::StaticClass());

	SetPoints({FVector(0), FVector(100, 0, 0), FVector(200, 0, 0)});
	const FGuid Width = FGuid::NewGuid();
	const FGuid Gone = FGuid::NewGuid();
	Spline->Metadata->GuidToValues.Add(Gone, MakeFloatValues({1.f, 2.f, 3.f}));
	Spline->Metadata->GuidToValues.Add(Width, MakeFloatValues({4.f, 5.f}));
	UVoxelHeightSplineGraph& Graph = MakeFlatHeightGraph(0.f, FVoxelFloatRange(0.f, 1.f), 0.f);
	Graph.GetGuidToParameter().Add(Width, FVoxelParameter{TEXT("RoadWidth"), FVoxelPinType::MakeStruct(FVoxelFloatSplineParameter::StaticStruct())});
	Graph.GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Plain"), FVoxelPinType::Make<float>()});
	Stamp.Graph = &Graph;
	Stamp.FixupComponents(*Component);

	const TMap<FGuid, FVoxelSplineMetadataValues>& Entries = Spline->Metadata->GuidToValues;
	ASSERT_EQ(Entries.Num(), 1);
	const FVoxelSplineMetadataValues* Entry = Entries.Find(Width);
	ASSERT_NE(Entry, nullptr);
	EXPECT_EQ(Entry->Parameter.Name, FName(TEXT("RoadWidth")));
	EXPECT_EQ(Entry->Parameter.Type, FVoxelPinType::Make<float>());
	ASSERT_EQ(Entry->Values.Num(), 3);
	EXPECT_EQ(Entry->Values[0].Get<FVoxelPinValue>().Get<float>(), 4.f);
	EXPECT_EQ(Entry->Values[1].Get<FVoxelPinValue>().Get<float>(), 5.f);
	EXPECT_EQ(Entry->Values[2].Get<FVoxelPinValue>().Get<float>(), 0.f);
}

// A default reference holds a stamp; Make and Break keep every value.
TEST(VoxelSplineStampBlueprint, MakeBreakAndCastKeepTheSplineStamp)
{
	const FVoxelHeightSplineStampRef Default;
	ASSERT_NE(Default.GetStamp(), nullptr);
	UVoxelHeightSplineGraph* Graph = &SplineStampTest::MakeFlatHeightGraph(0.f, FVoxelFloatRange(0.f, 1.f), 0.f);
	UVoxelHeightSplineGraph* Found = Graph;
	UVoxelHeightSplineStamp_K2::GetGraph(Default, Found);
	EXPECT_EQ(Found, nullptr);

	FVoxelHeightSplineStampRef Stamp;
	UVoxelHeightSplineStamp_K2::Make(Stamp, Graph, nullptr, EVoxelHeightBlendMode::Override, {}, 2.f, FTransform(FVector(1, 2, 3)),
		EVoxelStampBehavior::AffectShape, 4, 25.f, {}, {}, {1, 7}, true, false);
	UVoxelHeightSplineGraph* BrokenGraph = nullptr;
	UVoxelHeightLayer* Layer = nullptr;
	EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;
	TArray<UVoxelHeightLayer*> AdditionalLayers;
	float HeightPaddingMultiplier = 0, Smoothness = 0;
	FTransform Transform;
	EVoxelStampBehavior Behavior = EVoxelStampBehavior::AffectAll;
	int32 Priority = 0;
	FVoxelMetadataOverrides MetadataOverrides;
	FVoxelExposedSeed StampSeed;
	FVoxelStampLODRange LODRange;
	bool bDisableStampSelection = false, bApplyOnVoid = true;
	UVoxelHeightSplineStamp_K2::Break(Stamp, BrokenGraph, Layer, BlendMode, AdditionalLayers, HeightPaddingMultiplier, Transform, Behavior, Priority, Smoothness,
		MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	EXPECT_EQ(BrokenGraph, Graph);
	EXPECT_EQ(BlendMode, EVoxelHeightBlendMode::Override);
	EXPECT_EQ(HeightPaddingMultiplier, 2.f);
	EXPECT_EQ(Transform.GetTranslation(), FVector(1, 2, 3));
	EXPECT_EQ(Priority, 4);
	EXPECT_EQ(LODRange.Max, 7);
	EXPECT_TRUE(bDisableStampSelection);
	EXPECT_FALSE(bApplyOnVoid);

	EVoxelStampCastResult Result = EVoxelStampCastResult::CastFailed;
	const FVoxelHeightSplineStampRef Cast = UVoxelHeightSplineStamp_K2::CastToHeightSplineStamp(Stamp, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);
	EXPECT_EQ(Cast.GetStamp(), Stamp.GetStamp());
	const FVoxelHeightSplineStampRef Failed = UVoxelHeightSplineStamp_K2::CastToHeightSplineStamp(FVoxelStampRef(FVoxelHeightGraphStamp()), Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	EXPECT_EQ(Failed.GetStamp(), nullptr);
}
