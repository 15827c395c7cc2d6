#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelRuntimeTestGraph.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
	const FTransform TestTransform(FQuat::Identity, FVector(100, 0, 0));

	FVoxelVector2DBuffer MakePositions2D(const TArray<FVector2D>& Values)
	{
		FVoxelVector2DBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(Values[Index]));
		}
		return Buffer;
	}

	// A library whose calls read Query, in an environment translated by (100, 0, 0).
	struct FPositionLibraryFixture : ::testing::Test
	{
		FEmptyEnvironment Empty{TestTransform};
		FVoxelGraphContext Context{*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null};
		FVoxelGraphQuery& Query = Context.MakeQuery();
		UVoxelPositionFunctionLibrary* Library = NewObject<UVoxelPositionFunctionLibrary>();
		UVoxelBasicFunctionLibrary* Basic = NewObject<UVoxelBasicFunctionLibrary>();
		FVoxelMessageRecorder Recorder;

		FPositionLibraryFixture()
		{
			Library->Query = &Query;
			Basic->Query = &Query;
		}
	};
}

TEST_F(FPositionLibraryFixture, ThreeDPositionsInBothSpacesAndPrecisionsShareTheQuerysBuffers)
{
	const FVoxelVectorBuffer Positions = MakePositions({FVector(1, 2, 3), FVector(-4, 5, 6)});
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);

	const FVoxelVectorBuffer Local = Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, false);
	EXPECT_EQ(Local.X.GetRawData(), Positions.X.GetRawData());
	EXPECT_EQ(Local.GetGeneric(1).Get<FVector>(), FVector(-4, 5, 6));
	EXPECT_EQ(Library->GetPosition3D(EVoxelPositionSpace::WorldSpace, false).GetGeneric(1).Get<FVector>(), FVector(96, 5, 6));
	EXPECT_EQ(Library->GetPosition3D_Double(EVoxelPositionSpace::WorldSpace, false).GetGeneric(0).Get<FVoxelDoubleVector>(), FVoxelDoubleVector(101, 2, 3));

	// The 2D functions read X and Y of the 3D positions, shared.
	const FVoxelVector2DBuffer Local2D = Library->GetPosition2D(EVoxelPositionSpace::LocalSpace);
	EXPECT_EQ(Local2D.X.GetRawData(), Positions.X.GetRawData());
	EXPECT_EQ(Local2D.GetGeneric(0).Get<FVector2D>(), FVector2D(1, 2));
	EXPECT_EQ(Library->GetPosition2D_Double(EVoxelPositionSpace::WorldSpace).GetGeneric(1).Get<FVoxelDoubleVector2D>(), FVoxelDoubleVector2D(96, 5));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

TEST_F(FPositionLibraryFixture, ThreeDPositionsFallBackToTheTwoDOnesOnlyWhenAsked)
{
	const FVoxelVector2DBuffer Positions = MakePositions2D({FVector2D(1, 2), FVector2D(3, 4), FVector2D(5, 6)});
	Query.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalFloat(Positions);

	const FVoxelVectorBuffer Fallback = Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, true);
	EXPECT_EQ(Fallback.X.GetRawData(), Positions.X.GetRawData());
	EXPECT_EQ(Fallback.Y.GetRawData(), Positions.Y.GetRawData());
	EXPECT_EQ(Fallback.Num(), 3);
	ASSERT_EQ(Fallback.Z.Num(), 1);
	EXPECT_EQ(Fallback.GetGeneric(2).Get<FVector>(), FVector(5, 6, 0));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());

	const FVoxelVectorBuffer Refused = Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, false);
	EXPECT_EQ(Refused.Num(), 1);
	EXPECT_EQ(Refused.GetGeneric(0).Get<FVector>(), FVector::ZeroVector);
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Cannot query 3D positions here, use GetPosition2D"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
}

TEST_F(FPositionLibraryFixture, AQueryWithoutPositionsReportsAndGivesTheOrigin)
{
	EXPECT_EQ(Library->GetPosition2D(EVoxelPositionSpace::WorldSpace).GetGeneric(0).Get<FVector2D>(), FVector2D::ZeroVector);
	EXPECT_EQ(Library->GetPosition3D_Double(EVoxelPositionSpace::LocalSpace, true).Num(), 1);
	ASSERT_EQ(Recorder.Messages.Num(), 2);
	for (const FString& Message : Recorder.Messages)
	{
		EXPECT_TRUE(Message.EndsWith(TEXT(": Cannot query positions here"))) << TCHAR_TO_UTF8(*Message);
	}
}

TEST_F(FPositionLibraryFixture, TheBasicLibraryReadsTheQuerysEnvironment)
{
	EXPECT_TRUE(Basic->GetLocalToWorldTransform().Equals(TestTransform));
	EXPECT_FALSE(Basic->IsPreviewScene());
	Basic->Query = nullptr;
	EXPECT_TRUE(Basic->GetLocalToWorldTransform().Equals(FTransform::Identity));
}

// The native implementations graphs call give what the reflected functions give.
TEST_F(FPositionLibraryFixture, TheNativePathAgreesWithTheReflectedOne)
{
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(1, 2, 3), FVector(-4, 5, 6)}));
	const auto CallNative = [&](const TCHAR* Name, const EVoxelPositionSpace Space) -> FVoxelRuntimePinValue
	{
		const UFunction* Function = UVoxelPositionFunctionLibrary::StaticClass()->FindFunctionByName(Name);
		check(Function);
		const FVoxelNativeFunction Implementation = FVoxelNativeFunctionRegistration::FindImplementation(Function);
		check(Implementation);
		TArray<FVoxelRuntimePinValue> Records;
		Records.Add(FVoxelRuntimePinValue::Make(Space));
		if (Function->NumParms == 3)
		{
			Records.Add(FVoxelRuntimePinValue::Make(false));
		}
		Records.Add(FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*Function->GetReturnProperty())));
		TArray<FVoxelRuntimePinValue*> Pointers;
		for (FVoxelRuntimePinValue& Record : Records)
		{
			Pointers.Add(&Record);
		}
		Implementation(FVoxelFunctionCallContext(nullptr, &Query), Pointers.GetData(), Pointers.Num());
		return Records.Last();
	};
	for (const EVoxelPositionSpace Space : {EVoxelPositionSpace::LocalSpace, EVoxelPositionSpace::WorldSpace})
	{
		EXPECT_TRUE(CallNative(TEXT("GetPosition3D"), Space).GetBuffer()->Identical(Library->GetPosition3D(Space, false)));
		EXPECT_TRUE(CallNative(TEXT("GetPosition3D_Double"), Space).GetBuffer()->Identical(Library->GetPosition3D_Double(Space, false)));
		EXPECT_TRUE(CallNative(TEXT("GetPosition2D"), Space).GetBuffer()->Identical(Library->GetPosition2D(Space)));
		EXPECT_TRUE(CallNative(TEXT("GetPosition2D_Double"), Space).GetBuffer()->Identical(Library->GetPosition2D_Double(Space)));
	}
	EXPECT_FALSE(CallNative(TEXT("GetPosition3D"), EVoxelPositionSpace::WorldSpace).GetBuffer()->Identical(Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, false)));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}
