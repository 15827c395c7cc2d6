// The spline functions on the spline a spline stamp hands its graph: closest keys, lengths and
// distances, positions and transforms, and per-point parameter values.

#include "SplineStampTestUtilities.h"
#include "Stamps/StampComponentTestUtilities.h"
#include "Stamps/Splines/VoxelSplineStampEvaluation.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"

using namespace SplineStampTest;

namespace
{
	FVoxelFloatBuffer MakeFloats(const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	TArray<float> ToArray(const FVoxelFloatBuffer& Buffer)
	{
		TArray<float> Values;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Values.Add(Buffer[Index]);
		}
		return Values;
	}

	// The spline functions as a graph of a spline stamp on the fixture's spline calls them.
	class VoxelSplineStampFunctionLibraryTest : public FSplineStampTest
	{
	protected:
		TSharedPtr<FVoxelHeightSplineStampRuntime> Runtime;
		TUniquePtr<FVoxelGraphContext> Context;
		FVoxelGraphQuery* GraphQuery = nullptr;
		UVoxelSplineStampFunctionLibrary* Library = nullptr;

		void SetUp() override
		{
			FSplineStampTest::SetUp();
			Library = NewObject<UVoxelSplineStampFunctionLibrary>();
		}
		void TearDown() override
		{
			Context.Reset();
			Runtime.Reset();
			FSplineStampTest::TearDown();
		}

		// A graph query with the runtime's spline, or without any when bWithSpline is false.
		void Prepare(const bool bWithSpline = true)
		{
			FVoxelHeightSplineStamp Stamp;
			Stamp.Graph = &MakeFlatHeightGraph(0.f, FVoxelFloatRange(0.f, 1.f), 0.f);
			Runtime = MakeHeightRuntime(Stamp);
			ASSERT_FALSE(Runtime->bFailed);
			Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			GraphQuery = &Context->MakeQuery();
			if (bWithSpline)
			{
				VoxelSplineStamp::AddSplineParameter(*GraphQuery, *Runtime, true);
			}
			Library->Query = GraphQuery;
		}

		FGuid AddFloatParameter(const TArray<float>& Values) const
		{
			const FGuid Guid = FGuid::NewGuid();
			Spline->Metadata->GuidToValues.Add(Guid, MakeFloatValues(Values));
			return Guid;
		}

		FVoxelFloatBuffer ParameterAt(const FGuid& Guid, const TArray<float>& Keys) const
		{
			FVoxelFloatSplineParameter Parameter;
			Parameter.ParameterGuid = Guid;
			return Library->GetFloatSplineParameterValue(Parameter, MakeFloats(Keys));
		}
	};
}

// Outside a spline stamp every function reports the missing spline and returns its default.
TEST_F(VoxelSplineStampFunctionLibraryTest, WithoutSplineDataFunctionsReportAndReturnDefaults)
{
	SetPoints({FVector(0), FVector(1000, 0, 0)});
	Prepare(false);
	FStampMessageLog Log;
	FVoxelVector2DBuffer Positions;
	Positions.X = MakeFloats({1, 2});
	Positions.Y = MakeFloats({3, 4});
	EXPECT_EQ(ToArray(Library->GetClosestSplineKey2D(Positions)), TArray<float>({0.f}));
	EXPECT_EQ(Library->GetSplineLength(), 0.f);
	EXPECT_EQ(Library->GetLastSplineKey(), 0.f);
	EXPECT_EQ(ToArray(Library->GetDistanceAlongSpline(MakeFloats({0.5f}))), TArray<float>({0.f}));
	const FVoxelVectorBuffer Position = Library->GetPositionAlongSpline(MakeFloats({0.5f, 1.f}));
	EXPECT_EQ(ToArray(Position.X), TArray<float>({0.f}));
	EXPECT_EQ(ToArray(Position.Z), TArray<float>({0.f}));
	const FVoxelTransformBuffer Transform = Library->GetTransformAlongSpline(MakeFloats({0.5f, 1.f}));
	EXPECT_EQ(ToArray(Transform.Rotation.W), TArray<float>({1.f}));
	EXPECT_EQ(ToArray(Transform.Rotation.Z), TArray<float>({0.f}));
	EXPECT_EQ(ToArray(Transform.Translation.X), TArray<float>({0.f}));
	EXPECT_EQ(ToArray(Transform.Scale.Y), TArray<float>({1.f}));
	ASSERT_EQ(Log.Messages.Num(), 6);
	for (const FString& Message : Log.Messages)
	{
		EXPECT_STREQ(TCHAR_TO_UTF8(*Message), "Unknown node: No spline data");
	}
}

// The closest key comes from the segments near the positions, or from every segment when none
// is near; the generic form is 2D for a height spline.
TEST_F(VoxelSplineStampFunctionLibraryTest, TheClosestKeyIsThatOfTheNearestSegment)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0), FVector(2000, 0, 0)});
	Prepare();
	FVoxelVector2DBuffer Positions;
	Positions.X = MakeFloats({500, 1500, 10000});
	Positions.Y = MakeFloats({100, -50, 0});
	const TArray<float> Keys = ToArray(Library->GetClosestSplineKey2D(Positions));
	ASSERT_EQ(Keys.Num(), 3);
	EXPECT_NEAR(Keys[0], 0.5f, 1e-3f);
	EXPECT_NEAR(Keys[1], 1.5f, 1e-3f);
	EXPECT_NEAR(Keys[2], 2.f, 1e-3f);

	FVoxelVectorBuffer Positions3D;
	Positions3D.X = MakeFloats({250, -5000});
	Positions3D.Y = MakeFloats({0});
	Positions3D.Z = MakeFloats({800});
	const TArray<float> Keys3D = ToArray(Library->GetClosestSplineKey3D(Positions3D));
	ASSERT_EQ(Keys3D.Num(), 2);
	EXPECT_NEAR(Keys3D[0], 0.25f, 1e-3f);
	EXPECT_NEAR(Keys3D[1], 0.f, 1e-3f);
	EXPECT_EQ(ToArray(Library->GetClosestSplineKeyGeneric(Positions3D)), Keys3D);
}

// On a closed loop of 4 points the last key is 3 and key 4 is the whole length; keys before the
// spline are at distance 0.
TEST_F(VoxelSplineStampFunctionLibraryTest, DistancesRunFromZeroToTheLengthOfAClosedLoop)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0), FVector(1000, 1000, 0), FVector(0, 1000, 0)}, true);
	Prepare();
	const float Length = Library->GetSplineLength();
	EXPECT_GT(Length, 4000.f * 0.9f);
	EXPECT_FLOAT_EQ(Length, Spline->GetSplineLength());
	EXPECT_EQ(Library->GetLastSplineKey(), 3.f);
	const TArray<float> Distances = ToArray(Library->GetDistanceAlongSpline(MakeFloats({4.f, 7.f, -0.5f, 0.f, 2.f})));
	ASSERT_EQ(Distances.Num(), 5);
	EXPECT_FLOAT_EQ(Distances[0], Length);
	EXPECT_FLOAT_EQ(Distances[1], Length);
	EXPECT_EQ(Distances[2], 0.f);
	EXPECT_NEAR(Distances[3], 0.f, 1e-3f);
	// The square is symmetric: point 2 lies halfway round.
	EXPECT_NEAR(Distances[4], Length / 2, Length * 1e-3f);
}

// A spline without a distance table (as the editor preview builds it) has length 0 everywhere.
TEST_F(VoxelSplineStampFunctionLibraryTest, ASplineWithoutDistanceTableHasLengthZero)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0), FVector(2000, 0, 0)});
	Prepare();
	FSplineCurves Curves = Runtime->SplineCurves;
	Curves.ReparamTable.Points.Reset();
	GraphQuery->FindParameter<FVoxelGraphParameters::FSplineStamp>()->SplineCurves = &Curves;
	EXPECT_EQ(ToArray(Library->GetDistanceAlongSpline(MakeFloats({0.5f, 1.5f, 2.f}))), TArray<float>({0.f, 0.f, 0.f}));
}

// Positions, heights and transforms come from the curves at the key.
TEST_F(VoxelSplineStampFunctionLibraryTest, PositionsAndTransformsFollowTheCurves)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 100)});
	Spline->SetScaleAtSplinePoint(1, FVector(3, 3, 3));
	Prepare();
	const FVoxelVectorBuffer Position = Library->GetPositionAlongSpline(MakeFloats({0.5f, 1.f}));
	EXPECT_NEAR(Position.X[0], 500.f, 1e-2f);
	EXPECT_NEAR(Position.Z[0], 50.f, 1e-2f);
	EXPECT_NEAR(Position.X[1], 1000.f, 1e-2f);
	EXPECT_EQ(ToArray(Library->GetHeightAlongSpline(MakeFloats({0.5f, 1.f}))), ToArray(Position.Z));

	const FVoxelTransformBuffer Transform = Library->GetTransformAlongSpline(MakeFloats({0.5f}));
	const FQuat Rotation(Transform.Rotation.X[0], Transform.Rotation.Y[0], Transform.Rotation.Z[0], Transform.Rotation.W[0]);
	const FVector Forward = Rotation.RotateVector(FVector(1, 0, 0));
	const FVector Expected = FVector(1000, 0, 100).GetSafeNormal();
	EXPECT_NEAR(Forward.X, Expected.X, 1e-4);
	EXPECT_NEAR(Forward.Z, Expected.Z, 1e-4);
	EXPECT_NEAR(Transform.Translation.X[0], 500.f, 1e-2f);
	EXPECT_NEAR(Transform.Scale.X[0], 2.f, 1e-3f);
}

// Values between points are linear in the key, clamped to the end points; a closed loop ends at
// the first point's value. A parameter the spline lacks, or one without values, reads 0.
TEST_F(VoxelSplineStampFunctionLibraryTest, ParameterValuesAreInterpolatedAtKeys)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0), FVector(2000, 0, 0), FVector(3000, 0, 0)});
	const FGuid Width = AddFloatParameter({0.f, 10.f, 20.f, 30.f});
	const FGuid Empty = AddFloatParameter({});
	Prepare();
	EXPECT_EQ(ToArray(ParameterAt(Width, {1.25f, 7.f, -1.f, 3.f})), TArray<float>({12.5f, 30.f, 0.f, 30.f}));
	FStampMessageLog Log;
	EXPECT_EQ(ToArray(ParameterAt(Empty, {1.f, 2.f})), TArray<float>({0.f}));
	EXPECT_EQ(ToArray(ParameterAt(FGuid::NewGuid(), {1.f, 2.f})), TArray<float>({0.f}));
	FVoxelVectorSplineParameter Vector;
	Vector.ParameterGuid = Width;
	const FVoxelVectorBuffer Missing = Library->GetVectorSplineParameterValue(Vector, MakeFloats({1.f}));
	EXPECT_EQ(ToArray(Missing.X), TArray<float>({0.f}));
	EXPECT_EQ(ToArray(Missing.Z), TArray<float>({0.f}));
	EXPECT_TRUE(Log.Messages.IsEmpty());

	// Editing the points resets their values.
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0), FVector(1000, 1000, 0), FVector(0, 1000, 0)}, true);
	Spline->Metadata->GuidToValues[Width] = MakeFloatValues({0.f, 10.f, 20.f, 30.f});
	Prepare();
	EXPECT_EQ(ToArray(ParameterAt(Width, {3.5f, 1.25f})), TArray<float>({15.f, 12.5f}));
}

// 2D and 3D vector parameters interpolate per component.
TEST_F(VoxelSplineStampFunctionLibraryTest, VectorParametersInterpolatePerComponent)
{
	SetPoints({FVector(0, 0, 0), FVector(1000, 0, 0)});
	FVoxelSplineMetadataValues Entry;
	Entry.Parameter.Type = FVoxelPinType::Make<FVector2D>();
	Entry.Values.Add(FVoxelInstancedStruct::Make(FVoxelPinValue::Make(FVector2D(0, 100))));
	Entry.Values.Add(FVoxelInstancedStruct::Make(FVoxelPinValue::Make(FVector2D(10, 200))));
	const FGuid Guid = FGuid::NewGuid();
	Spline->Metadata->GuidToValues.Add(Guid, Entry);
	Prepare();
	FVoxelVector2DSplineParameter Parameter;
	Parameter.ParameterGuid = Guid;
	const FVoxelVector2DBuffer Values = Library->GetVector2DSplineParameterValue(Parameter, MakeFloats({0.5f, 1.f}));
	EXPECT_EQ(ToArray(Values.X), TArray<float>({5.f, 10.f}));
	EXPECT_EQ(ToArray(Values.Y), TArray<float>({150.f, 200.f}));
}

// A height spline graph whose height is the closest key, through the stamp's own evaluation.
TEST_F(VoxelSplineStampFunctionLibraryTest, AStampGraphReadsTheClosestKey)
{
	SetPoints({FVector(-1000, 0, 0), FVector(1000, 0, 0)});
	FVoxelHeightSplineStamp Stamp;
	Stamp.Layer = Height;
	Stamp.LODRange = {0, 20};
	Stamp.Graph = &MakeHeightGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(0.f, 1.f));
		GraphStampTest::SetDefault(Builder, TEXT("MaxWidth"), 500.f);
		AddSplineFunctionNode(Builder, "Key", TEXT("GetClosestSplineKey2D"));
		Builder.Link("Key", "ReturnValue", "Output", "Height");
	});
	const TSharedRef<FVoxelHeightSplineStampRuntime> StampRuntime = MakeHeightRuntime(Stamp);
	ASSERT_FALSE(StampRuntime->bFailed);
	Register(StampRuntime);
	FStampMessageLog Log;
	const FVoxelFloatBuffer Heights = MakeQuery().SampleHeightLayer(Key(Height), Positions2D({{0, 100}, {500, -200}}));
	ASSERT_EQ(Heights.Num(), 2);
	EXPECT_NEAR(Heights[0], 0.5f, 1e-3f);
	EXPECT_NEAR(Heights[1], 0.75f, 1e-3f);
	EXPECT_TRUE(Log.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("\n")));
}

TEST(VoxelSplineStampFunctionLibrary, EveryFunctionHasANativeImplementation)
{
	const TCHAR* Names[] = {
		TEXT("GetClosestSplineKey2D"), TEXT("GetClosestSplineKey3D"), TEXT("GetClosestSplineKeyGeneric"), TEXT("GetDistanceAlongSpline"),
		TEXT("GetFloatSplineParameterValue"), TEXT("GetHeightAlongSpline"), TEXT("GetLastSplineKey"), TEXT("GetPositionAlongSpline"),
		TEXT("GetSplineLength"), TEXT("GetTransformAlongSpline"), TEXT("GetVector2DSplineParameterValue"), TEXT("GetVectorSplineParameterValue")};
	for (const TCHAR* Name : Names)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Name));
		UFunction* Function = UVoxelSplineStampFunctionLibrary::StaticClass()->FindFunctionByName(FName(Name));
		ASSERT_NE(Function, nullptr);
		EXPECT_NE(FVoxelNativeFunctionRegistration::FindImplementation(Function), nullptr);
	}
}
