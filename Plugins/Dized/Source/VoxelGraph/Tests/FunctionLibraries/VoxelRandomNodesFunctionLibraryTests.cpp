/*
 * Checks that making random vector settings and breaking them apart are inverse operations, and
 * that the reflected and native paths of both functions agree. Each range gets different bounds,
 * so swapped axes would show.
 */
#include "FunctionLibraries/VoxelRandomNodesFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionLibraryTestUtilities.h"

#include <gtest/gtest.h>

using namespace VoxelFunctionLibraryTests;

TEST(VoxelRandomNodesFunctionLibrary, MakeAndBreakSettings)
{
	UVoxelRandomNodesFunctionLibrary* Library = NewObject<UVoxelRandomNodesFunctionLibrary>();
	Library->AddToRoot();
	Library->Node = &GetTestNode();

	FVoxelFloatRange X, Y, Z;
	// Default settings are uniform with every range running from 1 to 1, which leaves a single
	// possible value.
	EXPECT_EQ(Library->BreakRandomVectorSettings(FVoxelRandomVectorSettings(), X, Y, Z), EVoxelRandomVectorType::Uniform);
	for (const FVoxelFloatRange* Range : {&X, &Y, &Z})
	{
		EXPECT_EQ(Range->Min, 1.f);
		EXPECT_EQ(Range->Max, 1.f);
	}

	const FVoxelRandomVectorSettings Settings = Library->MakeRandomVectorSettings(EVoxelRandomVectorType::LockXY, FVoxelFloatRange(0.f, 2.f), FVoxelFloatRange(-1.f, 1.f), FVoxelFloatRange(3.f, 4.f));
	// X, Y and Z still hold the defaults from the first call, so these checks also show that Break
	// overwrites its outputs.
	EXPECT_EQ(Library->BreakRandomVectorSettings(Settings, X, Y, Z), EVoxelRandomVectorType::LockXY);
	EXPECT_EQ(X.Max, 2.f);
	EXPECT_EQ(Y.Min, -1.f);
	EXPECT_EQ(Z.Min, 3.f);

	const UClass* Class = UVoxelRandomNodesFunctionLibrary::StaticClass();
	// The inputs are listed in the function's parameter order, without its outputs.
	ExpectBothPathsAgree(*Library, *Class->FindFunctionByName(TEXT("BreakRandomVectorSettings")), &GetTestNode(), {FVoxelRuntimePinValue::Make(Settings)});
	ExpectBothPathsAgree(*Library, *Class->FindFunctionByName(TEXT("MakeRandomVectorSettings")), &GetTestNode(),
		{FVoxelRuntimePinValue::Make(EVoxelRandomVectorType::Free), FVoxelRuntimePinValue::Make(FVoxelFloatRange(0.f, 2.f)),
			FVoxelRuntimePinValue::Make(FVoxelFloatRange(-1.f, 1.f)), FVoxelRuntimePinValue::Make(FVoxelFloatRange(5.f, 6.f))});
}
