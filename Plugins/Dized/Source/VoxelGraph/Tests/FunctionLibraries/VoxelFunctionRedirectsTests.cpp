/*
 * Registers a redirect from an old function name and checks the lookup by that name, by its spaced
 * form, after a second registration and for a name never added.
 */
#include "FunctionLibraries/VoxelFunctionRedirects.h"

#include <gtest/gtest.h>

TEST(VoxelFunctionRedirects, FoundByOldAndDisplayName)
{
	// Stand-ins compared by address only, never called.
	static int32 First = 0;
	static int32 Second = 0;
	UFunction* const FirstFunction = reinterpret_cast<UFunction*>(&First);
	UFunction* const SecondFunction = reinterpret_cast<UFunction*>(&Second);

	// The registry is global and the test leaves its entries in, so the names have to stay unique
	// to it.
	GVoxelFunctionRedirects->AddRedirect({ FName(TEXT("RedirectTestOldFunction")), FirstFunction, nullptr });
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("RedirectTestOldFunction"))), FirstFunction);
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("Redirect Test Old Function"))), FirstFunction);

	// The first registration wins.
	GVoxelFunctionRedirects->AddRedirect({ FName(TEXT("RedirectTestOldFunction")), SecondFunction, nullptr });
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("RedirectTestOldFunction"))), FirstFunction);

	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("RedirectTestUnknown"))), nullptr);
}
