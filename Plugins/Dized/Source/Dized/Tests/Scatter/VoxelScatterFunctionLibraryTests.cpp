// The scatter graph functions: the chunk's bounds, and the points GeneratePoints scatters on a
// height layer, through the library object and through the native path graphs take.

#include "Query/QueryTestFixture.h"
#include "Scatter/VoxelHeightPointGeneration.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Metadata/VoxelMetadata.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "UObject/UnrealType.h"

#include <limits>
#include <map>
#include <tuple>

namespace
{
	// Drives the scatter library the way a running graph would, but without nodes. A test
	// registers stamps through the base fixture, attaches the chunk bounds and the layer query to
	// GraphQuery as parameters, then calls Generate, or CallNative for the registered native
	// implementation, and inspects the attributes of the returned point set. Messages collects the
	// text of what is reported meanwhile, so a test resets it before it counts the reports of its
	// next step. The parameters stay on GraphQuery from one call to the next within a test, which
	// lets later steps change only what they need.
	class VoxelScatterFunctionLibraryTest : public FQueryTest
	{
	protected:
		// Context is built from this and from Environment, so both are declared before it and are
		// destroyed after it.
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		TUniquePtr<FVoxelGraphContext> Context;
		// Points at the query made by Context, so it must not be used once Context is reset.
		FVoxelGraphQuery* GraphQuery = nullptr;
		UVoxelScatterFunctionLibrary* Library = nullptr;
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Context = MakeUnique<FVoxelGraphContext>(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
			GraphQuery = &Context->MakeQuery();
			Library = NewObject<UVoxelScatterFunctionLibrary>();
			// Direct calls find the chunk and layer parameters through this pointer. CallNative
			// passes the same query in its call context instead, so both paths see the same
			// parameters.
			Library->Query = GraphQuery;
			// The callback captures this and writes to Messages, so the consumer has to be gone
			// before the fixture is.
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// Undoes SetUp in reverse: the message capture stops first, then the context goes
			// while the base fixture is still up.
			Consumer.Reset();
			Context.Reset();
			FQueryTest::TearDown();
		}

		// Returns the parameter so that a test can go on to call ExtendBounds on it. A later call
		// decides the chunk that the following Generate calls see, which tests that move from one
		// chunk to another rely on.
		FVoxelGraphParameters::FPointSetChunkBounds& SetChunk(const FVoxelBox& Bounds, const bool bTrack = true) const
		{
			FVoxelGraphParameters::FPointSetChunkBounds& Chunk = GraphQuery->AddParameter<FVoxelGraphParameters::FPointSetChunkBounds>();
			Chunk.ChunkBounds = Bounds;
			Chunk.bTrackExtendedBounds = bTrack;
			return Chunk;
		}

		// The graph now runs as part of Query.
		void SetLayerQuery(const FVoxelQuery& Query) const
		{
			// Only the address is stored, so the query must outlive each Generate call that
			// follows. The tests keep it in a local for that reason.
			GraphQuery->AddParameter<FVoxelGraphParameters::FQuery>().Query = &Query;
		}

		// The defaults ask for a 100-unit grid with no looseness, which puts points exactly on
		// lattice nodes and makes their number countable by hand. A test overrides just the
		// setting it is about.
		struct FSettings
		{
			float D = 100.f;
			EVoxelHeightScatterType Type = EVoxelHeightScatterType::Grid;
			float Looseness = 0.f;
			int32 Seed = 7;
			bool bSurfaceTypes = false;
			bool bResolve = false;
			TArray<int32> Metadatas;
		};
		// Calls the library object directly. The argument after Looseness is held at 0 here, as it
		// is in the input list given to CallNative, so the two results can be compared.
		FVoxelPointSet Generate(UVoxelLayer* Layer, const FSettings& Settings) const
		{
			return Library->GeneratePoints(Key(Layer), Settings.D, Settings.Type, Settings.Looseness, 0.f, FVoxelSeed(Settings.Seed), Settings.bSurfaceTypes, Settings.bResolve, MakeRefs(Settings.Metadatas));
		}
		// Writes raw indices into the buffer, which lets a test pass -1 as an invalid handle
		// without needing a metadata object. An empty array gives a buffer of length zero.
		static FVoxelMetadataRefBuffer MakeRefs(const TArray<int32>& Indices)
		{
			FVoxelMetadataRefBuffer Refs;
			Refs.Allocate(Indices.Num());
			for (int32 Index = 0; Index < Indices.Num(); Index++)
			{
				Refs.Edit(Index) = Indices[Index];
			}
			return Refs;
		}

		// Calls the registered native implementation of Name with Inputs; the records, result last.
		TArray<FVoxelRuntimePinValue> CallNative(const TCHAR* Name, const TArray<FVoxelRuntimePinValue>& Inputs) const
		{
			UFunction* Function = UVoxelScatterFunctionLibrary::StaticClass()->FindFunctionByName(FName(Name));
			// EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a
			// function that returns a value. The null tests around it keep a failed lookup from
			// being dereferenced.
			EXPECT_NE(Function, nullptr) << TCHAR_TO_UTF8(Name);
			const FVoxelNativeFunction Native = Function ? FVoxelNativeFunctionRegistration::FindImplementation(Function) : nullptr;
			EXPECT_NE(Native, nullptr) << TCHAR_TO_UTF8(Name);
			TArray<FVoxelRuntimePinValue> Records;
			if (!Native)
			{
				return Records;
			}
			int32 InputIndex = 0;
			// Walks the reflected parameters in order and makes one record for each: an input
			// takes the next entry of Inputs, anything else gets an empty output record. Inputs
			// must therefore follow the parameter order. GetScatterBounds has one input and a
			// result, so its result is record 1.
			for (TFieldIterator<FProperty> It(Function); It; ++It)
			{
				const FVoxelPinType Type = FVoxelPinType::MakeFromFunctionProperty(**It);
				Records.Add(FVoxelUtilities::IsFunctionInput(**It)
					? FVoxelFunctionCallArguments::MakeInput(Inputs[InputIndex++], Type)
					: FVoxelFunctionCallArguments::MakeOutput(Type));
			}
			// Catches a caller that passes more inputs than the function has.
			EXPECT_EQ(InputIndex, Inputs.Num());
			// Addresses are taken only once Records is complete, since adding to the array can
			// move its elements and leave earlier pointers dangling.
			TArray<FVoxelRuntimePinValue*> Pointers;
			for (FVoxelRuntimePinValue& Record : Records)
			{
				Pointers.Add(&Record);
			}
			Native(FVoxelFunctionCallContext(nullptr, GraphQuery), Pointers.GetData(), Pointers.Num());
			return Records;
		}
	};

	// Compares the corners exactly, without a tolerance. What tells apart the several calls one
	// test makes.
	void ExpectBox(const FVoxelBox& Actual, const FVoxelBox& Expected, const char* What)
	{
		EXPECT_EQ(Actual.Min, Expected.Min) << What;
		EXPECT_EQ(Actual.Max, Expected.Max) << What;
	}

	// Goes through three states in order: no chunk parameter, a chunk alone, and a chunk with
	// extended bounds. The first gives a default box and one message for each call, the second
	// gives the chunk whatever the argument, and only the third makes the argument matter.
	TEST_F(VoxelScatterFunctionLibraryTest, GetScatterBoundsGivesTheExtendedBoundsOnlyWhenAskedAndSet)
	{
		const FVoxelBox Chunk(FVector(0, 0, -100), FVector(3200, 3200, 100));
		const FVoxelBox Around(FVector(-500, -500, -100), FVector(3700, 3700, 100));

		ExpectBox(Library->GetScatterBounds(true), FVoxelBox(), "no chunk");
		ExpectBox(Library->GetScatterBounds(false), FVoxelBox(), "no chunk");
		ASSERT_EQ(Messages.Num(), 2);
		for (const FString& Message : Messages)
		{
			EXPECT_TRUE(Message.EndsWith(TEXT(": Cannot query scatter bounds here"))) << TCHAR_TO_UTF8(*Message);
		}
		Messages.Reset();

		const FVoxelGraphParameters::FPointSetChunkBounds& Parameter = SetChunk(Chunk);
		ExpectBox(Library->GetScatterBounds(true), Chunk, "without extended bounds");
		ExpectBox(Library->GetScatterBounds(false), Chunk, "without extended bounds");
		// Around encloses the chunk, so the expected result is Around itself.
		Parameter.ExtendBounds(Around);
		ExpectBox(Library->GetScatterBounds(true), Around, "extended");
		ExpectBox(Library->GetScatterBounds(false), Chunk, "extended, not asked");

		const TArray<FVoxelRuntimePinValue> Records = CallNative(TEXT("GetScatterBounds"), {FVoxelRuntimePinValue::Make(true)});
		ASSERT_EQ(Records.Num(), 2);
		ExpectBox(Records[1].Get<FVoxelBox>(), Around, "native");
		EXPECT_EQ(Messages.Num(), 0);
	}

	// The tracked case takes the lowest and highest corners of the two boxes: -5 to 5 joined with
	// 2 to 20 gives -5 to 20. The untracked case must not even set the flag.
	TEST_F(VoxelScatterFunctionLibraryTest, ExtendBoundsUnitesOnlyWhileTracking)
	{
		const FVoxelGraphParameters::FPointSetChunkBounds& Untracked = SetChunk(FVoxelBox(FVector(0), FVector(10)), false);
		Untracked.ExtendBounds(FVoxelBox(FVector(-5), FVector(5)));
		EXPECT_FALSE(Untracked.bHasExtendedBounds);

		const FVoxelGraphParameters::FPointSetChunkBounds& Tracked = SetChunk(FVoxelBox(FVector(0), FVector(10)));
		Tracked.ExtendBounds(FVoxelBox(FVector(-5), FVector(5)));
		Tracked.ExtendBounds(FVoxelBox(FVector(2), FVector(20)));
		EXPECT_TRUE(Tracked.bHasExtendedBounds);
		ExpectBox(Tracked.ExtendedBounds, FVoxelBox(FVector(-5), FVector(20)), "union");
	}

	// Keeps the iteration order of the attribute container, so comparing the result with a list
	// checks the order of the attributes as well as their presence.
	TArray<FName> AttributeNames(const FVoxelPointSet& Points)
	{
		TArray<FName> Names;
		for (const auto& It : Points.Attributes)
		{
			Names.Add(It.Key);
		}
		return Names;
	}

	// Gives typed access to one attribute. The cast itself is unchecked, so a missing attribute or
	// another buffer type stops at the check first. The reference points into Points, which must
	// stay alive while it is used.
	template <typename BufferType>
	const BufferType& Attribute(const FVoxelPointSet& Points, const FName Name)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(Name);
		check(Buffer && (*Buffer)->GetStruct() == BufferType::StaticStruct());
		return static_cast<const BufferType&>(**Buffer);
	}

	// The coordinates are stored as three separate double buffers, so one position is gathered
	// from the same index in each.
	FVector GetPosition(const FVoxelPointSet& Points, const int32 Index)
	{
		const FVoxelDoubleVectorBuffer& Positions = Attribute<FVoxelDoubleVectorBuffer>(Points, DizedNames::Point_Position);
		return FVector(Positions.X[Index], Positions.Y[Index], Positions.Z[Index]);
	}

	// Square in X and Y with a fixed height range of -1000 to 1000. The test plane runs from -150
	// to 350 over its extent, so this range never cuts it off and the X and Y limits alone decide
	// which points appear.
	FVoxelBox ChunkBox(const double Min, const double Max)
	{
		return FVoxelBox(FVector(Min, Min, -1000), FVector(Max, Max, 1000));
	}

	// Adds the missing pieces one at a time, which also fixes the order of the checks: chunk
	// bounds first, then the layer query.
	TEST_F(VoxelScatterFunctionLibraryTest, GeneratePointsNeedsAChunkAndALayerQuery)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();

		// Both parameters are missing here, yet just one message is expected, because the call
		// stops at the absent bounds.
		FVoxelPointSet Points = Generate(Height, {});
		EXPECT_EQ(Points.Num, 0);
		EXPECT_EQ(Points.Attributes.Num(), 0);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Cannot query scatter bounds here"))) << TCHAR_TO_UTF8(*Messages[0]);

		Messages.Reset();
		SetChunk(ChunkBox(-800, 800));
		Points = Generate(Height, {});
		EXPECT_EQ(Points.Num, 0);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Cannot query here"))) << TCHAR_TO_UTF8(*Messages[0]);

		// A layer being evaluated up the stack is refused by the query, which reports it.
		Messages.Reset();
		// This query already counts the Height layer as being queried, so asking for the same
		// layer again would recurse. It is a named local because only its address is kept.
		const FVoxelQuery Inner = Query.WithQueriedLayer(Key(Height));
		SetLayerQuery(Inner);
		Points = Generate(Height, {});
		EXPECT_EQ(Points.Num, 0);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].Contains(TEXT("already queried"))) << TCHAR_TO_UTF8(*Messages[0]);

		// Bounds without a stamp give nothing, silently.
		Messages.Reset();
		SetLayerQuery(Query);
		// The plane ends at 1000, so a chunk starting at 5000 does not touch it.
		SetChunk(ChunkBox(5000, 6000));
		Points = Generate(Height, {});
		EXPECT_EQ(Points.Num, 0);
		EXPECT_EQ(Messages.Num(), 0);
	}

	TEST_F(VoxelScatterFunctionLibraryTest, GeneratePointsRefusesASpacingThatWouldNotEnd)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		SetChunk(ChunkBox(-800, 800));
		// NaN needs its own entry because every ordered comparison with it is false: a plain test
		// for zero or less would let it through. Infinity is positive, so it is refused only by
		// the finite half of the condition.
		for (const float D : {0.f, -100.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
		{
			Messages.Reset();
			FSettings Settings;
			Settings.D = D;
			const FVoxelPointSet Points = Generate(Height, Settings);
			EXPECT_EQ(Points.Num, 0) << D;
			EXPECT_EQ(Points.Attributes.Num(), 0) << D;
			ASSERT_EQ(Messages.Num(), 1) << D;
			EXPECT_TRUE(Messages[0].Contains(TEXT(": DistanceBetweenPoints must be positive and finite"))) << TCHAR_TO_UTF8(*Messages[0]);
		}
		// A tiny one is caught by the point cap: no points, and it returns.
		Messages.Reset();
		FSettings Settings;
		// Positive and finite, so it passes the spacing check. Across 1600 units it would ask for
		// about 1.6e23 points on one axis, far more than an int32 can count.
		Settings.D = 1e-20f;
		EXPECT_EQ(Generate(Height, Settings).Num, 0);
		EXPECT_EQ(Messages.Num(), 0);
	}

	// The plane is 100 + X / 4 over X, Y in [-1000, 1000]: with Looseness 0 a point sits on every
	// node of the 100-unit lattice in the chunk, on the plane, turned to its normal.
	TEST_F(VoxelScatterFunctionLibraryTest, GeneratePointsLaysOutIdsPositionsAndRotations)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		SetChunk(ChunkBox(-800, 800));

		const FVoxelPointSet Points = Generate(Height, {});
		EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
		// From -800 to 800 in steps of 100, with both ends included, is 1600 / 100 + 1 = 17 nodes
		// per axis.
		ASSERT_EQ(Points.Num, 17 * 17);
		EXPECT_EQ(AttributeNames(Points), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation}));

		const FVoxelPointIdBuffer& Ids = Attribute<FVoxelPointIdBuffer>(Points, DizedNames::Point_Id);
		const FVoxelQuaternionBuffer& Rotations = Attribute<FVoxelQuaternionBuffer>(Points, DizedNames::Point_Rotation);
		ASSERT_EQ(Ids.Num(), Points.Num);
		ASSERT_EQ(Rotations.Num(), Points.Num);
		// The height rises by 0.25 for each unit of X and not at all along Y, so the upward normal
		// is (-0.25, 0, 1) before normalising.
		const FVector Normal = FVector(-0.25, 0, 1).GetSafeNormal();
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			const FVector Position = GetPosition(Points, Index);
			EXPECT_EQ(FMath::Fmod(Position.X, 100.0), 0.0) << Index;
			EXPECT_EQ(FMath::Fmod(Position.Y, 100.0), 0.0) << Index;
			// The expected height goes through float before it is widened, so the exact comparison
			// is made at float precision. At X = 300 it is 175.
			EXPECT_EQ(Position.Z, double(float(100 + Position.X / 4))) << Index;
			// The id is worked out from the seed and the position alone, 7 being the default in
			// FSettings. Nothing about the chunk enters it, which is what lets neighbouring chunks
			// agree on an id.
			EXPECT_EQ(Ids[Index].PointId, FVoxelScatterIds::MakePointId(7, Position.X, Position.Y, Position.Z)) << Index;
			const FQuat Rotation(Rotations.X[Index], Rotations.Y[Index], Rotations.Z[Index], Rotations.W[Index]);
			// Only the rotated Z axis is compared, so any spin around the normal is left open. The
			// tolerance covers the rounding of the stored quaternion.
			const FVector Up = Rotation.RotateVector(FVector(0, 0, 1));
			EXPECT_NEAR(Up.X, Normal.X, 1e-4) << Index;
			EXPECT_NEAR(Up.Y, Normal.Y, 1e-4) << Index;
			EXPECT_NEAR(Up.Z, Normal.Z, 1e-4) << Index;
		}

		// The native path runs the same body into its result record.
		const TArray<FVoxelRuntimePinValue> Records = CallNative(TEXT("GeneratePoints"), {
			FVoxelRuntimePinValue::Make(Key(Height)),
			FVoxelRuntimePinValue::Make(100.f),
			FVoxelRuntimePinValue::Make(EVoxelHeightScatterType::Grid),
			FVoxelRuntimePinValue::Make(0.f),
			FVoxelRuntimePinValue::Make(0.f),
			FVoxelRuntimePinValue::Make(FVoxelSeed(7)),
			FVoxelRuntimePinValue::Make(false),
			FVoxelRuntimePinValue::Make(false),
			FVoxelRuntimePinValue::Make(MakeRefs({})),
		});
		// Nine inputs and the result, which is record 9.
		ASSERT_EQ(Records.Num(), 10);
		const FVoxelPointSet& Native = Records[9].Get<FVoxelPointSet>();
		ASSERT_EQ(Native.Num, Points.Num);
		EXPECT_EQ(AttributeNames(Native), AttributeNames(Points));
		const FVoxelPointIdBuffer& NativeIds = Attribute<FVoxelPointIdBuffer>(Native, DizedNames::Point_Id);
		// Compares index by index, so the native path must also give the points in the same order.
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			EXPECT_EQ(NativeIds[Index].PointId, Ids[Index].PointId) << Index;
			EXPECT_EQ(GetPosition(Native, Index), GetPosition(Points, Index)) << Index;
		}
	}

	// Past the plane's edge at 1000 no stamp writes a height: those points are dropped.
	TEST_F(VoxelScatterFunctionLibraryTest, PointsWithoutAHeightAreDropped)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		SetChunk(ChunkBox(600, 1400));
		const FVoxelPointSet Points = Generate(Height, {});
		// The chunk holds 9 lattice nodes per axis, from 600 to 1400. Those at 600, 700, 800, 900
		// and 1000 lie on the plane, so 25 of the 81 remain. The node exactly on the edge counts
		// as covered.
		ASSERT_EQ(Points.Num, 5 * 5);
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			const FVector Position = GetPosition(Points, Index);
			EXPECT_TRUE(Position.X <= 1000 && Position.Y <= 1000) << Index;
		}
	}

	// Cancellation gives the same empty set as a refused call but reports nothing, as the message
	// count at the end shows.
	TEST_F(VoxelScatterFunctionLibraryTest, ACancelledTaskContextGivesNoPoints)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		SetChunk(ChunkBox(-800, 800));
		{
			// This local hides the fixture's Context inside the block. It is cancelled before the
			// scope makes it current, so the generation starts out already cancelled.
			const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(TEXT("Cancelled"));
			Context->CancelTasks();
			FVoxelTaskContextScope Scope(*Context);
			const FVoxelPointSet Points = Generate(Height, {});
			EXPECT_EQ(Points.Num, 0);
			EXPECT_EQ(Points.Attributes.Num(), 0);
		}
		// The scope has ended, so the same call now gives the full grid: the cancelled run left
		// nothing behind that affects the next one.
		EXPECT_EQ(Generate(Height, {}).Num, 17 * 17);
		EXPECT_EQ(Messages.Num(), 0);
	}

	// Points are generated over the extended bounds, while the chunk itself still decides which of
	// them are its own.
	TEST_F(VoxelScatterFunctionLibraryTest, ExtendedBoundsGenerateAroundTheChunkAndMarkNeighbors)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		const FVoxelBox Chunk = ChunkBox(0, 400);
		SetChunk(Chunk).ExtendBounds(ChunkBox(-400, 800));

		const FVoxelPointSet Points = Generate(Height, {});
		// From -400 to 800 in steps of 100 is 13 nodes per axis. The IsNeighbor attribute joins
		// the list here, whereas the runs without extended bounds do not have it.
		ASSERT_EQ(Points.Num, 13 * 13);
		EXPECT_EQ(AttributeNames(Points), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation, DizedNames::Point_IsNeighbor}));
		const FVoxelBoolBuffer& IsNeighbor = Attribute<FVoxelBoolBuffer>(Points, DizedNames::Point_IsNeighbor);
		int32 NumOwn = 0;
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			// Ownership is worked out again from the position alone, independently of the
			// attribute, and the two must be exact opposites.
			const bool bOwn = Chunk.Contains(GetPosition(Points, Index));
			EXPECT_EQ(IsNeighbor[Index], !bOwn) << Index;
			NumOwn += bOwn;
		}
		// Faces count as inside.
		EXPECT_EQ(NumOwn, 5 * 5);
	}

	TEST_F(VoxelScatterFunctionLibraryTest, SurfaceTypesAndEachListedMetadataBecomeAttributes)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		SetChunk(ChunkBox(-200, 200));
		UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
		Wetness->Guid = FGuid::NewGuid();
		const FVoxelFloatMetadataRef Ref(Wetness);

		FSettings Settings;
		Settings.bSurfaceTypes = true;
		// Invalid handles stand at both ends and the valid one appears twice. The result must be a
		// single attribute, so -1 is skipped without ending the list and a repeat adds nothing.
		Settings.Metadatas = {-1, Ref.Index, Ref.Index, -1};
		const FVoxelPointSet Points = Generate(Height, Settings);
		ASSERT_EQ(Points.Num, 5 * 5);
		// The metadata attribute is named after the metadata itself and comes after the surface
		// types.
		EXPECT_EQ(AttributeNames(Points), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation, DizedNames::Point_SurfaceTypes, FName(Ref.GetName())}));
		const FVoxelSurfaceTypeBlendBuffer& Blends = Attribute<FVoxelSurfaceTypeBlendBuffer>(Points, DizedNames::Point_SurfaceTypes);
		const FVoxelFloatBuffer& Values = Attribute<FVoxelFloatBuffer>(Points, FName(Ref.GetName()));
		ASSERT_EQ(Blends.Num(), Points.Num);
		ASSERT_EQ(Values.Num(), Points.Num);
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			ASSERT_EQ(Blends[Index].Num(), 1) << Index;
			EXPECT_EQ(Blends[Index].GetLayers()[0].Type, FVoxelSurfaceType::FromRawValue(2)) << Index;
			EXPECT_EQ(Values[Index], 7.f) << Index;
		}

		// Only invalid handles: no metadata attribute.
		Settings.bSurfaceTypes = false;
		Settings.Metadatas = {-1, -1};
		EXPECT_EQ(AttributeNames(Generate(Height, Settings)), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation}));
	}

	// Checks that a point does not depend on the chunk that asked for it. Otherwise points would
	// double up or go missing where chunks meet.
	TEST_F(VoxelScatterFunctionLibraryTest, OverlappingChunksGiveIdenticalPointsAndIdsInTheOverlap)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		const FVoxelBox A(FVector(-900, -900, -1000), FVector(300, 500, 1000));
		const FVoxelBox B(FVector(-100, 0, -1000), FVector(900, 900, 1000));
		// The shared area runs from -100 to 300 in X and from 0 to 500 in Y. At a spacing of 60
		// that is about 55 cells, which is why more than 50 points are expected below.
		const FVoxelBox Overlap = A.IntersectWith(B);

		for (const EVoxelHeightScatterType Type : {EVoxelHeightScatterType::Grid, EVoxelHeightScatterType::Sobol, EVoxelHeightScatterType::Halton})
		{
			const auto InOverlap = [&](const FVoxelBox& Chunk)
			{
				SetChunk(Chunk);
				FSettings Settings;
				// The minimum X of B, -100, is not a multiple of 60, while that of A, -900, is.
				// Points laid out from the chunk's own corner would therefore differ between the
				// two.
				Settings.D = 60.f;
				Settings.Type = Type;
				Settings.Looseness = 0.8f;
				const FVoxelPointSet Points = Generate(Height, Settings);
				const FVoxelPointIdBuffer& Ids = Attribute<FVoxelPointIdBuffer>(Points, DizedNames::Point_Id);
				// Keyed by the exact position, so two results can be compared whatever order the
				// points were generated in. A coordinate that differs in its last bit counts as
				// another point.
				std::map<std::tuple<double, double, double>, uint64> Result;
				for (int32 Index = 0; Index < Points.Num; Index++)
				{
					const FVector Position = GetPosition(Points, Index);
					if (Overlap.Contains(Position))
					{
						Result[{Position.X, Position.Y, Position.Z}] = Ids[Index].PointId;
					}
				}
				return Result;
			};
			const auto FromA = InOverlap(A);
			// Guards the comparisons that follow: two empty maps would be equal as well.
			EXPECT_GT(FromA.size(), size_t(50)) << int32(Type);
			EXPECT_EQ(FromA, InOverlap(B)) << int32(Type);
			// No state: the same chunk again gives the same.
			EXPECT_EQ(FromA, InOverlap(A)) << int32(Type);
		}
	}

	// A volume layer takes the volume generator, behind the same checks: one point per crossed
	// cube of the sphere in the chunk, none for a spacing that is not positive and finite.
	TEST_F(VoxelScatterFunctionLibraryTest, VolumeLayersGeneratePointsBehindTheSameChecks)
	{
		Register(FTestSphereStampRuntime::Make(Volume, FVector::ZeroVector, 500));
		const FVoxelQuery Query = MakeQuery();
		SetLayerQuery(Query);
		// The sphere has radius 500 and lies wholly inside this chunk, so no part of its surface
		// is cut away.
		SetChunk(FVoxelBox(FVector(-800), FVector(800)));
		const FVoxelPointSet Points = Generate(Volume, {});
		EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
		// Just a lower bound, because the number depends on how the sphere crosses the cubes.
		ASSERT_GT(Points.Num, 100);
		EXPECT_EQ(AttributeNames(Points), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation}));
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			// Points must lie near the surface, not exactly on it. The tolerance of 20 is a fifth
			// of the spacing.
			EXPECT_NEAR(GetPosition(Points, Index).Size(), 500.0, 20.0) << Index;
		}

		for (const float D : {0.f, -100.f, std::numeric_limits<float>::quiet_NaN()})
		{
			Messages.Reset();
			FSettings Settings;
			Settings.D = D;
			EXPECT_EQ(Generate(Volume, Settings).Num, 0) << D;
			ASSERT_EQ(Messages.Num(), 1) << D;
			EXPECT_TRUE(Messages[0].Contains(TEXT(": DistanceBetweenPoints must be positive and finite"))) << TCHAR_TO_UTF8(*Messages[0]);
		}
	}

	// Below the library's checks: a vertical range without terrain drops every planar point and
	// leaves an empty set that still has its attributes.
	TEST_F(VoxelScatterFunctionLibraryTest, HeightGenerationAboveTheTerrainIsEmptyButWellFormed)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		// Calls the generator directly with its own query and boxes, so GraphQuery needs no
		// parameters. Over X from -500 to 500 the plane lies between -25 and 225, far below the
		// range of 5000 to 6000 asked for.
		const TSharedRef<FVoxelPointSet> Points = FVoxelHeightPointGeneration::Generate({
			Query,
			FVoxelBox(FVector(-500, -500, 5000), FVector(500, 500, 6000)),
			FVoxelBox(FVector(-100), FVector(100)),
			3,
			EVoxelHeightScatterType::Sobol,
			100.0,
			0.5f,
			Key(Height),
			true,
			false,
			{},
		});
		EXPECT_EQ(Points->Num, 0);
		EXPECT_EQ(AttributeNames(*Points), (TArray<FName>{DizedNames::Point_Id, DizedNames::Point_Position, DizedNames::Point_Rotation, DizedNames::Point_IsNeighbor, DizedNames::Point_SurfaceTypes}));
		// Each buffer must have length zero, in step with Num, so code that looks an attribute up
		// by name still finds it on an empty set.
		for (const auto& It : Points->Attributes)
		{
			EXPECT_EQ(It.Value->Num(), 0) << TCHAR_TO_UTF8(*It.Key.ToString());
		}
	}
}
