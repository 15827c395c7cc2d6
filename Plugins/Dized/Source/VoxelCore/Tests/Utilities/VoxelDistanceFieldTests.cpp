/*
 * Checks the jump flood that turns a grid of signed values into distances to the surface where the
 * sign changes. The pass schedule and a two-cell row are checked against worked numbers, and a
 * sphere against its exact distances. The sphere is then run again with GVoxelNoAsync set and must
 * give the same bits. Sizes that cannot be processed must leave the caller's arrays as they were.
 */
#include "Utilities/VoxelDistanceFieldUtilities.h"
#include "Startup/VoxelCoreGlobals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace
{
	// Read as a float this pattern is a NaN, which equals nothing, not even itself, so cells
	// without a seed are recognised by their bits.
	constexpr uint32 NoSeed = 0xFFFFFFFF;

	uint32 Bits(const float Value)
	{
		return std::bit_cast<uint32>(Value);
	}

	// Fills the grid with X running fastest, then Y, then Z; values are negative inside the
	// sphere.
	TArray<float> Sphere(const FIntVector& Size, const FVector& Centre, const double Radius)
	{
		TArray<float> Values;
		for (int32 Z = 0; Z < Size.Z; Z++)
		{
			for (int32 Y = 0; Y < Size.Y; Y++)
			{
				for (int32 X = 0; X < Size.X; X++)
				{
					Values.Add(float(FVector::Dist(FVector(X, Y, Z), Centre) - Radius));
				}
			}
		}
		return Values;
	}
}

TEST(VoxelDistanceField, PassSchedule)
{
	const struct
	{
		FIntVector Size;
		TArray<int32> Steps;
	} Cases[] = {
		{ FIntVector(1, 1, 1), { 1 } },
		{ FIntVector(2, 1, 1), { 1 } },
		{ FIntVector(64, 8, 8), { 32, 16, 8, 4, 2, 1 } },
		{ FIntVector(3, 100, 7), { 32, 16, 8, 4, 2, 1 } },
		{ FIntVector(8, 8, 129), { 64, 32, 16, 8, 4, 2, 1 } },
	};
	for (const auto& Case : Cases)
	{
		// The first step is half the largest axis after rounding it down to a power of two, and at
		// least 1: 100 rounds to 64 and starts at 32, 129 rounds to 128 and starts at 64.
		EXPECT_EQ(FVoxelDistanceFieldUtilities::GetJumpFloodSteps(Case.Size), Case.Steps) << Case.Size.X << " " << Case.Size.Y << " " << Case.Size.Z;
	}
}

TEST(VoxelDistanceField, WorkedRows)
{
	// -1 next to 3 along X: both seeds at x = 0.25, where the edge crosses 0.
	TArray<float> Distances = { -1.f, 3.f };
	TArray<float> X;
	TArray<float> Y;
	TArray<float> Z;
	// The crossing lies at 1 / (1 + 3) = 0.25, so the cells are 0.25 and 0.75 away, and each keeps
	// the sign of its input.
	FVoxelDistanceFieldUtilities::JumpFloodWithClosestPoints(FIntVector(2, 1, 1), Distances, X, Y, Z);
	EXPECT_FLOAT_EQ(Distances[0], -0.25f);
	EXPECT_FLOAT_EQ(Distances[1], 0.75f);
	EXPECT_FLOAT_EQ(X[0], 0.25f);
	EXPECT_FLOAT_EQ(X[1], 0.25f);

	// No sign change: no seed anywhere.
	TArray<float> Positive = { 0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f };
	// The 0 counts as not negative, so its edges to positive neighbours give no seed.
	FVoxelDistanceFieldUtilities::JumpFlood(FIntVector(2, 2, 2), Positive);
	for (const float Value : Positive)
	{
		EXPECT_EQ(Bits(Value), NoSeed);
	}

	TArray<float> Single = { -2.f };
	FVoxelDistanceFieldUtilities::JumpFlood(FIntVector(1, 1, 1), Single);
	EXPECT_EQ(Bits(Single[0]), NoSeed);
}

TEST(VoxelDistanceField, SphereDistancesAndThreadCount)
{
	const FIntVector Size(24, 20, 16);
	const FVector Centre(11.3, 9.7, 8.2);
	const TArray<float> Input = Sphere(Size, Centre, 5.5);

	TArray<float> Parallel = Input;
	FVoxelDistanceFieldUtilities::JumpFlood(Size, Parallel);

	for (int32 Index = 0; Index < Input.Num(); Index++)
	{
		// Seeds come from linear interpolation along an edge: close to the surface, not on it.
		ASSERT_NEAR(Parallel[Index], Input[Index], 0.6f) << Index;
		// The tolerance alone would let a cell near the surface change sides, so the sign is
		// checked on its own.
		ASSERT_EQ(Parallel[Index] < 0, Input[Index] < 0) << Index;
	}

	// The flag is global, so it is cleared again right after the one call that needs it.
	GVoxelNoAsync.store(true);
	TArray<float> Inline = Input;
	FVoxelDistanceFieldUtilities::JumpFlood(Size, Inline);
	GVoxelNoAsync.store(false);
	EXPECT_EQ(std::memcmp(Inline.GetData(), Parallel.GetData(), Inline.Num() * sizeof(float)), 0) << "the same bits at any thread count";
}

TEST(VoxelDistanceField, RefusedGridsTouchNothing)
{
	const struct
	{
		const char* Rule;
		FIntVector Size;
	} Cases[] = {
		{ "1073741824 cells", FIntVector(1024, 1024, 1024) },
		{ "2^32 cells, 0 when counted in 32 bits", FIntVector(65536, 65536, 1) },
		{ "2^29 cells, beyond the kernels", FIntVector(1024, 1024, 512) },
		{ "negative size", FIntVector(-2, -2, 1) },
		{ "view shorter than the grid", FIntVector(2, 2, 2) },
	};
	for (const auto& Case : Cases)
	{
		// Four values also match the product of -2, -2 and 1, so comparing cell counts alone would
		// let the negative size through. The single 9 in X shows whether an output was resized or
		// cleared.
		TArray<float> Distances = { -1.f, 2.f, 3.f, 4.f };
		TArray<float> X = { 9.f };
		TArray<float> Y;
		TArray<float> Z;
		FVoxelDistanceFieldUtilities::JumpFloodWithClosestPoints(Case.Size, Distances, X, Y, Z);
		EXPECT_EQ(Distances, TArray<float>({ -1.f, 2.f, 3.f, 4.f })) << Case.Rule;
		EXPECT_EQ(X, TArray<float>({ 9.f })) << Case.Rule;
	}
}
