/*
 * Finds, for each position, the key of the nearest point on a list of spline segments. FindNearest
 * asks each segment for a candidate key and squared distance, and keeps the smaller distance lane
 * by lane. A segment answers by its type: the nearer end point, a projection onto a line, or an
 * iterative search along a cubic Hermite curve. The vector helpers are templated on the dimension,
 * so the 2D and 3D kernels share all of this and the 2D one ignores Z.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelSplineStampKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;

	constexpr float OneThird = 0.33333334f;
	constexpr float TwoThirds = 0.6666667f;
	// The tolerances and the gate are in curve parameter units, where 1 is the whole segment, and
	// not in world distance.
	constexpr float SearchTolerance = 0.01f;
	constexpr float PolishGate = 1e-6f;
	constexpr float PolishTolerance = 1e-5f;
	// Bounds both iteration loops, so a lane that oscillates without settling still ends.
	constexpr int32 MaxPasses = 19;

	VOXEL_LANE_INLINE FIntV IsNaN(const FFloatV Value)
	{
		return Value != Value;
	}

	// Holds one vector per lane, stored by axis: C[0] has the X of W positions.
	template <int32 Dims>
	struct TVector
	{
		FFloatV C[Dims];
	};

	template <int32 Dims>
	VOXEL_LANE_INLINE TVector<Dims> Broadcast(const float3& Value)
	{
		const float Components[3] = {Value.X, Value.Y, Value.Z};
		TVector<Dims> Result;
		for (int32 Axis = 0; Axis < Dims; Axis++)
		{
			Result.C[Axis] = FFloatV{} + Components[Axis];
		}
		return Result;
	}

	template <int32 Dims>
	VOXEL_LANE_INLINE TVector<Dims> operator-(const TVector<Dims>& A, const TVector<Dims>& B)
	{
		TVector<Dims> Result;
		for (int32 Axis = 0; Axis < Dims; Axis++)
		{
			Result.C[Axis] = A.C[Axis] - B.C[Axis];
		}
		return Result;
	}

	// (x x' + y y') + z z', each product after the first fused into the sum where the target fuses.
	template <int32 Dims>
	VOXEL_LANE_INLINE FFloatV Dot(const TVector<Dims>& A, const TVector<Dims>& B)
	{
		FFloatV Sum = A.C[0] * B.C[0];
		for (int32 Axis = 1; Axis < Dims; Axis++)
		{
			Sum = MulAdd(A.C[Axis], B.C[Axis], Sum);
		}
		return Sum;
	}

	template <int32 Dims>
	VOXEL_LANE_INLINE TVector<Dims> Select(const FIntV Mask, const TVector<Dims>& A, const TVector<Dims>& B)
	{
		TVector<Dims> Result;
		for (int32 Axis = 0; Axis < Dims; Axis++)
		{
			// The qualified name reaches the lane-wise Select, which this overload hides from
			// plain lookup.
			Result.C[Axis] = VOXEL_KERNEL_NAMESPACE::Select(Mask, A.C[Axis], B.C[Axis]);
		}
		return Result;
	}

	VOXEL_LANE_INLINE FFloatV Clamp(const FFloatV Value, const FFloatV Lower, const FFloatV Upper)
	{
		return Min(Max(Value, Lower), Upper);
	}

	// t + s clamped into the window; a step that is not a number keeps t.
	VOXEL_LANE_INLINE FFloatV Advance(const FFloatV T, const FFloatV Step, const FFloatV Lower, const FFloatV Upper)
	{
		// Without the select a vanishing derivative would replace T with a NaN or a window bound.
		return VOXEL_KERNEL_NAMESPACE::Select(IsNaN(Step), T, Clamp(T + Step, Lower, Upper));
	}

	// One segment as broadcast lanes, with the curve's derivative coefficients.
	template <int32 Dims>
	struct TSegment
	{
		int32 Type;
		FFloatV StartKey;
		FFloatV EndKey;
		TVector<Dims> S;
		TVector<Dims> E;
		TVector<Dims> T0;
		TVector<Dims> T1;
		TVector<Dims> A;
		TVector<Dims> B;

		explicit TSegment(const FSegment& Segment)
			: Type(Segment.Type)
			, StartKey(FFloatV{} + Segment.StartKey)
			, EndKey(FFloatV{} + Segment.EndKey)
			, S(Broadcast<Dims>(Segment.StartPosition))
			, E(Broadcast<Dims>(Segment.EndPosition))
			, T0(Broadcast<Dims>(Segment.StartTangent))
			, T1(Broadcast<Dims>(Segment.EndTangent))
		{
			const float3* Points[4] = {&Segment.StartPosition, &Segment.EndPosition, &Segment.StartTangent, &Segment.EndTangent};
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				float Component[4];
				for (int32 Point = 0; Point < 4; Point++)
				{
					Component[Point] = Axis == 0 ? Points[Point]->X : Axis == 1 ? Points[Point]->Y : Points[Point]->Z;
				}
				const float SC = Component[0];
				const float EC = Component[1];
				const float T0C = Component[2];
				const float T1C = Component[3];
				// These are the coefficients in P'(t) = A t² + B t + T0, from differentiating the
				// Hermite form in Position. For S = 0, E = 1 and both tangents 1, A and B are 0
				// and the derivative is 1 throughout, as for a straight line.
				A.C[Axis] = FFloatV{} + (((6.0f * SC + 3.0f * T0C) + 3.0f * T1C) - 6.0f * EC);
				B.C[Axis] = FFloatV{} + (((-6.0f * SC - 4.0f * T0C) - 2.0f * T1C) + 6.0f * EC);
			}
		}

		VOXEL_LANE_MEMBER TVector<Dims> Position(const FFloatV T) const
		{
			const FFloatV T2 = T * T;
			const FFloatV T3 = T * T2;
			// The four weights are the cubic Hermite basis. At T = 0 only H00 is 1, giving S, and
			// at T = 1 only H01 is 1, giving E.
			const FFloatV H00 = MulAdd(FFloatV{} - 3.0f, T2, T3 + T3) + 1.0f;
			const FFloatV H10 = (T3 - (T2 + T2)) + T;
			const FFloatV H01 = MulAdd(FFloatV{} + 3.0f, T2, -(T3 + T3));
			const FFloatV H11 = T3 - T2;
			TVector<Dims> Result;
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				Result.C[Axis] = MulAdd(H11, T1.C[Axis], MulAdd(H01, E.C[Axis], MulAdd(H10, T0.C[Axis], H00 * S.C[Axis])));
			}
			return Result;
		}

		// The first-order step from P(t) towards the foot of the perpendicular from Q; NaN where P' vanishes.
		VOXEL_LANE_MEMBER FFloatV Step(const TVector<Dims>& Q, const TVector<Dims>& P, const FFloatV T) const
		{
			TVector<Dims> Derivative;
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				Derivative.C[Axis] = MulAdd(B.C[Axis], T, (A.C[Axis] * T) * T) + T0.C[Axis];
			}
			// Projects the offset onto the tangent and divides by its squared length, which yields
			// a parameter change. With Q - P = (3, 4) and P' = (10, 0) the step is 30 / 100 = 0.3.
			return Dot(Q - P, Derivative) / Dot(Derivative, Derivative);
		}

		VOXEL_LANE_MEMBER void Linear(const TVector<Dims>& Q, FFloatV& OutKey, FFloatV& OutDistance) const
		{
			const TVector<Dims> D = E - S;
			// When the end points coincide this is 0 / 0, and the clamp turns the NaN into 0, so
			// the start point is used.
			const FFloatV T = Clamp(Dot(Q - S, D) / Dot(D, D), FFloatV{}, FFloatV{} + 1.0f);
			TVector<Dims> Point;
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				Point.C[Axis] = MulAdd(S.C[Axis], 1.0f - T, E.C[Axis] * T);
			}
			const TVector<Dims> Offset = Q - Point;
			OutDistance = Dot(Offset, Offset);
			// The key grows by T itself, so halfway along a segment with StartKey 3 it is 3.5.
			// EndKey is read only for constant segments.
			OutKey = StartKey + T;
		}

		VOXEL_LANE_MEMBER void Constant(const TVector<Dims>& Q, FFloatV& OutKey, FFloatV& OutDistance) const
		{
			const TVector<Dims> ToStart = S - Q;
			const TVector<Dims> ToEnd = E - Q;
			const FFloatV StartDistance = Dot(ToStart, ToStart);
			const FFloatV EndDistance = Dot(ToEnd, ToEnd);
			// Nothing between the ends is considered. Equal distances choose the end key.
			const FIntV bStart = StartDistance < EndDistance;
			OutKey = VOXEL_KERNEL_NAMESPACE::Select(bStart, StartKey, EndKey);
			OutDistance = VOXEL_KERNEL_NAMESPACE::Select(bStart, StartDistance, EndDistance);
		}

		// A curve can have several locally nearest points and the iteration finds just one, so
		// four searches run from 0, 1/3, 2/3 and 1, each confined to a window around its start.
		// The closest result wins and is then refined over the whole segment where needed.
		VOXEL_LANE_MEMBER void Curve(const TVector<Dims>& Q, FFloatV& OutKey, FFloatV& OutDistance) const
		{
			const float Starts[4] = {0.0f, OneThird, TwoThirds, 1.0f};
			const float Lowers[4] = {0.0f, 0.0f, OneThird, 1.0f - OneThird};
			const float Uppers[4] = {OneThird, TwoThirds, 1.0f, 1.0f};
			FFloatV BestT = {};
			FFloatV BestDistance = {};
			FFloatV BestStep = {};
			for (int32 Search = 0; Search < 4; Search++)
			{
				const FFloatV Lower = FFloatV{} + Lowers[Search];
				const FFloatV Upper = FFloatV{} + Uppers[Search];
				FFloatV T = FFloatV{} + Starts[Search];
				TVector<Dims> P = Position(T);
				FFloatV S = Step(Q, P, T);
				// Lanes settle at different passes. A settled lane keeps its T, P and S while the
				// others go on, so its result does not depend on its neighbours.
				FIntV Running = FIntV{} - 1;
				for (int32 Pass = 0; Pass < MaxPasses; Pass++)
				{
					const FFloatV Next = Advance(T, S, Lower, Upper);
					// The negated comparison keeps a lane running if the difference is NaN. A lane
					// that stops does not take its last small move, so P still belongs to T and S
					// is the step left over.
					Running &= ~(Abs(T - Next) <= SearchTolerance);
					if (!AnyBits(Running))
					{
						break;
					}
					T = VOXEL_KERNEL_NAMESPACE::Select(Running, Next, T);
					P = Select(Running, Position(T), P);
					S = VOXEL_KERNEL_NAMESPACE::Select(Running, Step(Q, P, T), S);
				}
				const TVector<Dims> Offset = Q - P;
				const FFloatV Distance = Dot(Offset, Offset);
				if (Search == 0)
				{
					BestT = T;
					BestDistance = Distance;
					BestStep = S;
					continue;
				}
				// A strict comparison, so a tie keeps the earlier search and a NaN distance cannot
				// replace a result.
				const FIntV bCloser = Distance < BestDistance;
				BestT = VOXEL_KERNEL_NAMESPACE::Select(bCloser, T, BestT);
				BestDistance = VOXEL_KERNEL_NAMESPACE::Select(bCloser, Distance, BestDistance);
				BestStep = VOXEL_KERNEL_NAMESPACE::Select(bCloser, S, BestStep);
			}

			// Polish over the whole segment where the chosen step is still large (or not a number).
			FIntV Polish = ~(Abs(BestStep) <= PolishGate);
			// A search can stop at the edge of its window with a step left: at T = 1/3 with upper
			// bound 1/3 and step 0.1, the clamped move is 0 and the lane settles. The leftover
			// step exceeds the gate, and polishing over 0 to 1 lets the lane cross that edge.
			if (AnyBits(Polish))
			{
				const FFloatV Zero = {};
				const FFloatV One = FFloatV{} + 1.0f;
				FFloatV T = Advance(BestT, BestStep, Zero, One);
				TVector<Dims> P = Position(T);
				FFloatV S = Step(Q, P, T);
				// Only the lanes that need polishing iterate; the others compute along but are
				// discarded by the selects at the end.
				FIntV Running = Polish;
				for (int32 Pass = 0; Pass < MaxPasses; Pass++)
				{
					const FFloatV Next = Advance(T, S, Zero, One);
					Running &= ~(Abs(T - Next) <= PolishTolerance);
					if (!AnyBits(Running))
					{
						break;
					}
					T = VOXEL_KERNEL_NAMESPACE::Select(Running, Next, T);
					P = Select(Running, Position(T), P);
					S = VOXEL_KERNEL_NAMESPACE::Select(Running, Step(Q, P, T), S);
				}
				const TVector<Dims> Offset = Q - P;
				// Key and distance must be replaced together, so that the comparison between
				// segments judges the point whose key is written.
				BestT = VOXEL_KERNEL_NAMESPACE::Select(Polish, T, BestT);
				BestDistance = VOXEL_KERNEL_NAMESPACE::Select(Polish, Dot(Offset, Offset), BestDistance);
			}
			OutKey = StartKey + BestT;
			OutDistance = BestDistance;
		}

		VOXEL_LANE_MEMBER void Candidate(const TVector<Dims>& Q, FFloatV& OutKey, FFloatV& OutDistance) const
		{
			// The type belongs to the segment and not to a lane, so one branch serves the whole
			// step. Values other than 0 and 1 are treated as curves.
			if (Type == 1)
			{
				Linear(Q, OutKey, OutDistance);
			}
			else if (Type == 0)
			{
				Constant(Q, OutKey, OutDistance);
			}
			else
			{
				Curve(Q, OutKey, OutDistance);
			}
		}
	};

	template <int32 Dims>
	VOXEL_LANE_INLINE void FindNearest(float* Out, const float* const* Positions, const int32 Num, const FSegment* Segments, const int32 NumSegments)
	{
		ForEachStep(Num, [&](const int32 Index, const int32 Count)
		{
			// Segments[0] is read unconditionally below, so an empty list has to leave here, with
			// key 0 for each position.
			if (NumSegments < 1)
			{
				StoreLanes(Out + Index, FFloatV{}, Count);
				return;
			}
			TVector<Dims> Q;
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				Q.C[Axis] = LoadLanes<FFloatV>(Positions[Axis] + Index, Count);
			}
			FFloatV BestKey;
			FFloatV BestDistance;
			// The first segment seeds the best values, so no starting maximum is needed.
			TSegment<Dims>(Segments[0]).Candidate(Q, BestKey, BestDistance);
			for (int32 SegmentIndex = 1; SegmentIndex < NumSegments; SegmentIndex++)
			{
				FFloatV Key;
				FFloatV Distance;
				TSegment<Dims>(Segments[SegmentIndex]).Candidate(Q, Key, Distance);
				// Distances are squared, which preserves their order and saves the root. At a
				// joint shared by two segments the tie goes to the earlier one; for linear
				// segments with start keys 0 and 1 both give key 1 there.
				const FIntV bCloser = Distance < BestDistance;
				BestKey = VOXEL_KERNEL_NAMESPACE::Select(bCloser, Key, BestKey);
				BestDistance = VOXEL_KERNEL_NAMESPACE::Select(bCloser, Distance, BestDistance);
			}
			StoreLanes(Out + Index, BestKey, Count);
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelSplineStamp_FindNearest2D)(
	float* Out, const float* X, const float* Y, const int32 Num, const FSegment* Segments, const int32 NumSegments)
{
	// The order of the pointers sets the axis order, which must match the X, Y, Z order used by
	// Broadcast.
	const float* const Positions[2] = {X, Y};
	FindNearest<2>(Out, Positions, Num, Segments, NumSegments);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelSplineStamp_FindNearest3D)(
	float* Out, const float* X, const float* Y, const float* Z, const int32 Num, const FSegment* Segments, const int32 NumSegments)
{
	const float* const Positions[3] = {X, Y, Z};
	FindNearest<3>(Out, Positions, Num, Segments, NumSegments);
}
