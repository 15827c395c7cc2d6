// The stamp graph functions: layer queries from a graph, the stamp-tree test of an area, the stamp
// settings, through the library object and through the native path graphs take.

#include "Query/QueryTestFixture.h"
#include "Stamps/VoxelStampFunctionLibrary.h"
#include "Stamps/VoxelStampGraphParameters.h"
#include "Stamps/VoxelShapeStamp.h"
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
	// Stands in for the graph runtime: it builds by hand the context, the graph query and the
	// library object, so a test can call the library's functions directly. A fresh fixture has no
	// layer query and no stamp parameters. A test adds them with SetLayerQuery or
	// GraphQuery->AddParameter before the calls that need them. Messages raised meanwhile are
	// collected in Messages, so a test can check both their text and that none was raised.
	class VoxelStampFunctionLibraryTest : public FQueryTest
	{
	protected:
		// This and Environment are handed to Context, so they are declared before it and outlive
		// it.
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		TUniquePtr<FVoxelGraphContext> Context;
		// Comes from Context in SetUp and is not deleted here; it must not be used once TearDown
		// has reset Context.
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
			// Installed last, so Messages holds what the test body raises and nothing from the
			// setup above.
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// Goes first because its callback writes to Messages through this; Context follows
			// while the world of the base fixture still stands.
			Consumer.Reset();
			Context.Reset();
			FQueryTest::TearDown();
		}

		// The graph now runs as part of Query.
		void SetLayerQuery(const FVoxelQuery& Query) const
		{
			// Keeps the address of Query, not a copy, so the caller's query must stay alive for
			// every library call that follows; passing a temporary would leave it dangling. A
			// later call puts another query in effect.
			GraphQuery->AddParameter<FVoxelGraphParameters::FQuery>().Query = &Query;
		}

		// Puts a sphere of radius 100 around Center into the Volume layer, at levels 0 to 20, with
		// Behavior as the flags that HasStampsInBounds matches its mask against.
		void RegisterSphere(const EVoxelStampBehavior Behavior, const FVector& Center) const
		{
			FVoxelShapeStamp Stamp;
			Stamp.Layer = Volume;
			Stamp.Behavior = Behavior;
			Stamp.LODRange = {0, 20};
			Stamp.Transform.SetTranslation(Center);
			Stamp.Shape.InitializeAs<FVoxelSphereShape>().Radius = 100;
			const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
			// A failed runtime would make the expected hits meaningless, so the run stops here
			// instead.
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
		// Unlike the two queries, the refused bounds test answers true: without a layer to look in
		// it cannot rule stamps out, and false would let a graph skip work it may need.
		EXPECT_TRUE(Library->HasStampsInBounds(Positions3D({{0, 0, 0}}), Key(Volume), EVoxelStampBehavior::AffectAll));
		// One message for each of the three refused calls.
		ASSERT_EQ(Messages.Num(), 3);
		for (const FString& Message : Messages)
		{
			EXPECT_TRUE(Message.EndsWith(TEXT(": Cannot call here"))) << TCHAR_TO_UTF8(*Message);
		}

		// Emptied so that the count at the end covers the getters alone.
		Messages.Reset();
		EXPECT_EQ(Library->GetHeightBlendMode(), EVoxelHeightBlendMode::Max);
		EXPECT_EQ(Library->GetHeightSmoothness(), 0.f);
		EXPECT_FALSE(Library->IsHeightOverrideBlendMode());
		EXPECT_EQ(Library->GetVolumeBlendMode(), EVoxelVolumeBlendMode::Additive);
		EXPECT_EQ(Library->GetVolumeSmoothness(), 0.f);
		EXPECT_FALSE(Library->IsVolumeOverrideBlendMode());
		EXPECT_EQ(Library->GetStampSeed(), FVoxelSeed(0));
		EXPECT_EQ(Messages.Num(), 0);
	}

	TEST_F(VoxelStampFunctionLibraryTest, QueriesSampleOtherLayersButNotOneBeingEvaluated)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);

		FVoxelFloatBuffer Heights;
		bool bIsValid = false;
		// The test plane rises by 1 for every 4 units of X from 100 at the origin, so X = 400
		// gives 100 + 400 / 4 = 200.
		Library->QueryHeight(Positions2D({{0, 0}, {400, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Heights, bIsValid);
		EXPECT_TRUE(bIsValid);
		ASSERT_EQ(Heights.Num(), 2);
		EXPECT_FLOAT_EQ(Heights[0], 100.f);
		EXPECT_FLOAT_EQ(Heights[1], 200.f);

		FVoxelFloatBuffer Distances;
		// Cleared before the call, or the true left by the height query would pass for this one.
		bIsValid = false;
		// No volume stamp is registered, so the distance comes from the height plane: Z = 150 over
		// a height of 100 leaves 50.
		Library->QueryDistance(Positions3D({{0, 0, 150}}), FVoxelWeakStackVolumeLayer(Key(Volume)), Distances, bIsValid);
		EXPECT_TRUE(bIsValid);
		ASSERT_EQ(Distances.Num(), 1);
		EXPECT_FLOAT_EQ(Distances[0], 50.f);
		EXPECT_EQ(Messages.Num(), 0);

		// A layer missing from the world gives nothing, silently.
		UVoxelHeightLayer* Missing = New<UVoxelHeightLayer>();
		bIsValid = false;
		Library->QueryHeight(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(FVoxelWeakStackLayer::Make(Stack, Missing)), Heights, bIsValid);
		EXPECT_FALSE(bIsValid);
		EXPECT_EQ(Messages.Num(), 0);

		// The graph of a stamp of the height layer may not query that layer again.
		const FVoxelQuery Inner = Query.WithQueriedLayer(Key(Height));
		// Inner is Query with the height layer marked as being evaluated. It replaces Query in the
		// graph parameters, so the same call that succeeded above is now refused.
		SetLayerQuery(Inner);
		// A fresh buffer, as Heights already went through earlier queries; its size of 0
		// afterwards shows that the refused call wrote no samples.
		FVoxelFloatBuffer Untouched;
		Library->QueryHeight(Positions2D({{0, 0}}), FVoxelWeakStackHeightLayer(Key(Height)), Untouched, bIsValid);
		EXPECT_FALSE(bIsValid);
		EXPECT_EQ(Untouched.Num(), 0);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].Contains(TEXT("already queried"))) << TCHAR_TO_UTF8(*Messages[0]);
	}

	TEST_F(VoxelStampFunctionLibraryTest, HasStampsInBoundsTestsTheLayersTreeByBehavior)
	{
		// With a radius of 100 the sphere spans X from 900 to 1100, and Y and Z from -100 to 100.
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
		// The points of a case are tested as the one box that encloses them: the first case spans
		// X 950 to 1050, inside the sphere's 900 to 1100. The mask must share a flag with the
		// stamp's AffectShape, so AffectMetadata and None miss even at its centre. The NaN and
		// infinite cases also hold the centre, which alone would hit, so their false is due to the
		// non-finite coordinate.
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
		// A miss, a non-finite position and an unknown layer are ordinary answers here, given
		// without a message.
		EXPECT_EQ(Messages.Num(), 0);
	}

	TEST_F(VoxelStampFunctionLibraryTest, TheGettersReadTheStampParameters)
	{
		FVoxelGraphParameters::FHeightStamp& HeightStamp = GraphQuery->AddParameter<FVoxelGraphParameters::FHeightStamp>();
		HeightStamp.BlendMode = EVoxelHeightBlendMode::Override;
		HeightStamp.Smoothness = 25.f;
		// The seed is a parameter of its own, apart from the height and volume stamp parameters.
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
		// Adds the parameter a second time instead of writing through VolumeStamp, and the getter
		// must see the new one.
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
		// Compared by address: the redirects must yield the very UFunction of the class, since the
		// native implementation is looked up by that object.
		EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("QueryHeight"))), Function);
		EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("IsVolumeOverrideBlendMode"))),
			UVoxelStampFunctionLibrary::StaticClass()->FindFunctionByName(FName(TEXT("IsVolumeOverrideBlendMode"))));
		const FVoxelNativeFunction Native = FVoxelNativeFunctionRegistration::FindImplementation(Function);
		ASSERT_NE(Native, nullptr);

		// In the order of the function's input parameters, because the loop below hands them out
		// by position. At X = -400 the plane gives 100 - 400 / 4 = 0.
		const TArray<FVoxelRuntimePinValue> Inputs = {
			FVoxelRuntimePinValue::Make(Positions2D({{0, 0}, {-400, 0}})),
			FVoxelRuntimePinValue::Make(FVoxelWeakStackHeightLayer(Key(Height))),
		};
		TArray<FVoxelRuntimePinValue> Records;
		int32 InputIndex = 0;
		// Walks the parameters in declaration order and makes one record for each. InputIndex
		// moves on for inputs only, so Inputs must hold exactly as many values as the function has
		// inputs.
		for (TFieldIterator<FProperty> It(Function); It; ++It)
		{
			const FVoxelPinType Type = FVoxelPinType::MakeFromFunctionProperty(**It);
			Records.Add(FVoxelUtilities::IsFunctionInput(**It)
				? FVoxelFunctionCallArguments::MakeInput(Inputs[InputIndex++], Type)
				: FVoxelFunctionCallArguments::MakeOutput(Type));
		}
		// Two inputs, then the heights at index 2 and the valid flag at index 3, which the checks
		// below read by these indices.
		ASSERT_EQ(Records.Num(), 4);
		TArray<FVoxelRuntimePinValue*> Pointers;
		// The addresses are taken only after Records is complete, as adding to the array could
		// move its elements.
		for (FVoxelRuntimePinValue& Record : Records)
		{
			Pointers.Add(&Record);
		}
		// Called the way a graph does it, with no library object: the graph query travels in the
		// call context and the outputs are written into the records.
		Native(FVoxelFunctionCallContext(nullptr, GraphQuery), Pointers.GetData(), Pointers.Num());

		const FVoxelFloatBuffer& Heights = FVoxelFunctionCallArguments::GetBuffer<FVoxelFloatBuffer>(Records[2]);
		ASSERT_EQ(Heights.Num(), 2);
		EXPECT_FLOAT_EQ(Heights[0], 100.f);
		EXPECT_FLOAT_EQ(Heights[1], 0.f);
		EXPECT_TRUE(Records[3].Get<bool>());
	}
}
