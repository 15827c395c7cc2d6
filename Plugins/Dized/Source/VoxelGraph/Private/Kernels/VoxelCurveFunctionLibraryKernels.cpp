/*
 * Evaluates a keyed curve at Num times, one vector of lanes per step. Each step scans the keys to
 * gather, per lane, the ends of the segment its time falls in, then blends constant, linear and
 * cubic results by that segment's mode. The scan relies on keys in ascending time order.
 */
#include "Kernels/VoxelKernelStreams.h"
#include "Kernels/VoxelCurveFunctionLibraryKernels.h"

using VoxelKernels::FRichCurveKey;

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// The fields of each lane's segment ends, taken by masked selects while scanning the keys.
	struct FSegmentLanes
	{
		FFloatV StartTime, StartValue, LeaveTangent, EndTime, EndValue, ArriveTangent;
		FIntV Mode;

		// Lanes outside Mask keep what an earlier call gave them, so the last matching segment
		// wins.
		VOXEL_LANE_MEMBER_INLINE void Take(const FIntV Mask, const FRichCurveKey& Start, const FRichCurveKey& End)
		{
			StartTime = Select(Mask, Splat(Start.Time), StartTime);
			StartValue = Select(Mask, Splat(Start.Value), StartValue);
			LeaveTangent = Select(Mask, Splat(Start.LeaveTangent), LeaveTangent);
			Mode = Select(Mask, FIntV{} + Start.InterpMode, Mode);
			EndTime = Select(Mask, Splat(End.Time), EndTime);
			EndValue = Select(Mask, Splat(End.Value), EndValue);
			ArriveTangent = Select(Mask, Splat(End.ArriveTangent), ArriveTangent);
		}
	};
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelCurveFunctionLibrary_SampleCurve)(const FRichCurveKey* Keys, const int32 NumKeys, const float* Times, const int32 Num, float* OutValues)
{
	if (NumKeys < 2)
	{
		// The callers answer these themselves; a curve of one key is flat, one of none is 0.
		const FFloatV Flat = Splat(NumKeys == 1 && Num > 0 ? Keys[0].Value : 0.0f);
		ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			StoreStep(OutValues, Index, Count, Flat);
		});
		return;
	}

	const TInputStream<float> In(Times, 0, Num);
	const FFloatV One = Splat(1.0f);
	const FFloatV Third = FloatFromBits(0x3EAAAAAB);
	const FIntV AllLanes = FIntV{} - 1;
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FFloatV X = In.Load<FFloatV>(Index, Count);
		FSegmentLanes Segment = {};
		// Times before the first key match nothing later, so they keep this first segment.
		Segment.Take(AllLanes, Keys[0], Keys[1]);
		for (int32 Key = 1; Key < NumKeys - 1; Key++)
		{
			// Both ends count as inside, so a time equal to a key shared by two segments takes the
			// later one. The negated comparisons also let NaN through.
			const FIntV Inside = ~(X < Keys[Key].Time) & ~(X > Keys[Key + 1].Time);
			Segment.Take(Inside, Keys[Key], Keys[Key + 1]);
		}
		// Without this, times past the last key would still hold the first segment.
		Segment.Take(X > Keys[NumKeys - 1].Time, Keys[NumKeys - 2], Keys[NumKeys - 1]);

		const FIntV Constant = CompareEqual(Segment.Mode, 0);
		const FIntV Linear = CompareEqual(Segment.Mode, 1);
		FFloatV Result = Segment.StartValue;
		if (!AnyBits(~Constant))
		{
			StoreStep(OutValues, Index, Count, Result);
			return;
		}

		const FFloatV Duration = Segment.EndTime - Segment.StartTime;
		// Not clamped, so times outside the keys extrapolate: linear from (0, 10) to (2, 20) at X
		// = 3 has Alpha 1.5 and Beta -0.5, giving 30 - 5 = 25.
		const FFloatV Alpha = (X - Segment.StartTime) / Duration;
		const FFloatV Beta = One - Alpha;
		const FFloatV LinearValue = Segment.EndValue * Alpha + Segment.StartValue * Beta;
		Result = Select(Linear, LinearValue, Result);

		const FIntV Cubic = ~(Constant | Linear);
		if (AnyBits(Cubic))
		{
			// de Casteljau on the Bezier points; every interpolation in the two-product form.
			const FFloatV P0 = Segment.StartValue;
			const FFloatV P3 = Segment.EndValue;
			// The inner control points sit a third of the duration along each tangent: P0 = 1,
			// Duration 3 and LeaveTangent 2 give P1 = 3.
			const FFloatV P1 = MulAdd(Duration * Segment.LeaveTangent, Third, P0);
			const FFloatV P2 = MulAdd(-(Duration * Segment.ArriveTangent), Third, P3);
			const FFloatV Q0 = MulAdd(Alpha, P1, P0 * Beta);
			const FFloatV Q1 = MulAdd(Beta, P1, Alpha * P2);
			const FFloatV Q2 = MulAdd(Beta, P2, P3 * Alpha);
			const FFloatV R0 = MulAdd(Beta, Q0, Alpha * Q1);
			const FFloatV R1 = MulAdd(Alpha, Q2, Beta * Q1);
			Result = Select(Cubic, MulAdd(Alpha, R1, Beta * R0), Result);
		}
		StoreStep(OutValues, Index, Count, Result);
	});
}
