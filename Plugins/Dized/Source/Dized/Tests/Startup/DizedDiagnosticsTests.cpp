#include "Startup/DizedDiagnostics.h"

#include "HAL/IConsoleManager.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Startup/VoxelStartupFunctions.h"
#include "UObject/Package.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Layers/FieldStampTestUtilities.h"
#include "Layers/VoxelLayers.h"
#include "World/VoxelWorldActorTest.h"

#include <gtest/gtest.h>

TEST(DizedDiagnostics, ConsoleVariablesAreRegisteredOffWithTheirHelp)
{
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Help;
	};
	for (const FCase& Case : {
			 FCase{TEXT("voxel.DisableMaxDistance"), TEXT("If true MaxDistance will be disabled, making stamp follow bounds instead of a more precise MaxDistance")},
			 FCase{TEXT("voxel.TraceRegion"), TEXT("Emit Unreal Insight trace regions when state is started/completed")},
			 FCase{TEXT("voxel.HideTaskCount"), TEXT("Hide the debug task count")},
			 FCase{TEXT("voxel.ShowLatency"), TEXT("Show how long the voxel world takes to update")},
			 FCase{TEXT("voxel.LogStateTime"), TEXT("Show how long the voxel world takes to compute, summing async cost across all threads")},
			 FCase{TEXT("voxel.DumpStatus"), TEXT("Dump status of the voxel world in the log")},
		 })
	{
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Name);
		ASSERT_TRUE(Variable) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Variable->GetInt(), 0) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(FString(Variable->GetHelp()), FString(Case.Help)) << TCHAR_TO_UTF8(Case.Name);
	}
	EXPECT_TRUE(IConsoleManager::Get().FindConsoleObject(TEXT("DumpVoxelValues")));
}

TEST(DizedDiagnostics, TogglingDisableMaxDistanceRefreshesAllOncePerChange)
{
	IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.DisableMaxDistance"));
	ASSERT_TRUE(Variable);
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	int32 NumRefreshes = 0;
	const FDelegateHandle Handle = GVoxelOnRefreshAll.AddLambda([&] { ++NumRefreshes; });

	Variable->Set(TEXT("0"));
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(NumRefreshes, 0);

	Variable->Set(TEXT("1"));
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(NumRefreshes, 1);
	EXPECT_TRUE(GVoxelDisableMaxDistance.load());

	// Unchanged, and another variable changing: no refresh.
	Variable->Set(TEXT("1"));
	IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.HideTaskCount"))->Set(TEXT("1"));
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(NumRefreshes, 1);

	Variable->Set(TEXT("0"));
	IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.HideTaskCount"))->Set(TEXT("0"));
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(NumRefreshes, 2);
	GVoxelOnRefreshAll.Remove(Handle);
}

TEST(DizedDiagnostics, DumpVoxelValuesTakesExactlyAStackALayerAndAPosition)
{
	UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>(GetTransientPackage(), TEXT("DumpStack"));
	UVoxelHeightLayer* Layer = NewObject<UVoxelHeightLayer>(GetTransientPackage(), TEXT("DumpLayer"));
	const FString StackPath = Stack->GetPathName();
	const FString LayerPath = Layer->GetPathName();

	const TOptional<FVoxelDumpVoxelValuesRequest> Request = DizedDiagnostics::ParseDumpVoxelValues({StackPath, LayerPath, TEXT("X=1.5"), TEXT("Y=-2"), TEXT("Z=300")});
	ASSERT_TRUE(Request.IsSet());
	EXPECT_EQ(Request->Stack, Stack);
	EXPECT_EQ(Request->Layer, Layer);
	EXPECT_EQ(Request->Position, FVector(1.5, -2.0, 300.0));
	// The three values are read from the joined text, in any order.
	const TOptional<FVoxelDumpVoxelValuesRequest> Swapped = DizedDiagnostics::ParseDumpVoxelValues({StackPath, LayerPath, TEXT("Z=3"), TEXT("X=1"), TEXT("Y=2")});
	ASSERT_TRUE(Swapped.IsSet());
	EXPECT_EQ(Swapped->Position, FVector(1.0, 2.0, 3.0));

	const TArray<FString> Refused[] = {
		{StackPath, LayerPath, TEXT("X=1"), TEXT("Y=2")},
		{StackPath, LayerPath, TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3"), TEXT("W=4")},
		{StackPath, LayerPath, TEXT("X=1"), TEXT("Y=2"), TEXT("W=3")},
		{TEXT("/Game/Missing.Missing"), LayerPath, TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3")},
		{StackPath, TEXT("/Game/Missing.Missing"), TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3")},
		// A stack is no layer.
		{StackPath, StackPath, TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3")},
		{},
	};
	for (const TArray<FString>& Args : Refused)
	{
		EXPECT_FALSE(DizedDiagnostics::ParseDumpVoxelValues(Args).IsSet()) << TCHAR_TO_UTF8(*FString::Join(Args, TEXT(" ")));
	}
	// Refused arguments end the command quietly.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("DumpVoxelValues A B X=1 Y=2"), *GLog, nullptr));
}

using DizedDiagnosticsWorldTest = FVoxelWorldActorTest;

TEST_F(DizedDiagnosticsWorldTest, RefreshAllCreatesTheRuntimeOfEveryVoxelWorldInAWorld)
{
	FVoxelStartupFunctions::RunPhase0();
	ASSERT_FALSE(Actor->IsRuntimeCreated());
	FVoxelUtilities::BroadcastRefreshAll();
	ASSERT_TRUE(Actor->IsRuntimeCreated());

	// A runtime there already is replaced by a new one.
	const TSharedPtr<FVoxelWorldRuntime> Before = Actor->GetRuntime();
	FVoxelUtilities::BroadcastRefreshAll();
	EXPECT_TRUE(Actor->IsRuntimeCreated());
	EXPECT_NE(Actor->GetRuntime(), Before);
	Actor->DestroyRuntime();
}

using DizedDumpStampsTest = FLayerTest;

TEST_F(DizedDumpStampsTest, ListsTheStampsAppliedAtThePositionInOrder)
{
	UVoxelVolumeLayer* Layer = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Stack = NewStack({}, {Layer});
	FVoxelStampManager::Get(*World).Register(FFieldVolumeStampRuntime::Make(Layer, [](const FVector& P) { return float(P.Z - 100.0); }));
	(void)FVoxelLayers::Get(World);
	FVoxelStampTreeTaskQueue::Drain();

	FVoxelDumpVoxelValuesRequest Request;
	Request.Stack = Stack;
	Request.Layer = Layer;
	Request.Position = FVector(1.0, 2.0, 350.0);
	const TArray<FString> Lines = DizedDiagnostics::DumpStamps(*World, Request);
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_TRUE(Lines[0].Contains(Stack->GetPathName()) && Lines[0].Contains(Layer->GetPathName())) << TCHAR_TO_UTF8(*Lines[0]);
	EXPECT_TRUE(Lines[1].StartsWith(TEXT("    Volume stamp on ")) && Lines[1].EndsWith(TEXT("-> 250.000000"))) << TCHAR_TO_UTF8(*Lines[1]);

	// Outside every stamp: the request only.
	Request.Position = FVector(50000.0);
	EXPECT_EQ(DizedDiagnostics::DumpStamps(*World, Request).Num(), 1);
}
