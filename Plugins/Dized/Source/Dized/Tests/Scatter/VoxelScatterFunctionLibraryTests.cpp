// The scatter graph functions: the chunk's bounds, and the points GeneratePoints scatters on a
// height layer, through the library object and through the native path graphs take.

#include "Query/QueryTestFixture.h"
#include "Scatter/VoxelScatterChunkParameters.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Stamps/VoxelStampGraphParameters.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "UObject/UnrealType.h"

namespace
{
	class VoxelScatterFunctionLibraryTest : public FQueryTest
	{
	protected:
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		TUniquePtr<FVoxelGraphContext> Context;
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
			Library->Query = GraphQuery;
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			Consumer.Reset();
			Context.Reset();
			FQueryTest::TearDown();
		}

		FVoxelGraphParameters::FPointSetChunkBounds& SetChunk(const FVoxelBox& Bounds, const bool bTrack = true) const
		{
			FVoxelGraphParameters::FPointSetChunkBounds& Chunk = GraphQuery->AddParameter<FVoxelGraphParameters::FPointSetChunkBounds>();
			Chunk.ChunkBounds = Bounds;
			Chunk.bTrackExtendedBounds = bTrack;
			return Chunk;
		}

		// Calls the registered native implementation of Name with Inputs; the records, result last.
		TArray<FVoxelRuntimePinValue> CallNative(const TCHAR* Name, const TArray<FVoxelRuntimePinValue>& Inputs) const
		{
			UFunction* Function = UVoxelScatterFunctionLibrary::StaticClass()->FindFunctionByName(FName(Name));
			EXPECT_NE(Function, nullptr) << TCHAR_TO_UTF8(Name);
			const FVoxelNativeFunction Native = Function ? FVoxelNativeFunctionRegistration::FindImplementation(Function) : nullptr;
			EXPECT_NE(Native, nullptr) << TCHAR_TO_UTF8(Name);
			TArray<FVoxelRuntimePinValue> Records;
			if (!Native)
			{
				return Records;
			}
			int32 InputIndex = 0;
			for (TFieldIterator<FProperty> It(Function); It; ++It)
			{
				const FVoxelPinType Type = FVoxelPinType::MakeFromFunctionProperty(**It);
				Records.Add(FVoxelUtilities::IsFunctionInput(**It)
					? FVoxelFunctionCallArguments::MakeInput(Inputs[InputIndex++], Type)
					: FVoxelFunctionCallArguments::MakeOutput(Type));
			}
			EXPECT_EQ(InputIndex, Inputs.Num());
			TArray<FVoxelRuntimePinValue*> Pointers;
			for (FVoxelRuntimePinValue& Record : Records)
			{
				Pointers.Add(&Record);
			}
			Native(FVoxelFunctionCallContext(nullptr, GraphQuery), Pointers.GetData(), Pointers.Num());
			return Records;
		}
	};

	void ExpectBox(const FVoxelBox& Actual, const FVoxelBox& Expected, const char* What)
	{
		EXPECT_EQ(Actual.Min, Expected.Min) << What;
		EXPECT_EQ(Actual.Max, Expected.Max) << What;
	}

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
		Parameter.ExtendBounds(Around);
		ExpectBox(Library->GetScatterBounds(true), Around, "extended");
		ExpectBox(Library->GetScatterBounds(false), Chunk, "extended, not asked");

		const TArray<FVoxelRuntimePinValue> Records = CallNative(TEXT("GetScatterBounds"), {FVoxelRuntimePinValue::Make(true)});
		ASSERT_EQ(Records.Num(), 2);
		ExpectBox(Records[1].Get<FVoxelBox>(), Around, "native");
		EXPECT_EQ(Messages.Num(), 0);
	}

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
}
