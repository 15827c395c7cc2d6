/*
 * Checks a family of generated-looking compute nodes against one table, finding each struct by
 * name through reflection instead of naming its class. Every table row stands for two structs, one
 * per precision, whose names are put together from a prefix, the row's name and a suffix. One test
 * compares the shader text a node returns, the other its pin names, order and types. The expected
 * pin types are worked out from the row's name, so a new row has to follow the same naming pattern
 * as well as raise the expected row count.
 */
#include "Nodes/VoxelFloatMathNodes.h"
#include "Nodes/VoxelNearlyEqualNodes.h"
#include "Nodes/VoxelVectorNodes.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <gtest/gtest.h>

namespace
{
// The row "Sqrt" covers VoxelComputeNode_Sqrt_Float and VoxelComputeNode_Sqrt_Double. A "_2D" or
// "_3D" in the name is not just a label: it sets the vector size expected of the input pins.
struct FComputeNodeRow
{
	const TCHAR* Name;
	// Text expected from GetExpression, with pin names in braces. It is compared as a whole, so
	// spacing counts, and so does the lack of a semicolon at the end.
	const TCHAR* FloatExpression;
	// Null: the Float node's text.
	const TCHAR* DoubleExpression = nullptr;
};

// The float-math, nearly-equal and vector compute nodes, without their precision suffix.
const FComputeNodeRow GRows[] = {
	{TEXT("Frac"), TEXT("{ReturnValue} = {Value} - floor({Value})")},
	{TEXT("Sqrt"), TEXT("{ReturnValue} = sqrt({Value})")},
	{TEXT("Power"), TEXT("{ReturnValue} = pow(abs({Base}), {Exp})")},
	{TEXT("Sin"), TEXT("{ReturnValue} = sin({Value})")},
	{TEXT("SinDegrees"), TEXT("{ReturnValue} = sin(PI / 180.f * {Value})")},
	{TEXT("Cos"), TEXT("{ReturnValue} = cos({Value})")},
	{TEXT("CosDegrees"), TEXT("{ReturnValue} = cos(PI / 180.f * {Value})")},
	{TEXT("Tan"), TEXT("{ReturnValue} = tan({Value})")},
	{TEXT("TanDegrees"), TEXT("{ReturnValue} = tan(PI / 180.f * {Value})")},
	{TEXT("Asin"), TEXT("{ReturnValue} = asin({Value})")},
	{TEXT("AsinDegrees"), TEXT("{ReturnValue} = 180.f / PI * asin({Value})")},
	{TEXT("Acos"), TEXT("{ReturnValue} = acos({Value})")},
	{TEXT("AcosDegrees"), TEXT("{ReturnValue} = 180.f / PI * acos({Value})")},
	{TEXT("Atan"), TEXT("{ReturnValue} = atan({Value})")},
	{TEXT("AtanDegrees"), TEXT("{ReturnValue} = 180.f / PI * atan({Value})")},
	{TEXT("Atan2"), TEXT("{ReturnValue} = atan2({Y}, {X})")},
	{TEXT("Atan2Degrees"), TEXT("{ReturnValue} = 180.f / PI * atan2({Y}, {X})")},
	{TEXT("GetPI"), TEXT("{ReturnValue} = PI")},
	{TEXT("RadiansToDegrees"), TEXT("{ReturnValue} = {A} * (180.f / PI)")},
	{TEXT("DegreesToRadians"), TEXT("{ReturnValue} = {A} * (PI / 180.f)")},
	{TEXT("CrossProduct_2D"), TEXT("{ReturnValue} = {V1}.x * {V2}.y - {V1}.y * {V2}.x")},
	{TEXT("CrossProduct_3D"), TEXT("{ReturnValue} = cross({V1}, {V2})")},
	{TEXT("DotProduct_2D"), TEXT("{ReturnValue} = {V1}.x * {V2}.x + {V1}.y * {V2}.y")},
	{TEXT("DotProduct_3D"), TEXT("{ReturnValue} = {V1}.x * {V2}.x + {V1}.y * {V2}.y + {V1}.z * {V2}.z")},
	{TEXT("Normalize_2D"), TEXT("{ReturnValue} = normalize({Vector})")},
	{TEXT("Normalize_3D"), TEXT("{ReturnValue} = normalize({Vector})")},
	{TEXT("Length_2D"), TEXT("{ReturnValue} = length({Vector})")},
	{TEXT("Length_3D"), TEXT("{ReturnValue} = length({Vector})")},
	{TEXT("LengthXY_3D"), TEXT("{ReturnValue} = length(MakeFloat2({Vector}.x, {Vector}.y))")},
	{TEXT("Distance_2D"), TEXT("{ReturnValue} = distance({V1}, {V2})")},
	{TEXT("Distance_3D"), TEXT("{ReturnValue} = distance({V1}, {V2})")},
	{TEXT("Distance2D_3D"), TEXT("{ReturnValue} = distance(MakeFloat2({V1}.x, {V1}.y), MakeFloat2({V2}.x, {V2}.y))")},
	{TEXT("NormalToSlope_2D"), TEXT("const float3 Normalized = normalize(MakeFloat3({Normal}.x, {Normal}.y, 1));{Slope} = acos(Normalized.z) * (180.f / PI)"), TEXT("const double3 Normalized = normalize(MakeDouble3({Normal}.x, {Normal}.y, 1));{Slope} = acos(Normalized.z) * (180.f / PI)")},
	{TEXT("NormalToSlope_3D"), TEXT("const float3 Normalized = normalize({Normal});{Slope} = acos(Normalized.z) * (180.f / PI)"), TEXT("const double3 Normalized = normalize({Normal});{Slope} = acos(Normalized.z) * (180.f / PI)")},
	{TEXT("NearlyEqual"), TEXT("{ReturnValue} = abs({A} - {B}) <= {ErrorTolerance}")},
};

// Reflection names leave out the F of the C++ name. FindObject only finds what is already
// registered and returns null otherwise, so callers have to check the result before using it.
UScriptStruct* FindNodeStruct(const FString& Name)
{
	return FindObject<UScriptStruct>(nullptr, *(TEXT("/Script/VoxelGraph.") + Name));
}

// Every vector family type of one precision, by component count (1 to 3).
FVoxelPinType FamilyType(const bool bDouble, const int32 Dimension)
{
	// FVector2D and FVector stand for single precision here; double precision has structs of its
	// own. Any count other than 2 or 3 falls to the scalar.
	switch (Dimension)
	{
	case 2: return bDouble ? FVoxelPinType::Make<FVoxelDoubleVector2D>() : FVoxelPinType::Make<FVector2D>();
	case 3: return bDouble ? FVoxelPinType::Make<FVoxelDoubleVector>() : FVoxelPinType::Make<FVector>();
	default: return bDouble ? FVoxelPinType::Make<double>() : FVoxelPinType::Make<float>();
	}
}

TEST(VoxelMathComputeNodeTest, ExpressionsOfBothPrecisions)
{
	// Pins the table's size, so a row lost in an edit does not silently reduce the coverage. The
	// 35 rows make 70 structs.
	EXPECT_EQ(UE_ARRAY_COUNT(GRows), 35);
	for (const FComputeNodeRow& Row : GRows)
	{
		for (const bool bDouble : {false, true})
		{
			const FString Name = FString(TEXT("VoxelComputeNode_")) + Row.Name + (bDouble ? TEXT("_Double") : TEXT("_Float"));
			UScriptStruct* Struct = FindNodeStruct(Name);
			// The struct is dereferenced right after this, so a missing one ends the test here and
			// the rows after it are not reached.
			ASSERT_TRUE(Struct) << TCHAR_TO_UTF8(*Name);
			ASSERT_TRUE(Struct->IsChildOf(FVoxelComputeNode::StaticStruct()));
			const TSharedRef<FVoxelComputeNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelComputeNode>(Struct);
			EXPECT_EQ(Node->GetStruct(), Struct);
			TArray<FString> Includes;
			// The two NormalToSlope rows carry a text of their own for Double, because they
			// declare a local whose type is spelled out (float3 or double3). For "Sin" both
			// precisions must return the same text.
			EXPECT_EQ(Node->GetExpression(Includes), bDouble && Row.DoubleExpression ? Row.DoubleExpression : Row.FloatExpression) << TCHAR_TO_UTF8(*Name);
			// GetExpression can add shader includes through this array; the nodes in the table
			// must need none.
			EXPECT_TRUE(Includes.IsEmpty());
		}
	}
}

// Pins in the order of the pin-name constants, every one promotable, typed by the precision and,
// for vector nodes, the dimension in the name.
TEST(VoxelMathComputeNodeTest, PinsFollowTheNameAndThePrecision)
{
	for (const FComputeNodeRow& Row : GRows)
	{
		for (const bool bDouble : {false, true})
		{
			const FString Name = FString(TEXT("VoxelComputeNode_")) + Row.Name + (bDouble ? TEXT("_Double") : TEXT("_Float"));
			UScriptStruct* Struct = FindNodeStruct(Name);
			ASSERT_TRUE(Struct) << TCHAR_TO_UTF8(*Name);
			const TSharedRef<FVoxelNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelNode>(Struct);
			// The pin-name lists are keyed by the C++ name, so the F that the struct lookup leaves
			// out has to be put back: FVoxelComputeNode_Sqrt_Float.
			const FVoxelPinNameList* Names = FVoxelPinNameList::Find(FName(TEXT("F") + Name));
			ASSERT_TRUE(Names) << TCHAR_TO_UTF8(*Name);
			TArray<FName> PinNames;
			for (const auto& It : Node->GetNameToPin())
			{
				PinNames.Add(It.Key);
			}
			// Arrays compare element by element, so this checks the order of the pins as well as
			// their names.
			EXPECT_EQ(PinNames, TArray<FName>(Names->GetNames())) << TCHAR_TO_UTF8(*Name);

			const FString Op = Row.Name;
			// The underscore matters: "Distance2D_3D" contains "2D" but not "_2D", so it correctly
			// gets 3. Names with neither mark, such as "Atan2", take scalars.
			const int32 InputDimension = Op.Contains(TEXT("_2D")) ? 2 : Op.Contains(TEXT("_3D")) ? 3 : 1;
			// The 2D cross product is left out because it yields one number, x1 * y2 - y1 * x2.
			// "NormalToSlope" does not start with "Normalize", so it counts as scalar too.
			const bool bVectorResult = Op.StartsWith(TEXT("Normalize")) || Op == TEXT("CrossProduct_3D");
			const bool bBoolResult = Op == TEXT("NearlyEqual");
			for (const auto& It : Node->GetNameToPin())
			{
				const FVoxelPin& Pin = *It.Value;
				EXPECT_TRUE(Pin.IsPromotable()) << TCHAR_TO_UTF8(*Name);
				// The base type stays a wildcard even though the pin already has a concrete type,
				// the one compared below.
				EXPECT_TRUE(Pin.BaseType.IsWildcard());
				// For Length_3D_Float this gives an FVector input and a float output. For
				// NearlyEqual_Double the inputs, the tolerance among them, are double and the
				// output is bool whatever the precision.
				const FVoxelPinType Expected = Pin.bIsInput
					? FamilyType(bDouble, InputDimension)
					: bBoolResult ? FVoxelPinType::Make<bool>() : FamilyType(bDouble, bVectorResult ? InputDimension : 1);
				EXPECT_EQ(Pin.Type, Expected) << TCHAR_TO_UTF8(*(Name + TEXT(".") + It.Key.ToString()));
			}
		}
	}
}
}
