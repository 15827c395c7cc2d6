/*
 * Builds small voxel graphs around the advanced noise node, evaluates them, and compares the
 * output bit for bit with the noise kernel called directly. Both sides read the same setting
 * constants, and the seed is taken from the compiled node, so the two differ just where the node
 * prepares the kernel's octave records differently. Other tests feed buffers of unequal size and
 * expect one message and a one-element output, for the domain warp node as well.
 */
#include "Nodes/VoxelSpatialNodeTestGraph.h"
#include "Nodes/VoxelAdvancedNoiseNodes.h"
#include "Nodes/VoxelDomainWarpNodes.h"
#include "Kernels/VoxelNodeAdvancedNoiseKernels.h"
#include "Kernels/VoxelNodeDomainWarpKernels.h"
#include "PinTypes/VoxelSeed.h"

#include <gtest/gtest.h>

#include <bit>

using namespace VoxelSpatialNodeTest;

namespace
{
	using FOctaves = TArray<VoxelKernels::FOctave>;

	// MakeNoiseGraph writes these into the pins and CallNoiseKernel passes their addresses to the
	// kernel, so both must keep using the same five values or the bit comparison fails.
	constexpr float Amplitude = 2.f;
	constexpr float FeatureScale = 7.f;
	constexpr float Lacunarity = 1.9f;
	constexpr float Gain = 0.5f;
	constexpr float CellularJitter = 1.f;

	UEnum* OctaveTypeEnum()
	{
		return StaticEnum<EVoxelAdvancedNoiseOctaveType>();
	}

	// Noise over the 3D positions, its settings as unlinked pin defaults.
	FVoxelSerializedGraphBuilder MakeNoiseGraph(const int32 NumOctaves, const uint8 DefaultOctaveType)
	{
		// The builder is returned by value before anything is compiled, so a test can still add
		// array elements and links to Noise before it calls MakeEvaluator.
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.AddNode<FVoxelSpatialTestNode_Positions3D>("Positions");
		Builder.AddNode<FVoxelNode_AdvancedNoise3D>("Noise");
		Builder.Link("Positions", "Position", "Noise", "Position");
		Builder.Link("Noise", "Value", "Output", "Value");
		Builder.Input("Noise", "Amplitude").DefaultValue = FVoxelPinValue::Make(Amplitude);
		Builder.Input("Noise", "FeatureScale").DefaultValue = FVoxelPinValue::Make(FeatureScale);
		Builder.Input("Noise", "Lacunarity").DefaultValue = FVoxelPinValue::Make(Lacunarity);
		Builder.Input("Noise", "Gain").DefaultValue = FVoxelPinValue::Make(Gain);
		Builder.Input("Noise", "CellularJitter").DefaultValue = FVoxelPinValue::Make(CellularJitter);
		Builder.Input("Noise", "NumOctaves").DefaultValue = FVoxelPinValue::Make(NumOctaves);
		Builder.Input("Noise", "DefaultOctaveType").DefaultValue = FVoxelPinValue::MakeEnum(OctaveTypeEnum(), DefaultOctaveType);
		return Builder;
	}

	FOctaves MakeOctaves(const TArray<int32>& Types)
	{
		FOctaves Octaves;
		for (const int32 Type : Types)
		{
			// A constant strength of 1: the second field marks the strength as one value, the
			// third is that value, and the null pointer is where a per-position strength array
			// would go.
			Octaves.Add({Type, 1, 1.0f, nullptr});
		}
		return Octaves;
	}

	// What the kernel gives for the graph's settings and Octaves, called directly.
	TArray<float> CallNoiseKernel(const TArray<FVector>& Positions, const FOctaves& Octaves, const int32 Seed)
	{
		TArray<float> X, Y, Z;
		for (const FVector& Position : Positions)
		{
			X.Add(float(Position.X));
			Y.Add(float(Position.Y));
			Z.Add(float(Position.Z));
		}
		TArray<float> Result;
		Result.SetNumZeroed(Positions.Num());
		// The number after each pointer is 1 for a setting, which is a single float, and 0 for a
		// coordinate array with one element per position.
		VoxelNode_AdvancedNoise3D(X.GetData(), 0, Y.GetData(), 0, Z.GetData(), 0, &Amplitude, 1, &FeatureScale, 1, &Lacunarity, 1, &Gain, 1,
			&CellularJitter, 1, Octaves.GetData(), Octaves.Num(), Seed, Result.GetData(), Positions.Num());
		return Result;
	}

	int32 GetDefaultSeed(const FVoxelNodeEvaluator& Evaluator)
	{
		// Noise depends on the seed, so the direct kernel call must use the one the compiled node
		// holds on its unlinked seed pin.
		return FindCompiledNode<FVoxelNode_AdvancedNoise3D>(Evaluator).SeedPin.DefaultValue.Get<FVoxelSeed>().Seed;
	}

	void ExpectBitIdentical(const TArray<float>& Actual, const TArray<float>& Expected)
	{
		// A size mismatch returns from this helper before the loop could index past Expected; the
		// calling test carries on.
		ASSERT_EQ(Actual.Num(), Expected.Num());
		for (int32 Index = 0; Index < Actual.Num(); Index++)
		{
			// Comparing the bit patterns is stricter than comparing floats: 0 and -0 count as
			// different, and equal NaN patterns as equal.
			EXPECT_EQ(std::bit_cast<uint32>(Actual[Index]), std::bit_cast<uint32>(Expected[Index])) << "element " << Index;
		}
	}
}

// The octave records the node hands the kernel: its output is the kernel's for those records.
TEST(VoxelAdvancedNoiseNodeTest, OctaveCountsAndTypesBecomeTheKernelsRecords)
{
	struct FCase
	{
		const char* Name;
		int32 NumOctaves;
		uint8 DefaultOctaveType;
		TArray<uint8> OctaveTypes;
		// One type per octave the kernel should receive, so its length is also the expected octave
		// count after clamping.
		TArray<int32> ExpectedTypes;
	};
	TArray<int32> Types255;
	Types255.Init(6, 255);
	const FCase Cases[] = {
		{"zero octaves compute one", 0, 6, {}, {6}},
		{"negative octaves compute one", -5, 6, {}, {6}},
		{"1000 octaves compute 255", 1000, 6, {}, Types255},
		// Out-of-range elements are SmoothPerlin, Default the default type, octaves past the elements the default type.
		{"element types", 5, 7, {0, 12, 150, 200}, {0, 0, 0, 7, 7}},
		{"in-range elements are kept", 3, 0, {11, 3, 9}, {11, 3, 9}},
		{"a Default default type is SmoothPerlin", 2, 200, {200}, {0, 0}},
		{"an out-of-range default type is SmoothPerlin", 2, 40, {}, {0, 0}},
	};
	const TArray<FVector> Positions = MakeGrid(37);
	for (const FCase& Case : Cases)
	{
		FVoxelSerializedGraphBuilder Builder = MakeNoiseGraph(Case.NumOctaves, Case.DefaultOctaveType);
		for (const uint8 Type : Case.OctaveTypes)
		{
			// In the element types case, 0 is kept, 12 and 150 become 0, 200 takes the default 7,
			// and the fifth octave has no element and takes 7 too.
			AddArrayElement(Builder, "Noise", FVoxelNode_AdvancedNoise3D::OctaveTypePinName, FVoxelPinValue::MakeEnum(OctaveTypeEnum(), Type));
		}
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(Builder);
		ASSERT_TRUE(Evaluator.IsValid()) << Case.Name;

		FVoxelMessageRecorder Recorder;
		const TArray<float> Actual = VoxelRuntimeTest::ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Evaluator, Positions));
		EXPECT_TRUE(Recorder.Messages.IsEmpty()) << Case.Name;
		SCOPED_TRACE(Case.Name);
		ExpectBitIdentical(Actual, CallNoiseKernel(Positions, MakeOctaves(Case.ExpectedTypes), GetDefaultSeed(Evaluator)));
	}
}

// The types chosen above are not all alike: a wrong mapping would change the output.
TEST(VoxelAdvancedNoiseNodeTest, DifferentOctaveTypesGiveDifferentNoise)
{
	const TArray<FVector> Positions = MakeGrid(16);
	// The lists differ in the last two octaves alone, with positions and seed equal, so the types
	// must cause the difference.
	EXPECT_NE(CallNoiseKernel(Positions, MakeOctaves({0, 0, 0, 7, 7}), 3), CallNoiseKernel(Positions, MakeOctaves({0, 0, 0, 0, 0}), 3));
}

TEST(VoxelAdvancedNoiseNodeTest, OctaveStrengthsAreConstantPerElementOrASizeError)
{
	const TArray<FVector> Positions = MakeGrid(100);
	// Each entry of StrengthCounts adds one strength element: 1 leaves the pin at its constant
	// 0.25, another count links a ramp with that many values, starting at 0.5 and rising by 0.01.
	const auto MakeGraph = [](const int32 NumOctaves, const TArray<int32>& StrengthCounts)
	{
		FVoxelSerializedGraphBuilder Builder = MakeNoiseGraph(NumOctaves, 0);
		for (int32 Index = 0; Index < StrengthCounts.Num(); Index++)
		{
			const FVoxelSerializedPin& Pin = AddArrayElement(Builder, "Noise", FVoxelNode_AdvancedNoise3D::OctaveStrengthPinName, FVoxelPinValue::Make(0.25f));
			if (StrengthCounts[Index] == 1)
			{
				continue;
			}
			const FName Ramp(TEXT("Ramp"), Index + 1);
			Builder.AddNode<FVoxelSpatialTestNode_Ramp>(Ramp);
			FVoxelSpatialTestNode_Ramp& RampNode = EditNode<FVoxelSpatialTestNode_Ramp>(Builder, Ramp);
			RampNode.Num = StrengthCounts[Index];
			RampNode.Start = 0.5f;
			RampNode.Step = 0.01f;
			Builder.Link(Ramp, "Value", "Noise", Pin.PinName);
		}
		return MakeEvaluator<FVoxelRuntimeTestNode_Output>(Builder);
	};

	{
		const FVoxelNodeEvaluator Evaluator = MakeGraph(2, {1, 100});
		ASSERT_TRUE(Evaluator.IsValid());
		TArray<float> Strengths;
		for (int32 Index = 0; Index < 100; Index++)
		{
			// These must round exactly as the ramp's values do, since the results are compared by
			// bits; the last one is 0.5 + 0.01 * 99, about 1.49.
			Strengths.Add(0.5f + 0.01f * float(Index));
		}
		// The second record has the constant mark at 0 and points into Strengths, which must
		// therefore outlive the kernel call.
		const FOctaves Octaves = {{0, 1, 0.25f, nullptr}, {0, 0, 0.0f, Strengths.GetData()}};
		FVoxelMessageRecorder Recorder;
		ExpectBitIdentical(VoxelRuntimeTest::ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Evaluator, Positions)), CallNoiseKernel(Positions, Octaves, GetDefaultSeed(Evaluator)));
		EXPECT_TRUE(Recorder.Messages.IsEmpty());
	}
	{
		// Seven strengths for the second of two octaves over 100 positions.
		const FVoxelNodeEvaluator Evaluator = MakeGraph(2, {1, 7});
		ASSERT_TRUE(Evaluator.IsValid());
		FVoxelMessageRecorder Recorder;
		const FVoxelRuntimePinValue Value = EvaluateRaw<FVoxelRuntimeTestNode_Output>(Evaluator, Positions);
		ASSERT_EQ(Recorder.Messages.Num(), 1);
		EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
		// Left unset: the default of its type, one zero, not 100 values.
		EXPECT_EQ(VoxelRuntimeTest::ToArray(Value), TArray<float>({0.f}));
	}
	{
		// The same strengths for a third octave that one octave never reaches are ignored.
		const FVoxelNodeEvaluator Evaluator = MakeGraph(1, {1, 7});
		ASSERT_TRUE(Evaluator.IsValid());
		FVoxelMessageRecorder Recorder;
		// With NumOctaves 1 the kernel gets one record, from the 0.25 element; the ramp of seven
		// on the second element causes no size message.
		ExpectBitIdentical(VoxelRuntimeTest::ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Evaluator, Positions)),
			CallNoiseKernel(Positions, {{0, 1, 0.25f, nullptr}}, GetDefaultSeed(Evaluator)));
		EXPECT_TRUE(Recorder.Messages.IsEmpty());
	}
}

namespace
{
	// NodeType must have Position, Gain and Value pins, and OutputType a Value pin that takes what
	// the node gives. The function returns void because the ASSERT macros return from it.
	template <typename NodeType, typename OutputType>
	void ExpectGainMismatchIsReported()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<OutputType>("Output");
		Builder.AddNode<FVoxelSpatialTestNode_Positions3D>("Positions");
		Builder.AddNode<FVoxelSpatialTestNode_Ramp>("Gain");
		EditNode<FVoxelSpatialTestNode_Ramp>(Builder, "Gain").Num = 999;
		Builder.AddNode<NodeType>("Node");
		Builder.Link("Positions", "Position", "Node", "Position");
		Builder.Link("Gain", "Value", "Node", "Gain");
		Builder.Link("Node", "Value", "Output", "Value");
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator<OutputType>(Builder);
		ASSERT_TRUE(Evaluator.IsValid());

		FVoxelMessageRecorder Recorder;
		const FVoxelRuntimePinValue Value = EvaluateRaw<OutputType>(Evaluator, MakeGrid(1000));
		ASSERT_EQ(Recorder.Messages.Num(), 1);
		EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
		// Left unset: the default of its type, one element, not 1000.
		ASSERT_NE(Value.GetBuffer(), nullptr);
		EXPECT_EQ(Value.GetBuffer()->Num(), 1);
	}
}

// Gain of 999 elements against 1000 positions: the node reports and leaves its output unset.
TEST(VoxelAdvancedNoiseNodeTest, ABufferSizeMismatchReportsAndLeavesTheOutputUnset)
{
	ExpectGainMismatchIsReported<FVoxelNode_AdvancedNoise3D, FVoxelRuntimeTestNode_Output>();
	ExpectGainMismatchIsReported<FVoxelNode_DomainWarp3D, FVoxelSpatialTestNode_VectorOutput>();
}

// The position's components each count: one-element settings give the positions' count.
TEST(VoxelAdvancedNoiseNodeTest, OneElementSettingsFollowThePositions)
{
	// Three octaves of constant settings: just the position buffer has 100 elements, then 1, and
	// the output must follow it.
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(MakeNoiseGraph(3, 0));
	ASSERT_TRUE(Evaluator.IsValid());
	EXPECT_EQ(VoxelRuntimeTest::ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Evaluator, MakeGrid(100))).Num(), 100);
	EXPECT_EQ(VoxelRuntimeTest::ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Evaluator, MakeGrid(1))).Num(), 1);
}
