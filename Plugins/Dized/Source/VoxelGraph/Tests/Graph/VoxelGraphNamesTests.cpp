#include "Graph/VoxelGraphNames.h"

#include <gtest/gtest.h>

TEST(VoxelGraphNames, ConstantsHoldTheirTextWithoutANumber)
{
	struct FCase
	{
		FName Name;
		const TCHAR* Text;
	};
	// Texts ending in digits are the ones the name table could split into text and number.
	const FCase Cases[] = {
		{FVoxelGraphNames::ReturnValue, TEXT("ReturnValue")},
		{FVoxelGraphNames::V1, TEXT("V1")},
		{FVoxelGraphNames::X0Y1, TEXT("X0Y1")},
		{FVoxelGraphNames::HidePin, TEXT("HidePin")},
		{FVoxelGraphNames::OperatorCall, TEXT("operator()")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Name.ToString(), Case.Text);
		EXPECT_EQ(Case.Name.GetNumber(), NAME_NO_NUMBER_INTERNAL);
		// Equal to a name made from the same text anywhere else, as pin lookups rely on.
		EXPECT_EQ(Case.Name, FName(Case.Text));
	}
}
