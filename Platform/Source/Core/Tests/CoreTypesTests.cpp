#include "CoreTypes.h"

#include <gtest/gtest.h>

// Sizes the compiler fixes are checked where it fixes them.
static_assert(sizeof(TCHAR) == 2);
static_assert(sizeof(int64) == 8);

TEST(CoreTypes, TextIsUtf16)
{
	const TCHAR* Text = TEXT("ab");
	EXPECT_EQ(Text[1], u'b');
}
