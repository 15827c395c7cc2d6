/*
 * Checks the voxel console variables, the DumpVoxelValues command and the broadcast that refreshes
 * voxel worlds. For the command, ParseDumpVoxelValues turns arguments into a request or a reason
 * for refusal, and DumpStamps turns a request into lines of text; the two are tested apart, and a
 * refusal is also run through the console. Console variables and GVoxelOnRefreshAll are shared by
 * the whole process, so a test that changes them has to put them back.
 */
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
#include "TestWarningLog.h"

#include <gtest/gtest.h>

// Expects every variable at 0, so it depends on other tests restoring what they set.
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
	// Flushes changes still pending from earlier code, so that they are not counted once the
	// listener is attached.
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	int32 NumRefreshes = 0;
	// The lambda holds a reference to a local counter, so it must be removed before the test
	// returns.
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
	// Changing a second variable gives the sinks a reason to run while voxel.DisableMaxDistance
	// stays at 1, so the refresh has to depend on its value and not on the sinks being called.
	IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.HideTaskCount"))->Set(TEXT("1"));
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(NumRefreshes, 1);

	// Both variables go back to 0 in one pass, which restores the shared state and adds one
	// refresh, from 1 to 2.
	Variable->Set(TEXT("0"));
	IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.HideTaskCount"))->Set(TEXT("0"));
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(NumRefreshes, 2);
	GVoxelOnRefreshAll.Remove(Handle);
}

TEST(DizedDiagnostics, DumpVoxelValuesTakesExactlyAStackALayerAndAPosition)
{
	// The objects live in the transient package under fixed names, so the parser can find them by
	// path without an asset on disk.
	UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>(GetTransientPackage(), TEXT("DumpStack"));
	UVoxelHeightLayer* Layer = NewObject<UVoxelHeightLayer>(GetTransientPackage(), TEXT("DumpLayer"));
	const FString StackPath = Stack->GetPathName();
	const FString LayerPath = Layer->GetPathName();

	FString Reason;
	const TOptional<FVoxelDumpVoxelValuesRequest> Request = DizedDiagnostics::ParseDumpVoxelValues({StackPath, LayerPath, TEXT("X=1.5"), TEXT("Y=-2"), TEXT("Z=300")}, Reason);
	ASSERT_TRUE(Request.IsSet());
	EXPECT_EQ(Request->Stack, Stack);
	EXPECT_EQ(Request->Layer, Layer);
	EXPECT_EQ(Request->Position, FVector(1.5, -2.0, 300.0));
	// The three values are read from the joined text, in any order.
	const TOptional<FVoxelDumpVoxelValuesRequest> Swapped = DizedDiagnostics::ParseDumpVoxelValues({StackPath, LayerPath, TEXT("Z=3"), TEXT("X=1"), TEXT("Y=2")}, Reason);
	ASSERT_TRUE(Swapped.IsSet());
	EXPECT_EQ(Swapped->Position, FVector(1.0, 2.0, 3.0));

	struct FRefusal
	{
		TArray<FString> Args;
		FString Reason;
	};
	// The number of arguments received is appended to this text: four arguments end it with 4, an
	// empty list with 0.
	const FString CountReason = TEXT("takes five arguments, a layer stack, a layer and the position as X=<number> Y=<number> Z=<number>, not ");
	// Each row breaks one rule. With five arguments but W=3 in place of Z, the count passes and
	// the position is refused, quoting the last three arguments joined by spaces.
	const FRefusal Refusals[] = {
		{{StackPath, LayerPath, TEXT("X=1"), TEXT("Y=2")}, CountReason + TEXT("4")},
		{{StackPath, LayerPath, TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3"), TEXT("W=4")}, CountReason + TEXT("6")},
		{{}, CountReason + TEXT("0")},
		{{StackPath, LayerPath, TEXT("X=1"), TEXT("Y=2"), TEXT("W=3")}, TEXT("the position must be X=<number> Y=<number> Z=<number>, not \"X=1 Y=2 W=3\"")},
		{{StackPath, LayerPath, TEXT("X=1"), TEXT("Y=abc"), TEXT("Z=3")}, TEXT("the position must be X=<number> Y=<number> Z=<number>, not \"X=1 Y=abc Z=3\"")},
		{{TEXT("/Game/Missing.Missing"), LayerPath, TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3")}, TEXT("\"/Game/Missing.Missing\" is not a layer stack")},
		{{StackPath, TEXT("/Game/Missing.Missing"), TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3")}, TEXT("\"/Game/Missing.Missing\" is not a layer")},
		// A stack is no layer.
		{{StackPath, StackPath, TEXT("X=1"), TEXT("Y=2"), TEXT("Z=3")}, FString::Printf(TEXT("\"%s\" is not a layer"), *StackPath)},
	};
	for (const FRefusal& Refusal : Refusals)
	{
		const FString Command = FString::Join(Refusal.Args, TEXT(" "));
		// Cleared so that a reason left by the previous row cannot satisfy the comparison.
		Reason.Reset();
		EXPECT_FALSE(DizedDiagnostics::ParseDumpVoxelValues(Refusal.Args, Reason).IsSet()) << TCHAR_TO_UTF8(*Command);
		EXPECT_EQ(Reason, Refusal.Reason) << TCHAR_TO_UTF8(*Command);
	}

	// Refused arguments end the command with the one line that tells why.
	const FTestWarningLog Log;
	// The console reports the command as handled even though its arguments are refused. A and B
	// are no valid paths either, yet the one warning is about the count of 4, so the count is
	// checked first.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("DumpVoxelValues A B X=1 Y=2"), *GLog, nullptr));
	EXPECT_TRUE(Log.Warnings.Num() == 1 && Log.Warnings[0] == TEXT("DumpVoxelValues: ") + CountReason + TEXT("4; nothing done")) << TCHAR_TO_UTF8(*FString::Join(Log.Warnings, TEXT("\n")));
}

using DizedDiagnosticsWorldTest = FVoxelWorldActorTest;

TEST_F(DizedDiagnosticsWorldTest, RefreshAllCreatesTheRuntimeOfEveryVoxelWorldInAWorld)
{
	FVoxelStartupFunctions::RunPhase0();
	// Phase 0 alone must leave the actor without a runtime; otherwise the check after the
	// broadcast would prove nothing.
	ASSERT_FALSE(Actor->IsRuntimeCreated());
	FVoxelUtilities::BroadcastRefreshAll();
	ASSERT_TRUE(Actor->IsRuntimeCreated());

	// A runtime there already is replaced by a new one.
	const TSharedPtr<FVoxelWorldRuntime> Before = Actor->GetRuntime();
	FVoxelUtilities::BroadcastRefreshAll();
	EXPECT_TRUE(Actor->IsRuntimeCreated());
	// Before still holds the old runtime, so its address cannot be reused and different pointers
	// do mean a new runtime.
	EXPECT_NE(Actor->GetRuntime(), Before);
	Actor->DestroyRuntime();
}

using DizedDumpStampsTest = FLayerTest;

TEST_F(DizedDumpStampsTest, ListsTheStampsAppliedAtThePositionInOrder)
{
	UVoxelVolumeLayer* Layer = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Stack = NewStack({}, {Layer});
	// The field is the height above Z = 100, which makes the expected value easy to work out from
	// the position.
	FVoxelStampManager::Get(*World).Register(FFieldVolumeStampRuntime::Make(Layer, [](const FVector& P) { return float(P.Z - 100.0); }));
	(void)FVoxelLayers::Get(World);
	// Finishes the queued tree work before the dump asks for the stamps.
	FVoxelStampTreeTaskQueue::Drain();

	FVoxelDumpVoxelValuesRequest Request;
	Request.Stack = Stack;
	Request.Layer = Layer;
	Request.Position = FVector(1.0, 2.0, 350.0);
	const TArray<FString> Lines = DizedDiagnostics::DumpStamps(*World, Request);
	// An assertion, because the lines are indexed next: the request comes first, then one line for
	// the stamp.
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_TRUE(Lines[0].Contains(Stack->GetPathName()) && Lines[0].Contains(Layer->GetPathName())) << TCHAR_TO_UTF8(*Lines[0]);
	// At Z = 350 the field gives 350 - 100 = 250, printed with six decimals.
	EXPECT_TRUE(Lines[1].StartsWith(TEXT("    Volume stamp on ")) && Lines[1].EndsWith(TEXT("-> 250.000000"))) << TCHAR_TO_UTF8(*Lines[1]);

	// Outside every stamp: the request only.
	Request.Position = FVector(50000.0);
	EXPECT_EQ(DizedDiagnostics::DumpStamps(*World, Request).Num(), 1);
}
