/*
 * Checks two kernels, one computing bounds, mean centre and variance of a set of boxes, the other
 * partitioning elements about an X split, against plain scalar references. The references
 * reproduce the lane count and the order of the arithmetic and swaps, because results are compared
 * bit for bit and element for element. Inputs come from seeded generators, pass through guarded
 * arrays into the kernel chosen by the test parameter, and go unchanged into the matching
 * reference. Small hand-computed cases then pin down the values that both sides could get wrong
 * together.
 */
#include "Kernels/VoxelAABBTreeKernels.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
	// Start value of the minimum and, negated, maximum folds. A lane without boxes keeps it and so
	// cannot win against a lane that has some.
	constexpr float LargestFloat = 3.4028234663852886e+38f;

	struct FBoxes
	{
		// One index across the six arrays is one box. The loops pair Arrays[Axis] with Arrays[Axis
		// + 3], so minima and maxima must keep this offset of three.
		std::vector<float> Arrays[6]; // MinX, MinY, MinZ, MaxX, MaxY, MaxZ

		int32 Num() const { return int32(Arrays[0].size()); }
	};

	// The same Num and Seed give the same boxes, which lets a failure be repeated. Sizes start at
	// zero, so a maximum is not below its minimum, and a negative Num gives empty arrays.
	FBoxes RandomBoxes(const int32 Num, const uint32 Seed)
	{
		std::mt19937 Random(Seed);
		std::uniform_real_distribution<float> Position(-50.0f, 50.0f);
		std::uniform_real_distribution<float> Size(0.0f, 4.0f);
		FBoxes Boxes;
		for (std::vector<float>& Array : Boxes.Arrays)
		{
			Array.resize(size_t(Num > 0 ? Num : 0));
		}
		for (int32 Index = 0; Index < Num; Index++)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Boxes.Arrays[Axis][Index] = Position(Random);
				Boxes.Arrays[Axis + 3][Index] = Boxes.Arrays[Axis][Index] + Size(Random);
			}
		}
		return Boxes;
	}

	// Statistics as the build defines them: per-lane Welford sums, remainder in lane 0, lanes weighted by their share.
	template <bool bFused>
	void ReferenceVariance(const int32 W, const FBoxes& Boxes, const int32 Num, float (&Out)[12])
	{
		std::vector<float> Count(W, 0.0f);
		std::vector<float> Min[3];
		std::vector<float> Max[3];
		std::vector<float> Mean[3];
		std::vector<float> M2[3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			Min[Axis].assign(W, LargestFloat);
			Max[Axis].assign(W, -LargestFloat);
			Mean[Axis].assign(W, 0.0f);
			M2[Axis].assign(W, 0.0f);
		}
		// Elements past the last full group of W all go to lane 0. With Num = 13 and W = 4, Whole
		// is 12 and element 12 joins lane 0; with Num below W, Whole is 0 and lane 0 takes
		// everything.
		const int32 Whole = Num / W * W;
		for (int32 Index = 0; Index < Num; Index++)
		{
			const int32 Lane = Index < Whole ? Index % W : 0;
			Count[Lane] = Count[Lane] + 1.0f;
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				const float BoxMin = Boxes.Arrays[Axis][Index];
				const float BoxMax = Boxes.Arrays[Axis + 3][Index];
				Min[Axis][Lane] = Min[Axis][Lane] < BoxMin ? Min[Axis][Lane] : BoxMin;
				Max[Axis][Lane] = Max[Axis][Lane] > BoxMax ? Max[Axis][Lane] : BoxMax;
				const float C = (BoxMin + BoxMax) * 0.5f;
				// D is taken before the mean moves, while the factor C - Mean in the M2 update is
				// taken after. Swapping these steps would change the sums.
				const float D = C - Mean[Axis][Lane];
				Mean[Axis][Lane] = Mean[Axis][Lane] + D / Count[Lane];
				M2[Axis][Lane] = bFused ? std::fma(D, C - Mean[Axis][Lane], M2[Axis][Lane]) : M2[Axis][Lane] + D * (C - Mean[Axis][Lane]);
			}
		}
		// Float addition is not associative, so the lanes are summed in this fixed tree to round
		// the same way as the kernel. Any W other than 8 is summed as four lanes.
		const auto Pairwise = [W](const std::vector<float>& L)
		{
			if (W == 8)
			{
				return ((L[0] + L[1]) + (L[2] + L[3])) + ((L[4] + L[5]) + (L[6] + L[7]));
			}
			return (L[0] + L[1]) + (L[2] + L[3]);
		};
		// With no elements this is zero, and the 0 / 0 lane weights below turn the mean and the
		// variance into NaN while the bounds keep their start values.
		const float Total = Pairwise(Count);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			float BoundMin = Min[Axis][0];
			float BoundMax = Max[Axis][0];
			std::vector<float> Weighted(W);
			for (int32 Lane = 0; Lane < W; Lane++)
			{
				BoundMin = BoundMin < Min[Axis][Lane] ? BoundMin : Min[Axis][Lane];
				BoundMax = BoundMax > Max[Axis][Lane] ? BoundMax : Max[Axis][Lane];
				Weighted[Lane] = (Count[Lane] / Total) * Mean[Axis][Lane];
			}
			const float MeanCentre = Pairwise(Weighted);
			std::vector<float> Variances(W);
			std::vector<float> Spreads(W);
			for (int32 Lane = 0; Lane < W; Lane++)
			{
				const float Weight = Count[Lane] / Total;
				// A lane with one element has no variance of its own, and the test avoids 0 / 0.
				// For centres 0 to 8 in 8 lanes, lane 0 holds 0 and 8: M2 is 32 and its share 2/9
				// * 32 = 64/9. The lane means then add a spread of 28/9, which gives 92/9.
				Variances[Lane] = Weight * (Count[Lane] > 1.0f ? M2[Axis][Lane] / (Count[Lane] - 1.0f) : 0.0f);
				const float Spread = Mean[Axis][Lane] - MeanCentre;
				Spreads[Lane] = Weight * (Spread * Spread);
			}
			Out[Axis] = BoundMin;
			Out[3 + Axis] = BoundMax;
			Out[6 + Axis] = MeanCentre;
			Out[9 + Axis] = Pairwise(Variances) + Pairwise(Spreads);
		}
	}

	class FVoxelAABBTreeKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// Fills Out in the order of ReferenceVariance: three minima, three maxima, three mean
		// centres, three variances.
		void Variance(const FBoxes& Boxes, const int32 Num, float (&Out)[12]) const
		{
			TVoxelGuardedArray<float> Arrays[6] = {
				TVoxelGuardedArray<float>::From(Boxes.Arrays[0]), TVoxelGuardedArray<float>::From(Boxes.Arrays[1]),
				TVoxelGuardedArray<float>::From(Boxes.Arrays[2]), TVoxelGuardedArray<float>::From(Boxes.Arrays[3]),
				TVoxelGuardedArray<float>::From(Boxes.Arrays[4]), TVoxelGuardedArray<float>::From(Boxes.Arrays[5])};
			float* O = Out;
			VOXEL_TEST_KERNEL(VoxelAABBTree_ComputeVariance).Get(GetParam())(
				Arrays[0].GetData(), Arrays[1].GetData(), Arrays[2].GetData(), Arrays[3].GetData(), Arrays[4].GetData(), Arrays[5].GetData(), Num,
				O + 0, O + 1, O + 2, O + 3, O + 4, O + 5, O + 6, O + 7, O + 8, O + 9, O + 10, O + 11);
		}
	};
}

TEST_P(FVoxelAABBTreeKernelTest, StatisticsMatchTheReference)
{
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const FBoxes Boxes = RandomBoxes(Num, uint32(Num + 3));
		float Out[12];
		float Expected[12];
		Variance(Boxes, Num, Out);
		// A fused multiply-add rounds once where a separate multiply and add round twice, so the
		// reference has to follow the target for the bits to agree.
		if (IsFused())
		{
			ReferenceVariance<true>(Lanes(), Boxes, Num, Expected);
		}
		else
		{
			ReferenceVariance<false>(Lanes(), Boxes, Num, Expected);
		}
		for (int32 Index = 0; Index < 12; Index++)
		{
			EXPECT_EQ(BitsOf(Out[Index]), BitsOf(Expected[Index])) << "Num " << Num << " output " << Index << ": " << Out[Index] << " vs " << Expected[Index];
		}
	}
}

TEST_P(FVoxelAABBTreeKernelTest, StatisticsWorkedExamples)
{
	// Nine boxes with X centres 0 to 8: 8 lanes give 92/9, 4 lanes 100/9 (the sample variance would be 7.5).
	FBoxes Nine;
	for (int32 Index = 0; Index < 9; Index++)
	{
		Nine.Arrays[0].push_back(float(Index));
		Nine.Arrays[3].push_back(float(Index));
		for (const int32 Array : {1, 2, 4, 5})
		{
			Nine.Arrays[Array].push_back(0.0f);
		}
	}
	float Out[12];
	Variance(Nine, 9, Out);
	EXPECT_EQ(Out[0], 0.0f);
	EXPECT_EQ(Out[3], 8.0f);
	EXPECT_EQ(Out[6], 4.0f);
	// With 4 lanes the groups are {0, 4, 8}, {1, 5}, {2, 6} and {3, 7}. Their weighted variances
	// give 48/9 + 3 * 16/9 and their means 4, 3, 4, 5 a spread of 4/9, together 100/9.
	EXPECT_EQ(Out[9], Lanes() == 8 ? 10.222222f : 11.111112f);
	EXPECT_EQ(Out[10], 0.0f);
	EXPECT_EQ(Out[11], 0.0f);

	// One element: its box, its centre, no spread.
	FBoxes One;
	const float Box[6] = {1, 2, 3, 5, 8, 13};
	for (int32 Array = 0; Array < 6; Array++)
	{
		One.Arrays[Array].push_back(Box[Array]);
	}
	Variance(One, 1, Out);
	const float ExpectedOne[12] = {1, 2, 3, 5, 8, 13, 3, 5, 8, 0, 0, 0};
	for (int32 Index = 0; Index < 12; Index++)
	{
		EXPECT_EQ(Out[Index], ExpectedOne[Index]) << Index;
	}

	// Fewer elements than lanes: the plain sample variance of the centres.
	const FBoxes Few = RandomBoxes(Lanes() - 1, 99);
	// With Lanes() - 1 elements everything is in lane 0. Its weight is 1 and the empty lanes weigh
	// 0, so the lane split leaves no trace in the result.
	Variance(Few, Lanes() - 1, Out);
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		double Sum = 0;
		for (int32 Index = 0; Index < Few.Num(); Index++)
		{
			Sum += (double(Few.Arrays[Axis][Index]) + Few.Arrays[Axis + 3][Index]) * 0.5;
		}
		const double Mean = Sum / Few.Num();
		double Squares = 0;
		for (int32 Index = 0; Index < Few.Num(); Index++)
		{
			const double Centre = (double(Few.Arrays[Axis][Index]) + Few.Arrays[Axis + 3][Index]) * 0.5;
			Squares += (Centre - Mean) * (Centre - Mean);
		}
		EXPECT_NEAR(Out[6 + Axis], Mean, 1e-4);
		// The tolerance grows with the sum of squares, as this reference works in double and the
		// kernel in float.
		EXPECT_NEAR(Out[9 + Axis], Squares / (Few.Num() - 1), 1e-3 * Squares);
	}

	// No element: the start bounds and NaN statistics.
	Variance(FBoxes{}, 0, Out);
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		EXPECT_EQ(Out[Axis], LargestFloat);
		EXPECT_EQ(Out[3 + Axis], -LargestFloat);
		EXPECT_TRUE(std::isnan(Out[6 + Axis]));
		EXPECT_TRUE(std::isnan(Out[9 + Axis]));
	}
}

namespace
{
	struct FElements
	{
		std::vector<int32> Payload;
		FBoxes Boxes;
	};

	// Compares the doubled centre with the doubled split, so no halving is needed. A centre
	// exactly on the split is left: a box from 2 to 4 with Split 3 gives 6 <= 6.
	bool IsLeft(const FElements& Elements, const int32 Index, const float Split)
	{
		return Elements.Boxes.Arrays[0][Index] + Elements.Boxes.Arrays[3][Index] <= 2.0f * Split;
	}

	// Moves the payload and all six bounds together; leaving one array out would attach a box to
	// the wrong payload.
	void SwapElements(FElements& Elements, const int32 A, const int32 B)
	{
		std::swap(Elements.Payload[A], Elements.Payload[B]);
		for (std::vector<float>& Array : Elements.Boxes.Arrays)
		{
			std::swap(Array[A], Array[B]);
		}
	}

	// The partition as the build defines it, with W lanes of scanning.
	int32 ReferenceSplit(const int32 W, FElements& E, const float Split, const int32 Start, const int32 End)
	{
		// L and R are inclusive ends of the part not yet sorted: what lies before L is left, what
		// lies after R is right. The range must hold at least one element, since the return line
		// reads element L.
		int32 L = Start;
		int32 R = End - 1;
		// R - L >= 2 * W means at least 2W + 1 open elements, so a block of W at either end stays
		// inside the range and the two blocks cannot overlap.
		while (R - L >= 2 * W)
		{
			bool bLeavePhase = false;
			while (true)
			{
				int32 FirstRight = -1;
				for (int32 J = 0; J < W && FirstRight < 0; J++)
				{
					FirstRight = IsLeft(E, L + J, Split) ? -1 : J;
				}
				// L stops on the first right element, or skips the whole block when there is none.
				// The distance is tested again before the next block is read.
				L += FirstRight < 0 ? W : FirstRight;
				if (R - L < 2 * W)
				{
					bLeavePhase = true;
					break;
				}
				if (FirstRight >= 0)
				{
					break;
				}
			}
			if (bLeavePhase)
			{
				break;
			}
			while (true)
			{
				int32 LastLeft = -1;
				for (int32 J = W - 1; J >= 0 && LastLeft < 0; J--)
				{
					LastLeft = IsLeft(E, R - W + 1 + J, Split) ? R - W + 1 + J : -1;
				}
				// R stops on the last left element of the block ending at R, or steps below the
				// block when it holds none.
				R = LastLeft < 0 ? R - W : LastLeft;
				if (R - L < 2 * W)
				{
					bLeavePhase = true;
					break;
				}
				if (LastLeft >= 0)
				{
					break;
				}
			}
			if (bLeavePhase)
			{
				break;
			}
			int32 N = 0;
			// Counts how many elements from L upwards are right while their mirror partners from R
			// downwards are left. Both scans have just stopped on such elements, so N is at least
			// 1 and the outer loop advances.
			while (N < W && !IsLeft(E, L + N, Split) && IsLeft(E, R - N, Split))
			{
				N++;
			}
			for (int32 J = 0; J < N; J++)
			{
				// The two runs trade places without being mirrored: for N = 2, L swaps with R - 1
				// and L + 1 with R. Mirrored swaps would give the same split index but another
				// payload order.
				SwapElements(E, L + J, R - N + 1 + J);
			}
			L += N;
			R -= N;
		}
		while (L < R)
		{
			if (IsLeft(E, L, Split))
			{
				L++;
			}
			else if (!IsLeft(E, R, Split))
			{
				R--;
			}
			else
			{
				SwapElements(E, L, R);
				L++;
				R--;
			}
		}
		// If L met R, that one element is still untested. If a last swap made them cross, L holds
		// the right element just put there, and L itself is the result.
		return IsLeft(E, L, Split) ? L + 1 : L;
	}

	// LeftShare is the chance of a centre at or below 0, drawn from 0 to -7; the others lie from 1
	// to 8. Y and Z keep their random boxes, which helps to tell elements apart.
	FElements RandomElements(const int32 Num, const uint32 Seed, const float LeftShare)
	{
		FElements Elements;
		Elements.Boxes = RandomBoxes(Num, Seed);
		std::mt19937 Random(Seed * 31 + 1);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// The payload records the original index, so a test can find where an element came
			// from.
			Elements.Payload.push_back(1000 + Index);
			// centres on a coarse grid, so that some equal the split value exactly
			const float Centre = std::uniform_real_distribution<float>(0.0f, 1.0f)(Random) < LeftShare ? -float(Random() % 8) : float(1 + Random() % 8);
			Elements.Boxes.Arrays[0][Index] = Centre - 0.5f;
			Elements.Boxes.Arrays[3][Index] = Centre + 0.5f;
		}
		return Elements;
	}

	int32 RunSplit(const EVoxelKernelTarget Target, FElements& Elements, const float Split, const int32 Start, const int32 End)
	{
		// The arrays end at End, so nothing after the range can be touched unnoticed.
		TVoxelGuardedArray<int32> Payload(End, Elements.Payload.data());
		TVoxelGuardedArray<float> Arrays[6] = {
			TVoxelGuardedArray<float>(End, Elements.Boxes.Arrays[0].data()), TVoxelGuardedArray<float>(End, Elements.Boxes.Arrays[1].data()),
			TVoxelGuardedArray<float>(End, Elements.Boxes.Arrays[2].data()), TVoxelGuardedArray<float>(End, Elements.Boxes.Arrays[3].data()),
			TVoxelGuardedArray<float>(End, Elements.Boxes.Arrays[4].data()), TVoxelGuardedArray<float>(End, Elements.Boxes.Arrays[5].data())};
		const int32 Result = VOXEL_TEST_KERNEL(VoxelAABBTree_Split_X).Get(Target)(
			Payload.GetData(), Arrays[0].GetData(), Arrays[1].GetData(), Arrays[2].GetData(), Arrays[3].GetData(), Arrays[4].GetData(), Arrays[5].GetData(),
			Split, Start, End, End + 16);
		// Results are read back from the guarded arrays, and Elements is left with exactly End
		// entries.
		Elements.Payload.assign(Payload.GetData(), Payload.GetData() + End);
		for (int32 Array = 0; Array < 6; Array++)
		{
			Elements.Boxes.Arrays[Array].assign(Arrays[Array].GetData(), Arrays[Array].GetData() + End);
		}
		return Result;
	}
}

TEST_P(FVoxelAABBTreeKernelTest, SplitMatchesTheReference)
{
	const int32 W = Lanes();
	// The sizes surround the block threshold. With W = 4, eight elements give R - L = 7 and use
	// only the single steps, while nine give 8 and enter the block loop.
	const int32 Sizes[] = {1, 2, W - 1, W, W + 1, 2 * W, 2 * W + 1, 32, 33, 100, 1000};
	for (const int32 Size : Sizes)
	{
		for (const float LeftShare : {0.0f, 0.3f, 0.5f, 0.9f, 1.0f})
		{
			// Start is 0, 1 or 2, so the range need not begin at the start of the arrays.
			const int32 Start = Size % 3;
			const int32 End = Start + Size;
			const FElements Original = RandomElements(End, uint32(Size * 7 + int32(LeftShare * 10)), LeftShare);
			FElements Actual = Original;
			FElements Expected = Original;
			const int32 Result = RunSplit(GetParam(), Actual, 0.0f, Start, End);
			const int32 ExpectedResult = ReferenceSplit(W, Expected, 0.0f, Start, End);
			EXPECT_EQ(Result, ExpectedResult) << "Size " << Size << " left share " << LeftShare;
			EXPECT_EQ(Actual.Payload, Expected.Payload) << "Size " << Size << " left share " << LeftShare;
			for (int32 Array = 0; Array < 6; Array++)
			{
				EXPECT_EQ(Actual.Boxes.Arrays[Array], Expected.Boxes.Arrays[Array]) << "Size " << Size << " array " << Array;
			}

			// The seven arrays move together, the sides are right, and nothing before Start moves.
			for (int32 Index = 0; Index < End; Index++)
			{
				const int32 From = Actual.Payload[Index] - 1000;
				for (int32 Array = 0; Array < 6; Array++)
				{
					ASSERT_EQ(Actual.Boxes.Arrays[Array][Index], Original.Boxes.Arrays[Array][From]);
				}
				if (Index < Start)
				{
					EXPECT_EQ(From, Index);
				}
				else
				{
					EXPECT_EQ(IsLeft(Actual, Index, 0.0f), Index < Result) << "Size " << Size << " index " << Index;
				}
			}
		}
	}
}

TEST_P(FVoxelAABBTreeKernelTest, SplitEdgeCases)
{
	// All centres at or below the split (one of them exactly on it): End, nothing moves; all above: Start.
	for (const float LeftShare : {1.0f, 0.0f})
	{
		FElements Elements = RandomElements(40, 5, LeftShare);
		// In the first round element 7 spans 2 to 4 and the split is 3, so it lies exactly on the
		// split. In the second it sits at 4, above the split of 0.
		Elements.Boxes.Arrays[0][7] = LeftShare == 1.0f ? 2.0f : 4.0f;
		Elements.Boxes.Arrays[3][7] = 4.0f;
		const FElements Original = Elements;
		const int32 Result = RunSplit(GetParam(), Elements, 3.0f * LeftShare, 0, 40);
		EXPECT_EQ(Result, LeftShare == 1.0f ? 40 : 0);
		EXPECT_EQ(Elements.Payload, Original.Payload);
	}

	// A one-element range.
	FElements Single = RandomElements(1, 6, 1.0f);
	EXPECT_EQ(RunSplit(GetParam(), Single, 0.0f, 0, 1), 1);
	Single = RandomElements(1, 6, 0.0f);
	EXPECT_EQ(RunSplit(GetParam(), Single, 0.0f, 0, 1), 0);
}

// Runs each TEST_P of this fixture once for every listed target, which the tests read through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Variants, FVoxelAABBTreeKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
