/*
 * Checks how a spline's curves and per-point parameter values become a list of segments, how two
 * such lists are compared, and how the result reaches a graph query. The first tests build a
 * component, give it values, convert its metadata to runtime arrays and combine those with the
 * curves. The later ones need a live query, which a fixture obtains by evaluating a small height
 * graph. There the preview node builds a spline from its pins and stores it in the query as two
 * linked parameters, one owning the data and one pointing into it.
 */
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/Splines/VoxelSplineMetadata.h"
#include "Stamps/Splines/VoxelSplineSegments.h"
#include "Stamps/Splines/VoxelSplineSegmentsParameters.h"
#include "Stamps/Splines/VoxelSplineSegmentsPreviewNode.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Graph/VoxelTestBuffers.h"
#include "Messages/VoxelMessage.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "UObject/Package.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/GraphStampTestUtilities.h"

#include <gtest/gtest.h>

namespace
{
	const FGuid WidthGuid(1, 2, 3, 4);
	const FGuid OffsetGuid(5, 6, 7, 8);
	const FGuid DirectionGuid(9, 10, 11, 12);
	const FGuid NameGuid(13, 14, 15, 16);

	// Points are added without refreshing the spline. SetClosedLoop does that once at the end, so
	// it has to be called for open splines too.
	UVoxelSplineComponent& MakeSpline(std::initializer_list<FVector> Points, const bool bClosedLoop = false)
	{
		UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(GetTransientPackage());
		for (const FVector& Point : Points)
		{
			Spline->AddSplinePoint(Point, ESplineCoordinateSpace::Local, false);
		}
		Spline->SetClosedLoop(bClosedLoop);
		return *Spline;
	}

	// Replaces the entry's type and values, so a test can call it again for the same Guid. T sets
	// both the declared type and the type stored in the slots, keeping them in agreement. The
	// number of values isn't checked against the number of points.
	template <typename T>
	void SetValues(UVoxelSplineComponent& Spline, const FGuid& Guid, std::initializer_list<T> Values)
	{
		FVoxelSplineMetadataValues& Entry = Spline.Metadata->GuidToValues.FindOrAdd(Guid);
		Entry.Parameter.Type = FVoxelPinType::Make<T>();
		Entry.Values.Reset();
		for (const T& Value : Values)
		{
			Entry.Values.Add(FVoxelInstancedStruct::Make(FVoxelPinValue::Make(Value)));
		}
	}

	TArray<FVoxelSplineSegment> BuildSegments(const UVoxelSplineComponent& Spline)
	{
		// The runtime metadata is a temporary that is gone after this call; tests read parameter
		// values from the segments themselves.
		return BuildSplineSegments(Spline.SplineCurves, *FVoxelSplineMetadataRuntime::Create(*Spline.Metadata));
	}
}

TEST(VoxelSplineSegments, OpenAndClosedSplinesGiveOneSegmentPerSpan)
{
	const TArray<FVoxelSplineSegment> Open = BuildSegments(MakeSpline({{0, 0, 0}, {100, 0, 0}}));
	ASSERT_EQ(Open.Num(), 1);
	EXPECT_EQ(Open[0].Segment.StartKey, 0.f);
	EXPECT_EQ(Open[0].Segment.EndKey, 1.f);
	EXPECT_EQ(Open[0].Segment.EndPosition.X, 100.f);
	// With two points 100 apart the automatic tangent equals the span itself.
	EXPECT_EQ(Open[0].Segment.StartTangent.X, 100.f);
	EXPECT_EQ(Open[0].Bounds.Min, FVector(0, 0, 0));
	EXPECT_EQ(Open[0].Bounds.Max, FVector(100, 0, 0));

	const TArray<FVoxelSplineSegment> Closed = BuildSegments(MakeSpline({{0, 0, 0}, {100, 0, 0}}, true));
	// Two points closed into a loop give two spans, there and back.
	ASSERT_EQ(Closed.Num(), 2);
	EXPECT_EQ(Closed[1].Segment.StartKey, 1.f);
	// The closing span's end key is the index of the first point, 0, and not 2. Code that takes
	// EndKey minus StartKey has to allow for this.
	EXPECT_EQ(Closed[1].Segment.EndKey, 0.f);
	EXPECT_EQ(Closed[1].PositionEnd.OutVal, FVector(0, 0, 0));
	EXPECT_EQ(Closed[1].Bounds.Min, FVector(0, 0, 0));
	EXPECT_EQ(Closed[1].Bounds.Max, FVector(100, 0, 0));

	// One point has no span, and neither has an empty set of curves; both give an empty list.
	EXPECT_TRUE(BuildSegments(MakeSpline({{0, 0, 0}})).IsEmpty());
	EXPECT_TRUE(BuildSplineSegments(FSplineCurves(), FVoxelSplineMetadataRuntime()).IsEmpty());
}

TEST(VoxelSplineSegments, ModeFollowsTheFirstPointsInterpolation)
{
	// Expected is the mode number stored in the segment: 0 for constant, 1 for linear and 2 for
	// the curve types, however their tangents were made.
	const struct
	{
		ESplinePointType::Type Type;
		EInterpCurveMode Mode;
		int32 Expected;
	} Cases[] = {
		{ESplinePointType::Constant, CIM_Constant, 0},
		{ESplinePointType::Linear, CIM_Linear, 1},
		{ESplinePointType::Curve, CIM_CurveAuto, 2},
		{ESplinePointType::CurveClamped, CIM_CurveAutoClamped, 2},
		{ESplinePointType::CurveCustomTangent, CIM_CurveUser, 2},
	};
	for (const auto& Case : Cases)
	{
		UVoxelSplineComponent& Spline = MakeSpline({{0, 0, 0}, {100, 0, 0}});
		// Changes point 0 alone, the start of the only span, since that is the point the mode is
		// taken from.
		Spline.SetSplinePointType(0, Case.Type);
		// Makes sure the point type became the intended curve mode first, so a failure on the next
		// line points to the segment builder.
		ASSERT_EQ(Spline.SplineCurves.Position.Points[0].InterpMode, Case.Mode);
		EXPECT_EQ(BuildSegments(Spline)[0].Segment.Mode, Case.Expected) << int32(Case.Mode);
	}
	UVoxelSplineComponent& Break = MakeSpline({{0, 0, 0}, {100, 0, 0}});
	// The arrive tangent lies along X and the leave tangent along Y, so the Y check below tells
	// which one the segment starts with.
	Break.SetTangentsAtSplinePoint(0, FVector(1, 0, 0), FVector(0, 50, 0), ESplineCoordinateSpace::Local);
	const FVoxelSplineSegment Segment = BuildSegments(Break)[0];
	EXPECT_EQ(Segment.Segment.Mode, 2);
	EXPECT_EQ(Segment.Segment.StartTangent.Y, 50.f) << "the leave tangent";
}

TEST(VoxelSplineSegments, ParameterValuesAtBothEndsOfEachSpan)
{
	UVoxelSplineComponent& Spline = MakeSpline({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}});
	// One value short on purpose: a span needs the values at both of its ends.
	SetValues<float>(Spline, WidthGuid, {1.f, 2.f, 3.f});
	SetValues<FVector2D>(Spline, OffsetGuid, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
	SetValues<FVector>(Spline, DirectionGuid, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
	// Names can't be interpolated. This entry is here to be left out of the segments, which the
	// count of 3 below confirms.
	SetValues<FName>(Spline, NameGuid, {"A", "B", "C", "D"});

	const TArray<FVoxelSplineSegment> Segments = BuildSegments(Spline);
	ASSERT_EQ(Segments.Num(), 3);
	// 3 values on 4 points: spans 0 and 1 only.
	ASSERT_TRUE(Segments[0].FloatValues.Contains(WidthGuid));
	// Span 1 runs from point 1 to point 2, so it carries values 2 and 3.
	EXPECT_EQ(Segments[1].FloatValues.FindChecked(WidthGuid), (TPair<float, float>(2.f, 3.f)));
	// Span 2 would need a value at index 3, which the list doesn't have, so the parameter is
	// absent there rather than zero.
	EXPECT_FALSE(Segments[2].FloatValues.Contains(WidthGuid));
	EXPECT_EQ(Segments[2].Vector2DValues.FindChecked(OffsetGuid).Value, FVector2f(4, 4));
	EXPECT_EQ(Segments[1].VectorValues.FindChecked(DirectionGuid).Key, FVector3f(0, 1, 0));
	// Other types are not spline values.
	EXPECT_EQ(Segments[0].FloatValues.Num() + Segments[0].Vector2DValues.Num() + Segments[0].VectorValues.Num(), 3);

	// Closed: the closing span ends at the first point's value.
	Spline.SetClosedLoop(true);
	// Point 3 now starts the closing span and needs a value of its own.
	SetValues<float>(Spline, WidthGuid, {1.f, 2.f, 3.f, 4.f});
	const TSharedRef<const FVoxelSplineMetadataRuntime> Metadata = FVoxelSplineMetadataRuntime::Create(*Spline.Metadata);
	// The first value is repeated at the end, so the closing span can read indices 3 and 4 like
	// any other span and gets 4 and 1.
	EXPECT_EQ(Metadata->FloatValues.FindChecked(WidthGuid), (TArray<float>{1.f, 2.f, 3.f, 4.f, 1.f}));
	const TArray<FVoxelSplineSegment> Closed = BuildSplineSegments(Spline.SplineCurves, *Metadata);
	ASSERT_EQ(Closed.Num(), 4);
	EXPECT_EQ(Closed[3].FloatValues.FindChecked(WidthGuid), (TPair<float, float>(4.f, 1.f)));
	EXPECT_EQ(Closed[3].Vector2DValues.FindChecked(OffsetGuid), (TPair<FVector2f, FVector2f>(FVector2f(4, 4), FVector2f(1, 1))));
}

TEST(VoxelSplineSegments, ValuesOfTheWrongTypeReadAsZero)
{
	UVoxelSplineComponent& Spline = MakeSpline({{0, 0, 0}, {100, 0, 0}});
	SetValues<float>(Spline, WidthGuid, {1.f, 2.f});
	FVoxelSplineMetadataValues& Entry = Spline.Metadata->GuidToValues.FindChecked(WidthGuid);
	Entry.Values[0] = FVoxelInstancedStruct::Make(FVoxelPinValue::Make(FName("NotAFloat")));
	// An empty slot, next to one holding a name. Both read as 0 and still count, so later values
	// would keep their positions.
	Entry.Values[1].Reset();
	EXPECT_EQ(FVoxelSplineMetadataRuntime::Create(*Spline.Metadata)->FloatValues.FindChecked(WidthGuid), (TArray<float>{0.f, 0.f}));
}

TEST(VoxelSplineSegments, ChangedBoundsAreTheSpansThatDiffer)
{
	UVoxelSplineComponent& Spline = MakeSpline({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
	SetValues<float>(Spline, WidthGuid, {1.f, 2.f, 3.f});
	const TArray<FVoxelSplineSegment> Before = BuildSegments(Spline);

	TArray<FVoxelBox> Bounds;
	// Two separate builds of an unchanged spline must compare equal; otherwise each rebuild would
	// report the whole spline as changed.
	CollectChangedSegmentBounds(Before, BuildSegments(Spline), Bounds);
	EXPECT_TRUE(Bounds.IsEmpty());

	// Moving the middle point changes both spans: each list's two boxes.
	Spline.SetLocationAtSplinePoint(1, FVector(100, 50, 0), ESplineCoordinateSpace::Local);
	const TArray<FVoxelSplineSegment> Moved = BuildSegments(Spline);
	CollectChangedSegmentBounds(Before, Moved, Bounds);
	// The old boxes come first, then the new ones: both the area the spline left and the area it
	// now covers are reported.
	ASSERT_EQ(Bounds.Num(), 4);
	EXPECT_EQ(Bounds[0].Max.Y, 0.0);
	// At least 50 rather than exactly 50, because a curve's box may reach past its points.
	EXPECT_GE(Bounds[2].Max.Y, 50.0);

	// Only a parameter's end value differs: the span that carries it.
	TArray<FVoxelSplineSegment> Edited = Before;
	Edited[1].FloatValues.FindChecked(WidthGuid).Value = 4.f;
	// Cleared so that the counts below come from one comparison alone.
	Bounds.Reset();
	CollectChangedSegmentBounds(Before, Edited, Bounds);
	// One differing span gives two boxes, here with the same extent, as its shape didn't change.
	ASSERT_EQ(Bounds.Num(), 2);
	EXPECT_EQ(Bounds[0].Min, Before[1].Bounds.Min);

	// NaN never equals, so a NaN value always counts as changed.
	Edited = Before;
	Edited[0].FloatValues.FindChecked(WidthGuid).Key = NAN;
	Bounds.Reset();
	// The same list is passed on both sides, so the NaN is the one thing that can differ.
	CollectChangedSegmentBounds(Edited, Edited, Bounds);
	EXPECT_EQ(Bounds.Num(), 2);
}

namespace
{
	// Any graph evaluation gives a query; a bounded height graph stamp is the smallest at hand.
	struct FQueryFixture
	{
		// Declared before Context so that it is destroyed after it: members go in reverse order,
		// and the context was made by this runtime's evaluator.
		TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime;
		TUniquePtr<FVoxelGraphContext> Context;
		// Belongs to Context and dangles once that is reset.
		FVoxelGraphQuery* Query = nullptr;

		FQueryFixture()
		{
			FVoxelHeightGraphStamp Stamp;
			Stamp.Graph = &GraphStampTest::MakeHeightGraph([](FVoxelSerializedGraphBuilder& Builder)
			{
				GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox2D(FVector2d(-10, -20), FVector2d(30, 40)));
			});
			Runtime = StaticCastSharedPtr<FVoxelHeightGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
			// Stops at once if the stamp failed to build, as the evaluator is used on the next
			// line.
			check(Runtime && !Runtime->bFailed);
			Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			Query = &Context->MakeQuery();
		}
	};

	// Points along the X axis. Y and Z are zeros of the same length, so the size of X is the size
	// of the whole buffer.
	FVoxelRuntimePinValue Vectors(const std::vector<float>& X)
	{
		FVoxelVectorBuffer Buffer;
		Buffer.X = VoxelTestBuffers::MakeBuffer<FVoxelFloatBuffer>(X);
		Buffer.Y = VoxelTestBuffers::MakeBuffer<FVoxelFloatBuffer>(std::vector<float>(X.size(), 0.f));
		Buffer.Z = Buffer.Y;
		return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}
}

TEST(VoxelSplineSegments, SplineParametersInstallInTheQueryAndTheScopeDiesWithTheContext)
{
	FQueryFixture Fixture;
	FVoxelGraphQuery& Query = *Fixture.Query;
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FSplineStamp>(), nullptr);

	// At exactly the table's length the table grows.
	Query.UniformParameters.SetNum(GetVoxelGraphParameterIndex<FVoxelGraphParameters::FSplineStamp>());
	// With the table's length set to this parameter's index N, valid slots are 0 to N-1. The
	// parameter's own slot is the first one past the end, and a growth check that is off by one
	// would write outside the table.
	FVoxelGraphParameters::FSplineStamp& Spline = Query.AddParameter<FVoxelGraphParameters::FSplineStamp>();
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FSplineStamp>(), &Spline);
	EXPECT_FALSE(Spline.bIs2D);
	EXPECT_EQ(Spline.Segments, nullptr);

	FVoxelGraphParameters::FSplineDataScope& Scope = Query.AddParameter<FVoxelGraphParameters::FSplineDataScope>();
	EXPECT_EQ(Scope.SplineCurves.Version, 0xffffffffu);
	// Gives the scope arrays with heap memory, so that skipping its destructor would show as a
	// leak.
	Scope.Segments.SetNum(100);
	Scope.SplineCurves.Position.Points.SetNum(100);
	// Compares addresses: the lookup must return the very object that was filled, not a copy.
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FSplineDataScope>(), &Scope);
	// The context's destructor list frees the scope's arrays (the sanitizer builds check it).
	Fixture.Context.Reset();
}

TEST(VoxelSplineSegments, PreviewBuildsTheSplineFromItsPins)
{
	FQueryFixture Fixture;
	FVoxelGraphQuery& Query = *Fixture.Query;
	FVoxelPreviewDataNode_SplinePreviewData Node;
	Node.ClosedLoopPin.DefaultValue = FVoxelRuntimePinValue::Make(true);
	Node.ReparamStepsPerSegmentPin.DefaultValue = FVoxelRuntimePinValue::Make(int32(4));

	// One position: nothing.
	Node.PositionsPin.DefaultValue = Vectors({0.f});
	// A lone position has no span. The missing parameter afterwards shows the node left the query
	// untouched.
	Node.AddPreviewData(Query);
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FSplineStamp>(), nullptr);

	// Four positions, two scales: the size error, nothing added.
	TArray<FString> Messages;
	{
		// Captures messages only inside this block; the successful call further down runs without
		// it.
		const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		Node.PositionsPin.DefaultValue = Vectors({0.f, 100.f, 200.f, 300.f});
		Node.ScalesPin.DefaultValue = Vectors({1.f, 2.f});
		// Two scales match neither the 4 positions nor the single value that would apply to all.
		// The sizes have to be checked before anything is added, since both parameters are still
		// absent below.
		Node.AddPreviewData(Query);
	}
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].EndsWith(TEXT("Inputs have different buffer sizes"))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FSplineStamp>(), nullptr);
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FSplineDataScope>(), nullptr);

	// One scale for every point; no tangents (they take the positions) and linear types.
	Node.ScalesPin.DefaultValue = Vectors({2.f});
	// A single type serves all the points, as the linear mode of the last segment shows.
	Node.TypesPin.DefaultValue = FVoxelRuntimePinValue::Make(VoxelTestBuffers::MakeBuffer<FVoxelByteBuffer>(std::vector<uint8>{CIM_Linear}));
	Node.AddPreviewData(Query);
	const FVoxelGraphParameters::FSplineStamp* Spline = Query.FindParameter<FVoxelGraphParameters::FSplineStamp>();
	const FVoxelGraphParameters::FSplineDataScope* Scope = Query.FindParameter<FVoxelGraphParameters::FSplineDataScope>();
	ASSERT_NE(Spline, nullptr);
	ASSERT_NE(Scope, nullptr);
	// The flag is passed on from the pin, although the curves themselves stay open.
	EXPECT_TRUE(Spline->bClosedLoop);
	EXPECT_EQ(Spline->ReparamStepsPerSegment, 4);
	EXPECT_EQ(Spline->SplineLength, 0.f);
	EXPECT_FALSE(Spline->bIs2D) << "a height graph, not a height spline graph";
	// The stamp parameter holds pointers into the scope, so it is valid only as long as the scope
	// is. Both are added to the same query.
	EXPECT_EQ(Spline->SplineCurves, &Scope->SplineCurves);
	EXPECT_EQ(Spline->Metadata, &Scope->Metadata);
	// The curves are not looped: one segment per span of the open spline.
	ASSERT_EQ(Spline->NumSegments, 3);
	EXPECT_EQ(Spline->Segments, Scope->Segments.GetData());
	EXPECT_EQ(Spline->Segments[2].Segment.Mode, 1);
	const FInterpCurvePointVector& Point = Scope->SplineCurves.Position.Points[1];
	EXPECT_EQ(Point.OutVal, FVector(100, 0, 0));
	// With no tangent pin set, point 1 uses its own position, (100, 0, 0).
	EXPECT_EQ(Point.LeaveTangent, FVector(100, 0, 0));
	// The scale is (2, 0, 0) because Vectors fills X alone. Checking the last point shows the
	// single scale reached the end of the spline.
	EXPECT_EQ(Scope->SplineCurves.Scale.Points[3].OutVal, FVector(2, 0, 0));
	// With no rotations given, points get the identity rotation.
	EXPECT_EQ(Scope->SplineCurves.Rotation.Points[0].OutVal, FQuat::Identity);
}
