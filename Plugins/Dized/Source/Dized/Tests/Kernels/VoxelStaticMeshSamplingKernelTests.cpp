/*
 * Compares the vectorised kernels that sample a voxel mesh grid with scalar references, separately
 * for the targets in the test parameter. A reference turns a world position into a grid position,
 * locates the clamped cell, interpolates the corners there, and scales the result or encodes it as
 * a normal. The bFused template argument must follow IsFused(), because the comparisons are
 * bit-exact and a fused multiply-add rounds once where a separate multiply and add round twice.
 * Random batches cover many counts and positions, while small hand-worked grids fix the values at
 * clamp bounds, at non-finite positions and between opposing normals.
 */
#include "MeshStampKernelReference.h"
#include "Kernels/VoxelNode_SampleVoxelStaticMeshKernels.h"
#include "Kernels/VoxelStaticMeshFunctionLibraryKernels.h"

using namespace VoxelKernels;
using namespace MeshStampReference;

namespace
{
	// These handles hold a kernel's variants; Get(GetParam()) picks the one for the target under
	// test. The two distance kernels take the same argument list, so the tests can swap one for
	// the other.
	const auto NodeDistance = VOXEL_TEST_KERNEL(VoxelNode_SampleVoxelStaticMesh);
	const auto LibraryDistance = VOXEL_TEST_KERNEL(VoxelStaticMeshFunctionLibrary_SampleVoxelStaticMesh);
	const auto NodeFloat = VOXEL_TEST_KERNEL(VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Float);
	const auto NodeColor = VOXEL_TEST_KERNEL(VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_LinearColor);
	const auto NodeNormal = VOXEL_TEST_KERNEL(VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Normal);

	// Grid.Origin is in voxels, so it is subtracted after the division by the voxel's world size.
	// With scale 2.5, voxel size 5 and origin -1.5, X = 67 becomes 67 * 0.08 + 1.5 = 6.86.
	template <bool bFused>
	void NodeGridPosition(const FGrid& Grid, const float Scale, const float X, const float Y, const float Z, float (&G)[3])
	{
		// One rounded reciprocal is shared by the three axes. Dividing X by the product instead
		// could differ in the last bit and fail the exact comparisons.
		const float Inv = 1.0f / (Scale * Grid.VoxelSize);
		G[0] = RefMulAdd<bFused>(X, Inv, -Grid.Origin.X);
		G[1] = RefMulAdd<bFused>(Y, Inv, -Grid.Origin.Y);
		G[2] = RefMulAdd<bFused>(Z, Inv, -Grid.Origin.Z);
	}

	// The library adds the distance to the clamp box; the node keeps the clamped sample, NaN for a NaN position.
	template <bool bFused>
	float RefDistance(const FGrid& Grid, const float Scale, const bool bTricubic, const bool bAddOutside, const float X, const float Y, const float Z)
	{
		float G[3];
		NodeGridPosition<bFused>(Grid, Scale, X, Y, Z, G);
		const FCell Cell = Locate(Grid, G);
		// Both filters start from the same clamped cell. The trilinear one gets its corners
		// through the callback, the tricubic one reads Grid.Distances itself.
		const float V = bTricubic ? Tricubic<bFused>(Grid, Cell)
			: Trilinear<bFused>(Cell, [&](const int32 CX, const int32 CY, const int32 CZ) { return Grid.Distances[Element(Grid, CX, CY, CZ)]; });
		if (!bAddOutside)
		{
			// V comes from the clamped position and so does not show that the input was NaN; the
			// test on G has to put the NaN back. The stored distances are in voxels, hence the
			// factor Scale * VoxelSize.
			return std::isnan(G[0]) || std::isnan(G[1]) || std::isnan(G[2]) ? std::numeric_limits<float>::quiet_NaN() : V * (Scale * Grid.VoxelSize);
		}
		// The two terms are added in voxels and scaled once. Scaling them separately would round
		// differently from the sum that is compared at 0 ulp.
		return (OutsideDistance<bFused>(Grid, G) + V) * (Scale * Grid.VoxelSize);
	}

	// True where the library has nothing to add to the sample, which is the condition for
	// comparing it with the node bit for bit. A NaN distance compares unequal to 0 and gives
	// false.
	template <bool bFused>
	bool InsideClampBox(const FGrid& Grid, const float Scale, const float X, const float Y, const float Z)
	{
		float G[3];
		NodeGridPosition<bFused>(Grid, Scale, X, Y, Z, G);
		return OutsideDistance<bFused>(Grid, G) == 0.0f;
	}

	// Metadata is read in two steps: the grid element gives an index, and the index gives the
	// value, so an index must lie within Values. Nothing is added for a position outside the box,
	// and no step turns a NaN position into NaN as RefDistance does.
	template <bool bFused>
	float RefValue(const FGrid& Grid, const float Scale, const int32* Indices, const float* Values, const float X, const float Y, const float Z)
	{
		float G[3];
		NodeGridPosition<bFused>(Grid, Scale, X, Y, Z, G);
		return Trilinear<bFused>(Locate(Grid, G), [&](const int32 CX, const int32 CY, const int32 CZ) { return Values[Indices[Element(Grid, CX, CY, CZ)]]; });
	}

	// Blends the corner normals as vectors and encodes the sum, since bytes of an octahedral code
	// cannot be averaged across its folds. The normalisation has to come before Encode, as blended
	// vectors are shorter than unit length when the corners disagree.
	template <bool bFused>
	FVoxelOctahedron RefNormal(const FGrid& Grid, const float Scale, const int32* Indices, const FVoxelOctahedron* Values, const float X, const float Y,
		const float Z)
	{
		float G[3];
		NodeGridPosition<bFused>(Grid, Scale, X, Y, Z, G);
		const FCell Cell = Locate(Grid, G);
		float N[3];
		InterpolateCornerNormals<bFused>(Grid, Cell, Indices, Values, N);
		SafeNormalize<bFused, false>(N);
		return Encode(N);
	}

	// The range reaches past both ends of the test grids: at 12.5 units a voxel and origin -1.5,
	// -40 to 140 is grid -1.7 to 12.7.
	std::vector<float> RandomPositions(std::mt19937& Random, const int32 Num)
	{
		std::vector<float> P = RandomFloats(Random, Num, -40.0f, 140.0f);
		// Index 3 becomes NaN, 32 infinity, 61 NaN and so on. X, Y and Z are filled by separate
		// calls with the same count, so a special position has its special value on all three
		// axes. Batches of three or fewer contain none.
		for (int32 I = 3; I < Num; I += 29)
		{
			P[size_t(I)] = I % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
		}
		return P;
	}

	using VoxelStaticMeshSamplingKernelTest = FVoxelKernelTargetTest;
}

// The node's and the library's distance kernels match their references on guarded arrays of every
// count around the step width, and give the same bits inside the clamp box.
TEST_P(VoxelStaticMeshSamplingKernelTest, DistancesMatchReference)
{
	std::mt19937 Random(38);
	// Three different sizes, so that a mix-up of axes in the element index or in the clamp bounds
	// changes the result.
	const int3 Size{9, 6, 7};
	auto Distances = TVoxelGuardedArray<float>::From(RandomFloats(Random, Size.X * Size.Y * Size.Z, -4.0f, 4.0f));
	const FGrid Grid{Size, 5.0f, {-1.5f, 2.0f, -0.5f}, Distances.GetData()};
	const float Scale = 2.5f;
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		// The arrays are sized by N while the kernel receives the raw Num, so a count of zero or
		// less must leave empty arrays untouched.
		const int32 N = Num > 0 ? Num : 0;
		auto X = TVoxelGuardedArray<float>::From(RandomPositions(Random, N));
		auto Y = TVoxelGuardedArray<float>::From(RandomPositions(Random, N));
		auto Z = TVoxelGuardedArray<float>::From(RandomPositions(Random, N));
		for (const bool bTricubic : {false, true})
		{
			TVoxelGuardedArray<float> FromNode(N);
			TVoxelGuardedArray<float> FromLibrary(N);
			NodeDistance.Get(GetParam())(X.GetData(), Y.GetData(), Z.GetData(), FromNode.GetData(), Num, Scale, bTricubic, Size, Grid.VoxelSize,
				Grid.Origin, Grid.Distances);
			LibraryDistance.Get(GetParam())(X.GetData(), Y.GetData(), Z.GetData(), FromLibrary.GetData(), Num, Scale, bTricubic, Size, Grid.VoxelSize,
				Grid.Origin, Grid.Distances);
			std::vector<float> Expected(static_cast<size_t>(N));
			std::vector<float> ExpectedLibrary(static_cast<size_t>(N));
			for (int32 I = 0; I < N; I++)
			{
				// IsFused() is known at run time and the template argument at compile time, so
				// both instantiations are spelled out and one is chosen here.
				Expected[size_t(I)] = IsFused() ? RefDistance<true>(Grid, Scale, bTricubic, false, X[I], Y[I], Z[I])
					: RefDistance<false>(Grid, Scale, bTricubic, false, X[I], Y[I], Z[I]);
				ExpectedLibrary[size_t(I)] = IsFused() ? RefDistance<true>(Grid, Scale, bTricubic, true, X[I], Y[I], Z[I])
					: RefDistance<false>(Grid, Scale, bTricubic, true, X[I], Y[I], Z[I]);
			}
			// The 0 allows no ulp of difference, so the references have to repeat the kernels'
			// order of operations.
			ExpectKernelArraysMatch(FromNode.GetData(), Expected.data(), N, 0, bTricubic ? "node tricubic" : "node trilinear");
			ExpectKernelArraysMatch(FromLibrary.GetData(), ExpectedLibrary.data(), N, 0, bTricubic ? "library tricubic" : "library trilinear");

			// Inside the box the two kernels agree bit for bit: grid (1.1 to 6.9, 3.9, 4.9) on the axes.
			auto InX = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -5.0f, 67.0f));
			auto InY = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, 39.0f, 73.0f));
			auto InZ = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, 8.0f, 55.0f));
			TVoxelGuardedArray<float> InsideNode(N);
			TVoxelGuardedArray<float> InsideLibrary(N);
			NodeDistance.Get(GetParam())(InX.GetData(), InY.GetData(), InZ.GetData(), InsideNode.GetData(), Num, Scale, bTricubic, Size, Grid.VoxelSize,
				Grid.Origin, Grid.Distances);
			LibraryDistance.Get(GetParam())(InX.GetData(), InY.GetData(), InZ.GetData(), InsideLibrary.GetData(), Num, Scale, bTricubic, Size,
				Grid.VoxelSize, Grid.Origin, Grid.Distances);
			for (int32 I = 0; I < N; I++)
			{
				// Checks the chosen ranges themselves. If an edit to the grid or the scale moved a
				// position out of the box, the library would add a distance and the comparison
				// below would fail for the wrong reason.
				ASSERT_TRUE(IsFused() ? InsideClampBox<true>(Grid, Scale, InX[I], InY[I], InZ[I]) : InsideClampBox<false>(Grid, Scale, InX[I], InY[I], InZ[I]));
				ASSERT_EQ(BitsOf32(InsideNode[I]), BitsOf32(InsideLibrary[I])) << "position " << I;
			}
		}
	}
}

// Worked positions on a grid of voxel size 1 and scale 1: a sample, halfway along X, the first sample of
// X (one voxel outside the box), and 3 below on X with 4 above on Y (5 voxels outside). The library adds
// the distance to the box; the node keeps the sample at the clamped position.
TEST_P(VoxelStaticMeshSamplingKernelTest, DistanceWorkedCases)
{
	const int3 Size{8, 8, 8};
	std::vector<float> Values(8 * 8 * 8);
	for (size_t I = 0; I < Values.size(); I++)
	{
		// Whole numbers from -11 to 11. Since 7 and 23 share no factor, neighbouring elements
		// differ, and a read from the wrong corner shows up in the result.
		Values[I] = float(int32((I * 7) % 23)) - 11.0f;
	}
	auto Distances = TVoxelGuardedArray<float>::From(Values);
	const FGrid Grid{Size, 1.0f, {0.0f, 0.0f, 0.0f}, Distances.GetData()};
	const auto At = [&](const int32 X, const int32 Y, const int32 Z) { return Values[size_t(Element(Grid, X, Y, Z))]; };
	// The upper clamp bound for eight samples, 5.9999. Its cell starts at 5, so the tricubic taps
	// run from 4 to 7 and end on the last sample. At the lower bound 1 they run from 0 to 3.
	const float HighY = float(8) + -2.0001f;
	struct FCase
	{
		float X, Y, Z;
		float Trilinear;
		float Tricubic;
		// Voxels from the position to the clamp box.
		float Outside;
	};
	// Halfway between two samples the tricubic weights are -1/16, 9/16, 9/16 and -1/16, which
	// gives the second row. The zeros in the last row are placeholders: that row is recognised by
	// its negative X and compared with a second kernel call.
	const FCase Cases[] = {
		{3, 4, 2, At(3, 4, 2), At(3, 4, 2), 0.0f},
		{3.5f, 4, 2, (At(3, 4, 2) + At(4, 4, 2)) * 0.5f, (-At(2, 4, 2) + 9.0f * At(3, 4, 2) + 9.0f * At(4, 4, 2) - At(5, 4, 2)) / 16.0f, 0.0f},
		{0, 4, 2, At(1, 4, 2), At(1, 4, 2), 1.0f},
		{-2, HighY + 4.0f, 2, 0.0f, 0.0f, 5.0f},
	};
	for (const bool bLibrary : {false, true})
	{
		const auto Kernel = bLibrary ? LibraryDistance.Get(GetParam()) : NodeDistance.Get(GetParam());
		const char* const Name = bLibrary ? "library" : "node";
		for (const FCase& Case : Cases)
		{
			for (const bool bTricubic : {false, true})
			{
				float Out = -1.0f;
				Kernel(&Case.X, &Case.Y, &Case.Z, &Out, 1, 1.0f, bTricubic, Size, 1.0f, Grid.Origin, Grid.Distances);
				const float Outside = bLibrary ? Case.Outside : 0.0f;
				if (Case.X < 0.0f)
				{
					// The interpolated value at the clamped position, plus exactly 5 for the library.
					float Inside = 0.0f;
					// The position (-2, 9.9999, 2) clamps to (1, 5.9999, 2), 3 voxels away on X
					// and 4 on Y, so the distance is sqrt(9 + 16) = 5. At the clamped position
					// itself the library adds 0, which makes Inside a fair base for both kernels.
					const float One = 1.0f;
					const float Top = HighY;
					Kernel(&One, &Top, &Case.Z, &Inside, 1, 1.0f, bTricubic, Size, 1.0f, Grid.Origin, Grid.Distances);
					EXPECT_NEAR(Out, Inside + Outside, 1e-5f) << Name;
					continue;
				}
				EXPECT_NEAR(Out, (bTricubic ? Case.Tricubic : Case.Trilinear) + Outside, 1e-5f) << Name << " " << Case.X << ", " << Case.Y << ", " << Case.Z;
			}
		}
	}
	// A NaN position reads inside the grid and gives NaN from both; an infinite one gives +inf from the
	// library and the sample on the box's face from the node.
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	const float Two = 2.0f;
	// The grid has eight samples on X as well as on Y, so the same bound serves as the X
	// coordinate of the high face.
	const float HighX = HighY;
	for (const bool bLibrary : {false, true})
	{
		const auto Kernel = bLibrary ? LibraryDistance.Get(GetParam()) : NodeDistance.Get(GetParam());
		float Out = 0.0f;
		Kernel(&NaN, &Two, &Two, &Out, 1, 1.0f, true, Size, 1.0f, Grid.Origin, Grid.Distances);
		EXPECT_TRUE(std::isnan(Out)) << bLibrary;
		Kernel(&Inf, &Two, &Two, &Out, 1, 1.0f, true, Size, 1.0f, Grid.Origin, Grid.Distances);
		float Face = 0.0f;
		Kernel(&HighX, &Two, &Two, &Face, 1, 1.0f, true, Size, 1.0f, Grid.Origin, Grid.Distances);
		// The node's infinite position must give exactly the bits of a call placed on the face, so
		// no tolerance is used here.
		EXPECT_EQ(Out, bLibrary ? Inf : Face) << bLibrary;
	}
}

// Float and colour metadata against the reference; each colour channel equals the float kernel's result.
// The clamp at a grid's edges: three samples on an axis, the high bound Size - 2.0001, the low bound 1.
TEST_P(VoxelStaticMeshSamplingKernelTest, MetadataClampAtGridEdges)
{
	std::vector<int32> IndexValues(size_t(EdgeGridSize.X * EdgeGridSize.Y * EdgeGridSize.Z));
	// With index i stored at element i, the lookup changes nothing and Values can be laid out
	// directly by grid element.
	std::iota(IndexValues.begin(), IndexValues.end(), 0);
	auto Indices = TVoxelGuardedArray<int32>::From(IndexValues);
	for (const FEdgeCase& Case : EdgeCases())
	{
		auto Values = TVoxelGuardedArray<float>::From(EdgeValues(Case));
		const float X = float(Case.X);
		const float Y = float(Case.Y);
		const float Z = float(Case.Z);
		float Out = 0.0f;
		// Scale 1, voxel size 1 and a zero origin make the position equal to the grid coordinate,
		// so the case's X, Y and Z reach the clamp unchanged.
		NodeFloat.Get(GetParam())(&X, &Y, &Z, &Out, 1, 1.0f, EdgeGridSize, 1.0f, {0.0f, 0.0f, 0.0f}, Indices.GetData(), Values.GetData());
		EXPECT_EQ(Out, Case.Expected) << Case.Name;
	}
}

TEST_P(VoxelStaticMeshSamplingKernelTest, MetadataMatchesReference)
{
	std::mt19937 Random(202);
	const int3 Size{5, 7, 6};
	// Far fewer entries than the 210 grid elements, so many elements share a value and a kernel
	// that skipped the index lookup would read the wrong data.
	constexpr int32 NumEntries = 13;
	std::vector<int32> IndexValues(size_t(Size.X * Size.Y * Size.Z));
	std::uniform_int_distribution<int32> Entry(0, NumEntries - 1);
	for (int32& Index : IndexValues)
	{
		Index = Entry(Random);
	}
	auto Indices = TVoxelGuardedArray<int32>::From(IndexValues);
	TVoxelGuardedArray<float> Channels[4] = {TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, -2.0f, 2.0f)),
		TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, 0.0f, 1.0f)), TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, 0.0f, 5.0f)),
		TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, 0.0f, 1.0f))};
	std::vector<FVoxelOctahedron> NormalValues(NumEntries);
	std::uniform_int_distribution<int32> Byte(0, 255);
	for (FVoxelOctahedron& N : NormalValues)
	{
		N = {uint8(Byte(Random)), uint8(Byte(Random))};
	}
	auto Normals = TVoxelGuardedArray<FVoxelOctahedron>::From(NormalValues);
	// The metadata references go through Indices and Values and do not touch Grid.Distances, so
	// the pointer can stay null.
	const FGrid Grid{Size, 3.0f, {-2.0f, 0.5f, -1.0f}, nullptr};
	const float Scale = 4.0f;
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = Num > 0 ? Num : 0;
		auto X = TVoxelGuardedArray<float>::From(RandomPositions(Random, N));
		auto Y = TVoxelGuardedArray<float>::From(RandomPositions(Random, N));
		auto Z = TVoxelGuardedArray<float>::From(RandomPositions(Random, N));
		// Slots 0 to 3 take the colour channels in order; slot 4 takes the float kernel's result.
		TVoxelGuardedArray<float> Out[5] = {TVoxelGuardedArray<float>(N), TVoxelGuardedArray<float>(N), TVoxelGuardedArray<float>(N),
			TVoxelGuardedArray<float>(N), TVoxelGuardedArray<float>(N)};
		TVoxelGuardedArray<FVoxelOctahedron> OutNormals(N);
		NodeFloat.Get(GetParam())(X.GetData(), Y.GetData(), Z.GetData(), Out[4].GetData(), Num, Scale, Size, Grid.VoxelSize, Grid.Origin,
			Indices.GetData(), Channels[1].GetData());
		NodeColor.Get(GetParam())(X.GetData(), Y.GetData(), Z.GetData(), Out[0].GetData(), Out[1].GetData(), Out[2].GetData(), Out[3].GetData(), Num,
			Scale, Size, Grid.VoxelSize, Grid.Origin, Indices.GetData(), Channels[0].GetData(), Channels[1].GetData(), Channels[2].GetData(),
			Channels[3].GetData());
		NodeNormal.Get(GetParam())(X.GetData(), Y.GetData(), Z.GetData(), OutNormals.GetData(), Num, Scale, Size, Grid.VoxelSize, Grid.Origin,
			Indices.GetData(), Normals.GetData());
		for (int32 C = 0; C < 4; C++)
		{
			std::vector<float> Expected(static_cast<size_t>(N));
			for (int32 I = 0; I < N; I++)
			{
				Expected[size_t(I)] = IsFused() ? RefValue<true>(Grid, Scale, Indices.GetData(), Channels[C].GetData(), X[I], Y[I], Z[I])
					: RefValue<false>(Grid, Scale, Indices.GetData(), Channels[C].GetData(), X[I], Y[I], Z[I]);
			}
			ExpectKernelArraysMatch(Out[C].GetData(), Expected.data(), N, 0, "colour");
		}
		// The float kernel was given Channels[1], the same values as the colour kernel's second
		// channel, so the two outputs must agree bit for bit.
		ExpectKernelArraysMatch(Out[4].GetData(), Out[1].GetData(), N, 0, "float against green");
		for (int32 I = 0; I < N; I++)
		{
			const FVoxelOctahedron Want = IsFused() ? RefNormal<true>(Grid, Scale, Indices.GetData(), Normals.GetData(), X[I], Y[I], Z[I])
				: RefNormal<false>(Grid, Scale, Indices.GetData(), Normals.GetData(), X[I], Y[I], Z[I]);
			ASSERT_EQ(int32(OutNormals[I].X), int32(Want.X)) << "position " << I;
			ASSERT_EQ(int32(OutNormals[I].Y), int32(Want.Y)) << "position " << I;
		}
	}
}

// Normals between two stored codes: the low-X corners hold one, the high-X corners the other, at Y and Z
// fractions 0.5. Equal codes come back as listed (border codes as their mirror).
TEST_P(VoxelStaticMeshSamplingKernelTest, NormalBlends)
{
	struct FCase
	{
		FVoxelOctahedron Low;
		FVoxelOctahedron High;
		float FracX;
		FVoxelOctahedron Expected;
	};
	// In the {127, 127} and {0, 0} rows the corners point almost opposite ways along Z. At 0.25
	// the low corner still dominates; at 0.5 the Z parts nearly cancel and the small X and Y
	// remainders decide, giving {63, 63}. In the last row the X parts cancel and a slight downward
	// remainder is left, which encodes as {255, 255}, the same code that {0, 0} comes back as.
	const FCase Cases[] = {
		{{255, 127}, {255, 127}, 0.3f, {255, 128}},
		{{128, 128}, {128, 128}, 0.3f, {128, 128}},
		{{0, 0}, {0, 0}, 0.3f, {255, 255}},
		{{64, 200}, {64, 200}, 0.3f, {64, 200}},
		{{0, 1}, {0, 1}, 0.7f, {0, 254}},
		{{128, 0}, {128, 0}, 0.7f, {128, 0}},
		{{255, 127}, {127, 255}, 0.0f, {255, 128}},
		{{255, 127}, {127, 255}, 0.25f, {224, 160}},
		{{255, 127}, {127, 255}, 0.5f, {192, 192}},
		{{127, 127}, {0, 0}, 0.25f, {127, 127}},
		{{127, 127}, {0, 0}, 0.5f, {63, 63}},
		{{255, 127}, {0, 127}, 0.5f, {255, 255}},
	};
	const int3 Size{4, 4, 4};
	std::vector<int32> IndexValues(64);
	for (int32 I = 0; I < 64; I++)
	{
		// X runs fastest, so columns 0 and 1 use the low code and columns 2 and 3 the high one. X
		// = 1 + FracX then lies between column 1 and column 2, and FracX is the weight of the high
		// code.
		IndexValues[size_t(I)] = I % 4 >= 2 ? 1 : 0;
	}
	auto Indices = TVoxelGuardedArray<int32>::From(IndexValues);
	for (const FCase& Case : Cases)
	{
		const FVoxelOctahedron Values[2] = {Case.Low, Case.High};
		const float X = 1.0f + Case.FracX;
		const float YZ = 1.5f;
		// No case expects a 1 in either byte, so an output left unwritten fails.
		FVoxelOctahedron Out{1, 1};
		NodeNormal.Get(GetParam())(&X, &YZ, &YZ, &Out, 1, 1.0f, Size, 1.0f, {0.0f, 0.0f, 0.0f}, Indices.GetData(), Values);
		EXPECT_EQ(int32(Out.X), int32(Case.Expected.X)) << int32(Case.Low.X) << "," << int32(Case.Low.Y) << " / " << int32(Case.High.X) << "," << int32(Case.High.Y) << " at " << Case.FracX;
		EXPECT_EQ(int32(Out.Y), int32(Case.Expected.Y)) << int32(Case.Low.X) << "," << int32(Case.Low.Y) << " / " << int32(Case.High.X) << "," << int32(Case.High.Y) << " at " << Case.FracX;
	}
}

// Runs the parameterised tests above once for each target in the list; GetParam() and the lane
// count follow from it.
INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelStaticMeshSamplingKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
