/*
 * Checks which option pins a select node makes for each index type, and which options it computes
 * at run time. Each option is fed by a node that adds its own hundred to X and records how many
 * positions it ran over. The result therefore shows which option an element took and where, and
 * the recorded runs show that options nobody chose were not computed. Those records are static and
 * shared by all graphs, so they have to be read before the next FSelectGraph is built.
 */
#include "Nodes/VoxelNode_Select.h"
#include "Nodes/VoxelValueNodesTestGraph.h"

#include <gtest/gtest.h>

using namespace VoxelValueNodesTest;

namespace
{
	const FVoxelPinType FloatBufferType = FVoxelPinType::Make<float>().GetBufferType();

	// The option pins of a select whose index is of IndexType, in pin order.
	TArray<FString> GetOptionNames(const FVoxelPinType& IndexType, const int32 NumIntegerOptions = 2, TArray<bool>* OutHidden = nullptr)
	{
		FVoxelNode_Select Node;
		Node.NumIntegerOptions = NumIntegerOptions;
		// The type is set first because FixupValuePins derives the option pins from it.
		Node.GetPin("Index").Type = IndexType;
		Node.FixupValuePins();
		TArray<FString> Names;
		for (const auto& It : Node.GetNameToPin())
		{
			// Leaves just the options: Result is an output, and Index is the selector itself.
			if (It.Value->bIsInput && It.Key != "Index")
			{
				Names.Add(It.Key.ToString());
				if (OutHidden)
				{
					OutHidden->Add(EnumHasAnyFlags(It.Value->Metadata, EVoxelPinMetadataFlags::HidePin));
				}
			}
		}
		return Names;
	}

	// Output <- Select(Index, options each X + 100 * (option + 1)), over Index.Num() positions.
	struct FSelectGraph
	{
		FGraph Graph{FloatBufferType};
		TArray<FName> Options;

		FSelectGraph(const FVoxelRuntimePinValue& Index, const int32 NumOptions)
		{
			Graph.AddSource("Index", Index);
			Graph.AddNode<FVoxelNode_Select>("Select", [&](FVoxelNode_Select& Node)
			{
				Node.NumIntegerOptions = NumOptions;
				Node.GetPin("Index").Type = Index.GetType();
				Node.PromotePin(Node.GetPin("Result"), FloatBufferType);
				// Makes the option pins, so it has to come after the index type and the count, and
				// before OptionPins is read.
				Node.FixupValuePins();
				for (const FVoxelInputPinRef& Option : Node.OptionPins)
				{
					Options.Add(Option.Name);
				}
			});
			Graph.Link("Index", "Value", "Select", "Index");
			// Three sources are enough for these tests, even when hundreds of option pins exist;
			// the rest stay unlinked. The Min covers selects with fewer options.
			for (int32 Option = 0; Option < FMath::Min(Options.Num(), 3); Option++)
			{
				const FName Name(FString::Printf(TEXT("Option%d"), Option));
				Graph.AddNode<FVoxelValueNodesTestNode_OffsetX>(Name, [&](FVoxelValueNodesTestNode_OffsetX& Node)
				{
					// Gives 100, 200 and 300, so 201 reads as option 1 at X = 1. The same number
					// is the key of the option's runs.
					Node.Offset = 100 * (Option + 1);
				});
				Graph.Link(Name, "X", "Select", Options[Option]);
			}
			Graph.Link("Select", "Result");
			// Drops what earlier graphs recorded, so GetRuns sees this graph's evaluations only.
			FVoxelValueNodesTestNode_OffsetX::Runs().Reset();
		}
		// The position counts each option ran over.
		static TArray<int32> GetRuns(const int32 Option)
		{
			// One entry per run. An option that never ran has no key, and FindRef then gives an
			// empty array.
			return FVoxelValueNodesTestNode_OffsetX::Runs().FindRef(100 * (Option + 1));
		}
	};
}

TEST(VoxelSelectNodesTest, OptionPinsFollowTheIndexType)
{
	EXPECT_EQ(GetOptionNames(FVoxelPinType::Make<bool>()), TArray<FString>({TEXT("False"), TEXT("True")}));
	EXPECT_EQ(GetOptionNames(FVoxelPinType::Make<bool>().GetBufferType()), TArray<FString>({TEXT("False"), TEXT("True")}));
	EXPECT_EQ(GetOptionNames(FVoxelPinType::Make<int32>(), 3), TArray<FString>({TEXT("Option_0"), TEXT("Option_1"), TEXT("Option_2")}));
	EXPECT_EQ(GetOptionNames(FVoxelPinType::Make<uint8>(), 1), TArray<FString>({TEXT("Option_0")}));
	// A negative count makes no options. Neither does an index type that can't select, such as
	// float or a wildcard.
	EXPECT_TRUE(GetOptionNames(FVoxelPinType::Make<int32>(), -4).IsEmpty());
	EXPECT_TRUE(GetOptionNames(FVoxelPinType::Make<float>()).IsEmpty());
	EXPECT_TRUE(GetOptionNames(FVoxelPinType::MakeWildcard()).IsEmpty());

	// Values 0, 1, 3: a hidden pin answers value 2.
	TArray<bool> Hidden;
	// The 2 is the integer option count, which has no effect here: the enum gives four pins, one
	// for each value from 0 to 3.
	const TArray<FString> EnumOptions = GetOptionNames(FVoxelPinType::MakeEnum(StaticEnum<EVoxelSelectTestEnum>()), 2, &Hidden);
	ASSERT_EQ(EnumOptions.Num(), 4);
	EXPECT_EQ(Hidden, TArray<bool>({false, false, true, false}));
	EXPECT_EQ(EnumOptions[0], StaticEnum<EVoxelSelectTestEnum>()->GetNameByValue(0).ToString());
	EXPECT_EQ(EnumOptions[3], StaticEnum<EVoxelSelectTestEnum>()->GetNameByValue(3).ToString());
	// Value 2 has no enumerator to be named after, so its pin takes the enum's own name with a
	// number.
	EXPECT_EQ(EnumOptions[2], FName(StaticEnum<EVoxelSelectTestEnum>()->GetFName(), 2).ToString());

	// Counts from saved data are bounded: a byte index reaches no further than 256 options.
	EXPECT_EQ(GetOptionNames(FVoxelPinType::Make<int32>(), 1000000).Num(), GVoxelMaxGeneratedPins);
	EXPECT_EQ(GetOptionNames(FVoxelPinType::MakeEnum(StaticEnum<EVoxelSelectTestFlags>())).Num(), GVoxelMaxGeneratedPins);
}

TEST(VoxelSelectNodesTest, ATooLargeOptionCountIsReportedWhenCompiled)
{
	// The count is cut down, but the graph still compiles and runs: elements 0 and 1 take options
	// 0 and 1 and give 100 + 0 and 200 + 1.
	FSelectGraph Select(MakeBuffer<FVoxelInt32Buffer>(TArray<int32>{0, 1}), 100000);
	EXPECT_EQ(Elements<float>(Select.Graph.Evaluate(2)), TArray<float>({100.f, 201.f}));
	const TArray<FString> Messages = Select.Graph.GetCompileMessages();
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].Contains(TEXT("too many options asked for: only the first 256 are made"))) << TCHAR_TO_UTF8(*Messages[0]);
}

TEST(VoxelSelectNodesTest, AUniformIndexComputesOnlyTheChosenOption)
{
	struct FCase
	{
		int32 Index;
		TArray<float> Expected;
		int32 ChosenOption;
	};
	// With three options, 3 and -1 are out of range. The result is then a single zero rather than
	// one per position, and -1 as ChosenOption matches no option, so none may have run.
	const FCase Cases[] = {{0, {100.f, 101.f}, 0}, {2, {300.f, 301.f}, 2}, {3, {0.f}, -1}, {-1, {0.f}, -1}};
	for (const FCase& Case : Cases)
	{
		FSelectGraph Select(FVoxelRuntimePinValue::Make(Case.Index), 3);
		EXPECT_EQ(Elements<float>(Select.Graph.Evaluate(2)), Case.Expected) << Case.Index;
		for (int32 Option = 0; Option < 3; Option++)
		{
			// {2} means one run over both positions; two runs of one position would read {1, 1}.
			EXPECT_EQ(FSelectGraph::GetRuns(Option), Option == Case.ChosenOption ? TArray<int32>({2}) : TArray<int32>()) << Case.Index << " " << Option;
		}
	}

	// A bool selects like an integer: true is option 1, hence 200 + X.
	FSelectGraph Select(FVoxelRuntimePinValue::Make(true), 2);
	EXPECT_EQ(Elements<float>(Select.Graph.Evaluate(2)), TArray<float>({200.f, 201.f}));
}

TEST(VoxelSelectNodesTest, APerElementIndexRunsEachOptionOverItsOwnElements)
{
	struct FCase
	{
		TArray<int32> Index;
		TArray<float> Expected;
		TArray<int32> Runs0;
		TArray<int32> Runs1;
	};
	// In the first row option 0 gets position 0, and option 1 gets positions 1 and 3 in one run.
	// The values 201 and 203 show that each element goes back to its own place; index 7 selects
	// nothing and leaves 0.
	const FCase Cases[] = {
		{{0, 1, 7, 1}, {100.f, 201.f, 0.f, 203.f}, {1}, {2}},
		// Out-of-range elements are zero even when the other elements all chose one option.
		{{0, 7, 0, 0}, {100.f, 0.f, 102.f, 103.f}, {3}, {}},
		// Every element chose option 1: it runs once over the whole query.
		{{1, 1, 1, 1}, {200.f, 201.f, 202.f, 203.f}, {}, {4}},
		{{7, -1, 2, 9}, {0.f, 0.f, 0.f, 0.f}, {}, {}},
		// One index for every element.
		{{1}, {200.f, 201.f, 202.f, 203.f}, {}, {4}},
	};
	for (const FCase& Case : Cases)
	{
		FSelectGraph Select(MakeBuffer<FVoxelInt32Buffer>(Case.Index), 2);
		EXPECT_EQ(Elements<float>(Select.Graph.Evaluate(4)), Case.Expected);
		EXPECT_EQ(FSelectGraph::GetRuns(0), Case.Runs0);
		EXPECT_EQ(FSelectGraph::GetRuns(1), Case.Runs1);
	}

	// Option 2 runs once over elements 0 and 2, giving 300 and 302; index 5 is past the last
	// option and gives 0.
	FSelectGraph Bytes(MakeBuffer<FVoxelByteBuffer>(TArray<uint8>{2, 0, 2, 5}), 3);
	EXPECT_EQ(Elements<float>(Bytes.Graph.Evaluate(4)), TArray<float>({300.f, 101.f, 302.f, 0.f}));
	EXPECT_EQ(FSelectGraph::GetRuns(2), TArray<int32>({2}));

	// False is the first option, so elements 1 and 2 give 101 and 102 from option 0.
	FSelectGraph Bools(MakeBuffer<FVoxelBoolBuffer>(TArray<bool>{true, false, false, true}), 2);
	EXPECT_EQ(Elements<float>(Bools.Graph.Evaluate(4)), TArray<float>({200.f, 101.f, 102.f, 203.f}));
	EXPECT_EQ(FSelectGraph::GetRuns(0), TArray<int32>({2}));
	EXPECT_EQ(FSelectGraph::GetRuns(1), TArray<int32>({2}));
}

TEST(VoxelSelectNodesTest, ABranchOfAWrongSizeIsReported)
{
	// Option 1 always gives three elements, whatever its share of the query.
	FGraph Graph(FloatBufferType);
	// Two of the four elements choose option 1, so its branch should give two values where the
	// linked source gives three.
	Graph.AddSource("Index", MakeBuffer<FVoxelInt32Buffer>(TArray<int32>{0, 1, 0, 1}));
	Graph.AddSource("Three", MakeBuffer<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f}));
	Graph.AddNode<FVoxelNode_Select>("Select", [&](FVoxelNode_Select& Node)
	{
		Node.GetPin("Index").Type = FVoxelPinType::Make<int32>().GetBufferType();
		Node.PromotePin(Node.GetPin("Result"), FloatBufferType);
		Node.FixupValuePins();
	});
	Graph.Link("Index", "Value", "Select", "Index");
	Graph.Link("Three", "Value", "Select", "Option_1");
	Graph.Input("Select", "Option_0").DefaultValue = FVoxelPinValue::Make(5.f);
	Graph.Link("Select", "Result");
	FVoxelMessageRecorder Recorder;
	// The whole result falls back to one zero; the elements that chose option 0 don't keep their
	// 5.
	EXPECT_EQ(Elements<float>(Graph.Evaluate(4)), TArray<float>({0.f}));
	// Asserted because Last() needs at least one message. Only the last one is compared, so
	// earlier ones don't matter.
	ASSERT_GE(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages.Last().EndsWith(TEXT(": Inputs have different buffer sizes"))) << TCHAR_TO_UTF8(*Recorder.Messages.Last());
}
