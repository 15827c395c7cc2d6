/*
 * Tests the compile-graph passes that insert function nodes on their own, and the function node
 * type those passes create. The fixture's Builder holds a description of the graph; Run translates
 * it into a fresh compile graph, applies one pass and keeps the messages, and the test then
 * inspects Graph. Nodes and links must therefore go into Builder before Run, and Graph is null
 * until then. The tests find the placed nodes by index, in the order they were added, and reach
 * generated nodes through the links of the pins they feed. The last test needs no graph and calls
 * the library function lookup from several threads at once.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelPositionSpace.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
// Passes that add nodes the user never placed: position and spline-key sources, buffer
// conversions.
class VoxelImplicitNodesTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraphBuilder Builder;
	TSharedPtr<FVoxelCompileGraph> Graph;
	TArray<FString> Messages;

	// The pass is a member function pointer, so one helper can drive any pass that takes no
	// arguments.
	void Run(void (FVoxelCompileGraph::*Pass)())
	{
		// Constructed before Translate, so messages from the translation count as well as those
		// from the pass.
		FVoxelMessageRecorder Recorder;
		Graph = Builder.Translate();
		(Graph.Get()->*Pass)();
		// Copied out because the recorder ends with this call, while the tests read Messages
		// afterwards.
		Messages = Recorder.Messages;
	}

	// Gives an empty string for a node of another kind or with no function set, so a name
	// comparison fails instead of dereferencing null.
	static FString FunctionName(const FVoxelCompileNode& Node)
	{
		const FVoxelNode_UFunction* Function = Node.GetVoxelNodeAs<FVoxelNode_UFunction>();
		return Function && Function->GetFunction() ? Function->GetFunction()->GetName() : FString();
	}

	// The node feeding Pin, which must have exactly one source.
	static FVoxelCompileNode& SourceOf(const FVoxelCompilePin& Pin)
	{
		// A gtest ASSERT only works in functions returning void, so a check guards the index
		// below.
		check(Pin.LinkedTo.Num() == 1);
		return Pin.LinkedTo[0]->GetNode();
	}

	// Names keep the order of Pins, so comparing the arrays tests the order of the pins as well as
	// their names.
	static TArray<FName> PinNames(const FVoxelCompileNode& Node)
	{
		TArray<FName> Names;
		for (const FVoxelCompilePin* Pin : Node.Pins)
		{
			Names.Add(Pin->Name);
		}
		return Names;
	}
};

TEST_F(VoxelImplicitNodesTest, UnlinkedPositionPinsGetPositionNodes)
{
	Builder.AddNode<FVoxelCompilerTestNode_Positions>("Node");
	Run(&FVoxelCompileGraph::FixPositionPins);
	EXPECT_TRUE(Messages.IsEmpty());
	// Two position nodes, one per handled pin.
	ASSERT_EQ(Graph->GetNodes().Num(), 3);
	// The placed node keeps index 0 after the pass.
	const FVoxelCompileNode& Node = *Graph->GetNodes()[0];

	const FVoxelCompileNode& Position3D = SourceOf(Node.GetPin("Position3D"));
	EXPECT_EQ(FunctionName(Position3D), TEXT("GetPosition3D"));
	EXPECT_EQ(PinNames(Position3D), TArray<FName>({"Space", "bFallbackTo2D", "ReturnValue"}));
	EXPECT_EQ(Position3D.GetPin("Space").DefaultValue, FVoxelPinValue::MakeEnum(StaticEnum<EVoxelPositionSpace>(), uint8(EVoxelPositionSpace::LocalSpace)));
	EXPECT_EQ(Position3D.GetPin("bFallbackTo2D").DefaultValue, FVoxelPinValue::Make(true));
	EXPECT_EQ(Position3D.GetPin("ReturnValue").Type, FVoxelPinType::Make<FVector>().GetBufferType());
	// The id derives from the consuming node: an id N gives N_GetPosition.
	EXPECT_EQ(Position3D.NodeRef.NodeId, FName(Node.NodeRef.NodeId.ToString() + TEXT("_GetPosition")));
	EXPECT_TRUE(Position3D.NodeRef.bIsGenerated);

	const FVoxelCompileNode& Position2D = SourceOf(Node.GetPin("Position2D"));
	EXPECT_EQ(FunctionName(Position2D), TEXT("GetPosition2D"));
	EXPECT_EQ(PinNames(Position2D), TArray<FName>({"Space", "ReturnValue"}));
	// Compares addresses: the two pins must not share one generated node.
	EXPECT_NE(&Position2D, &Position3D);

	// A type no position function gives, or no position bit: untouched.
	EXPECT_EQ(Node.GetPin("OddPosition").LinkedTo.Num(), 0);
	EXPECT_EQ(Node.GetPin("SplineKey").LinkedTo.Num(), 0);

	// Linked now: the pass adds nothing more.
	const int32 NumNodes = Graph->GetNodes().Num();
	// Called directly, because Run would translate Builder again and start from a graph without
	// the position nodes.
	Graph->FixPositionPins();
	EXPECT_EQ(Graph->GetNodes().Num(), NumNodes);
}

TEST_F(VoxelImplicitNodesTest, SplineKeyPinsStayAloneWithoutTheSplineLibrary)
{
	// The spline-stamp library belongs to a module this program does not link.
	ASSERT_EQ(FindObject<UClass>(nullptr, TEXT("/Script/Dized.VoxelSplineStampFunctionLibrary")), nullptr);
	Builder.AddNode<FVoxelCompilerTestNode_Positions>("Node");
	Run(&FVoxelCompileGraph::FixSplineKeyPins);
	EXPECT_TRUE(Messages.IsEmpty());
	ASSERT_EQ(Graph->GetNodes().Num(), 1);
	// Covers the position pins too, so this pass must leave those unlinked as well.
	for (const FVoxelCompilePin* Pin : Graph->GetNodes()[0]->Pins)
	{
		EXPECT_EQ(Pin->LinkedTo.Num(), 0) << TCHAR_TO_UTF8(*Pin->Name.ToString());
	}
}

TEST_F(VoxelImplicitNodesTest, UniformValuesFeedBuffersThroughOneConversionPerInput)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Uniform");
	Builder.AddNode<FVoxelCompilerTestNode_FloatBuffer>("First");
	Builder.AddNode<FVoxelCompilerTestNode_FloatBuffer>("Second");
	Builder.AddNode<FVoxelCompilerTestNode_FloatBuffer>("Buffered");
	Builder.Link("Uniform", "Value", "First", "A");
	Builder.Link("Uniform", "Value", "Second", "Required");
	// A buffer feeding a buffer is left alone.
	Builder.Link("First", "Value", "Buffered", "A");
	Run(&FVoxelCompileGraph::AddToBuffer);
	EXPECT_TRUE(Messages.IsEmpty());
	// Four placed nodes plus one conversion for each of the two links from the uniform float; the
	// link from First to Buffered adds none.
	ASSERT_EQ(Graph->GetNodes().Num(), 6);

	const FVoxelCompileNode& Uniform = *Graph->GetNodes()[0];
	const FVoxelCompileNode& First = *Graph->GetNodes()[1];
	const FVoxelCompileNode& Second = *Graph->GetNodes()[2];
	const FVoxelCompileNode& Buffered = *Graph->GetNodes()[3];
	EXPECT_EQ(&SourceOf(Buffered.GetPin("A")), &First);

	const FVoxelPinType Float = FVoxelPinType::Make<float>();
	const TPair<const FVoxelCompileNode*, FName> Cases[] = {{&First, "A"}, {&Second, "Required"}};
	for (const auto& [Consumer, PinName] : Cases)
	{
		const FVoxelCompileNode& Conversion = SourceOf(Consumer->GetPin(PinName));
		// A consumer id of First and pin A give First_A_ToBuffer; with the pin name in the id,
		// conversions for two pins of one node stay distinct.
		EXPECT_EQ(Conversion.NodeRef.NodeId, FName(Consumer->NodeRef.NodeId.ToString() + TEXT("_") + PinName.ToString() + TEXT("_ToBuffer")));
		EXPECT_TRUE(Conversion.NodeRef.bIsGenerated);
		EXPECT_EQ(FunctionName(Conversion), TEXT("ToBuffer"));
		// Stops the test here on a mismatch, since the lookups below need both pins to exist.
		ASSERT_EQ(PinNames(Conversion), TArray<FName>({"Value", "ReturnValue"}));
		EXPECT_EQ(Conversion.GetPin("Value").Type, Float);
		EXPECT_EQ(Conversion.GetPin("ReturnValue").Type, Float.GetBufferType());
		EXPECT_EQ(&SourceOf(Conversion.GetPin("Value")), &Uniform);
		// The function node's own pins follow the types.
		FVoxelNode& VoxelNode = *Conversion.VoxelNode;
		EXPECT_EQ(VoxelNode.GetPin("Value").Type, Float);
		EXPECT_EQ(VoxelNode.GetPin("ReturnValue").Type, Float.GetBufferType());
	}
	// The conversions take over both links. Had the direct links to First and Second stayed, this
	// would be 4.
	EXPECT_EQ(Uniform.GetPin("Value").LinkedTo.Num(), 2);
}

TEST_F(VoxelImplicitNodesTest, FunctionNodesDeclareTheParametersAsPins)
{
	Builder.AddNode<FVoxelCompilerTestNode_Positions>("Node");
	// The position pass serves here as a way to get a function node that is already set up.
	Run(&FVoxelCompileGraph::FixPositionPins);
	const FVoxelNode_UFunction* Function = SourceOf(Graph->GetNodes()[0]->GetPin("Position3D")).GetVoxelNodeAs<FVoxelNode_UFunction>();
	ASSERT_NE(Function, nullptr);
	// The lookups below use a copy, so the pins must also be present after the node is copied.
	FVoxelNode_UFunction Copy = *Function;
	const TSharedPtr<FVoxelPin> Space = Copy.FindPin("Space");
	const TSharedPtr<FVoxelPin> Fallback = Copy.FindPin("bFallbackTo2D");
	const TSharedPtr<FVoxelPin> Result = Copy.FindPin("ReturnValue");
	// Ends the test before a null pointer could be dereferenced below.
	ASSERT_TRUE(Space && Fallback && Result);
	EXPECT_TRUE(Space->bIsInput);
	EXPECT_FALSE(Space->IsPromotable());
	EXPECT_EQ(Space->Type, FVoxelPinType::MakeEnum(StaticEnum<EVoxelPositionSpace>()));
	EXPECT_EQ(Fallback->Type, FVoxelPinType::Make<bool>());
	EXPECT_FALSE(Result->bIsInput);
	// Buffers are promotable.
	EXPECT_TRUE(Result->IsPromotable());
}

TEST(VoxelFunctionNodeTest, LibraryFunctionsAreFoundOnceFromManyThreads)
{
	const UClass* Class = UVoxelPositionFunctionLibrary::StaticClass();
	// Found through reflection on the class itself, which gives a reference to hold the library
	// lookup against.
	UFunction* const Expected = Class->FindFunctionByName(FName(TEXT("GetPosition3D")), EIncludeSuperFlag::IncludeSuper);
	ASSERT_NE(Expected, nullptr);
	// Atomic because all eight threads add to it.
	std::atomic<int32> NumWrong{0};
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < 8; Thread++)
	{
		// Thread is captured by value since the loop changes it while earlier threads are still
		// running; the rest is shared by reference and outlives the threads through the joins
		// below.
		Threads.emplace_back([&, Thread]
		{
			for (int32 Index = 0; Index < 2000; Index++)
			{
				// Distinct missing names make the map grow while other threads read it.
				const FName Missing(*FString::Printf(TEXT("Missing_%d_%d"), Thread, Index));
				// The comparison binds tighter than +=, so each wrong answer adds 1. In all, 8
				// threads look up 2000 missing names each, 16000 different names.
				NumWrong += FVoxelNode_UFunction::FindLibraryFunction(Class, Missing) != nullptr;
				NumWrong += FVoxelNode_UFunction::FindLibraryFunction(Class, FName(TEXT("GetPosition3D"))) != Expected;
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		// Needed before NumWrong is read, and because destroying a thread that was not joined
		// terminates the program.
		Thread.join();
	}
	EXPECT_EQ(NumWrong.load(), 0);
}
}
