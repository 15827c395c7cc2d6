/*
 * Pins down the text that compute nodes generate, the pins that nodes declare and the seeds that
 * MakeSeeds derives. Nodes are mostly created from their reflected struct alone, so tables can
 * pair a struct with its expected text. In that text a name in braces stands for the pin of that
 * name, and expectations are compared character for character, including line breaks and
 * semicolons. The template nodes are checked through the getters that map a value type to a
 * compute node, and MakeSeeds through its pin fixup and its hash.
 */
#include "Nodes/VoxelMiscComputeNodes.h"
#include "Nodes/VoxelNoiseNodes.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "Nodes/VoxelRandomNodes.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <gtest/gtest.h>

namespace
{
// Builds a default node from its struct and returns its code. Includes is passed through to the
// node, which may append to it, so a caller that reuses the array sees entries accumulate.
FString GetExpression(const UScriptStruct* Struct, TArray<FString>& Includes)
{
	return FVoxelUtilities::MakeSharedStruct<FVoxelComputeNode>(Struct)->GetExpression(Includes);
}

// "Name: Type" per pin in pin order, "*" after promotable pins.
FString DescribePins(FVoxelNode& Node)
{
	TArray<FString> Pins;
	for (const auto& It : Node.GetNameToPin())
	{
		// Outputs are marked with a leading "-> ", so the text shows direction as well as order,
		// type and promotability.
		Pins.Add(FString::Printf(TEXT("%s%s: %s%s"), It.Value->bIsInput ? TEXT("") : TEXT("-> "), *It.Key.ToString(), *It.Value->Type.ToString(), It.Value->IsPromotable() ? TEXT("*") : TEXT("")));
	}
	return FString::Join(Pins, TEXT(", "));
}

// Describes a freshly constructed node, thus its pins before any fixup or promotion.
FString DescribePins(const UScriptStruct* Struct)
{
	return DescribePins(*FVoxelUtilities::MakeSharedStruct<FVoxelNode>(Struct));
}
}

TEST(VoxelMathComputeNodeTest, Expressions)
{
	// Guards against bad operands are part of the expected text. Shifts clamp the amount to 0..31.
	// Integer division and the modulus nodes listed give 0 for a zero divisor. Float division by
	// zero gives BIG_NUMBER with the sign of A, or 1 when A is 0 too, while double division has no
	// such branch. The double modulus is floored, so -1 modulo 3 is -1 - (-1 * 3) = 2, whereas the
	// integer one uses %, which gives -1.
	const struct
	{
		const UScriptStruct* Struct;
		const TCHAR* Expression;
	} Cases[] = {
		{FVoxelComputeNode_LeftShift::StaticStruct(), TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {Value} << clamp({Shift}, 0, 31)")},
		{FVoxelComputeNode_RightShift::StaticStruct(), TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {Value} >> clamp({Shift}, 0, 31)")},
		{FVoxelComputeNode_Bitwise_And::StaticStruct(), TEXT("{ReturnValue} = {A} & {B}")},
		{FVoxelComputeNode_Bitwise_Or::StaticStruct(), TEXT("{ReturnValue} = {A} | {B}")},
		{FVoxelComputeNode_Bitwise_Xor::StaticStruct(), TEXT("{ReturnValue} = {A} ^ {B}")},
		{FVoxelComputeNode_Bitwise_Not::StaticStruct(), TEXT("{ReturnValue} = ~{A}")},
		{FVoxelComputeNode_BooleanNOT::StaticStruct(), TEXT("{ReturnValue} = !{A}")},
		{FVoxelComputeNode_BooleanNOR::StaticStruct(), TEXT("{ReturnValue} = !({A} || {B})")},
		{FVoxelComputeNode_BooleanXOR::StaticStruct(), TEXT("{ReturnValue} = {A} != {B}")},
		{FVoxelComputeNode_MakeQuaternion::StaticStruct(), TEXT("{ReturnValue} = MakeQuaternionFromEuler({Pitch}, {Yaw}, {Roll})")},
		{FVoxelComputeNode_BreakQuaternion::StaticStruct(), TEXT("MakeEulerFromQuaternion({Quat}, {Pitch}, {Yaw}, {Roll})")},
		{FVoxelComputeNode_MakeRotationFromY::StaticStruct(), TEXT("{ReturnValue} = MakeQuaternionFromY({Y})")},
		{FVoxelComputeNode_BilinearInterpolation::StaticStruct(), TEXT("{ReturnValue} = BilinearInterpolation({X0Y0}, {X1Y0}, {X0Y1}, {X1Y1}, {Alpha}.x, {Alpha}.y)")},
		{FVoxelComputeNode_DistanceToColor::StaticStruct(), TEXT("{Color} = GetDistanceFieldColor({Distance} / {Scale})")},
		{FVoxelComputeNode_IsFinite::StaticStruct(), TEXT("{ReturnValue} = IsFinite({Value})")},
		{FVoxelComputeNode_IsVoid::StaticStruct(), TEXT("{ReturnValue} = isnan({Value})")},
		{FVoxelComputeNode_ReplaceVoid::StaticStruct(), TEXT("{ReturnValue} = isnan({Value}) ? {Fallback} : {Value}")},
		{FVoxelComputeNode_Add_Int64::StaticStruct(), TEXT("{ReturnValue} = {A} + {B}")},
		{FVoxelComputeNode_Subtract_Double::StaticStruct(), TEXT("{ReturnValue} = {A} - {B}")},
		{FVoxelComputeNode_Multiply_Int32::StaticStruct(), TEXT("{ReturnValue} = {A} * {B}")},
		{FVoxelComputeNode_Divide_Float::StaticStruct(), TEXT("{ReturnValue} = {B} != 0.f ? {A} / {B} : {A} > 0.f ? BIG_NUMBER : {A} < 0.f ? -BIG_NUMBER : 1.f")},
		{FVoxelComputeNode_Divide_Double::StaticStruct(), TEXT("{ReturnValue} = {A} / {B}")},
		{FVoxelComputeNode_Divide_Int64::StaticStruct(), TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {B} != 0 ? {A} / {B} : 0")},
		{FVoxelComputeNode_Modulus_Double::StaticStruct(), TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {B} != 0 ? ({A} - floor({A} / {B}) * {B}) : 0")},
		{FVoxelComputeNode_Modulus_Int32::StaticStruct(), TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {B} != 0 ? {A} % {B} : 0")},
		{FVoxelComputeNode_Min_Float::StaticStruct(), TEXT("{ReturnValue} = min({A}, {B})")},
		{FVoxelComputeNode_Max_Int64::StaticStruct(), TEXT("{ReturnValue} = max({A}, {B})")},
		{FVoxelComputeNode_Abs_Int32::StaticStruct(), TEXT("{ReturnValue} = abs({Value})")},
		{FVoxelComputeNode_OneMinus_Float::StaticStruct(), TEXT("{ReturnValue} = 1 - {Value}")},
		{FVoxelComputeNode_Sign_Float::StaticStruct(), TEXT("{ReturnValue} = {Value} < 0.f ? -1.f : {Value} > 0.f ? 1.f : 0.f")},
		{FVoxelComputeNode_Sign_Double::StaticStruct(), TEXT("{ReturnValue} = {Value} < 0.d ? -1.d : {Value} > 0.f ? 1.d : 0.d")},
		{FVoxelComputeNode_Sign_Int64::StaticStruct(), TEXT("{ReturnValue} = {Value} < 0 ? -1 : {Value} > 0 ? 1 : 0")},
		{FVoxelComputeNode_MixSeeds::StaticStruct(), TEXT("{ReturnValue} = MurmurHash32(MurmurHash32({A}) ^ {B})")},
		{FVoxelComputeNode_RandFloat::StaticStruct(), TEXT("{ReturnValue} = RandRange({Seed}, {Range})")},
		{FVoxelComputeNode_RandomRotator::StaticStruct(), TEXT("{ReturnValue} = MakeQuaternionFromEuler(RandRange(MurmurHash32({Seed}, 0), {Pitch}), RandRange(MurmurHash32({Seed}, 1), {Yaw}), RandRange(MurmurHash32({Seed}, 2), {Roll}));")},
	};
	for (const auto& Case : Cases)
	{
		// A fresh array per case, so a stray include is blamed on the node that added it.
		TArray<FString> Includes;
		EXPECT_EQ(GetExpression(Case.Struct, Includes), Case.Expression) << TCHAR_TO_UTF8(*Case.Struct->GetName());
		EXPECT_TRUE(Includes.IsEmpty()) << TCHAR_TO_UTF8(*Case.Struct->GetName());
	}
}

TEST(VoxelMathComputeNodeTest, NoiseNodesAppendTheirIncludeAtEachCall)
{
	const UScriptStruct* NoiseNodes[] = {
		FVoxelComputeNode_PerlinNoise2D::StaticStruct(),
		FVoxelComputeNode_PerlinNoise3D::StaticStruct(),
		FVoxelComputeNode_CellularNoise2D::StaticStruct(),
		FVoxelComputeNode_CellularNoise3D::StaticStruct(),
		FVoxelComputeNode_TrueDistanceCellularNoise2D::StaticStruct(),
		FVoxelComputeNode_TrueDistanceCellularNoise3D::StaticStruct(),
		FVoxelComputeNode_SimplexNoise2D::StaticStruct(),
		FVoxelComputeNode_SimplexNoise3D::StaticStruct(),
		FVoxelComputeNode_ValueNoise2D::StaticStruct(),
		FVoxelComputeNode_ValueNoise3D::StaticStruct(),
	};
	for (const UScriptStruct* Struct : NoiseNodes)
	{
		const TSharedRef<FVoxelComputeNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelComputeNode>(Struct);
		// Starts non-empty to show that nodes append and leave existing entries alone.
		TArray<FString> Includes = {TEXT("Other.isph")};
		const FString Expression = Node->GetExpression(Includes);
		// The second call must return the same text and append the include again: the node does
		// not look for duplicates, hence the repeated entry below.
		EXPECT_EQ(Node->GetExpression(Includes), Expression);
		EXPECT_EQ(Includes, TArray<FString>({TEXT("Other.isph"), TEXT("VoxelNoiseNodesImpl.isph"), TEXT("VoxelNoiseNodesImpl.isph")})) << TCHAR_TO_UTF8(*Struct->GetName());
	}

	TArray<FString> Includes;
	// FeatureScale divides the position before sampling and Amplitude multiplies the result.
	// Includes keeps growing over these calls and is not checked again.
	EXPECT_EQ(GetExpression(FVoxelComputeNode_ValueNoise3D::StaticStruct(), Includes), TEXT("{Value} = GetValue3D({Seed}, {Position} / {FeatureScale}) * {Amplitude}"));
	EXPECT_EQ(GetExpression(FVoxelComputeNode_CellularNoise2D::StaticStruct(), Includes), TEXT("{Value} = GetCellularNoise2D({Seed}, {Position} / {FeatureScale}, {Jitter}) * {Amplitude}"));
	const FString TrueDistance = GetExpression(FVoxelComputeNode_TrueDistanceCellularNoise3D::StaticStruct(), Includes);
	TArray<FString> Statements;
	// Splitting drops empty pieces, so a semicolon at the end of the text would not add a tenth
	// statement.
	TrueDistance.ParseIntoArray(Statements, TEXT(";"));
	ASSERT_EQ(Statements.Num(), 9);
	EXPECT_EQ(Statements[0], TEXT("{Value} = GetTrueDistanceCellularNoise3D({Seed}, {Position} / {FeatureScale}, {Jitter}, &{CellPosition}, &{FirstNeighborPosition}, &{SecondNeighborPosition}, {SecondNeighborDistance}, &{ThirdNeighborPosition}, {ThirdNeighborDistance})"));
	// The first distance is taken before the amplitude is applied.
	EXPECT_EQ(Statements[2], TEXT("{FirstNeighborDistance} = {Value} * {FeatureScale}"));
	// The order matters because {Value} is overwritten here. With a raw value of 0.5, a
	// FeatureScale of 100 and an Amplitude of 10, the first distance is 50 and Value becomes 5;
	// the other way round the distance would come out as 500.
	EXPECT_EQ(Statements[7], TEXT("{Value} = {Value} * {Amplitude}"));
	// The noise was sampled at Position / FeatureScale, so the cell position is multiplied back
	// into the caller's units.
	EXPECT_EQ(Statements[8], TEXT("{CellPosition} = {CellPosition} * {FeatureScale}"));
}

TEST(VoxelMathComputeNodeTest, RandomVectorExpressionIsOneLineSwitch)
{
	TArray<FString> Includes;
	const FString Expression = GetExpression(FVoxelComputeNode_RandomVector::StaticStruct(), Includes);
	EXPECT_TRUE(Includes.IsEmpty());
	// The switch is written with tabs and no line breaks, so the fragments below can be matched as
	// contiguous text.
	EXPECT_FALSE(Expression.Contains(TEXT("\n")));
	EXPECT_TRUE(Expression.StartsWith(TEXT("switch ({Type}){default:{\tcheck(false);\t{ReturnValue}.x = 0.f;")));
	// Uniform draws once, from RangeX and the unmodified seed, and reuses that number for Y.
	EXPECT_TRUE(Expression.Contains(TEXT("case EVoxelRandomVectorType_Uniform:{\t{ReturnValue}.x = RandRange({Seed}, {RangeX});\t{ReturnValue}.y = {ReturnValue}.x;")));
	// LockXY draws X and copies it to Y, then draws Z from its own range. The hash keys 0 and 1
	// give the two draws different seeds. The closing braces make this the last case of the
	// switch.
	EXPECT_TRUE(Expression.Contains(TEXT("case EVoxelRandomVectorType_LockXY:{\t{ReturnValue}.x = RandRange(MurmurHash32({Seed}, 0), {RangeX});\t{ReturnValue}.y = {ReturnValue}.x;\t{ReturnValue}.z = RandRange(MurmurHash32({Seed}, 1), {RangeZ});\tbreak;}}")));
	EXPECT_TRUE(Expression.EndsWith(TEXT("\tbreak;}}")));
}

TEST(VoxelMathComputeNodeTest, Pins)
{
	// Covers one node for each of several value types. The asterisks are part of the expectation:
	// these pins must be promotable.
	const struct
	{
		const UScriptStruct* Struct;
		const TCHAR* Pins;
	} Cases[] = {
		{FVoxelComputeNode_LeftShift::StaticStruct(), TEXT("Value: Integer*, Shift: Integer*, -> ReturnValue: Integer*")},
		{FVoxelComputeNode_BooleanNOT::StaticStruct(), TEXT("A: Boolean*, -> ReturnValue: Boolean*")},
		{FVoxelComputeNode_Divide_Double::StaticStruct(), TEXT("A: Double*, B: Double*, -> ReturnValue: Double*")},
		{FVoxelComputeNode_Sign_Int64::StaticStruct(), TEXT("Value: Integer 64*, -> ReturnValue: Integer 64*")},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(DescribePins(Case.Struct), Case.Pins) << TCHAR_TO_UTF8(*DescribePins(Case.Struct));
	}

	// Noise pins are fixed buffers; the position input is marked as such.
	FVoxelComputeNode_TrueDistanceCellularNoise2D Noise;
	TArray<FName> Names;
	for (const auto& It : Noise.GetNameToPin())
	{
		Names.Add(It.Key);
		EXPECT_FALSE(It.Value->IsPromotable());
		EXPECT_TRUE(It.Value->Type.IsBuffer());
	}
	// Compared as ordered lists, so a reordered pin fails as well as a missing one.
	EXPECT_EQ(Names, TArray<FName>(FVoxelComputeNode_TrueDistanceCellularNoise2D::OwnPinNames.GetNames()));
	// The 2D noise takes a buffer of 2D vectors. The metadata flag is checked next on this pin,
	// and Amplitude serves as the counterexample without a flag.
	EXPECT_EQ(Noise.GetPin("Position").Type, FVoxelPinType::Make<FVector2D>().GetBufferType());
	EXPECT_EQ(Noise.GetPin("Position").Metadata, EVoxelPinMetadataFlags::PositionPin);
	EXPECT_EQ(Noise.GetPin("Seed").Type, FVoxelPinType::Make<FVoxelSeed>().GetBufferType());
	EXPECT_EQ(Noise.GetPin("Amplitude").Metadata, EVoxelPinMetadataFlags::None);

	// The random vector's ranges and type are uniform settings, its seed is promotable.
	FVoxelComputeNode_RandomVector Random;
	EXPECT_FALSE(Random.GetPin("RangeY").IsPromotable());
	// The type pin holds the bare enum and no buffer, in contrast to the noise pins above.
	EXPECT_EQ(Random.GetPin("Type").Type, FVoxelPinType::Make<EVoxelRandomVectorType>());
	EXPECT_TRUE(Random.GetPin("Seed").IsPromotable());
	EXPECT_EQ(Random.GetPin("ReturnValue").Type, FVoxelPinType::Make<FVector>());

	FVoxelTemplateNode_Add Add;
	// An operator template starts with two numbered inputs, and its types stay wildcards until
	// something sets them.
	EXPECT_EQ(DescribePins(Add), TEXT("Input_0: Wildcard*, Input_1: Wildcard*, -> Result: Wildcard*")) << TCHAR_TO_UTF8(*DescribePins(Add));
}

TEST(VoxelMathComputeNodeTest, TypedGetters)
{
	// The getters return the struct of the compute node for one value type.
	EXPECT_EQ(FVoxelTemplateNode_Divide().GetInt64ComputeNode(), FVoxelComputeNode_Divide_Int64::StaticStruct());
	EXPECT_EQ(FVoxelTemplateNode_Max().GetDoubleComputeNode(), FVoxelComputeNode_Max_Double::StaticStruct());
	EXPECT_EQ(FVoxelTemplateNode_Sign().GetInt32ComputeNode(), FVoxelComputeNode_Sign_Int32::StaticStruct());
	EXPECT_EQ(FVoxelTemplateNode_OneMinus().GetFloatComputeNode(), FVoxelComputeNode_OneMinus_Float::StaticStruct());
	// One-minus has no integer compute nodes, so these getters return null and a caller has to
	// handle that.
	EXPECT_EQ(FVoxelTemplateNode_OneMinus().GetInt32ComputeNode(), nullptr);
	EXPECT_EQ(FVoxelTemplateNode_OneMinus().GetInt64ComputeNode(), nullptr);
	// The shared base names no compute node of its own; concrete operators such as Divide supply
	// theirs.
	EXPECT_EQ(FVoxelTemplateNode_BinaryOperator().GetFloatComputeNode(), nullptr);
}

TEST(VoxelMathComputeNodeTest, MakeSeedsPins)
{
	FVoxelNode_MakeSeeds Node;
	// A new node has one output. The input Seed and the output Seed_0 are different names to the
	// engine, since the suffix is stored as a number.
	EXPECT_EQ(DescribePins(Node), TEXT("Seed: VoxelSeed*, -> Seed_0: VoxelSeed*"));

	Node.NumNewSeeds = 2;
	// Setting the count alone changes nothing; the pins follow when this is called.
	Node.FixupSeedPins();
	EXPECT_EQ(DescribePins(Node), TEXT("Seed: VoxelSeed*, -> Seed_0: VoxelSeed*, -> Seed_1: VoxelSeed*"));

	// After loading, the outputs follow the seed input's buffer-ness.
	Node.PromotePin(Node.GetPin("Seed"), FVoxelPinType::Make<FVoxelSeed>().GetBufferType());
	Node.PostSerialize();
	EXPECT_EQ(Node.GetPin("Seed_1").Type, FVoxelPinType::Make<FVoxelSeed>().GetBufferType());

	Node.NumNewSeeds = 0;
	Node.FixupSeedPins();
	// With no new seeds only the Seed input remains.
	EXPECT_EQ(Node.GetNameToPin().Num(), 1);

	// A damaged count is bounded (the compiled graph reports it).
	Node.NumNewSeeds = 1000000;
	Node.FixupSeedPins();
	// One input plus the limit on generated outputs.
	EXPECT_EQ(Node.GetNameToPin().Num(), 1 + GVoxelMaxGeneratedPins);
	// This number prints as Seed_ followed by the limit minus one, the last output there may be.
	EXPECT_TRUE(Node.FindPin(FName("Seed", GVoxelMaxGeneratedPins)));
}

TEST(VoxelMathComputeNodeTest, MakeSeedsDerivation)
{
	// Known answers: the low halves of fmix64((Index * 0x6D261E7F + 0xECAA0261) ^ Seed), the sum
	// and the xor taken in 32 bits and zero-extended, worked apart from the hash helpers.
	const struct
	{
		int32 Seed;
		int32 Index;
		uint32 Expected;
	} Known[] = {
		{0, 0, 0xEF73A6DEu},
		{77, 1, 0xDF33732Cu},
		{0, 1, 0xB4FDA031u},
		{1, 0, 0x33C525D1u},
		{-1, 0, 0x2F8410F5u},
		{-1, 3, 0x4ADA17C8u},
		{123456789, 2, 0x3F5033FAu},
	};
	for (const auto& Case : Known)
	{
		// Compared as unsigned, because several expected values do not fit a signed 32-bit
		// integer.
		EXPECT_EQ(uint32(FVoxelNode_MakeSeeds::MakeSeed(Case.Seed, Case.Index)), Case.Expected) << Case.Seed << " " << Case.Index;
	}
	// Repeats the derivation with the hash helper over more combinations. The fixed answers above
	// do not use the helper, so a change inside it cannot slip through both checks.
	for (const int32 Seed : {0, 1, -1, 123456789})
	{
		for (int32 Index = 0; Index < 4; Index++)
		{
			// Unsigned arithmetic wraps at 32 bits: for index 1 the sum 0x159D020E0 becomes
			// 0x59D020E0.
			const uint32 Key = uint32(Index) * 0x6D261E7Fu + 0xECAA0261u;
			// The seed is cast to 32 bits before widening. Seed -1 therefore contributes
			// 0xFFFFFFFF with a zero upper half; sign extension would give another hash.
			EXPECT_EQ(uint32(FVoxelNode_MakeSeeds::MakeSeed(Seed, Index)), uint32(FVoxelUtilities::MurmurHash64(uint64(Key ^ uint32(Seed))))) << Seed << " " << Index;
		}
		// Neighbouring outputs of one node must not share a seed.
		EXPECT_NE(FVoxelNode_MakeSeeds::MakeSeed(Seed, 0), FVoxelNode_MakeSeeds::MakeSeed(Seed, 1));
	}
}
