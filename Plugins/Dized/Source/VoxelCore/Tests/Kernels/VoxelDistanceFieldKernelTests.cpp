/*
 * Checks the three phases of a jump flood on a distance grid: seeding points where the sign
 * changes, spreading the closest point in passes of halving step, and turning the points back into
 * signed distances. RunKernels and RunReference carry out the same sequence, and the results are
 * compared after seeding, after the passes and at the end. An all-ones bit pattern marks cells
 * without a value and travels through all phases, so comparisons that may meet it are made on
 * bits. Separate tests fix tie-breaking, signed zeros, grid borders and empty sizes.
 */
#include "Kernels/VoxelDistanceFieldUtilitiesKernels.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
	// As a float this pattern is a NaN, so ordered comparisons with it are false and it does not
	// even equal itself.
	constexpr uint32 MarkerBits = 0xFFFFFFFFu;
	constexpr float LargestFloat = 3.4028234663852886e+38f;

	float Marker()
	{
		float Value;
		std::memcpy(&Value, &MarkerBits, 4);
		return Value;
	}

	// Tests the exact bits; a NaN with another pattern is not the marker.
	bool IsMarker(const float Value)
	{
		return uint32(BitsOf(Value)) == MarkerBits;
	}

	struct FGridSize
	{
		int32 X;
		int32 Y;
		int32 Z;

		int32 Cells() const { return X * Y * Z; }
		// X varies fastest, then Y, then Z. In a 4 x 3 x 2 grid, cell (1, 2, 1) is 1 + 8 + 12 =
		// 21.
		int32 Index(const int32 CX, const int32 CY, const int32 CZ) const { return CX + X * CY + X * Y * CZ; }
	};

	// One point in grid coordinates per cell. A marker in X means that the cell has no point yet,
	// which is how all cells start.
	struct FPoints
	{
		std::vector<float> X;
		std::vector<float> Y;
		std::vector<float> Z;

		explicit FPoints(const int32 Cells)
			: X(size_t(Cells), Marker()), Y(size_t(Cells), Marker()), Z(size_t(Cells), Marker())
		{
		}
	};

	// The three phases written straight from their definitions, one cell at a time.
	void ReferenceInitialize(const FGridSize& S, const int32 Z, const std::vector<float>& D, FPoints& P)
	{
		for (int32 Y = 0; Y < S.Y; Y++)
		{
			for (int32 X = 0; X < S.X; X++)
			{
				const int32 Cell = S.Index(X, Y, Z);
				const float V = D[Cell];
				// Starting at zero makes the first accepted neighbour one across the sign change:
				// below zero for a cell that is not negative, zero or above for a negative one.
				float Best = 0.0f;
				int32 Direction = -1;
				// The first entry says whether the neighbour is inside the grid and must be tested
				// before the other three form an index. The order -X, +X, -Y, +Y, -Z, +Z decides
				// ties and gives Direction its meaning.
				const int32 Neighbours[6][4] = {
					{X >= 1, X - 1, Y, Z}, {X + 1 < S.X, X + 1, Y, Z},
					{Y >= 1, X, Y - 1, Z}, {Y + 1 < S.Y, X, Y + 1, Z},
					{Z >= 1, X, Y, Z - 1}, {Z + 1 < S.Z, X, Y, Z + 1}};
				for (int32 Index = 0; Index < 6; Index++)
				{
					if (!Neighbours[Index][0])
					{
						continue;
					}
					const float N = D[S.Index(Neighbours[Index][1], Neighbours[Index][2], Neighbours[Index][3])];
					// A cell that is not negative needs N < Best, so the lowest neighbour wins and
					// the earlier of equals stays. A negative cell needs N >= Best, so the highest
					// wins and the later of equals replaces it. The marker compares false and
					// would pass for a negative cell, hence the extra test.
					if ((N < Best) != (V < 0.0f) && !IsMarker(N))
					{
						Best = N;
						Direction = Index;
					}
				}
				// A marker cell is not below zero and may well have found a negative neighbour, so
				// it has to be turned away here.
				if (Direction < 0 || IsMarker(V))
				{
					P.X[Cell] = P.Y[Cell] = P.Z[Cell] = Marker();
					continue;
				}
				// Linear zero crossing as a fraction of the way to the neighbour: V = -1 and Best
				// = 1 give -1 / -2 = 0.5. One of the two is below zero and the other is not, so
				// the divisor is not zero.
				const float T = V / (V - Best);
				float Point[3] = {float(X), float(Y), float(Z)};
				// Direction / 2 is the axis and an even Direction points to the lower side.
				// Direction 3 therefore adds T to Y.
				Point[Direction / 2] = Direction % 2 == 0 ? Point[Direction / 2] - T : Point[Direction / 2] + T;
				P.X[Cell] = Point[0];
				P.Y[Cell] = Point[1];
				P.Z[Cell] = Point[2];
			}
		}
	}

	template <bool bFused>
	float ReferenceSquaredDistance(const float DX, const float DY, const float DZ)
	{
		// The nesting fixes the rounding: fused, DY * DY is rounded first, then X and Z are added
		// with one rounding each.
		return bFused ? std::fma(DZ, DZ, std::fma(DX, DX, DY * DY)) : (DX * DX + DY * DY) + DZ * DZ;
	}

	template <bool bFused>
	void ReferenceJumpFlood(const FGridSize& S, const int32 Z, const int32 Step, const FPoints& In, FPoints& Out)
	{
		for (int32 Y = 0; Y < S.Y; Y++)
		{
			for (int32 X = 0; X < S.X; X++)
			{
				const int32 Cell = S.Index(X, Y, Z);
				const auto Distance = [&](const int32 From)
				{
					return ReferenceSquaredDistance<bFused>(float(X) - In.X[From], float(Y) - In.Y[From], float(Z) - In.Z[From]);
				};
				float BestX = Marker();
				float BestY = Marker();
				float BestZ = Marker();
				float BestDistance = LargestFloat;
				const auto Consider = [&](const int32 From)
				{
					// Only X is tested for the marker. A point with a NaN in Y or Z gets this far
					// and then fails the distance comparison.
					if (IsMarker(In.X[From]))
					{
						return;
					}
					const float D = Distance(From);
					// Strictly less, so of equally distant points the first considered is kept.
					if (D < BestDistance)
					{
						BestDistance = D;
						BestX = In.X[From];
						BestY = In.Y[From];
						BestZ = In.Z[From];
					}
				};
				// The cell's own point comes first and therefore wins ties against the neighbours,
				// which follow in rising Z, then Y, then X.
				Consider(Cell);
				for (int32 DZ = -1; DZ <= 1; DZ++)
				{
					for (int32 DY = -1; DY <= 1; DY++)
					{
						for (int32 DX = -1; DX <= 1; DX++)
						{
							const int32 NX = X + DX * Step;
							const int32 NY = Y + DY * Step;
							const int32 NZ = Z + DZ * Step;
							// Neighbours outside the grid are skipped, not clamped; a clamped
							// index would bring in points from cells that are not a full step
							// away.
							if ((DX == 0 && DY == 0 && DZ == 0) || NX < 0 || NX >= S.X || NY < 0 || NY >= S.Y || NZ < 0 || NZ >= S.Z)
							{
								continue;
							}
							Consider(S.Index(NX, NY, NZ));
						}
					}
				}
				// Results go to a separate set of points, since cells handled later still have to
				// read the input of this pass.
				Out.X[Cell] = BestX;
				Out.Y[Cell] = BestY;
				Out.Z[Cell] = BestZ;
			}
		}
	}

	template <bool bFused>
	void ReferenceComputeDistances(const FGridSize& S, const int32 Z, const FPoints& P, std::vector<float>& D)
	{
		for (int32 Y = 0; Y < S.Y; Y++)
		{
			for (int32 X = 0; X < S.X; X++)
			{
				const int32 Cell = S.Index(X, Y, Z);
				if (IsMarker(P.X[Cell]))
				{
					D[Cell] = Marker();
					continue;
				}
				const float Distance = std::sqrt(ReferenceSquaredDistance<bFused>(P.X[Cell] - float(X), P.Y[Cell] - float(Y), P.Z[Cell] - float(Z)));
				// The old distance is read for its sign before it is overwritten. The marker and
				// -0.0 both fail the test and come out positive.
				D[Cell] = D[Cell] < 0.0f ? -Distance : Distance;
			}
		}
	}

	// Halvings until the step is 1: the base-2 logarithm of the largest side, rounded down, but at
	// least one pass. Side 4 gives 2, side 63 gives 5 and side 1 still gives 1.
	int32 PassCount(const FGridSize& S)
	{
		const int32 Largest = std::max(S.X, std::max(S.Y, S.Z));
		int32 Count = 0;
		while ((2 << Count) <= Largest)
		{
			Count++;
		}
		return Count < 1 ? 1 : Count;
	}

	// The whole caller sequence, on the kernels (guarded arrays) or on the reference. The kernels run the
	// slices of each phase from the last down: a write past the end of a slice's last row would then land
	// in a slice already done and show in the results.
	struct FJumpFloodResult
	{
		// Points right after seeding, one array per axis.
		std::vector<float> Seeds[3];
		// Points after the last pass, from which the distances are computed.
		std::vector<float> Closest[3];
		std::vector<float> Distances;
	};

	FJumpFloodResult RunKernels(const EVoxelKernelTarget Target, const FGridSize& S, const std::vector<float>& Input, const int32 NumPasses)
	{
		const int32 Cells = S.Cells();
		TVoxelGuardedArray<float> Distances = TVoxelGuardedArray<float>::From(Input);
		TVoxelGuardedArray<float> PX(Cells);
		TVoxelGuardedArray<float> PY(Cells);
		TVoxelGuardedArray<float> PZ(Cells);
		TVoxelGuardedArray<float> QX(Cells);
		TVoxelGuardedArray<float> QY(Cells);
		TVoxelGuardedArray<float> QZ(Cells);
		for (int32 Z = S.Z - 1; Z >= 0; Z--)
		{
			VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_Initialize).Get(Target)(Z, S.X, S.Y, S.Z, Distances.GetData(), PX.GetData(), PY.GetData(), PZ.GetData());
		}
		FJumpFloodResult Result;
		// The seeds must be saved here, because from the second pass on the P arrays serve as
		// output and are overwritten.
		Result.Seeds[0].assign(PX.GetData(), PX.GetData() + Cells);
		Result.Seeds[1].assign(PY.GetData(), PY.GetData() + Cells);
		Result.Seeds[2].assign(PZ.GetData(), PZ.GetData() + Cells);

		float* In[3] = {PX.GetData(), PY.GetData(), PZ.GetData()};
		float* Out[3] = {QX.GetData(), QY.GetData(), QZ.GetData()};
		// Gives the first output set known contents, as FPoints does for the reference.
		for (int32 Index = 0; Index < Cells; Index++)
		{
			Out[0][Index] = Out[1][Index] = Out[2][Index] = Marker();
		}
		for (int32 Pass = 0; Pass < NumPasses; Pass++)
		{
			// Steps halve down to 1: five passes use 16, 8, 4, 2 and 1.
			const int32 Step = 1 << (NumPasses - 1 - Pass);
			for (int32 Z = S.Z - 1; Z >= 0; Z--)
			{
				VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_JumpFlood).Get(Target)(Z, S.X, S.Y, S.Z, Step, In[0], In[1], In[2], Out[0], Out[1], Out[2]);
			}
			// Swaps the pointers only. After the loop In is the latest result whatever the number
			// of passes, so the last phase reads In.
			std::swap(In, Out);
		}
		for (int32 Z = S.Z - 1; Z >= 0; Z--)
		{
			VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances).Get(Target)(Z, S.X, S.Y, S.Z, In[0], In[1], In[2], Distances.GetData());
		}
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			Result.Closest[Axis].assign(In[Axis], In[Axis] + Cells);
		}
		Result.Distances.assign(Distances.GetData(), Distances.GetData() + Cells);
		return Result;
	}

	template <bool bFused>
	FJumpFloodResult RunReference(const FGridSize& S, const std::vector<float>& Input, const int32 NumPasses)
	{
		FPoints P(S.Cells());
		FPoints Q(S.Cells());
		for (int32 Z = 0; Z < S.Z; Z++)
		{
			ReferenceInitialize(S, Z, Input, P);
		}
		FJumpFloodResult Result;
		Result.Seeds[0] = P.X;
		Result.Seeds[1] = P.Y;
		Result.Seeds[2] = P.Z;
		for (int32 Pass = 0; Pass < NumPasses; Pass++)
		{
			for (int32 Z = 0; Z < S.Z; Z++)
			{
				ReferenceJumpFlood<bFused>(S, Z, 1 << (NumPasses - 1 - Pass), P, Q);
			}
			std::swap(P, Q);
		}
		// The last phase takes the signs from the input distances, so they have to be in place
		// before it runs.
		Result.Distances = Input;
		for (int32 Z = 0; Z < S.Z; Z++)
		{
			ReferenceComputeDistances<bFused>(S, Z, P, Result.Distances);
		}
		Result.Closest[0] = P.X;
		Result.Closest[1] = P.Y;
		Result.Closest[2] = P.Z;
		return Result;
	}

	// Lets whole arrays be compared by bits: markers then equal each other, and 0.0 differs from
	// -0.0.
	std::vector<uint32> Bits(const std::vector<float>& Values)
	{
		std::vector<uint32> Result;
		for (const float Value : Values)
		{
			Result.push_back(uint32(BitsOf(Value)));
		}
		return Result;
	}

	// Adds nothing to its base; it gives these tests a suite name of their own.
	class FVoxelDistanceFieldKernelTest : public FVoxelKernelTargetTest
	{
	};
}

TEST_P(FVoxelDistanceFieldKernelTest, FourCellRowWorkedExample)
{
	const FGridSize S{4, 1, 1};
	// Cells 1 and 2 differ in sign and both seed 1 + 0.5 = 2 - 0.5 = 1.5. The pass with step 2
	// then carries the point from cell 2 to cell 0 and from cell 1 to cell 3.
	const FJumpFloodResult Result = RunKernels(GetParam(), S, {-1, -1, 1, 3}, PassCount(S));
	ASSERT_EQ(PassCount(S), 2);
	EXPECT_TRUE(IsMarker(Result.Seeds[0][0]));
	EXPECT_EQ(Result.Seeds[0][1], 1.5f);
	EXPECT_EQ(Result.Seeds[0][2], 1.5f);
	EXPECT_TRUE(IsMarker(Result.Seeds[0][3]));
	for (int32 Cell = 0; Cell < 4; Cell++)
	{
		EXPECT_EQ(Result.Closest[0][Cell], 1.5f) << Cell;
		EXPECT_EQ(Result.Closest[1][Cell], 0.0f) << Cell;
		EXPECT_EQ(Result.Closest[2][Cell], 0.0f) << Cell;
	}
	EXPECT_EQ(Result.Distances, (std::vector<float>{-1.5f, -0.5f, 0.5f, 1.5f}));
}

TEST_P(FVoxelDistanceFieldKernelTest, SeedingWorkedExamples)
{
	FJumpFloodResult Result;

	// Between equal crossings, a negative cell takes the later one and a positive cell keeps the earlier one.
	Result = RunKernels(GetParam(), {3, 1, 1}, {2, -1, 2}, 1);
	// t = -1 / (-1 - 2) = 1/3, measured towards +X because that neighbour is examined after the
	// equal one at -X.
	EXPECT_EQ(Result.Seeds[0][1], 1.0f + 1.0f / 3.0f);
	Result = RunKernels(GetParam(), {3, 1, 1}, {-2, 1, -2}, 1);
	EXPECT_EQ(Result.Seeds[0][1], 1.0f - 1.0f / 3.0f);

	// The empty marker seeds nothing and is no neighbour, but it takes a point in the passes and ends positive.
	Result = RunKernels(GetParam(), {3, 1, 1}, {-1, 1, Marker()}, 2);
	EXPECT_TRUE(IsMarker(Result.Seeds[0][2]));
	// The first of the two passes has step 2, so cell 2 takes 0.5 straight from cell 0, a distance
	// of 1.5.
	EXPECT_EQ(Result.Closest[0][2], 0.5f);
	EXPECT_EQ(Result.Distances[2], 1.5f);

	// A zero cell and its negative neighbour both seed the zero cell's sample point.
	Result = RunKernels(GetParam(), {2, 1, 1}, {-1, 0}, 1);
	// Cell 0 gets t = -1 / (-1 - 0) = 1 and lands on its neighbour; cell 1 gets t = 0 / (0 + 1) =
	// 0 and stays where it is.
	EXPECT_EQ(Result.Seeds[0], (std::vector<float>{1.0f, 1.0f}));
	EXPECT_EQ(Result.Distances, (std::vector<float>{-1.0f, 0.0f}));

	// -0.0 is not below zero: it seeds towards its negative neighbour, t = -0.0.
	Result = RunKernels(GetParam(), {3, 1, 1}, {1, -0.0f, -1}, 1);
	EXPECT_EQ(uint32(BitsOf(Result.Seeds[0][1])), uint32(BitsOf(1.0f)));

	// Without a sign change nothing is found anywhere.
	Result = RunKernels(GetParam(), {5, 3, 2}, std::vector<float>(30, 2.0f), 2);
	for (const float Distance : Result.Distances)
	{
		EXPECT_TRUE(IsMarker(Distance));
	}
}

TEST_P(FVoxelDistanceFieldKernelTest, PassesSkipOutOfGridNeighboursAndStopAtTheirReach)
{
	// 63 cells with the only crossing between x = 0 and 1: five passes reach x = 32 at most.
	std::vector<float> Row(63, 1.0f);
	Row[0] = -1.0f;
	const FGridSize S{63, 1, 1};
	ASSERT_EQ(PassCount(S), 5);
	const FJumpFloodResult Result = RunKernels(GetParam(), S, Row, PassCount(S));
	for (int32 Cell = 0; Cell < 63; Cell++)
	{
		// Cells 0 and 1 hold the seed, and the steps 16 + 8 + 4 + 2 + 1 = 31 carry it from cell 1
		// to cell 32. Cells from 33 on keep the marker.
		EXPECT_EQ(IsMarker(Result.Distances[Cell]), Cell >= 33) << Cell;
	}

	// A step of 2 in a 4-cell row: x = 3 sees x = 1 only; x = 2 sees x = 0 only.
	TVoxelGuardedArray<float> InX(4);
	TVoxelGuardedArray<float> InY(4);
	TVoxelGuardedArray<float> InZ(4);
	TVoxelGuardedArray<float> OutX(4);
	TVoxelGuardedArray<float> OutY(4);
	TVoxelGuardedArray<float> OutZ(4);
	// The point 10 lies outside the row. Points are plain positions, and only the cell that holds
	// one has to be in the grid.
	const float Points[4] = {Marker(), 10.0f, Marker(), Marker()};
	for (int32 Cell = 0; Cell < 4; Cell++)
	{
		InX[Cell] = Points[Cell];
		InY[Cell] = 0.0f;
		InZ[Cell] = 0.0f;
	}
	VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_JumpFlood).Get(GetParam())(
		0, 4, 1, 1, 2, InX.GetData(), InY.GetData(), InZ.GetData(), OutX.GetData(), OutY.GetData(), OutZ.GetData());
	EXPECT_TRUE(IsMarker(OutX[0]));
	EXPECT_EQ(OutX[1], 10.0f);
	EXPECT_TRUE(IsMarker(OutX[2]));
	EXPECT_EQ(OutX[3], 10.0f);

	// A step beyond every size leaves each cell with its own point only.
	VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_JumpFlood).Get(GetParam())(
		0, 4, 1, 1, 4, InX.GetData(), InY.GetData(), InZ.GetData(), OutX.GetData(), OutY.GetData(), OutZ.GetData());
	for (int32 Cell = 0; Cell < 4; Cell++)
	{
		EXPECT_EQ(BitsOf(OutX[Cell]), BitsOf(Points[Cell])) << Cell;
	}
}

TEST_P(FVoxelDistanceFieldKernelTest, CandidateRules)
{
	TVoxelGuardedArray<float> In[3] = {TVoxelGuardedArray<float>(3), TVoxelGuardedArray<float>(3), TVoxelGuardedArray<float>(3)};
	TVoxelGuardedArray<float> Out[3] = {TVoxelGuardedArray<float>(3), TVoxelGuardedArray<float>(3), TVoxelGuardedArray<float>(3)};
	// Captures by reference, so each call runs on the current contents of In.
	const auto Pass = [&]
	{
		VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_JumpFlood).Get(GetParam())(
			0, 3, 1, 1, 1, In[0].GetData(), In[1].GetData(), In[2].GetData(), Out[0].GetData(), Out[1].GetData(), Out[2].GetData());
	};
	const float Xs[3] = {1.5f, Marker(), 0.5f};
	for (int32 Cell = 0; Cell < 3; Cell++)
	{
		In[0][Cell] = Xs[Cell];
		In[1][Cell] = 0.0f;
		In[2][Cell] = 0.0f;
	}
	// Cell 1 has no point of its own and sees 1.5 and 0.5, both 0.25 away: the earlier (dx = -1) stays.
	Pass();
	EXPECT_EQ(Out[0][1], 1.5f);

	// A point whose z is the marker has a NaN distance: never taken, not even by its own cell.
	In[2][2] = Marker();
	Pass();
	EXPECT_EQ(Out[0][1], 1.5f);
	EXPECT_TRUE(IsMarker(Out[0][2]));
	EXPECT_TRUE(IsMarker(Out[2][2]));

	// A closest point on the sample point of a negative cell gives -0.0.
	TVoxelGuardedArray<float> Distance(1);
	Distance[0] = -5.0f;
	const float Zero[1] = {0.0f};
	// The temporary arrays live until the end of the whole call expression, so their pointers stay
	// valid while the kernel runs.
	VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances).Get(GetParam())(
		0, 1, 1, 1, TVoxelGuardedArray<float>(1, Zero).GetData(), TVoxelGuardedArray<float>(1, Zero).GetData(), TVoxelGuardedArray<float>(1, Zero).GetData(), Distance.GetData());
	EXPECT_EQ(uint32(BitsOf(Distance[0])), 0x80000000u);
}

TEST_P(FVoxelDistanceFieldKernelTest, GridsMatchTheReference)
{
	const FGridSize Sizes[] = {{1, 1, 1}, {13, 5, 4}, {Lanes() - 1, 3, 3}, {Lanes(), 2, 5}, {Lanes() + 1, 4, 2}, {17, 9, 6}, {32, 3, 2}};
	for (const FGridSize& S : Sizes)
	{
		std::mt19937 Random(uint32(S.X * 100 + S.Y * 10 + S.Z));
		std::uniform_real_distribution<float> Distribution(-3.0f, 3.0f);
		std::vector<float> Input(size_t(S.Cells()));
		for (float& Value : Input)
		{
			// About one cell in twenty each gets the marker, 0.0 and -0.0, to mix the special
			// values with ordinary crossings.
			const uint32 Pick = Random() % 20;
			Value = Pick == 0 ? Marker() : Pick == 1 ? 0.0f : Pick == 2 ? -0.0f : Distribution(Random);
		}
		const FJumpFloodResult Actual = RunKernels(GetParam(), S, Input, PassCount(S));
		const FJumpFloodResult Expected = IsFused() ? RunReference<true>(S, Input, PassCount(S)) : RunReference<false>(S, Input, PassCount(S));
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// The seeds are compared as well as the end result, so a failure shows which phase
			// first went wrong.
			EXPECT_EQ(Bits(Actual.Seeds[Axis]), Bits(Expected.Seeds[Axis])) << S.X << "x" << S.Y << "x" << S.Z << " axis " << Axis;
			EXPECT_EQ(Bits(Actual.Closest[Axis]), Bits(Expected.Closest[Axis])) << S.X << "x" << S.Y << "x" << S.Z << " axis " << Axis;
		}
		EXPECT_EQ(Bits(Actual.Distances), Bits(Expected.Distances)) << S.X << "x" << S.Y << "x" << S.Z;
	}
}

TEST_P(FVoxelDistanceFieldKernelTest, EmptySizesWriteNothing)
{
	TVoxelGuardedArray<float> Arrays[4] = {TVoxelGuardedArray<float>(16), TVoxelGuardedArray<float>(16), TVoxelGuardedArray<float>(16), TVoxelGuardedArray<float>(16)};
	// There is no EXPECT in this test: it relies on the arrays being read-only while the kernels
	// run.
	for (TVoxelGuardedArray<float>& Array : Arrays)
	{
		Array.MakeReadOnly();
	}
	// Covers zero and negative sizes in X and in Y; Z stays at 1.
	for (const FGridSize& S : {FGridSize{0, 4, 1}, FGridSize{4, 0, 1}, FGridSize{-3, 4, 1}, FGridSize{4, -1, 1}})
	{
		VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_Initialize).Get(GetParam())(0, S.X, S.Y, S.Z, Arrays[0].GetData(), Arrays[1].GetData(), Arrays[2].GetData(), Arrays[3].GetData());
		VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_JumpFlood).Get(GetParam())(0, S.X, S.Y, S.Z, 1, Arrays[0].GetData(), Arrays[1].GetData(), Arrays[2].GetData(), Arrays[1].GetData(), Arrays[2].GetData(), Arrays[3].GetData());
		VOXEL_TEST_KERNEL(VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances).Get(GetParam())(0, S.X, S.Y, S.Z, Arrays[0].GetData(), Arrays[1].GetData(), Arrays[2].GetData(), Arrays[3].GetData());
	}
}

// Runs each test of the suite for every listed target, with KernelTargetName supplying the name
// suffix.
INSTANTIATE_TEST_SUITE_P(Variants, FVoxelDistanceFieldKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
