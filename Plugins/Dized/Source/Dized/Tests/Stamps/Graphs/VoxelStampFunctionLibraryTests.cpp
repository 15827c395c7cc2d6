// The stamp graph functions: layer queries from a graph (heights, surface types, metadata), the
// stamp-tree test of an area, the stamp settings, the blend arithmetic, through the library
// object and through the native path graphs take.

#include "Query/QueryTestFixture.h"
#include "Stamps/Graphs/VoxelStampFunctionLibrary.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataRef.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "UObject/UnrealType.h"

#include <limits>

namespace
{
	// Runs the library on a graph query built by hand, with no graph asset behind it. Library and
	// the tests share GraphQuery: parameters added to it are what the library functions read.
	// Until SetLayerQuery is called, the graph counts as running outside a layer query. Reported
	// messages land in Messages as text.
	class VoxelStampFunctionLibraryTest : public FQueryTest
	{
	protected:
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		// Context is built from the environment and the compiled terminal graph, so both are
		// declared before it and are destroyed after it.
		TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		TUniquePtr<FVoxelGraphContext> Context;
		// Comes from Context, so it must not be used once TearDown has reset Context.
		FVoxelGraphQuery* GraphQuery = nullptr;
		UVoxelStampFunctionLibrary* Library = nullptr;
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Context = MakeUnique<FVoxelGraphContext>(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
			GraphQuery = &Context->MakeQuery();
			Library = NewObject<UVoxelStampFunctionLibrary>();
			Library->Query = GraphQuery;
			// The consumer captures this fixture and appends to Messages as long as it exists.
			// Tests reset Messages between steps to count the reports of one step.
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// Undoes SetUp in reverse: the consumer goes first because it writes into this
			// fixture, and the base fixture goes last because the rest was set up on top of it.
			Consumer.Reset();
			Context.Reset();
			FQueryTest::TearDown();
		}

		// The graph now runs as part of Query.
		void SetLayerQuery(const FVoxelQuery& Query) const
		{
			// Stores the address, not a copy, so the query must be a local that outlives the calls
			// made with it. Calling this again with another query makes that one current.
			GraphQuery->AddParameter<FVoxelGraphParameters::FQuery>().Query = &Query;
		}

		// Puts a sphere of radius 100 into the volume layer. A centre at x = 1000 makes it span x
		// from 900 to 1100.
		void RegisterSphere(const EVoxelStampBehavior Behavior, const FVector& Center) const
		{
			FVoxelShapeStamp Stamp;
			Stamp.Layer = Volume;
			Stamp.Behavior = Behavior;
			Stamp.LODRange = {0, 20};
			Stamp.Transform.SetTranslation(Center);
			Stamp.Shape.InitializeAs<FVoxelSphereShape>().Radius = 100;
			const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
			// Creation can give null or a runtime marked as failed. Stopping here keeps a missing
			// sphere from looking like a wrong answer of the bounds test.
			check(Runtime && !Runtime->bFailed);
			Manager().Register(Runtime.ToSharedRef());
		}
	};

	TEST_F(VoxelStampFunctionLibraryTest, OutsideALayerQueryTheQueriesRefuseAndTheGettersGiveTheirDefaultsSilently)
	{
		FVoxelFloatBuffer Heights;
		bool bIsValid = false;
		Library->QueryHeight(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Heights, bIsValid);
		EXPECT_FALSE(bIsValid);
		EXPECT_EQ(Heights.Num(), 0);
		FVoxelFloatBuffer Distances;
		Library->QueryDistance(Positions3D({{0, 0, 0}}), FVoxelWeakStackVolumeLayer(Key(Volume)), Distances, bIsValid);
		EXPECT_FALSE(bIsValid);
		// The refused bounds test answers true, while the refused queries report invalid. A caller
		// that skips work on false will therefore not skip it here.
		EXPECT_TRUE(Library->HasStampsInBounds(Positions3D({{0, 0, 0}}), Key(Volume), EVoxelStampBehavior::AffectAll));
		// One message for each of the three refused calls.
		ASSERT_EQ(Messages.Num(), 3);
		for (const FString& Message : Messages)
		{
			EXPECT_TRUE(Message.EndsWith(TEXT(": Cannot call here"))) << TCHAR_TO_UTF8(*Message);
		}

		// Cleared so that the count at the end covers the getters alone.
		Messages.Reset();
		EXPECT_EQ(Library->GetHeightBlendMode(), EVoxelHeightBlendMode::Max);
		// With no stamp parameter on the query the smoothness is 0. This is not the default of an
		// added parameter, which starts at 100.
		EXPECT_EQ(Library->GetHeightSmoothness(), 0.f);
		EXPECT_FALSE(Library->IsHeightOverrideBlendMode());
		EXPECT_EQ(Library->GetVolumeBlendMode(), EVoxelVolumeBlendMode::Additive);
		EXPECT_EQ(Library->GetVolumeSmoothness(), 0.f);
		EXPECT_FALSE(Library->IsVolumeOverrideBlendMode());
		EXPECT_EQ(Library->GetStampSeed(), FVoxelSeed(0));
		EXPECT_EQ(Messages.Num(), 0);
	}

	// Takes pairs of raw type and weight. The weights passed by the tests add up to 65535 for a
	// full blend, as in 16383 + 49152.
	FVoxelSurfaceTypeBlend MakeBlend(std::initializer_list<std::pair<uint16, uint16>> Layers)
	{
		FVoxelSurfaceTypeBlend Blend;
		for (const auto& [Type, Weight] : Layers)
		{
			Blend.AddLayer(FVoxelSurfaceType::FromRawValue(Type), Weight);
		}
		return Blend;
	}

	// Allocate sets the size but the elements still have to be written, hence the loop. Num of 1
	// gives the constant form that the size tests rely on.
	FVoxelSurfaceTypeBlendBuffer MakeBlends(const int32 Num, const FVoxelSurfaceTypeBlend& Blend)
	{
		FVoxelSurfaceTypeBlendBuffer Buffer;
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer.Edit(Index) = Blend;
		}
		return Buffer;
	}

	FVoxelFloatBuffer MakeFloats(const int32 Num, const float Value)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer.Edit(Index) = Value;
		}
		return Buffer;
	}

	TEST_F(VoxelStampFunctionLibraryTest, OutsideALayerQueryTheAttributeQueriesRefuseAndANullMetadataComesFirst)
	{
		UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
		Wetness->Guid = FGuid::NewGuid();
		FVoxelFloatBuffer Values;
		FVoxelFloatBuffer Metadata;
		FVoxelSurfaceTypeBlendBuffer Blends;
		bool bIsValid = false;
		// The four queries share the same output buffers, so the size checks after them show that
		// none of the refusals wrote anything.
		Library->QueryHeightSurfaceType(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Values, Blends, bIsValid);
		EXPECT_FALSE(bIsValid);
		Library->QueryVolumeSurfaceType(Positions3D({{0, 0, 0}}), FVoxelWeakStackVolumeLayer(Key(Volume)), Values, Blends, bIsValid);
		EXPECT_FALSE(bIsValid);
		Library->QueryHeightMetadata(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), FVoxelFloatMetadataRef(Wetness), Values, Metadata, bIsValid);
		EXPECT_FALSE(bIsValid);
		Library->QueryVolumeMetadata(Positions3D({{0, 0, 0}}), FVoxelWeakStackVolumeLayer(Key(Volume)), FVoxelFloatMetadataRef(Wetness), Values, Metadata, bIsValid);
		EXPECT_FALSE(bIsValid);
		EXPECT_EQ(Values.Num(), 0);
		EXPECT_EQ(Blends.Num(), 0);
		EXPECT_EQ(Metadata.Num(), 0);
		ASSERT_EQ(Messages.Num(), 4) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
		for (const FString& Message : Messages)
		{
			EXPECT_TRUE(Message.EndsWith(TEXT(": Cannot call here"))) << TCHAR_TO_UTF8(*Message);
		}

		Messages.Reset();
		// Two things are wrong at once here: there is no layer query and the metadata is null. The
		// single message names the metadata, so that check must run before the one for the layer
		// query.
		Library->QueryHeightMetadata(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), FVoxelFloatMetadataRef(), Values, Metadata, bIsValid);
		EXPECT_FALSE(bIsValid);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Metadata is null"))) << TCHAR_TO_UTF8(*Messages[0]);
	}

	// The plane writes surface type 2 and metadata 7 where it lies; a constant member of the
	// positions still gives one blend and one value per position.
	TEST_F(VoxelStampFunctionLibraryTest, AttributeQueriesGiveOneBlendOrValuePerPosition)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
		Wetness->Guid = FGuid::NewGuid();

		FVoxelDoubleVector2DBuffer Positions;
		// X holds one element and Y holds 100, which stands for the positions (400, 0) to (400,
		// 99). Outputs sized from X alone would have one element.
		Positions.X.Allocate(1);
		Positions.X.Edit(0) = 400.0;
		Positions.Y.Allocate(100);
		for (int32 Index = 0; Index < 100; Index++)
		{
			Positions.Y.Edit(Index) = Index;
		}
		FVoxelFloatBuffer Heights;
		FVoxelSurfaceTypeBlendBuffer Blends;
		bool bIsValid = false;
		Library->QueryHeightSurfaceType(Positions, FVoxelWeakStackHeightLayer(Key(Height)), Heights, Blends, bIsValid);
		EXPECT_TRUE(bIsValid);
		ASSERT_EQ(Heights.Num(), 100);
		ASSERT_EQ(Blends.Num(), 100);
		// The plane's height is 100 + x / 4, so x = 400 gives 200. Y has no effect, and the last
		// position matches although X has no element 99.
		EXPECT_FLOAT_EQ(Heights[99], 200.f);
		ASSERT_EQ(Blends[99].Num(), 1);
		EXPECT_EQ(Blends[99].GetLayers()[0].Type, FVoxelSurfaceType::FromRawValue(2));

		FVoxelFloatBuffer Values;
		// Set back to false because it still holds true from the query before, which would hide a
		// call that does not write it.
		bIsValid = false;
		Library->QueryHeightMetadata(Positions, FVoxelWeakStackHeightLayer(Key(Height)), FVoxelFloatMetadataRef(Wetness), Heights, Values, bIsValid);
		EXPECT_TRUE(bIsValid);
		ASSERT_EQ(Heights.Num(), 100);
		ASSERT_EQ(Values.Num(), 100);
		EXPECT_FLOAT_EQ(Values[0], 7.f);
		EXPECT_FLOAT_EQ(Values[99], 7.f);

		// Outside the plane nothing writes: no layers, a zero value.
		Library->QueryHeightMetadata(Positions2D({{5000, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), FVoxelFloatMetadataRef(Wetness), Heights, Values, bIsValid);
		// Values held 100 elements from the query before, so a size of 1 shows that the output is
		// sized again for the new positions.
		ASSERT_EQ(Values.Num(), 1);
		EXPECT_EQ(Values[0], 0.f);
		Library->QueryHeightSurfaceType(Positions2D({{5000, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Heights, Blends, bIsValid);
		ASSERT_EQ(Blends.Num(), 1);
		// Blends is reused as well: the old layer of type 2 must not survive in a position that no
		// stamp reaches.
		EXPECT_EQ(Blends[0].Num(), 0);

		FVoxelFloatBuffer Distances;
		bIsValid = false;
		Library->QueryVolumeSurfaceType(Positions3D({{0, 0, 150}, {0, 0, 50}}), FVoxelWeakStackVolumeLayer(Key(Volume)), Distances, Blends, bIsValid);
		EXPECT_TRUE(bIsValid);
		ASSERT_EQ(Distances.Num(), 2);
		// This test registers no volume stamp, yet the distance follows the height plane: at x = 0
		// the plane lies at 100, and z = 150 is 50 above it.
		EXPECT_FLOAT_EQ(Distances[0], 50.f);
		EXPECT_EQ(Blends.Num(), 2);
		bIsValid = false;
		Library->QueryVolumeMetadata(Positions3D({{0, 0, 150}}), FVoxelWeakStackVolumeLayer(Key(Volume)), FVoxelFloatMetadataRef(Wetness), Distances, Values, bIsValid);
		EXPECT_TRUE(bIsValid);
		EXPECT_EQ(Values.Num(), 1);

		// A layer being evaluated up the stack is refused.
		const FVoxelQuery Inner = Query.WithQueriedLayer(Key(Height));
		SetLayerQuery(Inner);
		bIsValid = false;
		Library->QueryHeightSurfaceType(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Heights, Blends, bIsValid);
		EXPECT_FALSE(bIsValid);
		// Messages is not cleared in this test, so a count of 1 also proves that the earlier
		// queries reported nothing.
		ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
		EXPECT_TRUE(Messages[0].Contains(TEXT("already queried"))) << TCHAR_TO_UTF8(*Messages[0]);
	}

	TEST_F(VoxelStampFunctionLibraryTest, BlendSurfaceTypesMixesElementWiseOrReportsTheSizes)
	{
		const FVoxelSurfaceTypeBlend Rock = MakeBlend({{2, 65535}});
		const FVoxelSurfaceTypeBlend Grass = MakeBlend({{4, 65535}});
		struct FCase
		{
			const char* Name;
			int32 NumA, NumB, NumAlpha;
			int32 ExpectedNum;
			bool bError;
		};
		// Sizes fit when each is either 1 or the largest of the three. 10, 1 and 7 fail because 7
		// is neither 1 nor 10; 2, 5 and 5 fail because of the 2. A failure still returns one
		// element, not an empty buffer.
		const TArray<FCase> Cases = {
			{"10, 1 and 10 blend element-wise", 10, 1, 10, 10, false},
			{"1, 5 and 1 give 5", 1, 5, 1, 5, false},
			{"alpha of 7 against 10", 10, 1, 7, 1, true},
			{"2, 5 and 5", 2, 5, 5, 1, true},
		};
		for (const FCase& Case : Cases)
		{
			Messages.Reset();
			// An alpha of 1 takes the second input whole, so the result can be compared with Grass
			// directly.
			const FVoxelSurfaceTypeBlendBuffer Result = Library->BlendSurfaceTypes(MakeBlends(Case.NumA, Rock), MakeBlends(Case.NumB, Grass), MakeFloats(Case.NumAlpha, 1.f));
			ASSERT_EQ(Result.Num(), Case.ExpectedNum) << Case.Name;
			if (Case.bError)
			{
				// The one element returned on failure is a blend without layers.
				EXPECT_EQ(Result[0].Num(), 0) << Case.Name;
				ASSERT_EQ(Messages.Num(), 1) << Case.Name;
				EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes"))) << Case.Name;
			}
			else
			{
				// Checks the last element, which lies past the end of the inputs of size 1 and so
				// needs them to be repeated.
				EXPECT_EQ(Result[Case.ExpectedNum - 1], Grass) << Case.Name;
				EXPECT_EQ(Messages.Num(), 0) << Case.Name;
			}
		}
	}

	TEST_F(VoxelStampFunctionLibraryTest, GetSurfaceTypeWeightReadsTheTypesShareOfTheBlend)
	{
		FVoxelSurfaceTypeBlendBuffer Blends;
		Blends.Allocate(3);
		Blends.Edit(0) = MakeBlend({{2, 65535}});
		// The weights add up to 65535, so type 2 has a share of 16383 / 65535, about a quarter.
		Blends.Edit(1) = MakeBlend({{2, 16383}, {4, 49152}});
		// A blend without layers must give a weight of 0 and not divide by an empty total.
		Blends.Edit(2) = FVoxelSurfaceTypeBlend();
		FVoxelSurfaceTypeBuffer Type;
		// One type is compared with all three blends, so the result takes its size from the
		// blends.
		Type.Allocate(1);
		Type.Edit(0) = FVoxelSurfaceType::FromRawValue(2);

		const FVoxelFloatBuffer Weights = Library->GetSurfaceTypeWeight(Blends, Type);
		ASSERT_EQ(Weights.Num(), 3);
		EXPECT_EQ(Weights[0], 1.f);
		EXPECT_FLOAT_EQ(Weights[1], 16383.f / 65535.f);
		EXPECT_EQ(Weights[2], 0.f);
		Type.Edit(0) = FVoxelSurfaceType::FromRawValue(6);
		EXPECT_EQ(Library->GetSurfaceTypeWeight(Blends, Type)[1], 0.f) << "a type absent from the blend";
		EXPECT_EQ(Messages.Num(), 0);

		FVoxelSurfaceTypeBuffer Two;
		// Two types against three blends: neither size is 1, so nothing can be repeated. The
		// result is a single 0 with one message.
		Two.Allocate(2);
		Two.Edit(0) = Two.Edit(1) = FVoxelSurfaceType::FromRawValue(2);
		const FVoxelFloatBuffer Mismatched = Library->GetSurfaceTypeWeight(Blends, Two);
		ASSERT_EQ(Mismatched.Num(), 1);
		EXPECT_EQ(Mismatched[0], 0.f);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes")));
	}

	TEST_F(VoxelStampFunctionLibraryTest, QueriesSampleOtherLayersButNotOneBeingEvaluated)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);

		FVoxelFloatBuffer Heights;
		bool bIsValid = false;
		// The plane rises by 1 for every 4 units of x: 100 at x = 0, and 100 + 400 / 4 = 200 at x
		// = 400.
		Library->QueryHeight(Positions2D({{0, 0}, {400, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Heights, bIsValid);
		EXPECT_TRUE(bIsValid);
		ASSERT_EQ(Heights.Num(), 2);
		EXPECT_FLOAT_EQ(Heights[0], 100.f);
		EXPECT_FLOAT_EQ(Heights[1], 200.f);

		FVoxelFloatBuffer Distances;
		bIsValid = false;
		Library->QueryDistance(Positions3D({{0, 0, 150}}), FVoxelWeakStackVolumeLayer(Key(Volume)), Distances, bIsValid);
		EXPECT_TRUE(bIsValid);
		ASSERT_EQ(Distances.Num(), 1);
		EXPECT_FLOAT_EQ(Distances[0], 50.f);
		EXPECT_EQ(Messages.Num(), 0);

		// A layer missing from the world gives nothing, silently.
		UVoxelHeightLayer* Missing = New<UVoxelHeightLayer>();
		// The flag is still true from the distance query, so it is cleared before a call that is
		// expected to leave it false.
		bIsValid = false;
		Library->QueryHeight(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(FVoxelWeakStackLayer::Make(Stack, Missing)), Heights, bIsValid);
		EXPECT_FALSE(bIsValid);
		EXPECT_EQ(Messages.Num(), 0);

		// The graph of a stamp of the height layer may not query that layer again.
		const FVoxelQuery Inner = Query.WithQueriedLayer(Key(Height));
		SetLayerQuery(Inner);
		// A new buffer, because Heights has been used by earlier queries and its size would prove
		// nothing here.
		FVoxelFloatBuffer Untouched;
		Library->QueryHeight(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Untouched, bIsValid);
		EXPECT_FALSE(bIsValid);
		EXPECT_EQ(Untouched.Num(), 0);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].Contains(TEXT("already queried"))) << TCHAR_TO_UTF8(*Messages[0]);
	}

	TEST_F(VoxelStampFunctionLibraryTest, HasStampsInBoundsTestsTheLayersTreeByBehavior)
	{
		RegisterSphere(EVoxelStampBehavior::AffectShape, FVector(1000, 0, 0));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		const FVoxelWeakStackLayer Layer = Key(Volume);

		struct FCase
		{
			const char* Name;
			TArray<FVector> Points;
			EVoxelStampBehavior Mask;
			bool bExpected;
		};
		const double NaN = std::numeric_limits<double>::quiet_NaN();
		const double Infinity = std::numeric_limits<double>::infinity();
		// The positions are reduced to one box, which is tested against the sphere's x range of
		// 900 to 1100. The cases at x = 1000 share one point and differ in the mask. Both
		// non-finite cases also contain that point, so their false comes from the bad coordinate
		// and not from distance.
		const TArray<FCase> Cases = {
			{"a box through the sphere", {{950, 0, 0}, {1050, 10, 10}}, EVoxelStampBehavior::AffectAll, true},
			{"one point inside", {{1000, 0, 0}}, EVoxelStampBehavior::AffectShape, true},
			{"far away", {{-5000, 0, 0}, {-4000, 10, 10}}, EVoxelStampBehavior::AffectAll, false},
			{"a behaviour the stamp lacks", {{1000, 0, 0}}, EVoxelStampBehavior::AffectMetadata, false},
			{"no behaviour", {{1000, 0, 0}}, EVoxelStampBehavior::None, false},
			{"a NaN position", {{1000, 0, 0}, {NaN, 0, 0}}, EVoxelStampBehavior::AffectAll, false},
			{"an infinite position", {{1000, 0, 0}, {0, 0, Infinity}}, EVoxelStampBehavior::AffectAll, false},
		};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(Library->HasStampsInBounds(Positions3D(Case.Points), Layer, Case.Mask), Case.bExpected) << Case.Name;
		}
		// A layer the world does not have.
		EXPECT_FALSE(Library->HasStampsInBounds(Positions3D({{1000, 0, 0}}), FVoxelWeakStackLayer::Make(Stack, New<UVoxelVolumeLayer>()), EVoxelStampBehavior::AffectAll));
		// Non-finite positions and an unknown layer are answered with false and no message, unlike
		// a call outside a layer query.
		EXPECT_EQ(Messages.Num(), 0);
	}

	TEST_F(VoxelStampFunctionLibraryTest, TheGettersReadTheStampParameters)
	{
		// SetLayerQuery is not called in this test: the getters need the stamp parameters alone.
		// The fields are written through the returned reference after the parameter was added, and
		// the getters see them.
		FVoxelGraphParameters::FHeightStamp& HeightStamp = GraphQuery->AddParameter<FVoxelGraphParameters::FHeightStamp>();
		HeightStamp.BlendMode = EVoxelHeightBlendMode::Override;
		HeightStamp.Smoothness = 25.f;
		GraphQuery->AddParameter<FVoxelGraphParameters::FStampSeed>().Seed = 1234;
		EXPECT_EQ(Library->GetHeightBlendMode(), EVoxelHeightBlendMode::Override);
		EXPECT_EQ(Library->GetHeightSmoothness(), 25.f);
		EXPECT_TRUE(Library->IsHeightOverrideBlendMode());
		EXPECT_EQ(Library->GetStampSeed(), FVoxelSeed(1234));

		// Only a volume Override (3) is an override; Intersect (2) is not.
		FVoxelGraphParameters::FVolumeStamp& VolumeStamp = GraphQuery->AddParameter<FVoxelGraphParameters::FVolumeStamp>();
		VolumeStamp.BlendMode = EVoxelVolumeBlendMode::Intersect;
		VolumeStamp.Smoothness = 5.f;
		EXPECT_EQ(Library->GetVolumeBlendMode(), EVoxelVolumeBlendMode::Intersect);
		EXPECT_EQ(Library->GetVolumeSmoothness(), 5.f);
		EXPECT_FALSE(Library->IsVolumeOverrideBlendMode());
		// Adding the parameter a second time makes the new value the one that is read, so the mode
		// changes from Intersect to Override.
		GraphQuery->AddParameter<FVoxelGraphParameters::FVolumeStamp>().BlendMode = EVoxelVolumeBlendMode::Override;
		EXPECT_TRUE(Library->IsVolumeOverrideBlendMode());
	}

	TEST_F(VoxelStampFunctionLibraryTest, TheNativePathAndTheOlderNamesReachTheSameBodies)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);

		UFunction* Function = UVoxelStampFunctionLibrary::StaticClass()->FindFunctionByName(FName(TEXT("QueryHeight")));
		ASSERT_NE(Function, nullptr);
		// The redirect table also answers for current names, with the function itself, so callers
		// need not know whether a name is old.
		EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("QueryHeight"))), Function);
		EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("IsVolumeOverrideBlendMode"))),
			UVoxelStampFunctionLibrary::StaticClass()->FindFunctionByName(FName(TEXT("IsVolumeOverrideBlendMode"))));
		// Older graphs name the surface-type functions after materials.
		const TCHAR* const Renamed[][2] = {
			{TEXT("BlendMaterials"), TEXT("BlendSurfaceTypes")},
			{TEXT("QueryHeightMaterial"), TEXT("QueryHeightSurfaceType")},
			{TEXT("QueryVolumeMaterial"), TEXT("QueryVolumeSurfaceType")},
			{TEXT("QueryHeightMetadata"), TEXT("QueryHeightMetadata")},
			{TEXT("QueryVolumeMetadata"), TEXT("QueryVolumeMetadata")},
		};
		// The last two rows map a name to itself. For each row the target must exist, be what the
		// redirect gives, and have a native implementation, or an older graph could load the
		// function but not run it natively.
		for (const auto& Row : Renamed)
		{
			UFunction* Target = UVoxelStampFunctionLibrary::StaticClass()->FindFunctionByName(FName(Row[1]));
			ASSERT_NE(Target, nullptr) << TCHAR_TO_UTF8(Row[1]);
			EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(Row[0])), Target) << TCHAR_TO_UTF8(Row[0]);
			EXPECT_NE(FVoxelNativeFunctionRegistration::FindImplementation(Target), nullptr) << TCHAR_TO_UTF8(Row[1]);
		}
		const FVoxelNativeFunction Native = FVoxelNativeFunctionRegistration::FindImplementation(Function);
		ASSERT_NE(Native, nullptr);

		const TArray<FVoxelRuntimePinValue> Inputs = {
			FVoxelRuntimePinValue::Make(Positions2D({{0, 0}, {-400, 0}})),
			FVoxelRuntimePinValue::Make(FVoxelWeakStackHeightLayer(Key(Height))),
		};
		TArray<FVoxelRuntimePinValue> Records;
		int32 InputIndex = 0;
		// Walks the parameters in declaration order, because the native function receives its
		// records by position. InputIndex advances on inputs alone, so Inputs must list them in
		// the same order. The records become positions, layer, heights and the valid flag.
		for (TFieldIterator<FProperty> It(Function); It; ++It)
		{
			const FVoxelPinType Type = FVoxelPinType::MakeFromFunctionProperty(**It);
			Records.Add(FVoxelUtilities::IsFunctionInput(**It)
				? FVoxelFunctionCallArguments::MakeInput(Inputs[InputIndex++], Type)
				: FVoxelFunctionCallArguments::MakeOutput(Type));
		}
		// The reads of records 2 and 3 below depend on this count.
		ASSERT_EQ(Records.Num(), 4);
		// The addresses are taken in a second loop, after Records has its full size, since adding
		// to the array may move its elements.
		TArray<FVoxelRuntimePinValue*> Pointers;
		for (FVoxelRuntimePinValue& Record : Records)
		{
			Pointers.Add(&Record);
		}
		// No library object is passed: the query reaches the function through the call context.
		// The null takes the place of a first argument that this call does not need.
		Native(FVoxelFunctionCallContext(nullptr, GraphQuery), Pointers.GetData(), Pointers.Num());

		const FVoxelFloatBuffer& Heights = FVoxelFunctionCallArguments::GetBuffer<FVoxelFloatBuffer>(Records[2]);
		ASSERT_EQ(Heights.Num(), 2);
		// Same plane as in the other tests: 100 + 0 / 4 = 100, and 100 - 400 / 4 = 0 for x = -400.
		// The valid flag tells this real height of 0 from a failed query.
		EXPECT_FLOAT_EQ(Heights[0], 100.f);
		EXPECT_FLOAT_EQ(Heights[1], 0.f);
		EXPECT_TRUE(Records[3].Get<bool>());
	}
}
