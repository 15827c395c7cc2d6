/*
 * Fixes the names, order and ownership of the voxel nodes' pin-name constants, so a changed
 * constant shows up as a failed comparison. Two tests walk every list from
 * FVoxelPinNameList::GetAll, one to compare totals and texts, the other to resolve each owner to a
 * reflected struct. The rest go by owner name through Find, or read the static constants of the
 * node types directly, to compare exact order, absence, and identity by address. The tests only
 * read the registered lists and pass no state to one another.
 */
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "Nodes/VoxelAdvancedNoiseNodes.h"
#include "Nodes/VoxelFloatMathNodes.h"
#include "Nodes/VoxelMiscComputeNodes.h"
#include "Nodes/VoxelNoiseNodes.h"
#include "UObject/Class.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
	// Converts an owner's list to strings in list order. FName equality ignores case while
	// std::string equality does not, so comparing the result also checks the spelling.
	std::vector<std::string> NamesOf(const char* Owner)
	{
		const FVoxelPinNameList* List = FVoxelPinNameList::Find(FName(Owner));
		if (!List)
		{
			// A marker instead of an empty vector keeps an owner that has no list apart from one
			// whose list is empty.
			return { "<no list>" };
		}
		std::vector<std::string> Names;
		for (const FName Name : List->GetNames())
		{
			Names.push_back(TCHAR_TO_UTF8(*Name.ToString()));
		}
		return Names;
	}
}

TEST(VoxelNodePinNames, CountsAndTexts)
{
	int32 NumConstants = 0;
	std::map<std::string, int32> TextToCount;
	std::set<std::string> Owners;
	for (const FVoxelPinNameList* List : FVoxelPinNameList::GetAll())
	{
		// The std::string copy is needed because the buffer behind TCHAR_TO_UTF8 lives only until
		// the end of the statement.
		const std::string Owner = TCHAR_TO_UTF8(*List->GetOwnerName().ToString());
		EXPECT_TRUE(Owners.insert(Owner).second) << Owner << " listed twice";

		// Renewed for each list: two owners may share a text such as Seed, but one owner may not
		// hold it twice.
		std::set<std::string> OwnTexts;
		for (const FName Name : List->GetNames())
		{
			const std::string Text = TCHAR_TO_UTF8(*Name.ToString());
			EXPECT_TRUE(OwnTexts.insert(Text).second) << Owner << " repeats " << Text;
			TextToCount[Text]++;
			NumConstants++;
		}
	}
	// Both totals move with the node set. A new node type with three names of its own makes them
	// 260 and 753, and the tables below change too if a text is new or is one of the counted ones.
	EXPECT_EQ(Owners.size(), 259u);
	EXPECT_EQ(NumConstants, 750);

	// Must stay in the byte order of std::string, because Found is read from a std::map. Capitals
	// sort before small letters, so InMax and InMin come before Index.
	const std::vector<std::string> Texts = { "A", "Alpha", "Amplitude", "Array", "B", "Base", "CellPosition", "CellularJitter",
		"Clamp", "Color", "Condition", "Data", "Default", "DefaultOctaveType", "DisplayName", "Distance", "Error", "ErrorTolerance",
		"Exp", "Fallback", "FeatureScale", "FirstNeighborDistance", "FirstNeighborPosition", "Gain", "Gradient", "Granularity", "In",
		"InMax", "InMin", "Index", "Input", "InputPin", "InterpolationType", "IsReadOnly", "IsVisible", "Item", "Jitter",
		"Lacunarity", "Max", "Min", "Name", "Names", "Normal", "Normalize", "NumOctaves", "Object", "OctaveStrength", "OctaveType", "Out",
		"OutData", "OutMax", "OutMin", "OutValue", "OutputPin", "Pitch", "Position", "Preview", "Quat", "Range", "RangeX", "RangeY",
		"RangeZ", "Result", "ReturnValue", "Roll", "Scale", "SecondNeighborDistance", "SecondNeighborPosition", "Seed", "Settings",
		"Shift", "Slope", "Steps", "Struct", "ThirdNeighborDistance", "ThirdNeighborPosition", "Type", "V1", "V2", "Value", "Values", "Vector", "WeightedStrength",
		"Weights", "X", "X0Y0", "X0Y1", "X1Y0", "X1Y1", "Y", "Yaw", "Z" };
	std::vector<std::string> Found;
	for (const auto& Pair : TextToCount)
	{
		Found.push_back(Pair.first);
	}
	EXPECT_EQ(Found, Texts);

	// These nine counts add up to 523 of the 750 constants; the remaining 227 are covered by the
	// total and the text list.
	const std::pair<const char*, int32> Counts[] = {
		{ "ReturnValue", 195 }, { "Value", 108 }, { "A", 74 }, { "B", 65 }, { "Seed", 20 }, { "Result", 18 },
		{ "Position", 15 }, { "Amplitude", 14 }, { "FeatureScale", 14 },
	};
	for (const auto& [Text, Count] : Counts)
	{
		// The operator adds a zero entry for an unknown text, which then fails as a count of 0.
		// Found is already built by now, so the extra entry does no harm.
		EXPECT_EQ(TextToCount[Text], Count) << Text;
	}
}

TEST(VoxelNodePinNames, EveryOwnerIsARegisteredNode)
{
	for (const FVoxelPinNameList* List : FVoxelPinNameList::GetAll())
	{
		const FString Owner = List->GetOwnerName().ToString();
		SCOPED_TRACE(TCHAR_TO_UTF8(*Owner));
		ASSERT_TRUE(Owner.StartsWith(TEXT("F")));
		// Reflected struct names lack the C++ prefix F, so FVoxelNode_RandomSelect is looked up as
		// /Script/VoxelGraph.VoxelNode_RandomSelect.
		const UScriptStruct* Struct = FindObject<UScriptStruct>(nullptr, *(TEXT("/Script/VoxelGraph.") + Owner.RightChop(1)));
		// Fatal because the next line dereferences Struct; the first owner that fails ends the
		// test.
		ASSERT_NE(Struct, nullptr);
		EXPECT_TRUE(Struct->IsChildOf(FVoxelNode::StaticStruct()));
	}
}

TEST(VoxelNodePinNames, PerNodeOrder)
{
	// Each row gives the complete list in order. The vectors are compared whole, so an extra,
	// absent or swapped name fails the row.
	const struct
	{
		const char* Owner;
		std::vector<std::string> Names;
	} Cases[] = {
		{ "FVoxelNode_AdvancedNoise3D", { "Position", "Amplitude", "FeatureScale", "Lacunarity", "Gain", "CellularJitter", "NumOctaves",
			"Seed", "DefaultOctaveType", "OctaveType", "OctaveStrength", "Value" } },
		// The most names of any node.
		{ "FVoxelComputeNode_TrueDistanceCellularNoise2D", { "Position", "Amplitude", "FeatureScale", "Jitter", "Seed", "Value",
			"CellPosition", "FirstNeighborPosition", "FirstNeighborDistance", "SecondNeighborPosition", "SecondNeighborDistance",
			"ThirdNeighborPosition", "ThirdNeighborDistance" } },
		{ "FVoxelComputeNode_BreakQuaternion", { "Quat", "Roll", "Pitch", "Yaw" } },
		{ "FVoxelComputeNode_GetPI_Float", { "ReturnValue" } },
		{ "FVoxelTemplateNode_GetPI", { "ReturnValue" } },
		// The template node names its input A; its compute nodes say Value.
		{ "FVoxelTemplateNode_Frac", { "A", "ReturnValue" } },
		{ "FVoxelComputeNode_Frac_Double", { "Value", "ReturnValue" } },
		{ "FVoxelTemplateNode_RadiansToDegrees", { "A", "ReturnValue" } },
		{ "FVoxelComputeNode_DegreesToRadians_Float", { "A", "ReturnValue" } },
		{ "FVoxelTemplateNode_Atan2Degrees", { "Y", "X", "ReturnValue" } },
		{ "FVoxelComputeNode_Power_Double", { "Base", "Exp", "ReturnValue" } },
		// Template bases say Result, their compute nodes ReturnValue.
		{ "FVoxelTemplateNode_CompareBase", { "A", "B", "Result" } },
		{ "FVoxelComputeNode_GreaterEqual_Int64", { "A", "B", "ReturnValue" } },
		{ "FVoxelTemplateNode_MappedClampBase", { "InMin", "InMax", "OutMin", "OutMax" } },
		{ "FVoxelComputeNode_MappedRangeValueUnclamped_Double", { "Value", "InMin", "InMax", "OutMin", "OutMax", "ReturnValue" } },
		{ "FVoxelTemplateNode_Interpolate", { "InterpolationType", "A", "B", "Alpha", "Exp", "Steps", "Result" } },
		{ "FVoxelComputeNode_Interpolate", { "InterpolationType", "A", "B", "Alpha", "Exp", "Steps", "ReturnValue" } },
		{ "FVoxelTemplateNode_CommutativeAssociativeOperator", { "Input", "Result" } },
		{ "FVoxelComputeNode_OneMinus_Float", { "Value", "ReturnValue" } },
		{ "FVoxelTemplateNode_RandomVector", { "Settings", "Seed", "ReturnValue" } },
		{ "FVoxelComputeNode_RandomVector", { "RangeX", "RangeY", "RangeZ", "Type", "Seed", "ReturnValue" } },
		{ "FVoxelNode_RandomSelect", { "Seed", "Values", "Weights", "Result", "Index" } },
		{ "FVoxelNode_LocalVariableDeclaration", { "InputPin", "OutputPin" } },
		{ "FVoxelNode_FunctionInput_WithDefaults", { "Default", "Preview", "Value" } },
		{ "FVoxelNode_CustomizeParameter", { "IsVisible", "IsReadOnly", "DisplayName" } },
		{ "FVoxelNode_FilterBuffer", { "Value", "Condition", "OutValue" } },
		{ "FVoxelTemplateNode_NearlyEqual", { "A", "B", "ErrorTolerance", "Result" } },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(NamesOf(Case.Owner), Case.Names) << Case.Owner;
	}
}

// Having no names of its own means that Find returns null. A registered list with no entries would
// fail here, and so would a fallback to the list of a base type.
TEST(VoxelNodePinNames, TypesThatOwnNone)
{
	// Bases, template nodes that take their family base's names, and nodes that make their pin
	// names with their behaviour.
	const char* Owners[] = { "FVoxelNode", "FVoxelTemplateNode", "FVoxelComputeNode", "FVoxelOutputNode", "FVoxelPreviewDataNode",
		"FVoxelTemplateNode_OperatorBase", "FVoxelTemplateNode_FloatMathNode", "FVoxelTemplateNode_BooleanAND", "FVoxelTemplateNode_Clamp",
		"FVoxelTemplateNode_MappedRangeValueClamped", "FVoxelTemplateNode_Less", "FVoxelTemplateNode_Lerp", "FVoxelTemplateNode_Ceil",
		"FVoxelTemplateNode_Add", "FVoxelTemplateNode_Modulus", "FVoxelTemplateNode_OneMinus", "FVoxelNode_NotEqual",
		"FVoxelNode_FunctionInputBase", "FVoxelNode_CallFunction", "FVoxelNode_CallParentMainGraph", "FVoxelNode_HeightSplitter",
		"FVoxelNode_Select", "FVoxelNode_UFunction", "FVoxelTemplateNode_FilterBuffer" };
	for (const char* Owner : Owners)
	{
		EXPECT_EQ(FVoxelPinNameList::Find(FName(Owner)), nullptr) << Owner;
	}
}

TEST(VoxelNodePinNames, ConstantsAreTheNodesOwn)
{
	EXPECT_EQ(FVoxelTemplateNode_Frac::APinName, FName("A"));
	EXPECT_EQ(FVoxelComputeNode_Frac_Float::ValuePinName, FName("Value"));
	EXPECT_EQ(FVoxelNode_AdvancedNoise2D::OctaveStrengthPinName, FName("OctaveStrength"));
	EXPECT_EQ(FVoxelComputeNode_BilinearInterpolation::X1Y0PinName, FName("X1Y0"));

	// Same text, one constant per node type.
	EXPECT_NE(&FVoxelComputeNode_PerlinNoise2D::SeedPinName, &FVoxelComputeNode_PerlinNoise3D::SeedPinName);
	// FName equality compares the name and not the object, so two constants at different addresses
	// are still equal.
	EXPECT_EQ(FVoxelComputeNode_PerlinNoise2D::SeedPinName, FVoxelComputeNode_PerlinNoise3D::SeedPinName);

	// A type that lists its own names reads its own list, not its base's.
	EXPECT_EQ(FVoxelComputeNode_Sin_Float::OwnPinNames.GetOwnerName(), FName("FVoxelComputeNode_Sin_Float"));
	// Comparing addresses shows that Find returns the static list object itself and not a copy of
	// it.
	EXPECT_EQ(&FVoxelTemplateNode_Sin::OwnPinNames, FVoxelPinNameList::Find(FName("FVoxelTemplateNode_Sin")));
}
