/*
 * Checks the shared table that maps virtual shader paths to real directories: a good pair is
 * stored, bad or repeated ones leave it unchanged, and a reset empties it.
 */
#include "ShaderCore.h"

#include <gtest/gtest.h>

TEST(FShaderCoreTest, DirectoryMappingsAreRecordedAndValidated)
{
	ResetAllShaderSourceDirectoryMappings();
	AddShaderSourceDirectoryMapping(TEXT("/Plugin/Dized"), TEXT("Plugins/Dized/Shaders"));
	const FString* Mapped = AllShaderSourceDirectoryMappings().Find(TEXT("/Plugin/Dized"));
	ASSERT_NE(Mapped, nullptr);
	EXPECT_EQ(*Mapped, FString(TEXT("Plugins/Dized/Shaders")));

	// A virtual path needs a leading slash, no trailing slash and more than the bare root, so the
	// count below stays at 1.
	const TCHAR* Refused[] = {TEXT("Plugin/NoSlash"), TEXT("/Plugin/Trailing/"), TEXT("/"), TEXT("")};
	for (const TCHAR* VirtualPath : Refused)
	{
		AddShaderSourceDirectoryMapping(VirtualPath, TEXT("Somewhere"));
	}
	AddShaderSourceDirectoryMapping(TEXT("/Plugin/Dized"), TEXT("Elsewhere"));
	AddShaderSourceDirectoryMapping(TEXT("/Plugin/NoRealPath"), FString());

	EXPECT_EQ(AllShaderSourceDirectoryMappings().Num(), 1);
	EXPECT_EQ(*AllShaderSourceDirectoryMappings().Find(TEXT("/Plugin/Dized")), FString(TEXT("Plugins/Dized/Shaders"))) << "the first mapping stays";
	ResetAllShaderSourceDirectoryMappings();
	EXPECT_EQ(AllShaderSourceDirectoryMappings().Num(), 0);
}
