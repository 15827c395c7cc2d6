/*
 * Two vector kernels over bounding boxes stored as one array per coordinate. The first reduces the
 * boxes to their bounds and the mean and variance of their centres on each axis: whole steps of W
 * boxes update W independent running statistics, leftovers go to lane 0, and the lanes are merged
 * at the end. The second partitions a range in place around a split on X, moving both ends inwards
 * a step at a time and finishing with a scalar loop. They share no state.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelAABBTreeKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	constexpr float LargestFloat = 3.4028234663852886e+38f;

	// Running statistics of one axis, one lane per vector lane.
	struct FAxisLanes
	{
		float Min[W];
		float Max[W];
		float Mean[W];
		float M2[W];
	};

	// Welford's update, where Count already includes the new box. Centres 1 and 3 give Mean 1, M2
	// 0, then Delta 2, Mean 2, M2 0 + 2 * (3 - 2) = 2. Mean has to change between the two
	// differences.
	VOXEL_LANE_INLINE void AddToLane(FAxisLanes& Axis, const int32 Lane, const float Count, const float BoxMin, const float BoxMax)
	{
		Axis.Min[Lane] = Axis.Min[Lane] < BoxMin ? Axis.Min[Lane] : BoxMin;
		Axis.Max[Lane] = Axis.Max[Lane] > BoxMax ? Axis.Max[Lane] : BoxMax;
		const float Centre = (BoxMin + BoxMax) * 0.5f;
		const float Delta = Centre - Axis.Mean[Lane];
		Axis.Mean[Lane] = Axis.Mean[Lane] + Delta / Count;
		Axis.M2[Lane] = MulAdd(Delta, Centre - Axis.Mean[Lane], Axis.M2[Lane]);
	}

	// ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)), or (l0 + l1) + (l2 + l3) with four lanes
	VOXEL_LANE_INLINE float PairwiseSum(const float (&Lanes)[W])
	{
		float Sums[W];
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			Sums[Lane] = Lanes[Lane];
		}
		for (int32 Width = W; Width > 1; Width /= 2)
		{
			for (int32 Lane = 0; Lane < Width / 2; Lane++)
			{
				Sums[Lane] = Sums[2 * Lane] + Sums[2 * Lane + 1];
			}
		}
		return Sums[0];
	}

	// Merges the lanes: the variance is the weighted mean of the lanes' own variances plus the
	// weighted squared distance of the lane means from the overall mean. With four lanes holding
	// one centre each, 0, 2, 4 and 6, the mean is 3 and the result 0 + (9 + 1 + 1 + 9) / 4 = 5.
	VOXEL_LANE_INLINE void FinishAxis(const FAxisLanes& Axis, const float (&Counts)[W], const float Total, float* OutMin, float* OutMax, float* OutMean, float* OutVariance)
	{
		float Min = Axis.Min[0];
		float Max = Axis.Max[0];
		for (int32 Lane = 1; Lane < W; Lane++)
		{
			Min = Min < Axis.Min[Lane] ? Min : Axis.Min[Lane];
			Max = Max > Axis.Max[Lane] ? Max : Axis.Max[Lane];
		}

		float Weights[W];
		float WeightedMeans[W];
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			Weights[Lane] = Counts[Lane] / Total;
			WeightedMeans[Lane] = Weights[Lane] * Axis.Mean[Lane];
		}
		const float Mean = PairwiseSum(WeightedMeans);

		float WeightedVariances[W];
		float WeightedSpreads[W];
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			// A lane with one box or none has no spread, and the test avoids a division by zero.
			const float LaneVariance = Counts[Lane] > 1.0f ? Axis.M2[Lane] / (Counts[Lane] - 1.0f) : 0.0f;
			WeightedVariances[Lane] = Weights[Lane] * LaneVariance;
			const float Spread = Axis.Mean[Lane] - Mean;
			WeightedSpreads[Lane] = Weights[Lane] * (Spread * Spread);
		}

		*OutMin = Min;
		*OutMax = Max;
		*OutMean = Mean;
		*OutVariance = PairwiseSum(WeightedVariances) + PairwiseSum(WeightedSpreads);
	}

	VOXEL_LANE_INLINE void AddWholeSteps(FAxisLanes& Axis, const float* BoxMin, const float* BoxMax, const int32 Whole)
	{
		FFloatV Min = LoadU<FFloatV>(Axis.Min);
		FFloatV Max = LoadU<FFloatV>(Axis.Max);
		FFloatV Mean = LoadU<FFloatV>(Axis.Mean);
		FFloatV M2 = LoadU<FFloatV>(Axis.M2);
		// One count serves all lanes, as each step adds one box to each. It starts at zero, so
		// Axis must hold fresh start values.
		FFloatV Count = {};
		for (int32 Index = 0; Index < Whole; Index += W)
		{
			const FFloatV ElementMin = LoadU<FFloatV>(BoxMin + Index);
			const FFloatV ElementMax = LoadU<FFloatV>(BoxMax + Index);
			Min = VOXEL_KERNEL_NAMESPACE::Min(Min, ElementMin);
			Max = VOXEL_KERNEL_NAMESPACE::Max(Max, ElementMax);
			Count = Count + 1.0f;
			const FFloatV Centre = (ElementMin + ElementMax) * 0.5f;
			const FFloatV Delta = Centre - Mean;
			Mean = Mean + Delta / Count;
			M2 = MulAdd(Delta, Centre - Mean, M2);
		}
		StoreU(Axis.Min, Min);
		StoreU(Axis.Max, Max);
		StoreU(Axis.Mean, Mean);
		StoreU(Axis.M2, M2);
	}

	VOXEL_LANE_INLINE uint32 LeftMask(const float* MinA, const float* MaxA, const int32 First, const float DoubleSplit)
	{
		return MoveMask((LoadU<FFloatV>(MinA + First) + LoadU<FFloatV>(MaxA + First)) <= DoubleSplit);
	}

	VOXEL_LANE_INLINE bool IsLeft(const float* MinA, const float* MaxA, const int32 Index, const float DoubleSplit)
	{
		// Has to be the same test as LeftMask, ties included, or the scalar tail would disagree
		// with the vector loop. Comparing Min + Max with twice the split compares the centre
		// without halving.
		return MinA[Index] + MaxA[Index] <= DoubleSplit;
	}

	struct FElementArrays
	{
		int32* Payload;
		float* Arrays[6];

		inline __attribute__((always_inline)) void Swap(const int32 A, const int32 B) const
		{
			const int32 PayloadA = Payload[A];
			Payload[A] = Payload[B];
			Payload[B] = PayloadA;
			for (float* Array : Arrays)
			{
				const float ValueA = Array[A];
				Array[A] = Array[B];
				Array[B] = ValueA;
			}
		}
	};
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelAABBTree_ComputeVariance)(
	const float* MinX, const float* MinY, const float* MinZ, const float* MaxX, const float* MaxY, const float* MaxZ, const int32 Num,
	float* OutMinX, float* OutMinY, float* OutMinZ, float* OutMaxX, float* OutMaxY, float* OutMaxZ,
	float* OutMeanX, float* OutMeanY, float* OutMeanZ, float* OutVarianceX, float* OutVarianceY, float* OutVarianceZ)
{
	FAxisLanes Axes[3];
	for (FAxisLanes& Axis : Axes)
	{
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			Axis.Min[Lane] = LargestFloat;
			Axis.Max[Lane] = -LargestFloat;
			Axis.Mean[Lane] = 0.0f;
			Axis.M2[Lane] = 0.0f;
		}
	}

	// Rounded toward zero, so a negative count has a negative whole part and no element.
	const int32 Whole = Num / W * W;
	AddWholeSteps(Axes[0], MinX, MaxX, Whole);
	AddWholeSteps(Axes[1], MinY, MaxY, Whole);
	AddWholeSteps(Axes[2], MinZ, MaxZ, Whole);

	float Counts[W];
	for (int32 Lane = 0; Lane < W; Lane++)
	{
		Counts[Lane] = Whole > 0 ? float(Whole / W) : 0.0f;
	}

	// The remaining elements all go to lane 0.
	for (int32 Index = Whole; Index < Num; Index++)
	{
		Counts[0] = Counts[0] + 1.0f;
		AddToLane(Axes[0], 0, Counts[0], MinX[Index], MaxX[Index]);
		AddToLane(Axes[1], 0, Counts[0], MinY[Index], MaxY[Index]);
		AddToLane(Axes[2], 0, Counts[0], MinZ[Index], MaxZ[Index]);
	}

	const float Total = PairwiseSum(Counts);
	FinishAxis(Axes[0], Counts, Total, OutMinX, OutMaxX, OutMeanX, OutVarianceX);
	FinishAxis(Axes[1], Counts, Total, OutMinY, OutMaxY, OutMeanY, OutVarianceY);
	FinishAxis(Axes[2], Counts, Total, OutMinZ, OutMaxZ, OutMeanZ, OutVarianceZ);
}

// Returns the index of the first right element, from Start to End inclusive. Boxes below L are
// left and those above R are right throughout. The range must not be empty, as the last line reads
// element L in any case.
extern "C" int32 VOXEL_KERNEL_VARIANT(VoxelAABBTree_Split_X)(
	int32* Payload, float* MinX, float* MinY, float* MinZ, float* MaxX, float* MaxY, float* MaxZ,
	const float Split, const int32 Start, const int32 End, int32)
{
	const FElementArrays Elements{Payload, {MinX, MinY, MinZ, MaxX, MaxY, MaxZ}};
	const float DoubleSplit = 2.0f * Split;
	constexpr uint32 AllLanes = (1u << W) - 1;

	int32 L = Start;
	int32 R = End - 1;
	while (R - L >= 2 * W)
	{
		// Upward scan: skip whole steps of left elements, stop at the first right one.
		const uint32 LeftUp = LeftMask(MinX, MaxX, L, DoubleSplit);
		if (LeftUp == AllLanes)
		{
			L += W;
			continue;
		}
		const int32 FirstRight = __builtin_ctz(~LeftUp & AllLanes);
		if (FirstRight != 0)
		{
			L += FirstRight;
			continue;
		}

		// Downward scan: skip whole steps of right elements, stop at the last left one.
		const uint32 LeftDown = LeftMask(MinX, MaxX, R - W + 1, DoubleSplit);
		if (LeftDown == 0)
		{
			R -= W;
			continue;
		}
		// LeftDown is not zero here, so the count of leading zeros is defined. With W = 4 and
		// LeftDown 0b0010, LastLeft is 1 and R drops by 2, past the two right boxes.
		const int32 LastLeft = 31 - __builtin_clz(LeftDown);
		if (LastLeft != W - 1)
		{
			R -= W - 1 - LastLeft;
			continue;
		}

		// Element L is right and element R is left: count the leading pairs (L + j right, R - j left).
		uint32 Pairs = ~LeftUp & AllLanes;
		// Reverses LeftDown so that bit j stands for element R - j. With W = 4, 0b1101 becomes
		// 0b1011; if the right elements from L are 0b0111, Pairs is 0b0011 and Count 2.
		uint32 LeftFromTop = 0;
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			LeftFromTop |= ((LeftDown >> (W - 1 - Lane)) & 1u) << Lane;
		}
		Pairs &= LeftFromTop;
		// Bit 0 is set in both masks, so Count is at least 1 and the loop advances.
		const int32 Count = __builtin_ctz(~Pairs);

		// The block of Count elements from L trades places with the block ending at R, in ascending order.
		for (int32 Offset = 0; Offset < Count; Offset++)
		{
			Elements.Swap(L + Offset, R - Count + 1 + Offset);
		}
		L += Count;
		R -= Count;
	}

	while (L < R)
	{
		if (IsLeft(MinX, MaxX, L, DoubleSplit))
		{
			L++;
		}
		else if (!IsLeft(MinX, MaxX, R, DoubleSplit))
		{
			R--;
		}
		else
		{
			Elements.Swap(L, R);
			L++;
			R--;
		}
	}
	// When L and R meet, that element still has to be tested; after a final swap that made them
	// cross, L is already a right element.
	return IsLeft(MinX, MaxX, L, DoubleSplit) ? L + 1 : L;
}
