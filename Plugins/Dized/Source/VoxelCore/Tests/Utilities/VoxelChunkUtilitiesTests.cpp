/*
 * Checks the lookup of grid chunks near a list of spheres, given as centre in X, Y, Z and radius
 * in W. A chunk counts when its centre lies within the radius plus half a chunk diagonal. The
 * tests work through stated keys, a transform, the cap on the count, unusable input and a full
 * scan that applies this rule directly. Results come back in a hash set, so Sorted gives them a
 * fixed order before lists are compared.
 */
#include "Utilities/VoxelChunkUtilities.h"

#include <gtest/gtest.h>

namespace
{
	TArray<FIntVector> Sorted(const TVoxelHashSet<FIntVector>& Set)
	{
		TArray<FIntVector> Result;
		for (const FIntVector& Key : Set)
		{
			Result.Add(Key);
		}
		Result.Sort([](const FIntVector& A, const FIntVector& B)
		{
			return A.X != B.X ? A.X < B.X : A.Y != B.Y ? A.Y < B.Y : A.Z < B.Z;
		});
		return Result;
	}

	// Spheres are taken by value because the call moves from them. The cap of 1 << 20 is meant to
	// stay out of reach, and the check reports a case that exceeds it.
	TArray<FIntVector> Chunks(TArray<FVector4> Spheres, const FTransform& LocalToWorld = FTransform::Identity, const double ChunkSize = 32)
	{
		TVoxelHashSet<FIntVector> Set;
		EXPECT_TRUE(FVoxelUtilities::GetChunksInSpheres(Set, MoveTemp(Spheres), LocalToWorld, 1 << 20, ChunkSize));
		return Sorted(Set);
	}
}

TEST(VoxelChunkUtilities, StatedKeys)
{
	TVoxelHashSet<FIntVector> Set;
	// A leftover key shows that the set is emptied rather than added to.
	Set.Add(FIntVector(7, 7, 7));
	EXPECT_TRUE(FVoxelUtilities::GetChunksInSpheres(Set, {}, FTransform::Identity, 10, 32));
	EXPECT_EQ(Set.Num(), 0) << "an empty list clears the set";

	EXPECT_EQ(Chunks({ FVector4(16, 16, 16, 0) }), TArray<FIntVector>({ FIntVector(0, 0, 0) })) << "radius 0 at a chunk centre";
	// The origin is a corner shared by eight chunks, whose centres are sqrt(3) / 2 = 0.86602540
	// chunks away. The float constant is about 0.86602539, so they just miss.
	EXPECT_EQ(Chunks({ FVector4(0, 0, 0, 0) }).Num(), 0) << "the eight centres lie just beyond the float half diagonal";

	// Local space: the world is moved by one chunk and scaled by 2.
	const FTransform LocalToWorld(FQuat::Identity, FVector(64, 0, 0), FVector(2));
	// World X = 96 becomes (96 - 64) / 2 = 16 in local space, the centre of chunk 0; Y and Z
	// become 32 / 2 = 16.
	EXPECT_EQ(Chunks({ FVector4(64 + 32, 32, 32, 0) }, LocalToWorld), TArray<FIntVector>({ FIntVector(0, 0, 0) }));

	// A big sphere inside another changes nothing; one partly outside adds its own chunks.
	const TArray<FIntVector> One = Chunks({ FVector4(0, 0, 0, 200) });
	EXPECT_EQ(Chunks({ FVector4(0, 0, 0, 200), FVector4(0, 0, 0, 200) }), One);
	// The inner sphere reaches X = 110 at most and is listed first, so a contained sphere must
	// change nothing in this order either.
	EXPECT_EQ(Chunks({ FVector4(10, 0, 0, 100), FVector4(0, 0, 0, 200) }), One);
	const TArray<FIntVector> Shifted = Chunks({ FVector4(300, 0, 0, 150) });
	TArray<FIntVector> Union = Chunks({ FVector4(0, 0, 0, 200), FVector4(300, 0, 0, 150) });
	for (const FIntVector& Key : Shifted)
	{
		EXPECT_TRUE(Union.Contains(Key));
	}
	EXPECT_GT(Union.Num(), One.Num());
}

TEST(VoxelChunkUtilities, CapStopsEarly)
{
	const struct
	{
		const char* Rule;
		FVector4 Sphere;
		int32 MaxChunks;
	} Cases[] = {
		{ "27 chunks against a cap of 10", FVector4(16, 16, 16, 32), 10 },
		{ "a huge sphere stops at the cap, not after a Z run", FVector4(0, 0, 0, 32.0 * 1e8), 1000 },
	};
	for (const auto& Case : Cases)
	{
		TVoxelHashSet<FIntVector> Set;
		EXPECT_FALSE(FVoxelUtilities::GetChunksInSpheres(Set, { Case.Sphere }, FTransform::Identity, Case.MaxChunks, 32)) << Case.Rule;
		// The run ends as soon as the cap is exceeded, leaving one key over it: 11 for a cap of
		// 10.
		EXPECT_EQ(Set.Num(), Case.MaxChunks + 1) << Case.Rule;
	}

	TVoxelHashSet<FIntVector> Set;
	// In chunk units the radius is 1 and the limit 1.866. The 3x3x3 block reaches 1.732 at its
	// corners and fits, while the next centre is 2 away, hence 27. A cap equal to the count still
	// succeeds.
	EXPECT_TRUE(FVoxelUtilities::GetChunksInSpheres(Set, { FVector4(16, 16, 16, 32) }, FTransform::Identity, 27, 32));
	EXPECT_EQ(Set.Num(), 27);
}

TEST(VoxelChunkUtilities, BadSpheresAreSkipped)
{
	TVoxelHashSet<FIntVector> Set;
	// Beyond the int32 chunk range, and not a number: skipped; the good sphere still counts.
	const TArray<FVector4> Spheres = {
		FVector4(32.0 * 4e9, 0, 0, 10),
		FVector4(0, 0, NAN, 10),
		FVector4(0, 0, 0, NAN),
		FVector4(16, 16, 16, 0),
	};
	EXPECT_TRUE(FVoxelUtilities::GetChunksInSpheres(Set, Spheres, FTransform::Identity, 100, 32));
	EXPECT_EQ(Sorted(Set), TArray<FIntVector>({ FIntVector(0, 0, 0) }));

	// A chunk size of 0 fails the whole call, unlike a bad sphere, and also clears the key left by
	// the call above.
	EXPECT_FALSE(FVoxelUtilities::GetChunksInSpheres(Set, Spheres, FTransform::Identity, 100, 0));
	EXPECT_EQ(Set.Num(), 0);
}

TEST(VoxelChunkUtilities, MatchesAFullScan)
{
	const FVector4 Spheres[] = {
		FVector4(3.7, -12.2, 40.9, 0),
		FVector4(-100.3, 55.5, 7.1, 47.3),
		FVector4(12.0, 12.0, 12.0, 96.0),
		FVector4(0.1, 0.2, 0.3, 31.99),
	};
	const double ChunkSize = 32;
	for (const FVector4& Sphere : Spheres)
	{
		TArray<FIntVector> Expected;
		const double R = Sphere.W / ChunkSize;
		const FVector C = FVector(Sphere.X, Sphere.Y, Sphere.Z) / ChunkSize;
		// Uses the float constant widened to double, as the exact root could add centres that the
		// function under test leaves out.
		const double Limit = FMath::Square(R + double(0.8660254037844386f));
		// The scan range is wide enough: one chunk further out, the centre is at least R + 1 away,
		// beyond the limit of R + 0.866.
		for (int32 X = FMath::FloorToInt32(C.X - R - 0.5); X <= FMath::CeilToInt32(C.X + R - 0.5); X++)
		{
			for (int32 Y = FMath::FloorToInt32(C.Y - R - 0.5); Y <= FMath::CeilToInt32(C.Y + R - 0.5); Y++)
			{
				for (int32 Z = FMath::FloorToInt32(C.Z - R - 0.5); Z <= FMath::CeilToInt32(C.Z + R - 0.5); Z++)
				{
					if (FMath::Square(X + 0.5 - C.X) + FMath::Square(Y + 0.5 - C.Y) + FMath::Square(Z + 0.5 - C.Z) <= Limit)
					{
						Expected.Add(FIntVector(X, Y, Z));
					}
				}
			}
		}
		// Expected passes through a set and Sorted as well, so both sides use one ordering.
		EXPECT_EQ(Chunks({ Sphere }, FTransform::Identity, ChunkSize), Sorted([&]
		{
			TVoxelHashSet<FIntVector> Set;
			for (const FIntVector& Key : Expected)
			{
				Set.Add(Key);
			}
			return Set;
		}())) << Sphere.W;
	}
}
