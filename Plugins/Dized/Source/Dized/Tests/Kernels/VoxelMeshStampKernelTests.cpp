/*
 * Runs the dense, sparse and metadata mesh stamp kernels on each target the suite is instantiated
 * with. Hand-worked cases pin exact results for sampling, blending, reach, void and weights,
 * mostly through calls on one point. The random tests give a kernel and a scalar reference the
 * same starting data and compare the complete outputs, so a stray write counts as a failure too.
 * The reference has a fused and an unfused form, because the two round differently, and the target
 * under test decides which one applies. Fixed seeds keep the random data the same from run to run.
 */
#include "MeshStampKernelReference.h"
#include "Kernels/VoxelMeshStampKernels.h"

using namespace VoxelKernels;
using namespace MeshStampReference;

namespace
{
	// These handles are shared by all the tests; Get(GetParam()) picks the variant for the target
	// the current test instance runs on.
	const auto ApplyGrid = VOXEL_TEST_KERNEL(VoxelMeshStamp_ApplyGrid);
	const auto ApplySparse = VOXEL_TEST_KERNEL(VoxelMeshStamp_ApplySparse);
	const auto ApplyFloat = VOXEL_TEST_KERNEL(VoxelMeshStamp_ApplyMetadata_Float);
	const auto ApplyColor = VOXEL_TEST_KERNEL(VoxelMeshStamp_ApplyMetadata_LinearColor);
	const auto ApplyNormal = VOXEL_TEST_KERNEL(VoxelMeshStamp_ApplyMetadata_Normal);

	constexpr float Infinity = std::numeric_limits<float>::infinity();

	// Translation is left at zero by the value initialisation and the quaternion stores its w
	// last, so world and local space coincide. The infinite BoundsExtension keeps the reach test
	// from cutting anything, so a test that wants a cut sets its own value.
	FVoxelVolumeTransform IdentityTransform()
	{
		FVoxelVolumeTransform T{};
		T.Scale = {1.0f, 1.0f, 1.0f};
		T.Rotation = {0.0f, 0.0f, 0.0f, 1.0f};
		T.BoundsExtension = Infinity;
		T.MaxScale = 1.0f;
		return T;
	}

	// A grid whose distances are random, with the grid fixed in a guarded array.
	struct FTestMesh
	{
		// Holds a raw pointer into Distances below, so the mesh must stay alive for as long as a
		// copy of Grid is in use.
		FGrid Grid;
		TVoxelGuardedArray<float> Distances;
		// One metadata entry index per grid sample. The metadata tests look up channel values and
		// normals through it.
		TVoxelGuardedArray<int32> Indices;

		FTestMesh(std::mt19937& Random, const int3 Size, const int32 NumEntries)
			: Distances(TVoxelGuardedArray<float>::From(RandomFloats(Random, Size.X * Size.Y * Size.Z, -3.0f, 3.0f)))
			, Indices(Size.X * Size.Y * Size.Z)
		{
			Grid.Size = Size;
			Grid.VoxelSize = 10.0f;
			// The origin counts in voxels, not world units: a local position is divided by
			// VoxelSize before the origin is subtracted.
			Grid.Origin = {-2.5f, -1.5f, -3.0f};
			Grid.Distances = Distances.GetData();
			// Both ends of the distribution are included, so indices run from 0 to NumEntries - 1.
			// NumEntries must be at least 1 and must not exceed the size of the value tables the
			// test passes along.
			std::uniform_int_distribution<int32> Entry(0, NumEntries - 1);
			for (int32 I = 0; I < Indices.Num(); I++)
			{
				Indices[I] = Entry(Random);
			}
		}
	};

	// A random unit rotation with a fixed, uneven scale and translation. The negative Y scale adds
	// a mirroring, and MaxScale must stay the largest scale by magnitude, here 2.
	FVoxelVolumeTransform RandomTransform(std::mt19937& Random)
	{
		FVoxelVolumeTransform T = IdentityTransform();
		std::uniform_real_distribution<float> Unit(-1.0f, 1.0f);
		// Initialisers in braces are evaluated left to right, so the four draws keep their order
		// and the seed fixes the rotation.
		float Q[4] = {Unit(Random), Unit(Random), Unit(Random), Unit(Random)};
		const float L = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
		T.Rotation = {Q[0] / L, Q[1] / L, Q[2] / L, Q[3] / L};
		T.Scale = {1.5f, -0.75f, 2.0f};
		T.Translation = {1000.25, -20.5, 3.0};
		T.MaxScale = 2.0f;
		// Mesh distances reach 3 voxels, which makes 3 * 10 * 2 = 60 in world units. Samples
		// inside the grid therefore lie around this limit at most, while points far outside go
		// beyond it, so both sides of the reach test get used.
		T.BoundsExtension = 60.0f;
		return T;
	}

	// World positions around the grid and far beyond it, with a few non-finite ones.
	std::vector<double> RandomPositions(std::mt19937& Random, const int32 Num, const double Center)
	{
		std::vector<double> P = RandomDoubles(Random, Num, Center - 120.0, Center + 120.0);
		for (int32 I = 5; I < Num; I += 37)
		{
			P[size_t(I)] = I % 2 ? std::numeric_limits<double>::quiet_NaN() : -std::numeric_limits<double>::infinity();
		}
		return P;
	}

	// The target is the test parameter. Tests size their data by Lanes(), the step width, and
	// choose the form of the reference by IsFused().
	class VoxelMeshStampKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One sparse point over a grid, distances only or with its weight.
		float SparseOne(const FGrid& Grid, const FVoxelVolumeTransform& T, const EVoxelVolumeBlendMode Mode, const bool bApplyOnVoid, const float K,
			const bool bUseTricubic, const double X, const double Y, const double Z, const float Old, float& OutAlpha)
		{
			float Distance = Old;
			const FVoxelVolumeSparseQuery Query{&Distance, 1, &X, &Y, &Z, nullptr};
			// No expected weight is -7, so a kernel that fails to store the weight is noticed.
			OutAlpha = -7.0f;
			// The two flags after the weights ask for distances and weights to be stored. With
			// null output indices the point's index is also its slot.
			ApplySparse.Get(GetParam())(Query, T, &OutAlpha, true, true, Mode, bApplyOnVoid, K, bUseTricubic, Grid.Size, Grid.VoxelSize, Grid.Origin,
				Grid.Distances);
			return Distance;
		}
	};
}

// The worked placements and sample positions: exact whatever the variant.
TEST_P(VoxelMeshStampKernelTest, SamplingWorkedCases)
{
	std::vector<float> Values(16 * 16 * 16);
	for (size_t I = 0; I < Values.size(); I++)
	{
		// The values are multiples of 0.25 between -7 and 17, exact in a float. Since 97 shares no
		// factor with 16, neighbouring samples differ on each axis, so reading the wrong neighbour
		// changes the result.
		Values[I] = float(int32(I % 97)) * 0.25f - 7.0f;
	}
	auto Distances = TVoxelGuardedArray<float>::From(Values);
	FGrid Grid{{16, 16, 16}, 1.0f, {0.0f, 0.0f, 0.0f}, Distances.GetData()};
	const auto At = [&](const int32 X, const int32 Y, const int32 Z) { return Values[size_t(Element(Grid, X, Y, Z))]; };
	const FVoxelVolumeTransform T = IdentityTransform();
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	struct FCase
	{
		const char* Name;
		double X, Y, Z;
		float Expected;
		bool bNaN;
	};
	// Positions are clamped to a box that starts at sample 1, and the distance to that box is
	// added. (-2, -3, 5) clamps to (1, 1, 5) with offsets 3 and 4, hence + 5; X = 0 clamps to 1,
	// hence + 1. A NaN coordinate must carry through to the distance.
	const FCase Cases[] = {
		{"on a sample", 5, 7, 9, At(5, 7, 9), false},
		{"far outside", -2, -3, 5, At(1, 1, 5) + 5.0f, false},
		{"first sample of X", 0, 7, 9, At(1, 7, 9) + 1.0f, false},
		{"NaN coordinate", NaN, 7, 9, 0.0f, true},
	};
	for (const FCase& Case : Cases)
	{
		// Both filters must agree here: at a whole grid position the fraction is 0, so only the
		// sample itself has a weight other than 0.
		for (const bool bTricubic : {false, true})
		{
			float Alpha;
			const float Got = SparseOne(Grid, T, EVoxelVolumeBlendMode::Override, false, 0.0f, bTricubic, Case.X, Case.Y, Case.Z, 0.0f, Alpha);
			if (Case.bNaN)
			{
				EXPECT_TRUE(std::isnan(Got)) << Case.Name;
			}
			else
			{
				EXPECT_EQ(Got, Case.Expected) << Case.Name << (bTricubic ? " tricubic" : " trilinear");
			}
		}
	}

	// Translation (100, 0, 0), scale 2, voxel size 10, origin -4: world (120, 0, 0) is grid (5, 4, 4).
	std::vector<float> Small(8 * 8 * 8);
	for (size_t I = 0; I < Small.size(); I++)
	{
		Small[I] = float(I) * 0.5f;
	}
	auto SmallDistances = TVoxelGuardedArray<float>::From(Small);
	// Along X, (120 - 100) / 2 = 10 local units are 1 voxel, and 1 - (-4) = 5. Y and Z are 0
	// locally and land on 4.
	const FGrid Placed{{8, 8, 8}, 10.0f, {-4.0f, -4.0f, -4.0f}, SmallDistances.GetData()};
	FVoxelVolumeTransform Moved = IdentityTransform();
	Moved.Translation = {100.0, 0.0, 0.0};
	Moved.Scale = {2.0f, 2.0f, 2.0f};
	Moved.MaxScale = 2.0f;
	for (const bool bTricubic : {false, true})
	{
		float Alpha;
		// The sampled distance is in voxels, so it is scaled by the voxel size and then by
		// MaxScale. Sample (5, 4, 4) is element 5 + 32 + 256 = 293 with value 146.5, which gives
		// 2930.
		EXPECT_EQ(SparseOne(Placed, Moved, EVoxelVolumeBlendMode::Override, false, 0.0f, bTricubic, 120.0, 0.0, 0.0, 0.0f, Alpha),
			Small[size_t(Element(Placed, 5, 4, 4))] * 10.0f * 2.0f);
	}

	// A quarter turn about Z takes the world offset (0, 1, 0) to the local (1, 0, 0): the inverse rotation,
	// so on a grid that grows along X the sample is x = 6, not the 4 of the forward rotation.
	std::vector<float> Ramp(16 * 16 * 16);
	for (size_t I = 0; I < Ramp.size(); I++)
	{
		// The value equals the X index, so the result reads directly as the X position that was
		// sampled.
		Ramp[I] = float(I % 16);
	}
	auto RampDistances = TVoxelGuardedArray<float>::From(Ramp);
	const FGrid Centered{{16, 16, 16}, 1.0f, {-5.0f, -5.0f, -5.0f}, RampDistances.GetData()};
	FVoxelVolumeTransform Turned = IdentityTransform();
	Turned.Rotation = {0.0f, 0.0f, 0.7071068f, 0.7071068f};
	for (const bool bTricubic : {false, true})
	{
		float Alpha;
		// A tolerance is needed because 0.7071068 is only a rounded square root of one half; the
		// turned position is not exactly a whole number.
		EXPECT_NEAR(SparseOne(Centered, Turned, EVoxelVolumeBlendMode::Override, false, 0.0f, bTricubic, 0.0, 1.0, 0.0, 0.0f, Alpha), 6.0f, 1e-4f)
			<< (bTricubic ? "tricubic" : "trilinear");
	}
}

// Catmull-Rom at a fraction of 0.5 over the taps 0, 1, 1, 1 (x = 4 to 7) overshoots to 1.0625; an infinite tap of
// weight 0 still makes the sample non-finite.
TEST_P(VoxelMeshStampKernelTest, TricubicTaps)
{
	std::vector<float> Values(8 * 8 * 8);
	for (int32 I = 0; I < int32(Values.size()); I++)
	{
		// X runs fastest in the array, so I % 8 is the X index: a step from 0 to 1 between x = 4
		// and x = 5, the same for all Y and Z.
		Values[size_t(I)] = I % 8 <= 4 ? 0.0f : 1.0f;
	}
	{
		auto Distances = TVoxelGuardedArray<float>::From(Values);
		const FGrid Grid{{8, 8, 8}, 1.0f, {0.0f, 0.0f, 0.0f}, Distances.GetData()};
		float Alpha;
		// At one half the Catmull-Rom weights are -1/16, 9/16, 9/16 and -1/16. The taps 0, 1, 1, 1
		// give 17/16 = 1.0625. These weights are exact in binary, so equality can be demanded.
		EXPECT_EQ(SparseOne(Grid, IdentityTransform(), EVoxelVolumeBlendMode::Override, false, 0.0f, true, 5.5, 3.0, 3.0, 0.0f, Alpha), 1.0625f);
		EXPECT_EQ(SparseOne(Grid, IdentityTransform(), EVoxelVolumeBlendMode::Override, false, 0.0f, false, 5.5, 3.0, 3.0, 0.0f, Alpha), 1.0f);
		// Taps 0, 0, 1, 1 (x = 3 to 6): 0.5 halfway, and 0.203125 at a quarter, below the linear 0.25.
		EXPECT_EQ(SparseOne(Grid, IdentityTransform(), EVoxelVolumeBlendMode::Override, false, 0.0f, true, 4.5, 3.0, 3.0, 0.0f, Alpha), 0.5f);
		// At one quarter the last two weights are 0.2265625 and -0.0234375, and their sum is
		// 0.203125.
		EXPECT_EQ(SparseOne(Grid, IdentityTransform(), EVoxelVolumeBlendMode::Override, false, 0.0f, true, 4.25, 3.0, 3.0, 0.0f, Alpha), 0.203125f);
	}
	// At grid position (3, 3, 3) the stencil's first layer along Z (z = 2) has weight 0.
	Values[size_t(3 + 8 * 3 + 64 * 2)] = Infinity;
	auto Distances = TVoxelGuardedArray<float>::From(Values);
	const FGrid Grid{{8, 8, 8}, 1.0f, {0.0f, 0.0f, 0.0f}, Distances.GetData()};
	float Alpha;
	// Zero times infinity is NaN, so a variant that skipped taps of weight 0 would return a finite
	// number and fail here.
	EXPECT_FALSE(std::isfinite(SparseOne(Grid, IdentityTransform(), EVoxelVolumeBlendMode::Override, false, 0.0f, true, 3.0, 3.0, 3.0, 0.0f, Alpha)));
	// Trilinear sampling reads only the layers z = 3 and z = 4 at this position, so the infinite
	// sample at z = 2 plays no part.
	EXPECT_EQ(SparseOne(Grid, IdentityTransform(), EVoxelVolumeBlendMode::Override, false, 0.0f, false, 3.0, 3.0, 3.0, 0.0f, Alpha), 0.0f);
}

// The blend rules and their weights, one point over a flat grid (D is the grid's value).
TEST_P(VoxelMeshStampKernelTest, BlendTable)
{
	using M = EVoxelVolumeBlendMode;
	// Void is one particular NaN, told apart from the others by its bits alone. OtherNaN has a
	// different pattern and must be treated as an ordinary value.
	const float Void = VoidFloat();
	const float OtherNaN = FloatFromBits(0x7FC00001u);
	struct FCase
	{
		M Mode;
		bool bApplyOnVoid;
		float K;
		// D is the stamp's distance and V the element's value before the call; Out and Alpha are
		// the value and weight expected afterwards.
		float D;
		float V;
		float Out;
		float Alpha;
	};
	// Additive, D = 0, V = 4, K = 8: the weight is 0.5 + 0.5 * 4 / 8 = 0.75, the mix is 4 * 0.25 =
	// 1, and subtracting 8 * 0.75 * 0.25 = 1.5 leaves -0.5. Intersect mirrors this with weight
	// 0.25: 4 * 0.75 + 1.5 = 4.5. Subtractive is Intersect with -D. The weight is held between 0
	// and 1. With K = 0 a tie gives the stamp weight 0 in Additive but 1 in Intersect and
	// Subtractive.
	const FCase Cases[] = {
		{M::Additive, false, 4.0f, 10.0f, 10.0f, 9.0f, 0.5f},
		{M::Intersect, false, 4.0f, 10.0f, 10.0f, 11.0f, 0.5f},
		{M::Additive, false, 4.0f, 2.0f, 10.0f, 2.0f, 1.0f},
		{M::Additive, false, 0.0f, 3.0f, 5.0f, 3.0f, 1.0f},
		{M::Additive, false, 0.0f, 5.0f, 3.0f, 3.0f, 0.0f},
		{M::Additive, false, 0.0f, 3.0f, 3.0f, 3.0f, 0.0f},
		{M::Intersect, false, 0.0f, 3.0f, 5.0f, 5.0f, 0.0f},
		{M::Subtractive, false, 0.0f, 3.0f, 5.0f, 5.0f, 0.0f},
		{M::Subtractive, false, 0.0f, -2.0f, 1.0f, 2.0f, 1.0f},
		{M::Intersect, false, 0.0f, 3.0f, 3.0f, 3.0f, 1.0f},
		{M::Subtractive, false, 0.0f, -3.0f, 3.0f, 3.0f, 1.0f},
		// Smooth blends whose every step is exact, so each variant gives these bits.
		{M::Additive, false, 8.0f, 0.0f, 4.0f, -0.5f, 0.75f},
		{M::Intersect, false, 8.0f, 0.0f, 4.0f, 4.5f, 0.25f},
		{M::Subtractive, false, 8.0f, 0.0f, 4.0f, 4.5f, 0.25f},
		{M::Subtractive, false, 8.0f, -4.0f, 0.0f, 4.5f, 0.75f},
		{M::Additive, false, 10.0f, 0.0f, 0.0f, -2.5f, 0.5f},
		{M::Intersect, false, 10.0f, 0.0f, 0.0f, 2.5f, 0.5f},
		{M::Subtractive, false, 10.0f, 0.0f, 0.0f, 2.5f, 0.5f},
		{M::Additive, false, 10.0f, -20.0f, 5.0f, -20.0f, 1.0f},
		{M::Additive, false, 8.0f, 0.0f, 8.0f, 0.0f, 1.0f},
		// A negative smoothness enters unchanged.
		{M::Additive, false, -8.0f, 1.0f, 5.0f, 5.5f, 0.25f},
		{M::Additive, true, 4.0f, 3.0f, Void, 3.0f, 1.0f},
		{M::Additive, false, 4.0f, 3.0f, Void, Void, 0.0f},
		{M::Subtractive, true, 4.0f, 3.0f, Void, -3.0f, 1.0f},
		{M::Subtractive, false, 4.0f, 3.0f, Void, Void, 0.0f},
		{M::Intersect, true, 4.0f, 3.0f, Void, Void, 0.0f},
		{M::Override, false, 4.0f, 3.0f, Void, 3.0f, 1.0f},
		{M::Override, false, 4.0f, 3.0f, -50.0f, 3.0f, 1.0f},
		// A NaN that is not void blends as a number: k = 0 gives weight 0 in Additive, 1 otherwise.
		{M::Additive, false, 0.0f, 3.0f, OtherNaN, OtherNaN, 0.0f},
		{M::Intersect, false, 0.0f, 3.0f, OtherNaN, OtherNaN, 1.0f},
	};
	for (const FCase& Case : Cases)
	{
		// With one value throughout, interpolation returns D itself, so the row tests the blend
		// alone.
		std::vector<float> Flat(4 * 4 * 4, Case.D);
		auto Distances = TVoxelGuardedArray<float>::From(Flat);
		const FGrid Grid{{4, 4, 4}, 1.0f, {0.0f, 0.0f, 0.0f}, Distances.GetData()};
		float Alpha;
		const float Out = SparseOne(Grid, IdentityTransform(), Case.Mode, Case.bApplyOnVoid, Case.K, false, 1.5, 1.5, 1.5, Case.V, Alpha);
		const std::string What = "mode " + std::to_string(int32(Case.Mode)) + " D " + std::to_string(Case.D) + " V " + std::to_string(Case.V);
		// For a NaN that is not void the row fixes only that the result is such a NaN, not its
		// exact bits.
		if (std::isnan(Case.Out) && BitsOf32(Case.Out) != VoidBits)
		{
			EXPECT_TRUE(std::isnan(Out) && BitsOf32(Out) != VoidBits) << What;
		}
		else
		{
			// Bits are compared because a void result is a NaN, which never equals itself as a
			// float.
			EXPECT_EQ(BitsOf32(Out), BitsOf32(Case.Out)) << What << ": got " << Out;
		}
		EXPECT_EQ(Alpha, Case.Alpha) << What;

		// The dense kernel writes the same value.
		float Elements[8] = {};
		// Slot 7 is where index (1, 1, 1) lands with strides 2 and 4: 1 + 2 + 4.
		Elements[7] = Case.V;
		// The box's upper bounds are exclusive, so it holds the single index (1, 1, 1). Start 0.5
		// plus one step of 1 puts it at 1.5 on each axis, the point used by the sparse call.
		const FVoxelVolumeBulkQuery Bulk{{1, 1, 1, 2, 2, 2}, {0.5, 0.5, 0.5}, 1.0f, Elements, 2, 4};
		ApplyGrid.Get(GetParam())(Bulk, IdentityTransform(), Case.Mode, Case.bApplyOnVoid, Case.K, false, Grid.Size, Grid.VoxelSize, Grid.Origin,
			Grid.Distances);
		// Dense and sparse results must agree to the bit, even where the row leaves the bits of a
		// NaN open.
		EXPECT_EQ(BitsOf32(Elements[7]), BitsOf32(Out)) << What << " (dense)";
	}
}

// A distance equal to the reach is blended, the next float above it is not.
TEST_P(VoxelMeshStampKernelTest, Reach)
{
	std::vector<float> Flat(4 * 4 * 4, 3.0f);
	auto Distances = TVoxelGuardedArray<float>::From(Flat);
	const FGrid Grid{{4, 4, 4}, 1.0f, {0.0f, 0.0f, 0.0f}, Distances.GetData()};
	FVoxelVolumeTransform T = IdentityTransform();
	float Alpha;
	T.BoundsExtension = 3.0f;
	EXPECT_EQ(SparseOne(Grid, T, EVoxelVolumeBlendMode::Override, false, 0.0f, false, 1.5, 1.5, 1.5, 7.0f, Alpha), 3.0f);
	EXPECT_EQ(Alpha, 1.0f);
	// This is the largest float below 3, so the unchanged distance of 3 now lies just past the
	// reach: the element keeps 7 and the weight is 0.
	T.BoundsExtension = std::nextafter(3.0f, 0.0f);
	EXPECT_EQ(SparseOne(Grid, T, EVoxelVolumeBlendMode::Override, false, 0.0f, false, 1.5, 1.5, 1.5, 7.0f, Alpha), 7.0f);
	EXPECT_EQ(Alpha, 0.0f);
	// With an infinite reach nothing is cut, not even an infinite distance.
	T.BoundsExtension = Infinity;
	// 1e30 fits in a float but its square does not, so the distance to the clamp box becomes
	// infinite.
	EXPECT_EQ(SparseOne(Grid, T, EVoxelVolumeBlendMode::Override, false, 0.0f, false, 1e30, 1.5, 1.5, 7.0f, Alpha), Infinity);
}

// A void sample that takes part in the interpolation (even at weight 0) makes the stamp distance void:
// the element keeps its bits and the weight is 0 in every mode, Override included. Another NaN in the
// grid is an ordinary value and is written.
TEST_P(VoxelMeshStampKernelTest, VoidSampleLeavesElement)
{
	using M = EVoxelVolumeBlendMode;
	std::vector<float> Values(6 * 6 * 6, 2.0f);
	// Element only needs the grid's size here, so the pointer can wait until the finished values
	// sit in the guarded array.
	FGrid Grid{{6, 6, 6}, 1.0f, {0.0f, 0.0f, 0.0f}, nullptr};
	Values[size_t(Element(Grid, 3, 3, 3))] = VoidFloat();
	Values[size_t(Element(Grid, 1, 4, 1))] = FloatFromBits(0x7FC00005u);
	auto Distances = TVoxelGuardedArray<float>::From(Values);
	Grid.Distances = Distances.GetData();
	struct FCase
	{
		const char* Name;
		double X, Y, Z;
		bool bTricubic;
		bool bVoid;
	};
	// Trilinear sampling at x = 2.0 uses the corners 2 and 3, so the void at x = 3 takes part
	// although its weight is 0. At y = 3.5 the other NaN at (1, 4, 1) is a corner of weight one
	// half, while 1.5 on each axis uses only samples 1 and 2.
	const FCase Cases[] = {
		{"on the void sample", 3.0, 3.0, 3.0, false, true},
		{"void corner at weight 0", 2.0, 3.0, 3.0, false, true},
		{"void tap at weight 0", 4.0, 3.0, 3.0, true, true},
		{"away from it", 1.5, 1.5, 1.5, false, false},
		{"other NaN corner", 1.0, 3.5, 1.0, false, false},
	};
	for (const FCase& Case : Cases)
	{
		for (const M Mode : {M::Additive, M::Subtractive, M::Intersect, M::Override})
		{
			// Starting from void as well shows that the element's bits are kept as they were, not
			// replaced by some fixed value.
			for (const float Old : {7.0f, VoidFloat()})
			{
				const std::string What = std::string(Case.Name) + " mode " + std::to_string(int32(Mode)) + (Old == 7.0f ? " over 7" : " over void");
				float Alpha;
				const float Got = SparseOne(Grid, IdentityTransform(), Mode, true, 0.0f, Case.bTricubic, Case.X, Case.Y, Case.Z, Old, Alpha);
				float Elements[8] = {};
				Elements[7] = Old;
				// The start is one step back on each axis, so index 1 falls on the same position
				// as the sparse point.
				const FVoxelVolumeBulkQuery Bulk{{1, 1, 1, 2, 2, 2}, {Case.X - 1.0, Case.Y - 1.0, Case.Z - 1.0}, 1.0f, Elements, 2, 4};
				ApplyGrid.Get(GetParam())(Bulk, IdentityTransform(), Mode, true, 0.0f, Case.bTricubic, Grid.Size, Grid.VoxelSize, Grid.Origin,
					Grid.Distances);
				EXPECT_EQ(BitsOf32(Elements[7]), BitsOf32(Got)) << What << " (dense)";
				if (Case.bVoid)
				{
					EXPECT_EQ(BitsOf32(Got), BitsOf32(Old)) << What;
					EXPECT_EQ(Alpha, 0.0f) << What;
				}
				else if (Mode == M::Override)
				{
					EXPECT_EQ(Alpha, 1.0f) << What;
					EXPECT_NE(BitsOf32(Got), VoidBits) << What;
					// Only the case with the other NaN has Y = 3.5; the remaining non-void case
					// must give a number.
					EXPECT_EQ(std::isnan(Got), Case.Y == 3.5) << What;
				}
			}
		}
	}
}

namespace
{
	// Scalar form of the dense kernel, one element at a time. bFused selects multiply-adds with
	// one rounding instead of two, which has to match the target for the bits to agree.
	template <bool bFused>
	void RefGrid(const FVoxelVolumeBulkQuery& Q, const FVoxelVolumeTransform& T, const FGrid& Grid, const EVoxelVolumeBlendMode Mode,
		const bool bApplyOnVoid, const float K, const bool bTricubic)
	{
		for (int32 Z = Q.Indices.MinZ; Z < Q.Indices.MaxZ; Z++)
		{
			for (int32 Y = Q.Indices.MinY; Y < Q.Indices.MaxY; Y++)
			{
				for (int32 X = Q.Indices.MinX; X < Q.Indices.MaxX; X++)
				{
					const double Step = Q.Step;
					// Positions are built in double, as start plus index times step, before
					// GridPosition turns them into float grid coordinates. Doing this in float
					// would lose precision at large world offsets.
					float G[3];
					GridPosition<bFused>(T, Grid, RefMulAdd<bFused>(double(X), Step, Q.Start.X), RefMulAdd<bFused>(double(Y), Step, Q.Start.Y),
						RefMulAdd<bFused>(double(Z), Step, Q.Start.Z), G);
					bool bInReach;
					const float D = SampleDistance<bFused>(T, Grid, bTricubic, G, bInReach);
					// Indices address the output directly, without subtracting the box's minimum,
					// so the box may sit anywhere inside a larger array.
					float& Element = Q.Distances[X + Y * Q.StrideY + Z * Q.StrideZ];
					float Out;
					float Alpha;
					// Out is read only when Blend reports a result; otherwise the element keeps
					// its bits.
					if (bInReach && Blend<bFused>(Mode, bApplyOnVoid, K, D, Element, Out, Alpha))
					{
						Element = Out;
					}
				}
			}
		}
	}

	// Scalar form of the sparse kernel. Weights go by point number, whereas distances go through
	// OutputIndices when there are any.
	template <bool bFused>
	void RefSparse(const FVoxelVolumeSparseQuery& Q, const FVoxelVolumeTransform& T, const FGrid& Grid, float* Alphas, const bool bWriteDistances,
		const EVoxelVolumeBlendMode Mode, const bool bApplyOnVoid, const float K, const bool bTricubic)
	{
		for (int32 I = 0; I < Q.Num; I++)
		{
			float G[3];
			GridPosition<bFused>(T, Grid, Q.X[I], Q.Y[I], Q.Z[I], G);
			bool bInReach;
			const float D = SampleDistance<bFused>(T, Grid, bTricubic, G, bInReach);
			float Alpha = 0.0f;
			float Out;
			float& Element = Q.Distances[Q.OutputIndices ? Q.OutputIndices[I] : I];
			// The order of the conditions matters: Blend has to run before bWriteDistances is
			// tested, because it also yields the weight, which is wanted even if no distance is
			// stored.
			if (bInReach && Blend<bFused>(Mode, bApplyOnVoid, K, D, Element, Out, Alpha) && bWriteDistances)
			{
				Element = Out;
			}
			Alphas[I] = bInReach ? Alpha : 0.0f;
		}
	}

	// Old values: numbers near the mesh's distances, void, and a NaN that is not void.
	std::vector<float> RandomOldValues(std::mt19937& Random, const int32 Num)
	{
		std::vector<float> Values = RandomFloats(Random, Num, -80.0f, 80.0f);
		for (int32 I = 2; I < Num; I += 5)
		{
			// Indices 2 and 7 become void, 12 is a multiple of 3 and gets the other NaN, then 17
			// and 22 are void again.
			Values[size_t(I)] = I % 3 ? VoidFloat() : FloatFromBits(0x7FC01234u);
		}
		return Values;
	}

	// The point order reversed into every other slot.
	std::vector<int32> SpreadSlots(const int32 Num)
	{
		std::vector<int32> Slots(size_t(Num > 0 ? Num : 0));
		for (int32 I = 0; I < Num; I++)
		{
			// For three points the slots are 5, 3, 1. No two points share a slot, so the order of
			// writing has no effect, and the even slots must come back untouched. The output needs
			// 2 * Num elements.
			Slots[size_t(I)] = 2 * (Num - 1 - I) + 1;
		}
		return Slots;
	}
}

// Every variant against the reference on random grids, transforms and positions, for every blend mode
// and sampling, on guarded memory.
TEST_P(VoxelMeshStampKernelTest, DistanceKernelsMatchReference)
{
	std::mt19937 Random(1701);
	const bool bFused = IsFused();
	FTestMesh Mesh(Random, {7, 5, 6}, 9);
	const FGrid& Grid = Mesh.Grid;
	const FVoxelVolumeTransform T = RandomTransform(Random);
	const int32 L = Lanes();
	for (const int32 ModeIndex : {0, 1, 2, 3})
	{
		const EVoxelVolumeBlendMode Mode = EVoxelVolumeBlendMode(ModeIndex);
		for (const bool bTricubic : {false, true})
		{
			for (const float K : {0.0f, 6.0f})
			{
				// Mode 1 runs with the flag off, so the branch that leaves void elements alone is
				// covered along with the one that stamps them.
				const bool bApplyOnVoid = ModeIndex != 1;
				const std::string What = "mode " + std::to_string(ModeIndex) + (bTricubic ? " tricubic" : " trilinear") + " k " + std::to_string(K);

				// Dense: rows of every count around the step width; the box sits inside a larger output.
				for (const int32 Row : {0, 1, L - 1, L, L + 1, 2 * L + 3})
				{
					// X covers 2 to Row + 1 in a line of Row + 3, which leaves two elements before
					// the box and one after it. Row 0 of each four-row layer is spare too. The
					// whole array is compared, so writes outside the box are caught.
					const int32 StrideY = Row + 3;
					const int32 StrideZ = StrideY * 4;
					const std::vector<float> Initial = RandomOldValues(Random, StrideZ * 3);
					auto Out = TVoxelGuardedArray<float>::From(Initial);
					std::vector<float> Expected = Initial;
					FVoxelVolumeBulkQuery Q{{2, 1, 0, 2 + Row, 4, 3}, {T.Translation.X - 150.0, T.Translation.Y - 40.0, T.Translation.Z - 30.0}, 13.5f,
						Out.GetData(), StrideY, StrideZ};
					ApplyGrid.Get(GetParam())(Q, T, Mode, bApplyOnVoid, K, bTricubic, Grid.Size, Grid.VoxelSize, Grid.Origin, Grid.Distances);
					// The kernel has already written to its own array; pointing the query at
					// Expected lets the reference start from the same untouched old values.
					Q.Distances = Expected.data();
					bFused ? RefGrid<true>(Q, T, Grid, Mode, bApplyOnVoid, K, bTricubic) : RefGrid<false>(Q, T, Grid, Mode, bApplyOnVoid, K, bTricubic);
					ExpectKernelArraysMatch(Out.GetData(), Expected.data(), int32(Expected.size()), 0, (What + " dense").c_str());
				}

				// Sparse, with and without output indices.
				for (const int32 Num : KernelTestCounts(L))
				{
					// The arrays are sized by N, but the kernel receives Num as it is, so a count
					// of zero or less has to be accepted and do nothing.
					const int32 N = Num > 0 ? Num : 0;
					auto X = TVoxelGuardedArray<double>::From(RandomPositions(Random, N, T.Translation.X));
					auto Y = TVoxelGuardedArray<double>::From(RandomPositions(Random, N, T.Translation.Y));
					auto Z = TVoxelGuardedArray<double>::From(RandomPositions(Random, N, T.Translation.Z));
					auto Slots = TVoxelGuardedArray<int32>::From(SpreadSlots(N));
					for (const bool bMapped : {false, true})
					{
						const std::vector<float> Initial = RandomOldValues(Random, bMapped ? 2 * N : N);
						auto Out = TVoxelGuardedArray<float>::From(Initial);
						TVoxelGuardedArray<float> Alphas(N);
						FVoxelVolumeSparseQuery Q{Out.GetData(), Num, X.GetData(), Y.GetData(), Z.GetData(), bMapped ? Slots.GetData() : nullptr};
						ApplySparse.Get(GetParam())(Q, T, Alphas.GetData(), true, true, Mode, bApplyOnVoid, K, bTricubic, Grid.Size, Grid.VoxelSize,
							Grid.Origin, Grid.Distances);
						std::vector<float> Expected = Initial;
						std::vector<float> ExpectedAlphas(static_cast<size_t>(N));
						Q.Distances = Expected.data();
						bFused ? RefSparse<true>(Q, T, Grid, ExpectedAlphas.data(), true, Mode, bApplyOnVoid, K, bTricubic)
							: RefSparse<false>(Q, T, Grid, ExpectedAlphas.data(), true, Mode, bApplyOnVoid, K, bTricubic);
						ExpectKernelArraysMatch(Out.GetData(), Expected.data(), int32(Expected.size()), 0, (What + " sparse").c_str());
						ExpectKernelArraysMatch(Alphas.GetData(), ExpectedAlphas.data(), N, 0, (What + " alphas").c_str());

						// Without distances: the same weights, and the output is only read.
						auto Kept = TVoxelGuardedArray<float>::From(Initial);
						Kept.MakeReadOnly();
						TVoxelGuardedArray<float> SameAlphas(N);
						Q.Distances = Kept.GetData();
						ApplySparse.Get(GetParam())(Q, T, SameAlphas.GetData(), false, true, Mode, bApplyOnVoid, K, bTricubic, Grid.Size, Grid.VoxelSize,
							Grid.Origin, Grid.Distances);
						ExpectKernelArraysMatch(SameAlphas.GetData(), ExpectedAlphas.data(), N, 0, (What + " alphas only").c_str());
						// Neither: nothing is stored (null alphas are never touched).
						ApplySparse.Get(GetParam())(Q, T, nullptr, false, false, Mode, bApplyOnVoid, K, bTricubic, Grid.Size, Grid.VoxelSize,
							Grid.Origin, Grid.Distances);
					}
				}
			}
		}
	}
}

// An empty box touches nothing, not even to read.
TEST_P(VoxelMeshStampKernelTest, EmptyBoxTouchesNothing)
{
	std::mt19937 Random(3);
	FTestMesh Mesh(Random, {5, 5, 5}, 2);
	// The first three boxes are empty along Z, Y and X in turn. The last has MinX 3 above MaxX 1,
	// so a count taken as their difference would be negative and must also mean no work.
	const FIntBox3 Boxes[] = {{0, 0, 0, 4, 4, 0}, {0, 0, 0, 4, 0, 4}, {0, 0, 0, 0, 4, 4}, {3, 3, 3, 1, 4, 4}};
	for (const FIntBox3& Box : Boxes)
	{
		// The output pointer is null, so touching even one element would crash the test.
		const FVoxelVolumeBulkQuery Q{Box, {0.0, 0.0, 0.0}, 1.0f, nullptr, 4, 16};
		ApplyGrid.Get(GetParam())(Q, IdentityTransform(), EVoxelVolumeBlendMode::Override, true, 0.0f, false, Mesh.Grid.Size, Mesh.Grid.VoxelSize,
			Mesh.Grid.Origin, Mesh.Grid.Distances);
	}
}

namespace
{
	// The interpolated channel value at a point; Values indexed through the grid's metadata indices.
	template <bool bFused>
	float RefMetadataSample(const FVoxelVolumeTransform& T, const FGrid& Grid, const int32* Indices, const float* Values, const double X,
		const double Y, const double Z)
	{
		float G[3];
		GridPosition<bFused>(T, Grid, X, Y, Z, G);
		// Each corner needs two lookups: grid sample to metadata index, then index to value.
		// Locate supplies the clamped cell, and unlike the distance path nothing is added for
		// points outside it.
		return Trilinear<bFused>(Locate(Grid, G), [&](const int32 CX, const int32 CY, const int32 CZ) { return Values[Indices[Element(Grid, CX, CY, CZ)]]; });
	}

	// Decodes both sides to vectors, blends them by weight and encodes the result. It works on
	// directions because averaging octahedral codes byte by byte would go wrong across the folds
	// of the mapping.
	template <bool bFused>
	FVoxelOctahedron RefNormal(const FVoxelVolumeTransform& T, const FGrid& Grid, const int32* Indices, const FVoxelOctahedron* Normals,
		const FVoxelOctahedron Old, const float Alpha, const double X, const double Y, const double Z)
	{
		float G[3];
		GridPosition<bFused>(T, Grid, X, Y, Z, G);
		const FCell Cell = Locate(Grid, G);
		float N[3];
		InterpolateCornerNormals<bFused>(Grid, Cell, Indices, Normals, N);
		// The interpolated corners and the old normal are each normalised before the blend, so
		// their lengths do not shift the weight. The blended vector itself goes to Encode without
		// being normalised.
		SafeNormalize<bFused, true>(N);
		float E[3];
		Decode(Old, E);
		SafeNormalize<bFused, true>(E);
		float V[3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			V[Axis] = RefMulAdd<bFused>(E[Axis], 1.0f - Alpha, N[Axis] * Alpha);
		}
		return Encode(V);
	}

	// Weights of 0 and -0 (skipped), 1, halfway, extrapolating, and NaN.
	std::vector<float> RandomWeights(std::mt19937& Random, const int32 Num)
	{
		std::vector<float> Weights = RandomFloats(Random, Num, -0.5f, 1.5f);
		const float Special[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
		for (int32 I = 0; I < Num; I += 3)
		{
			// The special weights land on every third point and repeat after 18. The NaN first
			// appears at index 15, so it takes at least 16 points to be covered.
			Weights[size_t(I)] = Special[(I / 3) % 6];
		}
		return Weights;
	}
}

// The metadata kernels against the reference: every variant, counts around the step width, with and
// without output indices; points of weight 0 keep their slot.
TEST_P(VoxelMeshStampKernelTest, MetadataKernelsMatchReference)
{
	std::mt19937 Random(99);
	const bool bFused = IsFused();
	constexpr int32 NumEntries = 11;
	FTestMesh Mesh(Random, {6, 7, 5}, NumEntries);
	const FGrid& Grid = Mesh.Grid;
	const FVoxelVolumeTransform T = RandomTransform(Random);
	TVoxelGuardedArray<float> Channels[4] = {
		TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, -5.0f, 5.0f)),
		TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, 0.0f, 1.0f)),
		TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, -1.0f, 2.0f)),
		TVoxelGuardedArray<float>::From(RandomFloats(Random, NumEntries, 0.0f, 1.0f))};
	std::vector<FVoxelOctahedron> NormalValues(NumEntries);
	std::uniform_int_distribution<int32> Byte(0, 255);
	for (FVoxelOctahedron& N : NormalValues)
	{
		// Any pair of bytes is taken as a stored normal, including codes on the border of the
		// square.
		N = {uint8(Byte(Random)), uint8(Byte(Random))};
	}
	auto Normals = TVoxelGuardedArray<FVoxelOctahedron>::From(NormalValues);
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = Num > 0 ? Num : 0;
		auto X = TVoxelGuardedArray<double>::From(RandomPositions(Random, N, T.Translation.X));
		auto Y = TVoxelGuardedArray<double>::From(RandomPositions(Random, N, T.Translation.Y));
		auto Z = TVoxelGuardedArray<double>::From(RandomPositions(Random, N, T.Translation.Z));
		auto Alphas = TVoxelGuardedArray<float>::From(RandomWeights(Random, N));
		auto Slots = TVoxelGuardedArray<int32>::From(SpreadSlots(N));
		for (const bool bMapped : {false, true})
		{
			const int32 NumSlots = bMapped ? 2 * N : N;
			const FVoxelVolumeSparseQuery Q{nullptr, Num, X.GetData(), Y.GetData(), Z.GetData(), bMapped ? Slots.GetData() : nullptr};
			std::vector<float> Initial[4];
			for (int32 C = 0; C < 4; C++)
			{
				Initial[C] = RandomFloats(Random, NumSlots, -3.0f, 3.0f);
			}
			TVoxelGuardedArray<float> Outs[4] = {TVoxelGuardedArray<float>::From(Initial[0]), TVoxelGuardedArray<float>::From(Initial[1]),
				TVoxelGuardedArray<float>::From(Initial[2]), TVoxelGuardedArray<float>::From(Initial[3])};
			// Starts from the same data as colour channel 0 and reads the same value table, so
			// Expected[0] serves both outputs.
			auto FloatOut = TVoxelGuardedArray<float>::From(Initial[0]);
			ApplyFloat.Get(GetParam())(Q, T, FloatOut.GetData(), Alphas.GetData(), Grid.Size, Grid.VoxelSize, Grid.Origin, Mesh.Indices.GetData(),
				Channels[0].GetData());
			ApplyColor.Get(GetParam())(Q, T, Outs[0].GetData(), Outs[1].GetData(), Outs[2].GetData(), Outs[3].GetData(), Alphas.GetData(), Grid.Size,
				Grid.VoxelSize, Grid.Origin, Mesh.Indices.GetData(), Channels[0].GetData(), Channels[1].GetData(), Channels[2].GetData(),
				Channels[3].GetData());
			std::vector<FVoxelOctahedron> InitialNormals(static_cast<size_t>(NumSlots));
			for (FVoxelOctahedron& Code : InitialNormals)
			{
				Code = {uint8(Byte(Random)), uint8(Byte(Random))};
			}
			auto NormalOut = TVoxelGuardedArray<FVoxelOctahedron>::From(InitialNormals);
			ApplyNormal.Get(GetParam())(Q, T, NormalOut.GetData(), Alphas.GetData(), Grid.Size, Grid.VoxelSize, Grid.Origin, Mesh.Indices.GetData(),
				Normals.GetData());

			std::vector<float> Expected[4] = {Initial[0], Initial[1], Initial[2], Initial[3]};
			std::vector<FVoxelOctahedron> ExpectedNormals = InitialNormals;
			for (int32 I = 0; I < N; I++)
			{
				const float A = Alphas[I];
				// This also holds for -0, while a NaN weight compares unequal and goes through the
				// blend.
				if (A == 0.0f)
				{
					continue;
				}
				const size_t Slot = size_t(bMapped ? Slots[I] : I);
				for (int32 C = 0; C < 4; C++)
				{
					const float S = bFused ? RefMetadataSample<true>(T, Grid, Mesh.Indices.GetData(), Channels[C].GetData(), X[I], Y[I], Z[I])
						: RefMetadataSample<false>(T, Grid, Mesh.Indices.GetData(), Channels[C].GetData(), X[I], Y[I], Z[I]);
					// S * A is rounded on its own in both forms; only the product with the old
					// value is fused with the addition. Other groupings of the same formula could
					// differ in the last bit.
					Expected[C][Slot] = bFused ? std::fma(Expected[C][Slot], 1.0f - A, S * A) : Expected[C][Slot] * (1.0f - A) + S * A;
				}
				ExpectedNormals[Slot] = bFused ? RefNormal<true>(T, Grid, Mesh.Indices.GetData(), Normals.GetData(), InitialNormals[Slot], A, X[I], Y[I], Z[I])
					: RefNormal<false>(T, Grid, Mesh.Indices.GetData(), Normals.GetData(), InitialNormals[Slot], A, X[I], Y[I], Z[I]);
			}
			ExpectKernelArraysMatch(FloatOut.GetData(), Expected[0].data(), NumSlots, 0, "float");
			for (int32 C = 0; C < 4; C++)
			{
				ExpectKernelArraysMatch(Outs[C].GetData(), Expected[C].data(), NumSlots, 0, "colour");
			}
			int32 NumFaults = 0;
			for (int32 S = 0; S < NumSlots; S++)
			{
				const FVoxelOctahedron Got = NormalOut[S];
				const FVoxelOctahedron Want = ExpectedNormals[size_t(S)];
				if (Got.X != Want.X || Got.Y != Want.Y)
				{
					// Only the first five mismatches are printed, which keeps the log readable;
					// one is enough to fail the test.
					if (NumFaults++ < 5)
					{
						ADD_FAILURE() << "normal slot " << S << ": got (" << int32(Got.X) << ", " << int32(Got.Y) << "), expected (" << int32(Want.X)
							<< ", " << int32(Want.Y) << ")";
					}
				}
			}
		}
	}
}

// Weight 1 writes the sample exactly; weight 0 reads nothing of its point (here: null positions).
TEST_P(VoxelMeshStampKernelTest, MetadataWeights)
{
	std::vector<int32> Indices(6 * 6 * 6);
	// Each sample refers to its own entry, so a result tells exactly which sample was read.
	std::iota(Indices.begin(), Indices.end(), 0);
	std::vector<float> Values(Indices.size());
	for (size_t I = 0; I < Values.size(); I++)
	{
		Values[I] = float(I) * 0.125f;
	}
	auto IndexArray = TVoxelGuardedArray<int32>::From(Indices);
	auto ValueArray = TVoxelGuardedArray<float>::From(Values);
	const FGrid Grid{{6, 6, 6}, 1.0f, {0.0f, 0.0f, 0.0f}, nullptr};
	const FVoxelVolumeTransform T = IdentityTransform();
	// Inside, on a sample; far outside (the clamp box's border); NaN (sample (1, 1, 1)).
	const double X[] = {2.0, -50.0, std::numeric_limits<double>::quiet_NaN()};
	const double Y[] = {3.0, 2.0, 1.0};
	const double Z[] = {1.0, 2.0, 1.0};
	const float Ones[] = {1.0f, 1.0f, 1.0f};
	float Out[] = {-9.0f, -9.0f, -9.0f};
	const FVoxelVolumeSparseQuery Q{nullptr, 3, X, Y, Z, nullptr};
	ApplyFloat.Get(GetParam())(Q, T, Out, Ones, Grid.Size, Grid.VoxelSize, Grid.Origin, IndexArray.GetData(), ValueArray.GetData());
	// Element (2, 3, 1) is 2 + 18 + 36 = 56, so the expected value is 7. The next two points clamp
	// to X = 1, and no distance is added for the one outside.
	EXPECT_EQ(Out[0], Values[size_t(Element(Grid, 2, 3, 1))]);
	EXPECT_EQ(Out[1], Values[size_t(Element(Grid, 1, 2, 2))]);
	EXPECT_EQ(Out[2], Values[size_t(Element(Grid, 1, 1, 1))]);

	// Two full steps and one point left over, so both the wide loop and the remainder have to skip
	// weights of 0.
	const int32 Num = 2 * Lanes() + 1;
	TVoxelGuardedArray<float> Zeros(Num);
	for (int32 I = 0; I < Num; I++)
	{
		Zeros[I] = I % 2 ? -0.0f : 0.0f;
	}
	TVoxelGuardedArray<float> Kept(Num);
	// The outputs are read-only, so even storing an unchanged value back would be caught. The
	// weights in Zeros are the one input that may be read.
	Kept.MakeReadOnly();
	TVoxelGuardedArray<FVoxelOctahedron> KeptNormals(Num);
	KeptNormals.MakeReadOnly();
	const FVoxelVolumeSparseQuery Unread{nullptr, Num, nullptr, nullptr, nullptr, nullptr};
	ApplyFloat.Get(GetParam())(Unread, T, Kept.GetData(), Zeros.GetData(), Grid.Size, Grid.VoxelSize, Grid.Origin, nullptr, nullptr);
	ApplyColor.Get(GetParam())(Unread, T, Kept.GetData(), Kept.GetData(), Kept.GetData(), Kept.GetData(), Zeros.GetData(), Grid.Size,
		Grid.VoxelSize, Grid.Origin, nullptr, nullptr, nullptr, nullptr, nullptr);
	ApplyNormal.Get(GetParam())(Unread, T, KeptNormals.GetData(), Zeros.GetData(), Grid.Size, Grid.VoxelSize, Grid.Origin, nullptr, nullptr);
}

// The clamp at a grid's edges: three samples on an axis, the high bound Size - 2.0001, the low bound 1.
TEST_P(VoxelMeshStampKernelTest, MetadataClampAtGridEdges)
{
	std::vector<int32> IndexValues(size_t(EdgeGridSize.X * EdgeGridSize.Y * EdgeGridSize.Z));
	std::iota(IndexValues.begin(), IndexValues.end(), 0);
	auto Indices = TVoxelGuardedArray<int32>::From(IndexValues);
	const float One = 1.0f;
	for (const FEdgeCase& Case : EdgeCases())
	{
		auto Values = TVoxelGuardedArray<float>::From(EdgeValues(Case));
		const FVoxelVolumeSparseQuery Q{nullptr, 1, &Case.X, &Case.Y, &Case.Z, nullptr};
		float Out = 0.0f;
		// With weight 1 the old value 0 drops out, and Out is the clamped sample itself.
		ApplyFloat.Get(GetParam())(Q, IdentityTransform(), &Out, &One, EdgeGridSize, 1.0f, {0.0f, 0.0f, 0.0f}, Indices.GetData(), Values.GetData());
		EXPECT_EQ(Out, Case.Expected) << Case.Name;
	}
}

// Eight equal corners at weight 1 store the decoded normal re-encoded: codes away from the border come
// back unchanged, border codes as listed.
TEST_P(VoxelMeshStampKernelTest, NormalCodes)
{
	struct FCase
	{
		FVoxelOctahedron Stored;
		FVoxelOctahedron Expected;
	};
	// In the octahedral mapping all four corners of the code square mean the same direction, so
	// (0, 0) and (255, 255) both come back as (255, 255). Points on an edge are likewise paired,
	// which is why (0, 1) returns as (0, 254).
	const FCase Cases[] = {
		{{127, 127}, {127, 127}},
		{{0, 0}, {255, 255}},
		{{255, 255}, {255, 255}},
		{{255, 127}, {255, 128}},
		{{0, 1}, {0, 254}},
		{{40, 200}, {40, 200}},
	};
	// All samples refer to entry 0, so a single stored normal serves as the whole table and the
	// eight corners are equal.
	const std::vector<int32> Indices(4 * 4 * 4, 0);
	auto IndexArray = TVoxelGuardedArray<int32>::From(Indices);
	const double X = 1.25, Y = 1.5, Z = 1.75;
	const float One = 1.0f;
	const FVoxelVolumeSparseQuery Q{nullptr, 1, &X, &Y, &Z, nullptr};
	for (const FCase& Case : Cases)
	{
		// No expected code contains a 9, so an output that was never written shows up.
		FVoxelOctahedron Out{9, 9};
		ApplyNormal.Get(GetParam())(Q, IdentityTransform(), &Out, &One, {4, 4, 4}, 1.0f, {0.0f, 0.0f, 0.0f}, IndexArray.GetData(), &Case.Stored);
		EXPECT_EQ(int32(Out.X), int32(Case.Expected.X)) << int32(Case.Stored.X) << ", " << int32(Case.Stored.Y);
		EXPECT_EQ(int32(Out.Y), int32(Case.Expected.Y)) << int32(Case.Stored.X) << ", " << int32(Case.Stored.Y);
	}
	// A NaN weight, and a blend that cancels exactly, store (0, 0).
	const FVoxelOctahedron Up{127, 127};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	FVoxelOctahedron Out{9, 9};
	ApplyNormal.Get(GetParam())(Q, IdentityTransform(), &Out, &NaN, {4, 4, 4}, 1.0f, {0.0f, 0.0f, 0.0f}, IndexArray.GetData(), &Up);
	// Both bytes are unsigned, so their sum is 0 only when each of them is.
	EXPECT_EQ(int32(Out.X) + int32(Out.Y), 0);
}

// Creates one instance of each test above per target; KernelTargetName supplies the suffix that
// tells them apart in the results.
INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelMeshStampKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
