/*
 * Builds small graphs around one compute or template node, compiles them and compares the computed
 * values with results worked out by hand. A test fills a serialized graph builder, whose stored
 * pins must match the types of the live node, and links the node to an output node of the matching
 * value type. Evaluate then compiles the graph, sets the query positions and reads the output pin,
 * and ToArrayOf or ToArray unpacks the buffer. EvaluateOverX and EvaluateInt32 wrap that path for
 * nodes whose result pin is ReturnValue. The test of too many seeds walks the path by hand,
 * because it needs the compile messages of a graph that still runs.
 */
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelMathNodeTestTypes.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Nodes/VoxelMiscComputeNodes.h"
#include "Nodes/VoxelNoiseNodes.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "Nodes/VoxelRandomNodes.h"
#include "Startup/VoxelStartupFunctions.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
// The type given to each pin of the Add template when it is promoted.
const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();

// Copies the pin types of the serialized node's own node into its stored pins, giving stored
// inputs a default of their type when they have none.
void StorePinTypes(FVoxelSerializedGraphBuilder& Builder, const FName Name)
{
	// Node is the stored form and VoxelNode the live one. Pins are added or retyped here but not
	// removed, so a caller whose live node has lost or renamed pins must clear the stored ones
	// first.
	FVoxelSerializedNode& Node = Builder.Node(Name);
	FVoxelNode& VoxelNode = *Node.GetNode();
	for (const auto& It : VoxelNode.GetNameToPin())
	{
		TMap<FName, FVoxelSerializedPin>& Pins = It.Value->bIsInput ? Node.InputPins : Node.OutputPins;
		FVoxelSerializedPin* Pin = Pins.Find(It.Key);
		if (!Pin)
		{
			Pin = &FVoxelSerializedGraphBuilder::AddPin(Node, It.Key, It.Value->Type, It.Value->bIsInput);
		}
		// The type is overwritten even on a pin that was already stored, since a promotion may
		// have changed it on the live node.
		Pin->Type = It.Value->Type;
		// A valid default is kept, so calling this again does not undo a value the test has set.
		if (It.Value->bIsInput && Pin->Type.HasPinDefaultValue() && !Pin->DefaultValue.IsValid())
		{
			Pin->DefaultValue = FVoxelPinValue(Pin->Type.GetPinDefaultValueType());
		}
	}
}

// Gives pins of the node Name the types listed (a promotable pin carries its buffer-ness to the others).
void SetPinTypes(FVoxelSerializedGraphBuilder& Builder, const FName Name, const TArray<TPair<FName, FVoxelPinType>>& Types)
{
	FVoxelNode& VoxelNode = *Builder.Node(Name).GetNode();
	for (const auto& [PinName, Type] : Types)
	{
		// Promotions are applied in the order of the list, and each pin is looked up by name just
		// before its own, so it is found as the earlier promotions left it.
		VoxelNode.PromotePin(VoxelNode.GetPin(PinName), Type);
	}
	// Stored after the last promotion, because one promotion can retype other pins as well.
	StorePinTypes(Builder, Name);
}

// A compute node whose pins are all buffers, fed by the query's X where given.
template <typename T>
void AddBufferNode(FVoxelSerializedGraphBuilder& Builder, const FName Name)
{
	Builder.AddNode<T>(Name);
	FVoxelNode& VoxelNode = *Builder.Node(Name).GetNode();
	for (const auto& It : VoxelNode.GetNameToPin())
	{
		// One promotion is enough, as the promoted pin takes the others with it. Leaving the loop
		// at once also means the pin map is not walked further after the node has changed its
		// pins.
		if (It.Value->IsPromotable())
		{
			VoxelNode.PromotePin(*It.Value, It.Value->Type.GetBufferType());
			break;
		}
	}
	StorePinTypes(Builder, Name);
}

// Compiles the graph and returns what arrives at the ValuePin of its output node. OutputType must
// be the type of the one output node in the builder. Without positions given, the query has a
// single one at the origin, so uniform inputs give one element.
template <typename OutputType>
FVoxelRuntimePinValue Evaluate(const FVoxelSerializedGraphBuilder& Builder, const TArray<FVector>& Positions = {FVector(0)})
{
	// The compute-node kernels are registered by the start-up functions.
	FVoxelStartupFunctions::RunPhase0();
	UVoxelGraph& Graph = MakeGraph(Builder);
	// Created before the environment and the evaluator, so that it is listening while they are
	// made.
	FVoxelMessageRecorder Recorder;
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(OutputType::StaticStruct(), MakeEnvironment(Graph));
	if (!Evaluator.IsValid())
	{
		// Compile messages are fetched for a failed evaluator alone, to explain the failure. With
		// a valid evaluator the later check for an empty recorder therefore does not see them.
		for (const TSharedRef<FVoxelMessage>& Message : Graph.GetMainTerminalGraph().GetRuntime().CompileMessages)
		{
			Recorder.Messages.Add(Message->ToString());
		}
	}
	EXPECT_TRUE(Evaluator.IsValid()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("; ")));
	// EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used in one that returns
	// a value, so the early return is written out. The caller gets an empty value.
	if (!Evaluator.IsValid())
	{
		return {};
	}
	// The context has to stay alive while the query is read, since Query is a reference obtained
	// from it.
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// Positions go in before the read, because nodes such as the position node take their values
	// from this parameter.
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions(Positions));
	FVoxelRuntimePinValue Value = Evaluator.GetNode<OutputType>().ValuePin.GetSynchronous(Query);
	EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("; ")));
	return Value;
}

// Unpacks a buffer into an array that EXPECT_EQ can compare. Without a buffer the result is empty,
// so a failed evaluation shows up as a wrong count.
template <typename T>
TArray<T> ToArrayOf(const FVoxelRuntimePinValue& Value)
{
	TArray<T> Result;
	const FVoxelBuffer* Buffer = Value.GetBuffer();
	for (int32 Index = 0; Buffer && Index < Buffer->Num(); Index++)
	{
		Result.Add(Buffer->GetGeneric(Index).Get<T>());
	}
	return Result;
}

// Output <- Node(A <- X of the positions, B its default), all float buffers.
template <typename T>
TArray<float> EvaluateOverX(const FName APin, const TArray<float>& X, const TOptional<float> B = {})
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.AddNode<FVoxelRuntimeTestNode_PositionX>("X");
	AddBufferNode<T>(Builder, "Node");
	// B is left alone when not given, which lets nodes without such a pin, like the sign node, use
	// this helper.
	if (B)
	{
		// The default is a plain float even though the pin is a buffer, so every element of A
		// meets the same B.
		Builder.Input("Node", "B").DefaultValue = FVoxelPinValue::Make(*B);
	}
	Builder.Link("X", "X", "Node", APin);
	Builder.Link("Node", "ReturnValue", "Output", "Value");
	TArray<FVector> Positions;
	for (const float Value : X)
	{
		Positions.Add(FVector(Value, 0, 0));
	}
	return ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Builder, Positions));
}

// Int32Output <- Node(uniform A, B).
template <typename T>
int32 EvaluateInt32(const FName APin, const int32 A, const FName BPin, const int32 B)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelMathTestNode_Int32Output>("Output");
	Builder.AddNode<T>("Node");
	// No pin is promoted here: the inputs keep the types the node starts with, and the two
	// defaults below are single int32 values.
	StorePinTypes(Builder, "Node");
	Builder.Input("Node", APin).DefaultValue = FVoxelPinValue::Make(A);
	Builder.Input("Node", BPin).DefaultValue = FVoxelPinValue::Make(B);
	Builder.Link("Node", "ReturnValue", "Output", "Value");
	const TArray<int32> Values = ToArrayOf<int32>(Evaluate<FVoxelMathTestNode_Int32Output>(Builder));
	// Any count other than one gives -12345, which no test in this file expects, so a failed
	// evaluation cannot pass as a result.
	return Values.Num() == 1 ? Values[0] : -12345;
}

// Copies the bytes of the float, so that two values can be compared exactly and a failure prints
// the bit pattern.
uint32 Bits(const float Value)
{
	uint32 Result;
	FMemory::Memcpy(&Result, &Value, sizeof(Result));
	return Result;
}
}

TEST(VoxelMathNodeValueTest, FloatDivisionByZeroIsGuarded)
{
	// The four dividends cover a positive, a negative, a zero and a NaN numerator, all over zero.
	const TArray<float> Values = EvaluateOverX<FVoxelComputeNode_Divide_Float>("A", {1.f, -1.f, 0.f, std::numeric_limits<float>::quiet_NaN()}, 0.f);
	ASSERT_EQ(Values.Num(), 4);
	// The two patterns differ in the sign bit alone: the result takes the sign of A and stays
	// finite, where plain IEEE division would give an infinity.
	EXPECT_EQ(Bits(Values[0]), 0x7F7FC99Eu);
	EXPECT_EQ(Bits(Values[1]), 0xFF7FC99Eu);
	// 0 / 0 and NaN / 0 both give 1 and not NaN. EXPECT_EQ would fail on a NaN, as NaN equals
	// nothing.
	EXPECT_EQ(Values[2], 1.f);
	EXPECT_EQ(Values[3], 1.f);
	EXPECT_EQ(EvaluateOverX<FVoxelComputeNode_Divide_Float>("A", {7.f}, 2.f), TArray<float>({3.5f}));
}

// Pins down rounding, signs and zero divisors. For the float modulus by 3, -7 gives 2 because -7 =
// -3 * 3 + 2, while the integer one gives -1 because -7 = -2 * 3 - 1.
TEST(VoxelMathNodeValueTest, ModulusAndSign)
{
	// The float modulus has the sign of B, the integer one that of A.
	EXPECT_EQ(EvaluateOverX<FVoxelComputeNode_Modulus_Float>("A", {-7.f, 7.f, 5.5f}, 3.f), TArray<float>({2.f, 1.f, 2.5f}));
	// A zero divisor gives 0 in both the float and the integer modulus, with no NaN and no trap.
	EXPECT_EQ(EvaluateOverX<FVoxelComputeNode_Modulus_Float>("A", {7.f}, 0.f), TArray<float>({0.f}));
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_Modulus_Int32>("A", -7, "B", 3), -1);
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_Modulus_Int32>("A", 7, "B", 0), 0);
	// Integer division truncates towards zero: -3.5 becomes -3, not -4.
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_Divide_Int32>("A", -7, "B", 2), -3);

	// NaN counts as having no sign and gives 0. The result for -0 is compared with ==, which does
	// not tell -0 from 0.
	const TArray<float> Signs = EvaluateOverX<FVoxelComputeNode_Sign_Float>("Value", {std::numeric_limits<float>::quiet_NaN(), -3.5f, -0.f, 2.f});
	EXPECT_EQ(Signs, TArray<float>({0.f, -1.f, 0.f, 1.f}));
}

TEST(VoxelMathNodeValueTest, ShiftsClampTheirCount)
{
	// A count of 40 is taken as 31, which moves the 1 into the sign bit and gives MIN_int32. A
	// count wrapped modulo 32 would be 8 and give 256.
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_LeftShift>("Value", 1, "Shift", 40), MIN_int32);
	// A negative count is taken as 0, so the 5 comes back unchanged.
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_LeftShift>("Value", 5, "Shift", -3), 5);
	// The right shift keeps the sign: -8 becomes -4, and -1 stays -1 however far it is shifted.
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_RightShift>("Value", -8, "Shift", 1), -4);
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_RightShift>("Value", -1, "Shift", 100), -1);
	// 110 xor 011 is 101 in binary, so 6 and 3 give 5.
	EXPECT_EQ(EvaluateInt32<FVoxelComputeNode_Bitwise_Xor>("A", 6, "B", 3), 5);
}

// The template pass, compilation and the kernels together: Output <- Add(X, X, X).
TEST(VoxelMathNodeValueTest, AddTemplateOfThreeBuffers)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.AddNode<FVoxelRuntimeTestNode_PositionX>("X");
	Builder.AddNode<FVoxelTemplateNode_Add>("Add");
	// The array gets its third pin here. It must exist before SetPinTypes looks up Input_2 by
	// name.
	Builder.Node("Add").GetNode()->AddPinToArray("Input");
	SetPinTypes(Builder, "Add", {{"Input_0", FloatBuffer}, {"Input_1", FloatBuffer}, {"Input_2", FloatBuffer}, {"Result", FloatBuffer}});
	for (const TCHAR* Input : {TEXT("Input_0"), TEXT("Input_1"), TEXT("Input_2")})
	{
		Builder.Link("X", "X", "Add", Input);
	}
	Builder.Link("Add", "Result", "Output", "Value");
	// Two positions with X of 1 and -2 give 1 + 1 + 1 = 3 and -2 - 2 - 2 = -6, so a dropped or
	// doubled input would change both values.
	EXPECT_EQ(ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Builder, {FVector(1, 0, 0), FVector(-2, 0, 0)})), TArray<float>({3.f, -6.f}));
}

// Ranges of equal ends draw those ends whatever the seed; the type ties the components.
TEST(VoxelMathNodeValueTest, RandomVectorTypes)
{
	const struct
	{
		// Kept as a raw byte so that the table can also hold 3, which is not written as an
		// enumerator and is expected to give a zero vector.
		uint8 Type;
		FVector Expected;
	} Cases[] = {
		{uint8(EVoxelRandomVectorType::Uniform), FVector(1, 1, 1)},
		{uint8(EVoxelRandomVectorType::Free), FVector(1, 2, 3)},
		{uint8(EVoxelRandomVectorType::LockXY), FVector(1, 1, 3)},
		{3, FVector(0, 0, 0)},
	};
	// The ranges are fixed at 1, 2 and 3, so each component shows which range it came from.
	// Uniform uses X for all three, Free uses each range once, and LockXY gives Y the value of X
	// and leaves Z at 3.
	for (const auto& Case : Cases)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelMathTestNode_VectorOutput>("Output");
		AddBufferNode<FVoxelComputeNode_RandomVector>(Builder, "Random");
		Builder.Input("Random", "RangeX").DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(1.f, 1.f));
		Builder.Input("Random", "RangeY").DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(2.f, 2.f));
		Builder.Input("Random", "RangeZ").DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(3.f, 3.f));
		Builder.Input("Random", "Type").DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelRandomVectorType>(), Case.Type);
		Builder.Input("Random", "Seed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{TEXT("Forest")});
		Builder.Link("Random", "ReturnValue", "Output", "Value");
		// The type is cast to int32 for the failure text, since a uint8 would be printed as a
		// character.
		EXPECT_EQ(ToArrayOf<FVector>(Evaluate<FVoxelMathTestNode_VectorOutput>(Builder)), TArray<FVector>({Case.Expected})) << int32(Case.Type);
	}
}

// The template breaks its settings through the library function; default settings draw (1, 1, 1).
TEST(VoxelMathNodeValueTest, RandomVectorTemplateWithDefaultSettings)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelMathTestNode_VectorOutput>("Output");
	AddBufferNode<FVoxelTemplateNode_RandomVector>(Builder, "Random");
	Builder.Input("Random", "Seed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{TEXT("Forest")});
	Builder.Link("Random", "ReturnValue", "Output", "Value");
	// Opened before Evaluate, so it also covers the making of the graph, which happens before
	// Evaluate opens a recorder of its own.
	FVoxelMessageRecorder Recorder;
	EXPECT_EQ(ToArrayOf<FVector>(Evaluate<FVoxelMathTestNode_VectorOutput>(Builder)), TArray<FVector>({FVector(1, 1, 1)}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
}

// Reads the second of two derived seeds. Outputs are numbered from zero, so Seed_1 goes with index
// 1 of MakeSeed.
TEST(VoxelMathNodeValueTest, MakeSeedsOfASeedBuffer)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelMathTestNode_SeedOutput>("Output");
	Builder.AddNode<FVoxelNode_MakeSeeds>("Seeds");
	FVoxelNode_MakeSeeds& Node = static_cast<FVoxelNode_MakeSeeds&>(*Builder.Node("Seeds").GetNode());
	// The count is set on the live node first, because FixupSeedPins has to see it when it brings
	// the output pins into line.
	Node.NumNewSeeds = 2;
	Node.PromotePin(Node.GetPin("Seed"), FVoxelPinType::Make<FVoxelSeed>().GetBufferType());
	Node.FixupSeedPins();
	// Stored outputs from before the change are dropped, as StorePinTypes would leave old ones in
	// place. It then adds the current pins back.
	Builder.Node("Seeds").OutputPins.Reset();
	StorePinTypes(Builder, "Seeds");
	// Stored seeds are typed texts.
	Builder.Input("Seeds", "Seed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{TEXT("Forest")});
	Builder.Link("Seeds", "Seed_1", "Output", "Value");
	const TArray<FVoxelSeed> Seeds = ToArrayOf<FVoxelSeed>(Evaluate<FVoxelMathTestNode_SeedOutput>(Builder));
	ASSERT_EQ(Seeds.Num(), 1);
	// The expected seed comes from the node's own MakeSeed, so this checks the text conversion,
	// the index and the wiring and not particular hash values.
	EXPECT_EQ(Seeds[0].Seed, FVoxelNode_MakeSeeds::MakeSeed(FVoxelExposedSeed{TEXT("Forest")}.ToSeed().Seed, 1));
}

// A count of 5000 is cut to 256 with a message, while the graph stays usable. The outputs made are
// Seed_0 to Seed_255, so the highest one is linked.
TEST(VoxelMathNodeValueTest, TooManySeedsAreReportedByTheCompiledGraph)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelMathTestNode_SeedOutput>("Output");
	Builder.AddNode<FVoxelNode_MakeSeeds>("Seeds");
	FVoxelNode_MakeSeeds& Node = static_cast<FVoxelNode_MakeSeeds&>(*Builder.Node("Seeds").GetNode());
	Node.NumNewSeeds = 5000;
	Node.PromotePin(Node.GetPin("Seed"), FVoxelPinType::Make<FVoxelSeed>().GetBufferType());
	Node.FixupSeedPins();
	Builder.Node("Seeds").OutputPins.Reset();
	StorePinTypes(Builder, "Seeds");
	Builder.Input("Seeds", "Seed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{TEXT("Forest")});
	Builder.Link("Seeds", "Seed_255", "Output", "Value");

	// Evaluate is not used here, so the start-up functions that register the kernels must be run
	// by the test.
	FVoxelStartupFunctions::RunPhase0();
	UVoxelGraph& Graph = MakeGraph(Builder);
	FVoxelMessageRecorder Recorder;
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeEnvironment(Graph);
	// Messages caught live and those kept with the compiled graph are put in one list, so the test
	// passes whichever way the message is delivered.
	TArray<FString> Messages = Recorder.Messages;
	for (const TSharedRef<FVoxelMessage>& Message : Graph.GetMainTerminalGraph().GetRuntime().CompileMessages)
	{
		Messages.Add(Message->ToString());
	}
	// The end of the text is compared, which leaves the prefix in front of the colon open.
	EXPECT_TRUE(Messages.ContainsByPredicate([](const FString& Message) { return Message.EndsWith(TEXT(": NumNewSeeds is 5000: only the first 256 seeds are made")); }))
		<< TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("; ")));
	// The last seed made still computes.
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelMathTestNode_SeedOutput::StaticStruct(), Environment);
	ASSERT_TRUE(Evaluator.IsValid());
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	// No position parameter is added: the seed comes from a pin default and needs none.
	const TArray<FVoxelSeed> Seeds = ToArrayOf<FVoxelSeed>(Evaluator.GetNode<FVoxelMathTestNode_SeedOutput>().ValuePin.GetSynchronous(Context->MakeQuery()));
	ASSERT_EQ(Seeds.Num(), 1);
	EXPECT_EQ(Seeds[0].Seed, FVoxelNode_MakeSeeds::MakeSeed(FVoxelExposedSeed{TEXT("Forest")}.ToSeed().Seed, 255));
}
