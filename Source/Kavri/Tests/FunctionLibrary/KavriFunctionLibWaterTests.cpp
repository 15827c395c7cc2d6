/*
 * Drives the static UKavriFunctionLib helpers with fixed inputs and compares the results with
 * values worked out by hand or with a second call. The wave tests relate whole results to each
 * other: full intensity to none, a finite difference to the velocity, accurate data to plain data.
 * The loop, closest-vector and transform-cache tests each include the empty array as an edge case.
 * No state passes from one test to another.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	void ExpectNear(const FVector& Actual, const FVector& Expected, double Tolerance)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
	}

	TEST(KavriWaterTest, FlatSeaCases)
	{
		struct FCase
		{
			const char* Rule;
			float Wavelength;
			float Steepness;
			float Intensity;
		};
		const FCase Cases[] = {
			{"no steepness", 1000.0f, 0.0f, 1.0f},
			{"no steepness, other intensity", 300.0f, 0.0f, 3.0f},
			{"zero wavelength would divide by zero", 0.0f, 0.5f, 1.0f},
			{"negative wavelength would take a negative root", -100.0f, 0.5f, 1.0f},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Rule);
			const FGerstnerResult Result = UKavriFunctionLib::GetGerstnerWaterData(FVector(123.0, -456.0, 7.0), 2.5f, 1.3f, Case.Wavelength, Case.Steepness, Case.Intensity);
			// Compared exactly, without a tolerance: a flat sea has to yield the zero vector
			// itself, and its normal points down, (0, 0, -1).
			EXPECT_EQ(Result.Displacement, FVector::ZeroVector);
			EXPECT_EQ(Result.Velocity, FVector::ZeroVector);
			EXPECT_EQ(Result.Normal, FVector(0, 0, -1));
		}
	}

	TEST(KavriWaterTest, IntensityScalesMotionButNotTheNormal)
	{
		const FVector Pos(350.0, 120.0, 0.0);
		const FGerstnerResult Full = UKavriFunctionLib::GetGerstnerWaterData(Pos, 1.0f, 1.0f, 800.0f, 0.4f, 1.0f);
		const FGerstnerResult None = UKavriFunctionLib::GetGerstnerWaterData(Pos, 1.0f, 1.0f, 800.0f, 0.4f, 0.0f);
		// Shows that these inputs make a real wave; otherwise the zero results at intensity 0
		// could come from a sea that is flat anyway.
		EXPECT_GT(Full.Displacement.Size(), 1.0);
		EXPECT_EQ(None.Displacement, FVector::ZeroVector);
		EXPECT_EQ(None.Velocity, FVector::ZeroVector);
		EXPECT_EQ(None.Normal, Full.Normal);
		EXPECT_NEAR(Full.Normal.Size(), 1.0, 1e-6);
		EXPECT_NE(Full.Normal, FVector(0, 0, -1));
	}

	TEST(KavriWaterTest, VelocityIsTheTimeDerivativeOfDisplacement)
	{
		const FVector Pos(-90.0, 40.0, 0.0);
		const float Dt = 1e-3f;
		const FGerstnerResult A = UKavriFunctionLib::GetGerstnerWaterData(Pos, 2.0f - Dt, 1.0f, 600.0f, 0.3f, 1.0f);
		const FGerstnerResult B = UKavriFunctionLib::GetGerstnerWaterData(Pos, 2.0f + Dt, 1.0f, 600.0f, 0.3f, 1.0f);
		const FGerstnerResult Mid = UKavriFunctionLib::GetGerstnerWaterData(Pos, 2.0f, 1.0f, 600.0f, 0.3f, 1.0f);
		// Central difference: the displacements at times 1.999 and 2.001 lie 2 * Dt apart, and
		// their slope approximates the velocity midway, at 2.0. The tolerance is 5 percent of the
		// speed, but at least 0.05 for speeds below 1.
		ExpectNear((B.Displacement - A.Displacement) / (2.0 * Dt), Mid.Velocity, 0.05 * FMath::Max(1.0, Mid.Velocity.Size()));
	}

	TEST(KavriWaterTest, AccurateDataMatchesPlainDataWithoutHorizontalDisplacement)
	{
		const FVector Pos(10.0, 20.0, 0.0);
		// Steepness 0 gives a flat sea, so the accurate version has no sideways shift to account
		// for and both calls must agree exactly.
		const FGerstnerResult Plain = UKavriFunctionLib::GetGerstnerWaterData(Pos, 1.0f, 1.0f, 500.0f, 0.0f, 1.0f);
		const FGerstnerResult Accurate = UKavriFunctionLib::GetAccurateWaterData(Pos, 1.0f, 1.0f, 500.0f, 0.0f, 1.0f);
		EXPECT_EQ(Plain.Displacement, Accurate.Displacement);
		EXPECT_EQ(Plain.Normal, Accurate.Normal);
	}

	TEST(KavriSplineLoopTest, CrossingTest)
	{
		const TArray<FVector> Square = {FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0), FVector(0, 10, 0)};
		const TArray<FVector> Segment = {FVector(0, 0, 0), FVector(10, 10, 0)};
		struct FCase
		{
			const char* Rule;
			// Points at an array local to the test. The loop dereferences it for each case, so the
			// empty case needs a real empty array, not null.
			const TArray<FVector>* Points;
			FVector Point;
			bool bInside;
		};
		const TArray<FVector> Empty;
		const FCase Cases[] = {
			{"inside, Z ignored", &Square, FVector(5, 5, 100), true},
			{"outside", &Square, FVector(15, 5, 0), false},
			{"left of the square", &Square, FVector(-1, 5, 0), false},
			{"two points never enclose", &Segment, FVector(2, 5, 0), false},
			{"empty", &Empty, FVector(0, 0, 0), false},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Rule);
			EXPECT_EQ(UKavriFunctionLib::IsPointInSplineLoop(Case.Point, *Case.Points), Case.bInside);
		}
	}

	TEST(KavriClosestVectorTest, EmptyAndTies)
	{
		const FClosestVectorResult None = UKavriFunctionLib::FindClosestVectorInArray({}, FVector(1, 2, 3));
		EXPECT_EQ(None.Index, -1);
		EXPECT_EQ(None.Location, FVector::ZeroVector);
		// The first two vectors are both at distance 1; the lower index wins the tie.
		const FClosestVectorResult Tie = UKavriFunctionLib::FindClosestVectorInArray({FVector(1, 0, 0), FVector(-1, 0, 0), FVector(5, 0, 0)}, FVector(0, 0, 0));
		EXPECT_EQ(Tie.Index, 0);
		// The distances are 9, 5 and about 1.41, so the search has to reach the last element.
		const FClosestVectorResult Last = UKavriFunctionLib::FindClosestVectorInArray({FVector(9, 0, 0), FVector(5, 0, 0), FVector(1, 1, 0)}, FVector(0, 0, 0));
		EXPECT_EQ(Last.Index, 2);
		EXPECT_EQ(Last.Location, FVector(1, 1, 0));
	}
}

namespace
{
	TEST(KavriTransformCacheTest, SamplesAndClamps)
	{
		const FTransform T0(FQuat::Identity, FVector(0, 0, 0), FVector(1, 1, 1));
		const FTransform T1(FQuat(FVector(0, 0, 1), UE_PI / 2), FVector(10, 0, 0), FVector(3, 3, 3));
		const FTransform T2(FQuat::Identity, FVector(10, 10, 0), FVector(1, 1, 1));
		const TArray<FTransform> Cache = {T0, T1, T2};

		EXPECT_TRUE(UKavriFunctionLib::GetTransformFromCache({}, 0.5f).Equals(FTransform::Identity));
		EXPECT_TRUE(UKavriFunctionLib::GetTransformFromCache({T1}, 0.9f).Equals(T1));
		EXPECT_TRUE(UKavriFunctionLib::GetTransformFromCache(Cache, -1.0f).Equals(T0));
		EXPECT_TRUE(UKavriFunctionLib::GetTransformFromCache(Cache, 2.0f).Equals(T2));

		// Halfway between elements 0 and 1.
		const FTransform Half = UKavriFunctionLib::GetTransformFromCache(Cache, 0.25f);
		// Three elements span two intervals, so 0.25 * 2 = 0.5 of the first one: X from 0 to 10
		// gives 5, scale from 1 to 3 gives 2, and the quarter turn gives an eighth.
		EXPECT_TRUE(Half.GetTranslation().Equals(FVector(5, 0, 0), 1e-4));
		EXPECT_TRUE(Half.GetScale3D().Equals(FVector(2, 2, 2), 1e-4));
		EXPECT_TRUE(Half.GetRotation().Equals(FQuat(FVector(0, 0, 1), UE_PI / 4), 1e-4));
	}
}
