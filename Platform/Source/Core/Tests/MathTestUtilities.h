/*
 * Wraps tolerance checks on vectors and quaternions as gtest assertion results, meant for use
 * inside EXPECT_TRUE. Both helpers leave the comparison to the type's own Equals and differ only
 * in what they print.
 */
#pragma once

#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"

#include <gtest/gtest.h>

// Component-wise comparisons that print both values when they fail.
inline ::testing::AssertionResult VectorsNear(const FVector& Expected, const FVector& Actual, double Tolerance = 1e-9)
{
	if (Expected.Equals(Actual, Tolerance))
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "expected (" << Expected.X << ", " << Expected.Y << ", " << Expected.Z
		<< ") got (" << Actual.X << ", " << Actual.Y << ", " << Actual.Z << ")";
}

// Q and -Q are the same rotation.
inline ::testing::AssertionResult QuatsNear(const FQuat& Expected, const FQuat& Actual, double Tolerance = 1e-9)
{
	// The helper does no sign handling itself; accepting the negated quaternion rests on Equals.
	if (Expected.Equals(Actual, Tolerance))
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "expected (" << Expected.X << ", " << Expected.Y << ", " << Expected.Z << ", " << Expected.W
		<< ") got (" << Actual.X << ", " << Actual.Y << ", " << Actual.Z << ", " << Actual.W << ")";
}
