/*
 * Checks the random select at two levels: its static steps GetFraction and Pick directly, and the
 * whole node inside small graphs. A seed is hashed into a fraction from 0 up to but not including
 * 1, and Pick turns that fraction into an index, by running weight sums or evenly when there are
 * none. The graph helper evaluates once per output, so one call runs the node twice and reports a
 * problem twice. Values are multiples of ten, which lets a result be traced back to its index.
 */
#include "Nodes/VoxelNode_RandomSelect.h"
#include "Nodes/VoxelValueNodesTestGraph.h"
#include "PinTypes/VoxelSeed.h"
#include "Utilities/VoxelHashUtilities.h"

#include <gtest/gtest.h>

using namespace VoxelValueNodesTest;

namespace
{
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();

	struct FRandomSelect
	{
		FVoxelRuntimePinValue Result;
		FVoxelRuntimePinValue Index;
	};

	// Both outputs of a random select of Values by Weights (none when empty) for Seeds (a
	// uniform seed when it holds one).
	FRandomSelect RandomSelect(const TArray<float>& Values, const TArray<float>& Weights, const TArray<int32>& Seeds, FVoxelMessageRecorder& Recorder)
	{
		// Zero seeds also count as a buffer, so Seeds[0] below is read only when there is exactly
		// one. A buffer of one seed can't be asked for through this helper.
		const bool bBuffer = Seeds.Num() != 1;
		FRandomSelect Outputs;
		// A graph here has one output type, so Result and Index need a graph each. They agree
		// because both draw from the same seeds.
		for (const FName Output : {FName("Result"), FName("Index")})
		{
			const FVoxelPinType InnerType = Output == "Result" ? FloatType : FVoxelPinType::Make<int32>();
			FGraph Graph(bBuffer ? InnerType.GetBufferType() : InnerType);
			Graph.AddSource("Values", AsArray(MakeBuffer<FVoxelFloatBuffer>(Values)));
			Graph.AddSource("Weights", AsArray(MakeBuffer<FVoxelFloatBuffer>(Weights)));
			FVoxelSeedBuffer SeedBuffer;
			SeedBuffer.Allocate(Seeds.Num());
			for (int32 Index = 0; Index < Seeds.Num(); Index++)
			{
				SeedBuffer.Edit(Index) = FVoxelSeed(Seeds[Index]);
			}
			Graph.AddSource("Seeds", bBuffer ? FVoxelRuntimePinValue::Make(MoveTemp(SeedBuffer)) : FVoxelRuntimePinValue::Make(FVoxelSeed(Seeds[0])));
			Graph.AddNode<FVoxelNode_RandomSelect>("Random", [&](FVoxelNode_RandomSelect& Node)
			{
				Node.PromotePin(Node.GetPin("Values"), FloatType.GetBufferArrayType());
				// Result has the shape of the seed: one value for a uniform seed, a buffer
				// otherwise.
				Node.PromotePin(Node.GetPin("Result"), bBuffer ? FloatType.GetBufferType() : FloatType);
			});
			Graph.Link("Values", "Value", "Random", "Values");
			Graph.Link("Weights", "Value", "Random", "Weights");
			Graph.Link("Seeds", "Value", "Random", "Seed");
			Graph.Link("Random", Output);
			(Output == "Result" ? Outputs.Result : Outputs.Index) = Graph.Evaluate();
		}
		return Outputs;
	}

	TArray<int32> MakeSeeds(const int32 Num)
	{
		TArray<int32> Seeds;
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Spreads distinct seeds over both signs: index 0 gives -40000, index 5 gives -405 and
			// index 6 gives 7514.
			Seeds.Add(Index * 7919 - 40000);
		}
		return Seeds;
	}
}

TEST(VoxelRandomSelectNodeTest, TheDrawIsTheSeedHashedWithTheNodeName)
{
	// r = ((low 32 bits of fmix64((H * 0x6D261E7F + 0xECAA0261) ^ S)) >> 9 | 0x3F800000) - 1.
	const uint32 H = uint32(FVoxelUtilities::HashString(TEXT("RandomSelect")));
	for (const int32 Seed : {0, 1, -5, 123456789})
	{
		const uint32 Base = H * 0x6D261E7Fu + 0xECAA0261u;
		// The shift leaves 23 bits, which fill the mantissa; the OR sets the exponent of 1.0. The
		// float is thus in [1, 2), and taking 1 off gives [0, 1): all bits clear give exactly 0.
		const uint32 Bits = (uint32(FVoxelUtilities::MurmurHash64(uint64(Base ^ uint32(Seed)))) >> 9) | 0x3F800000u;
		float Expected;
		// Copies the bit pattern; a cast would convert the integer's value instead.
		FMemory::Memcpy(&Expected, &Bits, 4);
		EXPECT_EQ(FVoxelNode_RandomSelect::GetFraction(FVoxelSeed(Seed)), Expected - 1.f);
	}
}

TEST(VoxelRandomSelectNodeTest, PickNeverTakesAZeroWeight)
{
	// Running sums of {0, 1, 0}: a fraction of exactly 0 must not pick the zero weight first.
	const TArray<double> Sums = {0., 1., 1.};
	// The sum at index 0 is 0 and does not exceed the target 0; the first that does is at index 1.
	EXPECT_EQ(FVoxelNode_RandomSelect::Pick(0.f, 3, Sums), 1);
	EXPECT_EQ(FVoxelNode_RandomSelect::Pick(0.999f, 3, Sums), 1);
	// A zero total picks 0.
	EXPECT_EQ(FVoxelNode_RandomSelect::Pick(0.5f, 3, {0., 0., 0.}), 0);
	// Without weights: floor(N * r).
	EXPECT_EQ(FVoxelNode_RandomSelect::Pick(0.f, 4, {}), 0);
	// 4 * 0.2499 = 0.9996 floors to 0, while 4 * 0.25 = 1 is already the next index. 4 * 0.9999 =
	// 3.9996 stays at 3, inside the values.
	EXPECT_EQ(FVoxelNode_RandomSelect::Pick(0.2499f, 4, {}), 0);
	EXPECT_EQ(FVoxelNode_RandomSelect::Pick(0.25f, 4, {}), 1);
	EXPECT_EQ(FVoxelNode_RandomSelect::Pick(0.9999f, 4, {}), 3);
}

TEST(VoxelRandomSelectNodeTest, WeightsDecideThePick)
{
	FVoxelMessageRecorder Recorder;
	const TArray<int32> Seeds = MakeSeeds(200);
	struct FCase
	{
		TArray<float> Weights;
		// The index that every seed has to pick. At most one weight per case is above zero, so the
		// draw can't matter: {-1, 2, 0} acts as {0, 2, 0} and gives 1.
		int32 OnlyIndex;
	};
	// A negative weight counts as 0.
	const FCase Cases[] = {{{0.f, 1.f, 0.f}, 1}, {{0.f, 0.f, 1.f}, 2}, {{-1.f, 2.f, 0.f}, 1}, {{0.f, 0.f, 0.f}, 0}};
	for (const FCase& Case : Cases)
	{
		const FRandomSelect Outputs = RandomSelect({10.f, 20.f, 30.f}, Case.Weights, Seeds, Recorder);
		TArray<int32> Expected;
		Expected.Init(Case.OnlyIndex, Seeds.Num());
		EXPECT_EQ(Elements<int32>(Outputs.Index), Expected);
		EXPECT_EQ(Elements<float>(Outputs.Result)[0], 10.f * (Case.OnlyIndex + 1));
	}

	// Uniform: every index is reached, none outside the values; Result follows Index.
	const FRandomSelect Outputs = RandomSelect({10.f, 20.f, 30.f, 40.f}, {}, Seeds, Recorder);
	const TArray<int32> Indices = Elements<int32>(Outputs.Index);
	const TArray<float> Results = Elements<float>(Outputs.Result);
	ASSERT_EQ(Indices.Num(), Seeds.Num());
	// Both counts are asserted first because the loop indexes the two arrays together.
	ASSERT_EQ(Results.Num(), Seeds.Num());
	TSet<int32> Seen;
	for (int32 Element = 0; Element < Indices.Num(); Element++)
	{
		ASSERT_GE(Indices[Element], 0);
		ASSERT_LE(Indices[Element], 3);
		EXPECT_EQ(Results[Element], 10.f * (Indices[Element] + 1));
		Seen.Add(Indices[Element]);
	}
	// The seeds are fixed, so this outcome is the same on each run and not a matter of chance.
	EXPECT_EQ(Seen.Num(), 4);

	// One seed for the query: the same pick as that seed's element.
	const FRandomSelect Uniform = RandomSelect({10.f, 20.f, 30.f, 40.f}, {}, {Seeds[5]}, Recorder);
	EXPECT_FALSE(Uniform.Index.GetType().IsBuffer());
	EXPECT_EQ(Element<int32>(Uniform.Index), Indices[5]);
	EXPECT_EQ(Element<float>(Uniform.Result), Results[5]);
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

TEST(VoxelRandomSelectNodeTest, MismatchedWeightsAndNoValuesWriteNothing)
{
	FVoxelMessageRecorder Recorder;
	const FRandomSelect Mismatch = RandomSelect({10.f, 20.f, 30.f}, {1.f, 2.f}, MakeSeeds(3), Recorder);
	EXPECT_EQ(Elements<float>(Mismatch.Result), TArray<float>({0.f}));
	EXPECT_EQ(Elements<int32>(Mismatch.Index), TArray<int32>({0}));
	// One message from the Result graph and one from the Index graph.
	ASSERT_EQ(Recorder.Messages.Num(), 2);
	EXPECT_EQ(Recorder.Messages[0], TEXT("Values.Num=3 but Weights.Num=2"));

	const FRandomSelect UniformMismatch = RandomSelect({10.f, 20.f, 30.f}, {1.f, 2.f}, {4}, Recorder);
	EXPECT_EQ(Element<float>(UniformMismatch.Result), 0.f);
	// The recorder is shared by all calls here, so this is a running total: 2 + 2.
	EXPECT_EQ(Recorder.Messages.Num(), 4);

	// No values: a seed buffer gives empty outputs, a uniform seed the defaults.
	const FRandomSelect Empty = RandomSelect({}, {}, MakeSeeds(3), Recorder);
	EXPECT_TRUE(Elements<float>(Empty.Result).IsEmpty());
	EXPECT_TRUE(Elements<int32>(Empty.Index).IsEmpty());
	const FRandomSelect UniformEmpty = RandomSelect({}, {}, {4}, Recorder);
	EXPECT_EQ(Element<int32>(UniformEmpty.Index), 0);
	// Still 4: having no values is not reported.
	EXPECT_EQ(Recorder.Messages.Num(), 4);
}
