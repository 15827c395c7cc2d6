/*
 * Checks that rendering starts disabled and that SetRenderingEnabled switches GUsingNullRHI and
 * IsRenderingEnabled together, in opposite senses.
 */
#include "RHIGlobals.h"

#include <gtest/gtest.h>

TEST(RHIGlobals, NothingIsRenderedUntilRenderingIsTurnedOn)
{
	EXPECT_TRUE(GUsingNullRHI.load());
	EXPECT_FALSE(IsRenderingEnabled());

	SetRenderingEnabled(true);
	EXPECT_FALSE(GUsingNullRHI.load());
	EXPECT_TRUE(IsRenderingEnabled());

	SetRenderingEnabled(false);
	EXPECT_TRUE(GUsingNullRHI.load());
}
