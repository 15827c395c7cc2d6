/*
 * Builds a small graph around the 3D domain warp node and checks its output against a direct call
 * of the kernel, or against a second graph that should give the same result. MakeWarpGraph sets up
 * the node, taking the gain either from the pin default or from a linked buffer, and
 * CallWarpKernel gives the reference values. Both read the constants below, so the two sides
 * differ just in the gain, normalisation, octave count and seed a test passes.
 */
#include "Nodes/VoxelSpatialNodeTestGraph.h"
#include "Nodes/VoxelDomainWarpNodes.h"
#include "Kernels/VoxelNodeDomainWarpKernels.h"
#include "PinTypes/VoxelSeed.h"

#include <gtest/gtest.h>

using namespace VoxelSpatialNodeTest;

namespace
{
	constexpr float Amplitude = 3.f;
	constexpr float FeatureScale = 11.f;
	// Small enough that 255 octaves keep the sample positions finite.
	constexpr float Lacunarity = 1.01f;
	constexpr float WeightedStrength = 0.25f;

	// A 3D warp of the positions; Gain a one-element default, or NumGains ones from a node.
	FVoxelSerializedGraphBuilder MakeWarpGraph(const int32 NumOctaves, const float Gain, const int32 NumGains = 0)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelSpatialTestNode_VectorOutput>("Output");
		Builder.AddNode<FVoxelSpatialTestNode_Positions3D>("Positions");
		Builder.AddNode<FVoxelNode_DomainWarp3D>("Warp");
		Builder.Link("Positions", "Position", "Warp", "Position");
		Builder.Link("Warp", "Value", "Output", "Value");
		Builder.Input("Warp", "Amplitude").DefaultValue = FVoxelPinValue::Make(Amplitude);
		Builder.Input("Warp", "FeatureScale").DefaultValue = FVoxelPinValue::Make(FeatureScale);
		Builder.Input("Warp", "Lacunarity").DefaultValue = FVoxelPinValue::Make(Lacunarity);
		Builder.Input("Warp", "Gain").DefaultValue = FVoxelPinValue::Make(Gain);
		Builder.Input("Warp", "WeightedStrength").DefaultValue = FVoxelPinValue::Make(WeightedStrength);
		Builder.Input("Warp", "NumOctaves").DefaultValue = FVoxelPinValue::Make(NumOctaves);
		// With a link the warp reads one gain per position instead of one for all, so NumGains has
		// to match the number of positions evaluated.
		if (NumGains > 0)
		{
			Builder.AddNode<FVoxelSpatialTestNode_Ramp>("Gains");
			FVoxelSpatialTestNode_Ramp& Gains = EditNode<FVoxelSpatialTestNode_Ramp>(Builder, "Gains");
			Gains.Num = NumGains;
			Gains.Start = Gain;
			Builder.Link("Gains", "Value", "Warp", "Gain");
		}
		return Builder;
	}

	// The kernel called directly with a one-element gain and the given normalisation.
	TArray<FVector> CallWarpKernel(const TArray<FVector>& Positions, const float Gain, const float Normalization, const int32 NumOctaves, const int32 Seed)
	{
		// The kernel takes each axis as its own float array, so the vectors are split here and put
		// together again after the call.
		TArray<float> X, Y, Z;
		for (const FVector& Position : Positions)
		{
			X.Add(float(Position.X));
			Y.Add(float(Position.Y));
			Z.Add(float(Position.Z));
		}
		TArray<float> OutX, OutY, OutZ;
		// The kernel writes through raw pointers, so the outputs need their full size first.
		OutX.SetNumZeroed(Positions.Num());
		OutY.SetNumZeroed(Positions.Num());
		OutZ.SetNumZeroed(Positions.Num());
		// The 0 after a position pointer marks an array with one value per element; the 1 after a
		// parameter pointer marks a single value used for all of them.
		VoxelNode_DomainWarp3D(X.GetData(), 0, Y.GetData(), 0, Z.GetData(), 0, &Amplitude, 1, &FeatureScale, 1, &Lacunarity, 1, &Gain, 1,
			&WeightedStrength, 1, Normalization, 1, NumOctaves, Seed, OutX.GetData(), OutY.GetData(), OutZ.GetData(), Positions.Num());
		TArray<FVector> Result;
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			Result.Add(FVector(OutX[Index], OutY[Index], OutZ[Index]));
		}
		return Result;
	}

	int32 GetDefaultSeed(const FVoxelNodeEvaluator& Evaluator)
	{
		// The graph never sets a seed, so the one the compiled node holds is read back; with
		// another seed the kernel would warp differently and the exact comparison would fail.
		return FindCompiledNode<FVoxelNode_DomainWarp3D>(Evaluator).SeedPin.DefaultValue.Get<FVoxelSeed>().Seed;
	}
}

// A one-element gain is summed once by the node, over the octaves the kernel runs.
TEST(VoxelDomainWarpNodeTest, AUniformGainPassesTheNormalisationOfTheClampedOctaves)
{
	// Normalization is one over the sum of the octave weights: three octaves at gain 0.5 give 1 +
	// 0.5 + 0.25 = 1.75. Zero octaves run as one, and 1000 run as 255, where a gain of 1 sums to
	// 255.
	struct FCase
	{
		int32 NumOctaves;
		float Gain;
		float Normalization;
		int32 KernelOctaves;
	};
	const FCase Cases[] = {
		{3, 0.5f, 1.f / 1.75f, 3},
		{1, 0.5f, 1.f, 1},
		{0, 0.5f, 1.f, 1},
		{1000, 1.f, 1.f / 255.f, 255},
	};
	const TArray<FVector> Positions = MakeGrid(33);
	for (const FCase& Case : Cases)
	{
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelSpatialTestNode_VectorOutput>(MakeWarpGraph(Case.NumOctaves, Case.Gain));
		ASSERT_TRUE(Evaluator.IsValid());
		FVoxelMessageRecorder Recorder;
		const TArray<FVector> Actual = ToArrayOf<FVector>(Evaluate<FVoxelSpatialTestNode_VectorOutput>(Evaluator, Positions));
		// Clamping the octave count is silent.
		EXPECT_TRUE(Recorder.Messages.IsEmpty());
		EXPECT_EQ(Actual, CallWarpKernel(Positions, Case.Gain, Case.Normalization, Case.KernelOctaves, GetDefaultSeed(Evaluator))) << Case.NumOctaves;
	}
	// The warp moves the positions, so a wrong normalisation cannot go unseen.
	EXPECT_NE(CallWarpKernel(Positions, 0.5f, 1.f / 1.75f, 3, 0), CallWarpKernel(Positions, 0.5f, 1.f, 3, 0));
}

// Above 255 octaves a one-element gain and a buffer of the same gain warp alike.
TEST(VoxelDomainWarpNodeTest, UniformAndPerElementGainsAgreeAboveTheOctaveLimit)
{
	const TArray<FVector> Positions = MakeGrid(20);
	for (const float Gain : {1.f, 0.5f})
	{
		// With gain 1, a path that summed 300 weights instead of 255 would scale the warp by 255 /
		// 300 = 0.85 and show up here. With gain 0.5 the sum is close to 2 for either count.
		const FVoxelNodeEvaluator Uniform = MakeEvaluator<FVoxelSpatialTestNode_VectorOutput>(MakeWarpGraph(300, Gain));
		const FVoxelNodeEvaluator PerElement = MakeEvaluator<FVoxelSpatialTestNode_VectorOutput>(MakeWarpGraph(300, Gain, Positions.Num()));
		ASSERT_TRUE(Uniform.IsValid() && PerElement.IsValid());
		const TArray<FVector> A = ToArrayOf<FVector>(Evaluate<FVoxelSpatialTestNode_VectorOutput>(Uniform, Positions));
		const TArray<FVector> B = ToArrayOf<FVector>(Evaluate<FVoxelSpatialTestNode_VectorOutput>(PerElement, Positions));
		ASSERT_EQ(A.Num(), Positions.Num());
		ASSERT_EQ(B.Num(), Positions.Num());
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			EXPECT_TRUE(A[Index].Equals(B[Index], 1e-3)) << Gain << " " << Index;
		}
	}
}

TEST(VoxelDomainWarpNodeTest, AZeroAmplitudeLeavesThePositions)
{
	FVoxelSerializedGraphBuilder Builder = MakeWarpGraph(4, 0.5f);
	// Replaces the amplitude MakeWarpGraph has set; the other parameters stay, so the noise is
	// still configured with four octaves.
	Builder.Input("Warp", "Amplitude").DefaultValue = FVoxelPinValue::Make(0.f);
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelSpatialTestNode_VectorOutput>(Builder);
	ASSERT_TRUE(Evaluator.IsValid());
	const TArray<FVector> Positions = MakeGrid(10);
	const TArray<FVector> Actual = ToArrayOf<FVector>(Evaluate<FVoxelSpatialTestNode_VectorOutput>(Evaluator, Positions));
	ASSERT_EQ(Actual.Num(), Positions.Num());
	for (int32 Index = 0; Index < Positions.Num(); Index++)
	{
		EXPECT_TRUE(Actual[Index].Equals(Positions[Index], 1e-4));
	}
}
