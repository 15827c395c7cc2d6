/*
 * Tests how a compute node prepares its inputs for its kernel and stores the outputs, using
 * kernels that record their calls. TKernelTask sets up one node with its context and query, Run
 * passes input values to RunKernel, and the tests then compare the global kernel record with the
 * query's value slots. The rule behind most tests is that an input holds either one element,
 * passed as a constant, or as many as the longest input; other lengths are reported and the kernel
 * is not called.
 */
#include "Nodes/VoxelComputeNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestKernels.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
	// Element i holds the value i. A length of 0 gives a valid but empty buffer, a length of 1 a
	// buffer holding 0.
	FVoxelRuntimePinValue MakeFloats(const int32 Num)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(float(Index)));
		}
		return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}

	// A runtime compute node of type T whose outputs go to slots 0, 1, ...
	template <typename T>
	struct TKernelTask
	{
		// Members are destroyed in reverse order, so the context goes before the node and the
		// environment it works with.
		FEmptyEnvironment Empty;
		T Node;
		TUniquePtr<FVoxelGraphContext> Context;
		FVoxelGraphQuery* Query = nullptr;

		TKernelTask()
		{
			FVoxelInputPinRefMap InputRefs;
			FVoxelOutputPinRefMap OutputRefs;
			// The pin maps are empty, as no compiler ran; the loop below fills in the types and
			// slots of the outputs by hand.
			Node.InitializeRuntimeNode(0, {}, InputRefs, OutputRefs);
			for (int32 Index = 0; Index < Node.ComputeOutputPinRefs.Num(); Index++)
			{
				FVoxelOutputPinRef& PinRef = Node.ComputeOutputPinRefs[Index];
				// The output named Uniform becomes a single float, the others float buffers, so
				// both ways of storing a result can be tested.
				PinRef.Type = PinRef.Name == TEXT("Uniform") ? FVoxelPinType::Make<float>() : FVoxelPinType::Make<float>().GetBufferType();
				PinRef.ValueSlotIndex = Index;
			}
			// The counts are set before the context and query are made, because the query's Values
			// are indexed by the slots numbered above.
			Empty.CompiledTerminalGraph.NumNodes = 1;
			Empty.CompiledTerminalGraph.NumPinValues = Node.ComputeOutputPinRefs.Num();
			Context = MakeUnique<FVoxelGraphContext>(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
			Query = &Context->MakeQuery();
			// The record is global, so it is cleared to keep calls from an earlier test out of
			// NumCalls.
			GetKernelRecord() = {};
		}

		void Run(const TArray<FVoxelRuntimePinValue>& Inputs)
		{
			// The pointers refer to the caller's array, which stays alive during the call; results
			// go to the query's Values.
			TArray<const FVoxelRuntimePinValue*> Pointers;
			for (const FVoxelRuntimePinValue& Input : Inputs)
			{
				Pointers.Add(&Input);
			}
			Node.RunKernel(*Query, Pointers);
		}
	};
}

TEST(VoxelKernelTaskTest, OneElementInputsArePassedAsConstants)
{
	TKernelTask<FVoxelRuntimeTestNode_Add3> Task;
	ASSERT_NE(Task.Node.Kernel, nullptr);
	// Kept in a local so that the buffers outlive Run and their addresses can be compared with the
	// recorded ones.
	const TArray<FVoxelRuntimePinValue> Inputs = {MakeFloats(1), MakeFloats(1000), MakeFloats(1000)};
	Task.Run(Inputs);
	const FKernelRecord& Record = GetKernelRecord();
	ASSERT_EQ(Record.NumCalls, 1);
	EXPECT_EQ(Record.Num, 1000);
	// Only the lowest bit is compared, as it is the one that marks an input as constant.
	EXPECT_EQ(Record.Inputs[0].bIsConstant & 1, 1);
	EXPECT_EQ(Record.Inputs[1].bIsConstant & 1, 0);
	// The kernel reads the input's own memory; no copy is made for a full-length buffer.
	EXPECT_EQ(Record.Inputs[1].Data, static_cast<const FVoxelTerminalBuffer*>(Inputs[1].GetBuffer())->GetRawData());
	const FVoxelBuffer* Result = Task.Query->Values[0].GetBuffer();
	ASSERT_TRUE(Result);
	EXPECT_EQ(Result->Num(), 1000);
	EXPECT_EQ(Task.Query->Values[0].GetType(), FVoxelPinType::Make<float>().GetBufferType());
}

TEST(VoxelKernelTaskTest, MismatchedLengthsReportAndWriteNothing)
{
	TKernelTask<FVoxelRuntimeTestNode_Add3> Task;
	FVoxelMessageRecorder Recorder;
	// 999 is neither 1 nor 1000, so it is refused. The one-element input would fit any length.
	Task.Run({MakeFloats(1000), MakeFloats(999), MakeFloats(1)});
	EXPECT_EQ(GetKernelRecord().NumCalls, 0);
	// The slot stays invalid, which sets an error apart from an empty result.
	EXPECT_FALSE(Task.Query->Values[0].IsValid());
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT("Inputs have different buffer sizes")));
}

TEST(VoxelKernelTaskTest, AnEmptyInputGivesEmptyOutputsWithoutAKernelCall)
{
	TKernelTask<FVoxelRuntimeTestNode_Add3> Task;
	// One empty input makes the whole result empty; the one-element buffer and the uniform value
	// do not raise the count to 1.
	Task.Run({MakeFloats(0), MakeFloats(1), FVoxelRuntimePinValue::Make(2.f)});
	EXPECT_EQ(GetKernelRecord().NumCalls, 0);
	const FVoxelBuffer* Result = Task.Query->Values[0].GetBuffer();
	// The output is still set to a valid buffer of length 0, so later nodes can go on with it.
	ASSERT_TRUE(Result);
	EXPECT_EQ(Result->Num(), 0);
}

TEST(VoxelKernelTaskTest, StructInputsGiveOneEntryPerComponent)
{
	TKernelTask<FVoxelRuntimeTestNode_VectorAndFloat> Task;
	FVoxelVectorBuffer Vectors;
	Vectors.Allocate(4);
	// Members of a struct buffer may differ in length. Here Z has one element while X and Y have
	// four, so Z alone must arrive as a constant.
	Vectors.Z = FVoxelFloatBuffer();
	Vectors.Z.Allocate(1);
	const TArray<FVoxelRuntimePinValue> Inputs = {FVoxelRuntimePinValue::Make(MoveTemp(Vectors)), FVoxelRuntimePinValue::Make(2.f)};
	Task.Run(Inputs);
	const FKernelRecord& Record = GetKernelRecord();
	ASSERT_EQ(Record.NumCalls, 1);
	EXPECT_EQ(Record.Num, 4);
	const FVoxelVectorBuffer& Vector = *static_cast<const FVoxelVectorBuffer*>(Inputs[0].GetBuffer());
	// X, Y and Z take entries 0 to 2, which moves the second pin to entry 3. Entries count
	// components, not pins.
	EXPECT_EQ(Record.Inputs[0].Data, Vector.X.GetRawData());
	EXPECT_EQ(Record.Inputs[1].Data, Vector.Y.GetRawData());
	EXPECT_EQ(Record.Inputs[2].Data, Vector.Z.GetRawData());
	EXPECT_EQ(Record.Inputs[2].bIsConstant & 1, 1);
	// The uniform float became a one-element constant buffer holding it.
	EXPECT_EQ(Record.Inputs[3].bIsConstant & 1, 1);
	EXPECT_EQ(*static_cast<const float*>(Record.Inputs[3].Data), 2.f);
	// A uniform output takes element 0; a buffer output the whole buffer.
	EXPECT_EQ(Task.Query->Values[0].Get<float>(), 0.f);
	EXPECT_EQ(Task.Query->Values[1].GetBuffer()->Num(), 4);
	EXPECT_EQ(Task.Query->Values[1].GetBuffer()->GetGeneric(3).Get<float>(), 4.f);
}

TEST(VoxelKernelTaskTest, AllUniformInputsComputeOneElement)
{
	TKernelTask<FVoxelRuntimeTestNode_VectorAndFloat> Task;
	Task.Run({FVoxelRuntimePinValue::Make(FVector(1, 2, 3)), FVoxelRuntimePinValue::Make(2.f)});
	// With nothing but single values the count is 1, not 0, so the kernel still runs.
	EXPECT_EQ(GetKernelRecord().Num, 1);
	EXPECT_EQ(Task.Query->Values[0].Get<float>(), 0.f);
	// The output type decides the form: a buffer output stays a buffer, even with one element.
	EXPECT_EQ(Task.Query->Values[1].GetBuffer()->Num(), 1);
}

// The members of a struct buffer are checked one by one: a Y shorter than X would be read past
// its end.
TEST(VoxelKernelTaskTest, EveryStructMemberHoldsOneOrNumElements)
{
	TKernelTask<FVoxelRuntimeTestNode_VectorAndFloat> Task;
	FVoxelMessageRecorder Recorder;
	FVoxelVectorBuffer Vectors;
	Vectors.Allocate(5);
	Vectors.Y = FVoxelFloatBuffer();
	// Y has 3 elements where X and Z have 5, which fits neither allowed length.
	Vectors.Y.Allocate(3);
	Task.Run({FVoxelRuntimePinValue::Make(MoveTemp(Vectors)), MakeFloats(1)});
	EXPECT_EQ(GetKernelRecord().NumCalls, 0);
	EXPECT_FALSE(Task.Query->Values[1].IsValid());
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT("Inputs have different buffer sizes")));

	// A first member of one element does not hide a longer one behind it.
	FVoxelVectorBuffer Short;
	// X and Y keep one element and Z gets four, so a count taken from the first member alone would
	// be 1.
	Short.Allocate(1);
	Short.Z = FVoxelFloatBuffer();
	Short.Z.Allocate(4);
	Task.Run({FVoxelRuntimePinValue::Make(MoveTemp(Short)), MakeFloats(4)});
	// The record was not cleared between the two runs, so a count of one also confirms that the
	// first made no call.
	EXPECT_EQ(GetKernelRecord().NumCalls, 1);
	EXPECT_EQ(GetKernelRecord().Num, 4);
	EXPECT_EQ(GetKernelRecord().Inputs[0].bIsConstant & 1, 1);
	EXPECT_EQ(GetKernelRecord().Inputs[2].bIsConstant & 1, 0);
}
