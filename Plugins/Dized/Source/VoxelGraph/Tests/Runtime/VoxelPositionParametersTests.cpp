/*
 * Checks how position parameters convert between local and world space and between float and
 * double, and how a 3D parameter offers a 2D view of itself. A test stores one or two forms and
 * asks for another, which the parameter derives with the query's transform and then caches. The
 * fixture's transform doubles and then adds 100 to X, so local X of 1 is world X of 102. Shared
 * storage is proved by comparing data pointers.
 */
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelRuntimeTestGraph.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
	// Translated by (100, 0, 0) and scaled by 2.
	const FTransform TestTransform(FQuat::Identity, FVector(100, 0, 0), FVector(2));

	// Builds a double buffer with one element for each vector. All three components are allocated
	// to the same size before any element is set.
	FVoxelDoubleVectorBuffer MakeDoublePositions(std::initializer_list<FVector> Values)
	{
		FVoxelDoubleVectorBuffer Buffer;
		Buffer.X.Allocate(int32(Values.size()));
		Buffer.Y.Allocate(int32(Values.size()));
		Buffer.Z.Allocate(int32(Values.size()));
		int32 Index = 0;
		for (const FVector& Value : Values)
		{
			// FVector holds doubles, so the value made here has the element type of the double
			// buffer and loses no precision.
			Buffer.X.SetGeneric(Index, FVoxelRuntimePinValue::Make(Value.X));
			Buffer.Y.SetGeneric(Index, FVoxelRuntimePinValue::Make(Value.Y));
			Buffer.Z.SetGeneric(Index, FVoxelRuntimePinValue::Make(Value.Z));
			Index++;
		}
		return Buffer;
	}

	struct FPositionsFixture : ::testing::Test
	{
		// The transform is given to the environment, from which the context and its query are
		// built in turn.
		FEmptyEnvironment Empty{TestTransform};
		FVoxelGraphContext Context{*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null};
		FVoxelGraphQuery& Query = Context.MakeQuery();
	};
}

// World (102, 4, 6) becomes local ((102 - 100) / 2, 4 / 2, 6 / 2) = (1, 2, 3), and (100, 0, 0)
// becomes the local origin.
TEST_F(FPositionsFixture, WorldDoubleGivesLocalFloatThroughTheInverseTransformBothCached)
{
	FVoxelGraphParameters::FPosition3D& Positions = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
	Positions.SetWorldDouble(MakeDoublePositions({FVector(102, 4, 6), FVector(100, 0, 0)}));

	const FVoxelVectorBuffer Local = Positions.GetLocalFloat(Query);
	ASSERT_EQ(Local.Num(), 2);
	EXPECT_FLOAT_EQ(Local.X.GetGeneric(0).Get<float>(), 1.f);
	EXPECT_FLOAT_EQ(Local.Y.GetGeneric(0).Get<float>(), 2.f);
	EXPECT_FLOAT_EQ(Local.Z.GetGeneric(0).Get<float>(), 3.f);
	EXPECT_FLOAT_EQ(Local.X.GetGeneric(1).Get<float>(), 0.f);
	// The forms now set show the route: world double is narrowed to world float, which is then
	// transformed into local float. Local double is not on that route and stays unset.
	EXPECT_TRUE(Positions.WorldFloat.IsSet());
	EXPECT_TRUE(Positions.LocalFloat.IsSet());
	EXPECT_FALSE(Positions.LocalDouble.IsSet());
	// Read again, the cached buffer is shared, not recomputed.
	EXPECT_EQ(Positions.GetLocalFloat(Query).X.GetRawData(), Local.X.GetRawData());
}

TEST_F(FPositionsFixture, DoubleFormsComeFromTheOtherDoubleForm)
{
	FVoxelGraphParameters::FPosition3D& Positions = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
	FVoxelVectorBuffer LocalFloat;
	LocalFloat.Allocate(1);
	LocalFloat.SetGeneric(0, FVoxelRuntimePinValue::Make(FVector(7, 7, 7)));
	// The two forms disagree on purpose, 7 against (104 - 100) / 2 = 2, so the result tells which
	// one was used. Setting the second form must not discard the first.
	Positions.SetLocalFloat(LocalFloat);
	Positions.SetWorldDouble(MakeDoublePositions({FVector(104, 0, 0)}));
	// Not the widened local float (7): the inverse transform of world double.
	EXPECT_DOUBLE_EQ(Positions.GetLocalDouble(Query).X.GetGeneric(0).Get<double>(), 2.0);
}

// The route is local double, local float, world float. X gives 1 * 2 + 100 = 102 and Y gives 2 * 2
// = 4, as the translation is along X alone.
TEST_F(FPositionsFixture, TwoDLocalDoubleGivesWorldFloatThroughLocalFloat)
{
	FVoxelGraphParameters::FPosition2D& Positions = Query.AddParameter<FVoxelGraphParameters::FPosition2D>();
	FVoxelDoubleVector2DBuffer LocalDouble;
	LocalDouble.Allocate(1);
	LocalDouble.X.SetGeneric(0, FVoxelRuntimePinValue::Make(1.0));
	LocalDouble.Y.SetGeneric(0, FVoxelRuntimePinValue::Make(2.0));
	Positions.SetLocalDouble(LocalDouble);
	const FVoxelVector2DBuffer World = Positions.GetWorldFloat(Query);
	EXPECT_FLOAT_EQ(World.X.GetGeneric(0).Get<float>(), 102.f);
	EXPECT_FLOAT_EQ(World.Y.GetGeneric(0).Get<float>(), 4.f);
	// The step in between is cached along with the result, so a later read of local float finds it
	// ready.
	EXPECT_TRUE(Positions.LocalFloat.IsSet());
	EXPECT_TRUE(Positions.WorldFloat.IsSet());
}

// Asking for a form when none has been set gives an empty buffer, so code that reads positions
// must be ready for zero elements.
TEST_F(FPositionsFixture, APositionParameterWithNoFormReadsEmpty)
{
	FVoxelGraphParameters::FPosition3D& Positions = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
	EXPECT_EQ(Positions.GetLocalFloat(Query).Num(), 0);
	EXPECT_EQ(Positions.GetWorldFloat(Query).Num(), 0);
	EXPECT_EQ(Positions.GetLocalDouble(Query).Num(), 0);
	EXPECT_EQ(Positions.GetWorldDouble(Query).Num(), 0);
	// Checked after the four reads, to show that an empty answer is not stored as if it were a
	// form.
	EXPECT_FALSE(Positions.HasAnyForm());
	FVoxelGraphParameters::FPosition2D& Positions2D = Query.AddParameter<FVoxelGraphParameters::FPosition2D>();
	EXPECT_EQ(Positions2D.GetWorldDouble(Query).Num(), 0);
}

TEST_F(FPositionsFixture, TheTwoDViewSharesTheXAndYOfTheFormThatIsSet)
{
	FVoxelGraphParameters::FPosition3D& Local = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
	const FVoxelDoubleVectorBuffer LocalDouble = MakeDoublePositions({FVector(1, 2, 3)});
	Local.SetLocalDouble(LocalDouble);
	FVoxelGraphParameters::FPosition2D& View = Local.GetPosition2D();
	ASSERT_TRUE(View.LocalDouble.IsSet());
	// The view takes over the X and Y buffers of the 3D form without copying them, and drops Z.
	EXPECT_EQ(View.LocalDouble.Get().X.GetRawData(), LocalDouble.X.GetRawData());
	EXPECT_EQ(View.LocalDouble.Get().Y.GetRawData(), LocalDouble.Y.GetRawData());

	// A producer that set only world positions gets a world view, not an empty one.
	FVoxelGraphQuery& Clone = Query.CloneQuery();
	FVoxelGraphParameters::FPosition3D& WorldOnly = Clone.AddParameter<FVoxelGraphParameters::FPosition3D>();
	WorldOnly.SetWorldDouble(MakeDoublePositions({FVector(102, 4, 6)}));
	FVoxelGraphParameters::FPosition2D& WorldView = WorldOnly.GetPosition2D();
	EXPECT_EQ(WorldView.Num(), 1);
	// The view holds a world form, so its local X is derived as (102 - 100) / 2 = 1. The query
	// passed in is the clone, the one that owns this parameter.
	EXPECT_FLOAT_EQ(WorldView.GetLocalFloat(Clone).X.GetGeneric(0).Get<float>(), 1.f);
}

TEST_F(FPositionsFixture, FindPosition2DPrefersTheTwoDParameter)
{
	// With neither parameter present the result is null, so callers have to test it.
	EXPECT_EQ(Query.FindPosition2D(), nullptr);
	FVoxelGraphParameters::FPosition3D& Position3D = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
	// The address is that of the view stored inside the 3D parameter. It is built on this first
	// request, as the flag checked next shows.
	EXPECT_EQ(Query.FindPosition2D(), &Position3D.Position2D);
	EXPECT_TRUE(Position3D.bPosition2DBuilt);
	FVoxelGraphParameters::FPosition2D& Position2D = Query.AddParameter<FVoxelGraphParameters::FPosition2D>();
	// Adding a 2D parameter takes precedence over the view, even though the view has already been
	// built.
	EXPECT_EQ(Query.FindPosition2D(), &Position2D);
	Query.RemoveParameter<FVoxelGraphParameters::FPosition2D>();
	// Once the 2D parameter is removed, the search falls back to the same embedded view as before.
	EXPECT_EQ(Query.FindPosition2D(), &Position3D.Position2D);
}
