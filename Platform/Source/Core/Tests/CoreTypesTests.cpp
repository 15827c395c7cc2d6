#include "CoreTypes.h"

#include <gtest/gtest.h>

TEST(CoreTypes, FixedSizes)
{
	static_assert(sizeof(TCHAR) == 2);
	EXPECT_EQ(sizeof(int64), 8u);
	const TCHAR* Text = TEXT("ab");
	EXPECT_EQ(Text[1], u'b');
}
