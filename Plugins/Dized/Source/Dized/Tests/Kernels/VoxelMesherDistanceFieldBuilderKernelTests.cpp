/*
 * Checks the mesher's two distance field kernels, one fed by a 3D value box and one by a 2D height
 * map, against a scalar reference. Both turn a voxel into a sample position, interpolate around
 * it, encode the distance as a byte and keep the lower of that and the byte already in the brick.
 * Samples without a full set of non-NaN corners leave their bytes alone. The fixture's Setup feeds
 * the kernel calls and the reference alike, so a test that resizes bricks must do so before either
 * runs.
 */
#include "Kernels/VoxelMesherDistanceFieldBuilderKernels.h"
#include "WorldKernelTestUtilities.h"

namespace
{
	// The mesher's parameters for a 32-voxel chunk with one brick per axis.
	struct FBrickSetup
	{
		int32 ChunkSize = 32;
		int32 GridSize = 36;
		float SampleSize = 2.0f;
		float SamplesPerVoxel = 32.0f / 5.0f;
		float VolumeScale = 2.0f / 32.0f;
		// About 2.771, in the units Encode has after VolumeScale. Divided by VolumeScale it is
		// about 44.3 samples, or 88.7 world units, beyond which a byte is 0 or 255.
		float Band = float(4.0 * std::sqrt(3.0) * (2.0 / 32.0) * (32.0 / 5.0));
		float DistanceBias = 0.0f;
		int32 BrickSize = 8;
		// One less than BrickSize, so neighbouring bricks share a layer: brick 0 spans voxels -1
		// to 6 and brick 1 spans 6 to 13.
		int32 UniqueBrickSize = 7;
	};

	// Scalar model of both kernels. bFused picks the form of every RefMulAdd and the tests set it
	// from IsFused(), since a fused and a separate multiply-add can round differently and tip a
	// byte by one. The order of operands below matters for the same reason.
	template <bool bFused>
	struct TRefBricks
	{
		const FBrickSetup& S;

		// Voxel may be -1, the first layer of brick 0: -1 * 6.4 + 1 = -5.4 clamps to 0. Voxel 6
		// gives 39.4 and clamps to just under 36, so that its floor is still 35.
		float Position(const int32 Voxel) const
		{
			const float P = RefMulAdd<bFused>(float(Voxel), S.SamplesPerVoxel, 1.0f);
			const float Low = P > 0.0f ? P : 0.0f;
			const float High = float(S.GridSize) - 0.0001f;
			return Low < High ? Low : High;
		}

		float Lerp(const float A, const float B, const float F) const
		{
			return RefMulAdd<bFused>(A, 1.0f - F, B * F);
		}

		// Maps a scaled distance of -Band to Band onto 0 to 255, rounding to nearest by adding 0.5
		// and flooring. A distance of 0 with no bias gives 0.5 * 255 + 0.5 = 128.
		uint8 Encode(const float D) const
		{
			const float L = D / S.SampleSize + S.DistanceBias;
			const float E = RefMulAdd<bFused>(RefMulAdd<bFused>(L, S.VolumeScale, Band() * 1.0f) / (2.0f * Band()), 255.0f, 0.5f);
			float N = std::floor(E);
			// A NaN fails this comparison and would become 0, the deepest inside value, so the
			// callers drop NaN corners before encoding.
			N = N > 0.0f ? N : 0.0f;
			N = N < 255.0f ? N : 255.0f;
			return uint8(N);
		}

		float Band() const { return S.Band; }

		void Volume(const int32 BX, const int32 BY, const int32 BZ, const int32* Size, const int32* Min, const float* Values, uint8* Brick) const
		{
			const int32 B[3] = {BX, BY, BZ};
			for (int32 Z = 0; Z < S.BrickSize; Z++)
			{
				for (int32 Y = 0; Y < S.BrickSize; Y++)
				{
					for (int32 X = 0; X < S.BrickSize; X++)
					{
						const int32 Local[3] = {X, Y, Z};
						int32 C[3];
						float F[3];
						bool bInside = true;
						for (int32 Axis = 0; Axis < 3; Axis++)
						{
							const float P = Position(B[Axis] * S.UniqueBrickSize - 1 + Local[Axis]);
							C[Axis] = int32(std::floor(P - float(Min[Axis])));
							F[Axis] = P - std::floor(P);
							// The far corner must be in the box too, even when its weight is 0. In
							// a box of 36 samples from 0, position 35.9999 is in cell 35 and needs
							// sample 36, so it is rejected.
							bInside &= 0 <= C[Axis] && C[Axis] + 1 < Size[Axis];
						}
						if (!bInside)
						{
							continue;
						}
						float V[8];
						bool bNaN = false;
						for (int32 Corner = 0; Corner < 8; Corner++)
						{
							// Bit 0 of Corner steps along X, bit 1 along Y and bit 2 along Z,
							// which is the order the nested Lerps below expect.
							V[Corner] = Values[(C[0] + (Corner & 1)) + Size[0] * ((C[1] + (Corner >> 1 & 1)) + Size[1] * (C[2] + (Corner >> 2)))];
							bNaN |= std::isnan(V[Corner]);
						}
						// One NaN corner drops the sample whatever its weight, as 0 * NaN is NaN
						// too.
						if (bNaN)
						{
							continue;
						}
						const float Y0 = Lerp(Lerp(V[0], V[1], F[0]), Lerp(V[2], V[3], F[0]), F[1]);
						const float Y1 = Lerp(Lerp(V[4], V[5], F[0]), Lerp(V[6], V[7], F[0]), F[1]);
						uint8& Byte = Brick[X + S.BrickSize * (Y + S.BrickSize * Z)];
						// Taking the minimum makes the result independent of the order in which
						// fields are applied to a brick.
						Byte = std::min(Byte, Encode(Lerp(Y0, Y1, F[2])));
					}
				}
			}
		}

		// Handles one XY column of bricks, with Bricks[J] being brick J counted upwards from
		// OriginZ. There is no bounds test in Z, so once the cell is accepted each voxel of the
		// column gets a candidate byte.
		void Height(const int32 BX, const int32 BY, const int32* Size, const int32* Min, const float* Heights, const float OriginZ, std::vector<std::vector<uint8>>& Bricks) const
		{
			for (int32 Y = 0; Y < S.BrickSize; Y++)
			{
				for (int32 X = 0; X < S.BrickSize; X++)
				{
					const float PX = Position(BX * S.UniqueBrickSize - 1 + X);
					const float PY = Position(BY * S.UniqueBrickSize - 1 + Y);
					const int32 CX = int32(std::floor(PX - float(Min[0])));
					const int32 CY = int32(std::floor(PY - float(Min[1])));
					if (!(0 <= CX && CX + 1 < Size[0] && 0 <= CY && CY + 1 < Size[1]))
					{
						continue;
					}
					const float FX = PX - std::floor(PX);
					const float FY = PY - std::floor(PY);
					const float* Cell = Heights + CX + Size[0] * CY;
					const float H00 = Cell[0];
					const float H10 = Cell[1];
					const float H01 = Cell[Size[0]];
					const float H11 = Cell[Size[0] + 1];
					if (std::isnan(H00) || std::isnan(H10) || std::isnan(H01) || std::isnan(H11))
					{
						continue;
					}
					// Here the FY-weighted product is the one left unrounded when fused, the
					// reverse of Lerp, so a Lerp call in its place could change the last bit.
					const float H = RefMulAdd<bFused>(FY, Lerp(H01, H11, FX), (1.0f - FY) * Lerp(H00, H10, FX));
					// Slopes of the bilinear patch at this point: the differences along two
					// opposite edges are blended, then divided by SampleSize to get height per
					// world unit.
					const float GX = RefMulAdd<bFused>(FY, H11 - H01, (1.0f - FY) * (H10 - H00)) / S.SampleSize;
					const float GY = RefMulAdd<bFused>(FX, H11 - H10, (1.0f - FX) * (H01 - H00)) / S.SampleSize;
					// Turns the vertical offset into the distance from the tangent plane. A slope
					// of 1 along X gives 1 / sqrt(2).
					const float InvLength = 1.0f / std::sqrt(RefMulAdd<bFused>(GY, GY, RefMulAdd<bFused>(GX, GX, 1.0f)));
					for (int32 J = 0; J < int32(Bricks.size()); J++)
					{
						for (int32 Z = 0; Z < S.BrickSize; Z++)
						{
							const float WorldZ = RefMulAdd<bFused>(Position(J * S.UniqueBrickSize - 1 + Z), S.SampleSize, OriginZ);
							uint8& Byte = Bricks[size_t(J)][size_t(X + S.BrickSize * (Y + S.BrickSize * Z))];
							Byte = std::min(Byte, Encode((WorldZ - H) * InvLength));
						}
					}
				}
			}
		}
	};

	const auto VolumeBricks = VOXEL_TEST_KERNEL(VoxelMesherDistanceFieldBuilder_ComputeVolumeDistanceFields);
	const auto HeightBricks = VOXEL_TEST_KERNEL(VoxelMesherDistanceFieldBuilder_ComputeHeightDistanceFields);

	class VoxelMesherDistanceFieldBuilderKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// Tests may change this freely, since GoogleTest builds a new fixture for each test and
		// parameter.
		FBrickSetup Setup;

		void RunVolume(const int32 BX, const int32 BY, const int32 BZ, const int32* Size, const int32* Min, const float* Values, uint8* Brick)
		{
			VolumeBricks.Get(GetParam())(BX, BY, BZ, Size[0], Size[1], Size[2], Min[0], Min[1], Min[2], Setup.SampleSize, Setup.SamplesPerVoxel,
				Setup.GridSize, Values, Setup.DistanceBias, Setup.VolumeScale, 2.0f * Setup.Band, -Setup.Band, Setup.BrickSize, Setup.UniqueBrickSize, Brick);
		}

		void RunHeight(const int32 BX, const int32 BY, const int32* Size, const int32* Min, const float* Heights, const float OriginZ, std::vector<uint8*>& Bricks)
		{
			HeightBricks.Get(GetParam())(BX, BY, Size[0], Size[1], Min[0], Min[1], Setup.SampleSize, Setup.SamplesPerVoxel, Setup.GridSize, Heights,
				Setup.DistanceBias, Setup.VolumeScale, 2.0f * Setup.Band, -Setup.Band, int32(Bricks.size()), OriginZ, Setup.BrickSize,
				Setup.UniqueBrickSize, Bricks.data());
		}
	};
}

TEST_P(VoxelMesherDistanceFieldBuilderKernelTest, VolumeWorkedBytes)
{
	// A plane through sample coordinate z = 1 (voxel 0 of brick 0): distance (z - 1) * SampleSize.
	const int32 Size[3] = {36, 36, 36};
	const int32 Min[3] = {0, 0, 0};
	std::vector<float> Plane(size_t(36 * 36 * 36));
	for (int32 Index = 0; Index < int32(Plane.size()); Index++)
	{
		Plane[size_t(Index)] = (float(Index / (36 * 36)) - 1.0f) * Setup.SampleSize;
	}
	auto Values = TVoxelGuardedArray<float>::From(Plane);
	std::vector<uint8> Fresh(512, 255);
	auto Brick = TVoxelGuardedArray<uint8>::From(Fresh);
	Brick[3 + 8 * (2 + 8 * 1)] = 100; // already below what the surface gives: stays
	RunVolume(0, 0, 0, Size, Min, Values.GetData(), Brick.GetData());
	EXPECT_EQ(Brick[0 + 8 * (0 + 8 * 1)], 128) << "a sample on the surface";
	EXPECT_EQ(Brick[3 + 8 * (2 + 8 * 1)], 100) << "a byte only goes down";
	// Local z 7 is voxel 6, clamped into cell 35, whose far corner lies outside the box, so by the
	// reference's rule the initial 255 stands.
	EXPECT_EQ(Brick[4 + 8 * (4 + 8 * 7)], 255) << "far outside";

	// Far inside: 0; one void corner of zero weight (x = 2 beside voxel 0 at sample 1) leaves its sample alone.
	for (float& Value : Plane)
	{
		Value = -1000.0f;
	}
	const int32 VoidCorner = 2 + 36 * (1 + 36 * 1);
	Plane[size_t(VoidCorner)] = VoidFloat();
	auto Inside = TVoxelGuardedArray<float>::From(Plane);
	auto Brick2 = TVoxelGuardedArray<uint8>::From(Fresh);
	RunVolume(0, 0, 0, Size, Min, Inside.GetData(), Brick2.GetData());
	EXPECT_EQ(Brick2[1 + 8 * (1 + 8 * 1)], 255) << "void corner at weight 0";
	EXPECT_EQ(Brick2[5 + 8 * (5 + 8 * 5)], 0) << "far inside";

	// A value box ending at the cell's second corner (c + 1 = Size) leaves the sample unchanged, weight 0 or not.
	const int32 Short[3] = {2, 36, 36};
	std::vector<float> ShortValues(size_t(2 * 36 * 36), -1000.0f);
	auto ShortBox = TVoxelGuardedArray<float>::From(ShortValues);
	auto Brick3 = TVoxelGuardedArray<uint8>::From(Fresh);
	RunVolume(0, 0, 0, Short, Min, ShortBox.GetData(), Brick3.GetData());
	// Local x 1 sits at sample 1, where cell 1 would need sample 2. Local x 0 clamps to sample 0
	// and uses samples 0 and 1, both present.
	EXPECT_EQ(Brick3[1 + 8 * (3 + 8 * 3)], 255) << "cell 1 of a 2-sample box";
	EXPECT_EQ(Brick3[0 + 8 * (3 + 8 * 3)], 0) << "cell 0 of a 2-sample box";
}

TEST_P(VoxelMesherDistanceFieldBuilderKernelTest, VolumeMatchesReferenceOnEveryBrick)
{
	std::mt19937 Random(31);
	const int32 BrickSizes[] = {8, 1, Lanes() - 1, Lanes() + 1, 0};
	for (const int32 BrickSize : BrickSizes)
	{
		Setup.BrickSize = BrickSize;
		Setup.UniqueBrickSize = BrickSize > 1 ? BrickSize - 1 : 1;
		Setup.DistanceBias = BrickSize == 1 ? 0.75f : 0.0f;
		// A value box that covers part of the grid, with a few void samples.
		const int32 Size[3] = {21, 30, 17};
		const int32 Min[3] = {3, 0, 9};
		std::vector<float> Field = RandomFloats(Random, Size[0] * Size[1] * Size[2], -40.0f, 40.0f);
		// 97 shares no factor with the box's 21, 30 and 17, so the voids drift across rows and
		// slices instead of lining up.
		for (size_t Index = 0; Index < Field.size(); Index += 97)
		{
			Field[Index] = VoidFloat();
		}
		auto Values = TVoxelGuardedArray<float>::From(Field);
		for (int32 BrickIndex = 0; BrickIndex < 8; BrickIndex++)
		{
			const int32 BX = BrickIndex & 1;
			const int32 BY = BrickIndex >> 1 & 1;
			const int32 BZ = BrickIndex >> 2;
			const int32 NumBytes = BrickSize * BrickSize * BrickSize;
			std::vector<uint8> Initial(static_cast<size_t>(NumBytes));
			for (uint8& Byte : Initial)
			{
				Byte = uint8(Random() % 4 == 0 ? Random() % 256 : 255);
			}
			auto Brick = TVoxelGuardedArray<uint8>::From(Initial);
			RunVolume(BX, BY, BZ, Size, Min, Values.GetData(), Brick.GetData());
			std::vector<uint8> Expected = Initial;
			if (BrickSize > 0)
			{
				IsFused() ? TRefBricks<true>{Setup}.Volume(BX, BY, BZ, Size, Min, Field.data(), Expected.data())
					: TRefBricks<false>{Setup}.Volume(BX, BY, BZ, Size, Min, Field.data(), Expected.data());
			}
			ExpectKernelArraysMatch(Brick.GetData(), Expected.data(), NumBytes, 0, "Brick");
		}
	}
}

TEST_P(VoxelMesherDistanceFieldBuilderKernelTest, HeightWorkedBytes)
{
	// Flat ground at world Z 10 with OriginZ 8: a voxel whose world Z is 10 stores 128.
	const int32 Size[2] = {36, 36};
	const int32 Min[2] = {0, 0};
	std::vector<float> Flat(36 * 36, 10.0f);
	auto Heights = TVoxelGuardedArray<float>::From(Flat);
	std::vector<std::vector<uint8>> Storage(2, std::vector<uint8>(512, 255));
	std::vector<uint8*> Bricks = {Storage[0].data(), Storage[1].data()};
	// Voxel 0 of brick 0 (local z 1) sits at sample 1: world Z = 1 * 2 + 8 = 10.
	RunHeight(0, 0, Size, Min, Heights.GetData(), 8.0f, Bricks);
	EXPECT_EQ(Storage[0][0 + 8 * (0 + 8 * 1)], 128);
	// Local z 7 of brick 1 is voxel 13, clamped to 35.9999, or world Z 80. An offset of 70 is 35
	// samples and 2.1875 scaled, and (2.1875 + 2.7713) / 5.5426 * 255 + 0.5 is about 228.6.
	EXPECT_EQ(Storage[1][3 + 8 * (3 + 8 * 7)], 228) << "the top of the grid: 70 above the ground, inside the band";

	// Ground rising one SampleSize per sample along X: the vertical offset shrinks by sqrt(2).
	std::vector<float> Slope(36 * 36);
	for (int32 Index = 0; Index < 36 * 36; Index++)
	{
		Slope[size_t(Index)] = float(Index % 36) * Setup.SampleSize;
	}
	auto Sloped = TVoxelGuardedArray<float>::From(Slope);
	std::vector<std::vector<uint8>> Storage2(1, std::vector<uint8>(512, 255));
	std::vector<uint8*> Bricks2 = {Storage2[0].data()};
	RunHeight(0, 0, Size, Min, Sloped.GetData(), 0.0f, Bricks2);
	// x = 1, z = 3: sample x 1 gives h = 2; sample z 13.8 gives Z = 27.6: D = 25.6 / sqrt 2.
	const float D = 25.6f / std::sqrt(2.0f);
	const float E = (D / Setup.SampleSize * Setup.VolumeScale + Setup.Band) / (2.0f * Setup.Band) * 255.0f + 0.5f;
	// E is about 154.03, so close to a whole number that rounding could tip the floor either way,
	// hence the tolerance of 1.
	EXPECT_NEAR(float(Storage2[0][1 + 8 * (1 + 8 * 3)]), std::min(std::floor(E), 255.0f), 1.0f);

	// One void corner leaves the whole column at that (x, y) unchanged, even at weight 0.
	Flat[size_t(2 + 36 * 1)] = VoidFloat();
	auto WithVoid = TVoxelGuardedArray<float>::From(Flat);
	std::vector<std::vector<uint8>> Storage3(1, std::vector<uint8>(512, 255));
	std::vector<uint8*> Bricks3 = {Storage3[0].data()};
	RunHeight(0, 0, Size, Min, WithVoid.GetData(), 8.0f, Bricks3);
	for (int32 Z = 0; Z < 8; Z++)
	{
		EXPECT_EQ(Storage3[0][1 + 8 * (1 + 8 * Z)], 255) << Z;
	}
	EXPECT_EQ(Storage3[0][0 + 8 * (0 + 8 * 1)], 128);
}

TEST_P(VoxelMesherDistanceFieldBuilderKernelTest, HeightMatchesReferenceOnEveryColumn)
{
	std::mt19937 Random(37);
	// With 0 bricks the pointer from an empty vector may be null, so the count alone must stop the
	// kernel.
	for (const int32 NumBricksZ : {0, 1, 3})
	{
		for (const int32 BrickSize : {8, Lanes() + 1, 2})
		{
			Setup.BrickSize = BrickSize;
			Setup.UniqueBrickSize = BrickSize - 1;
			const int32 Size[2] = {29, 33};
			const int32 Min[2] = {2, 1};
			std::vector<float> Field = RandomFloats(Random, Size[0] * Size[1], 0.0f, 60.0f);
			for (size_t Index = 5; Index < Field.size(); Index += 89)
			{
				Field[Index] = VoidFloat();
			}
			auto Heights = TVoxelGuardedArray<float>::From(Field);
			for (int32 Column = 0; Column < 4; Column++)
			{
				const int32 NumBytes = BrickSize * BrickSize * BrickSize;
				std::vector<std::vector<uint8>> Initial(static_cast<size_t>(NumBricksZ), std::vector<uint8>(static_cast<size_t>(NumBytes)));
				std::vector<TVoxelGuardedArray<uint8>> Storage;
				std::vector<uint8*> Bricks;
				for (std::vector<uint8>& Brick : Initial)
				{
					for (uint8& Byte : Brick)
					{
						Byte = uint8(Random() % 3 == 0 ? Random() % 256 : 255);
					}
					Storage.push_back(TVoxelGuardedArray<uint8>::From(Brick));
					// These raw pointers are taken while Storage still grows, which relies on an
					// array's buffer keeping its address when the vector moves it.
					Bricks.push_back(Storage.back().GetData());
				}
				RunHeight(Column & 1, Column >> 1, Size, Min, Heights.GetData(), 3.5f, Bricks);
				std::vector<std::vector<uint8>> Expected = Initial;
				IsFused() ? TRefBricks<true>{Setup}.Height(Column & 1, Column >> 1, Size, Min, Field.data(), 3.5f, Expected)
					: TRefBricks<false>{Setup}.Height(Column & 1, Column >> 1, Size, Min, Field.data(), 3.5f, Expected);
				for (int32 J = 0; J < NumBricksZ; J++)
				{
					ExpectKernelArraysMatch(Storage[size_t(J)].GetData(), Expected[size_t(J)].data(), NumBytes, 0, "Brick");
				}
			}
		}
	}
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelMesherDistanceFieldBuilderKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
