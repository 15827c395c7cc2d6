/*
 * Tests the kernels that find, for each position, the key of the nearest point on a chain of
 * segments, in 2D and 3D. TRefSpline is the scalar reference: Candidate gives one segment's best
 * key and squared distance, and Nearest keeps the smallest over the chain. Constant and linear
 * segments are solved directly, and other types by an iterative search on a cubic curve. Much of
 * the care goes into ties and NaN, whose outcome depends on the direction of each comparison, so
 * rewriting a comparison into its apparent equivalent can change the keys.
 */
#include "Kernels/VoxelSplineStampKernels.h"
#include "WorldKernelTestUtilities.h"

using namespace VoxelKernels;

namespace
{
	// Straight from the segment rules, one position at a time.
	template <bool bFused, int32 Dims>
	struct TRefSpline
	{
		// Holds three components whatever Dims is. With Dims 2 the loops over Dims leave the third
		// out of every distance.
		struct FVec
		{
			float C[3] = {};
		};

		static FVec From(const float3& V) { return {{V.X, V.Y, V.Z}}; }

		static float Dot(const FVec& A, const FVec& B)
		{
			float Sum = A.C[0] * B.C[0];
			for (int32 Axis = 1; Axis < Dims; Axis++)
			{
				Sum = RefMulAdd<bFused>(A.C[Axis], B.C[Axis], Sum);
			}
			return Sum;
		}

		static FVec Sub(const FVec& A, const FVec& B)
		{
			FVec R;
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				R.C[Axis] = A.C[Axis] - B.C[Axis];
			}
			return R;
		}

		static float Clamp(const float V, const float Lo, const float Hi)
		{
			// A NaN fails V > Lo and so becomes Lo. The linear case relies on this to turn a NaN
			// parameter into 0, hence StartKey.
			const float L = V > Lo ? V : Lo;
			return L < Hi ? L : Hi;
		}

		// The step's t + s, or t itself when the step is not a number.
		static float Advance(const float T, const float S, const float Lo, const float Hi)
		{
			return std::isnan(S) ? T : Clamp(T + S, Lo, Hi);
		}

		// Only a reference is kept, so the segment must outlive this object.
		const FSegment& Seg;
		FVec S, E, T0, T1, A, B;

		explicit TRefSpline(const FSegment& InSeg)
			: Seg(InSeg), S(From(InSeg.StartPosition)), E(From(InSeg.EndPosition)), T0(From(InSeg.StartTangent)), T1(From(InSeg.EndTangent))
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// A and B are the coefficients of the curve's derivative, A * t^2 + B * t + T0.
				// With S = 0, E = 10 and zero tangents they are -60 and 60, so the slope at 0.5 is
				// -15 + 30 = 15. The brackets fix the rounding order.
				A.C[Axis] = ((6.0f * S.C[Axis] + 3.0f * T0.C[Axis]) + 3.0f * T1.C[Axis]) - 6.0f * E.C[Axis];
				B.C[Axis] = ((-6.0f * S.C[Axis] - 4.0f * T0.C[Axis]) - 2.0f * T1.C[Axis]) + 6.0f * E.C[Axis];
			}
		}

		FVec P(const float T) const
		{
			const float T2 = T * T;
			const float T3 = T * T2;
			// The cubic Hermite weights. At T = 0.5 they are 0.5, 0.125, 0.5 and -0.125; at T = 0
			// only H00 is nonzero, which gives the start position.
			const float H00 = RefMulAdd<bFused>(-3.0f, T2, T3 + T3) + 1.0f;
			const float H10 = (T3 - (T2 + T2)) + T;
			const float H01 = RefMulAdd<bFused>(3.0f, T2, -(T3 + T3));
			const float H11 = T3 - T2;
			FVec R;
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				R.C[Axis] = RefMulAdd<bFused>(H11, T1.C[Axis], RefMulAdd<bFused>(H01, E.C[Axis], RefMulAdd<bFused>(H10, T0.C[Axis], H00 * S.C[Axis])));
			}
			return R;
		}

		float Step(const FVec& Q, const FVec& Pt, const float T) const
		{
			FVec D;
			for (int32 Axis = 0; Axis < Dims; Axis++)
			{
				D.C[Axis] = RefMulAdd<bFused>(B.C[Axis], T, (A.C[Axis] * T) * T) + T0.C[Axis];
			}
			// Projects the offset from the curve point to Q onto the derivative D, giving the
			// change in t that would close the gap on a straight line. Where D is zero this is 0 /
			// 0, a NaN, which Advance turns into no movement.
			return Dot(Sub(Q, Pt), D) / Dot(D, D);
		}

		void Candidate(const FVec& Q, float& Key, float& Distance) const
		{
			// Type 1 is linear and type 0 constant; every other value, such as 3, 5 or -1, takes
			// the curve path. Distances are squared in all three, so they can be compared.
			if (Seg.Type == 1)
			{
				const FVec D = Sub(E, S);
				const float T = Clamp(Dot(Sub(Q, S), D) / Dot(D, D), 0.0f, 1.0f);
				FVec Pt;
				for (int32 Axis = 0; Axis < Dims; Axis++)
				{
					Pt.C[Axis] = RefMulAdd<bFused>(S.C[Axis], 1.0f - T, E.C[Axis] * T);
				}
				Distance = Dot(Sub(Q, Pt), Sub(Q, Pt));
				Key = Seg.StartKey + T;
				return;
			}
			if (Seg.Type == 0)
			{
				const float DS = Dot(Sub(S, Q), Sub(S, Q));
				const float DE = Dot(Sub(E, Q), Sub(E, Q));
				// The strict comparison sends a tie, and a NaN distance, to EndKey.
				Key = DS < DE ? Seg.StartKey : Seg.EndKey;
				Distance = DS < DE ? DS : DE;
				return;
			}
			// Four searches start at 0, 1/3, 2/3 and 1, each held to its own window, so that one
			// local minimum does not decide the result. 0.6666667f and 0.6666666f are different
			// floats and not interchangeable here.
			const float Starts[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};
			const float Lowers[4] = {0.0f, 0.0f, 0.33333334f, 0.6666666f};
			const float Uppers[4] = {0.33333334f, 0.6666667f, 1.0f, 1.0f};
			float BestT = 0.0f;
			float BestD = 0.0f;
			float BestS = 0.0f;
			for (int32 Search = 0; Search < 4; Search++)
			{
				float T = Starts[Search];
				FVec Pt = P(T);
				float St = Step(Q, Pt, T);
				for (int32 Pass = 0; Pass < 19; Pass++)
				{
					const float Next = Advance(T, St, Lowers[Search], Uppers[Search]);
					// Leaves before T takes the value of Next, so T, Pt and St still belong
					// together for the distance below. A NaN step makes Next equal T and ends the
					// loop here too.
					if (std::fabs(T - Next) <= 0.01f)
					{
						break;
					}
					T = Next;
					Pt = P(T);
					St = Step(Q, Pt, T);
				}
				const float D = Dot(Sub(Q, Pt), Sub(Q, Pt));
				// The first search is taken unconditionally and later ones must be strictly
				// closer. With a NaN position no later search wins, and T stays 0.
				if (Search == 0 || D < BestD)
				{
					BestT = T;
					BestD = D;
					BestS = St;
				}
			}
			// Written as a negation so that a NaN step enters as well; Advance then leaves T where
			// it is.
			if (!(std::fabs(BestS) <= 1e-6f))
			{
				// The refinement may roam over the whole of 0 to 1, no longer one window, and
				// stops at a finer tolerance. Its first step is taken without a tolerance check.
				float T = Advance(BestT, BestS, 0.0f, 1.0f);
				FVec Pt = P(T);
				float St = Step(Q, Pt, T);
				for (int32 Pass = 0; Pass < 19; Pass++)
				{
					const float Next = Advance(T, St, 0.0f, 1.0f);
					if (std::fabs(T - Next) <= 1e-5f)
					{
						break;
					}
					T = Next;
					Pt = P(T);
					St = Step(Q, Pt, T);
				}
				BestT = T;
				BestD = Dot(Sub(Q, Pt), Sub(Q, Pt));
			}
			Key = Seg.StartKey + BestT;
			Distance = BestD;
		}

		static float Nearest(const float* Q3, const FSegment* Segments, const int32 NumSegments)
		{
			if (NumSegments < 1)
			{
				return 0.0f;
			}
			const FVec Q{{Q3[0], Q3[1], Q3[2]}};
			float BestKey;
			float BestDistance;
			// The first segment sets the best values without a comparison. Since later ones need a
			// strictly smaller distance, it also wins ties and NaN distances.
			TRefSpline(Segments[0]).Candidate(Q, BestKey, BestDistance);
			for (int32 Index = 1; Index < NumSegments; Index++)
			{
				float Key;
				float Distance;
				TRefSpline(Segments[Index]).Candidate(Q, Key, Distance);
				if (Distance < BestDistance)
				{
					BestKey = Key;
					BestDistance = Distance;
				}
			}
			return BestKey;
		}
	};

	// EndKey comes last with a default because only constant segments read it; the others return
	// StartKey plus a parameter from 0 to 1.
	FSegment MakeSegment(const int32 Type, const float StartKey, const float3 S, const float3 E, const float3 T0 = {}, const float3 T1 = {}, const float EndKey = 0.0f)
	{
		FSegment Segment{};
		Segment.Type = Type;
		Segment.StartKey = StartKey;
		Segment.EndKey = EndKey;
		Segment.StartPosition = S;
		Segment.EndPosition = E;
		Segment.StartTangent = T0;
		Segment.EndTangent = T1;
		return Segment;
	}

	const auto Nearest2D = VOXEL_TEST_KERNEL(VoxelSplineStamp_FindNearest2D);
	const auto Nearest3D = VOXEL_TEST_KERNEL(VoxelSplineStamp_FindNearest3D);

	class VoxelSplineStampKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		float Key3D(const std::vector<FSegment>& Segments, const float X, const float Y, const float Z)
		{
			// Starts at -1, a key none of these tests expects, so an unwritten output shows up.
			float Out = -1.0f;
			Nearest3D.Get(GetParam())(&Out, &X, &Y, &Z, 1, Segments.data(), int32(Segments.size()));
			return Out;
		}

		float Key2D(const std::vector<FSegment>& Segments, const float X, const float Y)
		{
			float Out = -1.0f;
			Nearest2D.Get(GetParam())(&Out, &X, &Y, 1, Segments.data(), int32(Segments.size()));
			return Out;
		}
	};
}

TEST_P(VoxelSplineStampKernelTest, WorkedKeys)
{
	// A curve from (0, 0) to (10, 0), tangents (10, 10) and (10, -10), StartKey 2.
	const std::vector<FSegment> Curve = {MakeSegment(2, 2.0f, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, -10, 0})};
	// The first search starts on this point, so its step is 0, the refinement is skipped and the
	// key is exact.
	EXPECT_EQ(Key2D(Curve, 0, 0), 2.0f);
	EXPECT_NEAR(Key2D(Curve, 10, 0), 3.0f, 1e-5f);
	// At T = 1 the offset is (2, 0) and the derivative (10, -10), so the step is 20 / 200 = 0.1
	// and the clamp holds T at 1.
	EXPECT_NEAR(Key2D(Curve, 12, 0), 3.0f, 1e-5f);
	EXPECT_NEAR(Key2D(Curve, 20, 3), 3.0f, 1e-5f);

	// Linear along z: (3, 0, 4) is 0.4 of the way.
	EXPECT_FLOAT_EQ(Key3D({MakeSegment(1, 0.0f, {0, 0, 0}, {0, 0, 10})}, 3, 0, 4), 0.4f);

	// A straight curve gives the keys of a line.
	const std::vector<FSegment> Straight = {MakeSegment(2, 0.0f, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0})};
	EXPECT_NEAR(Key3D(Straight, 0.5f, 1, 0), 0.5f, 1e-5f);
	EXPECT_NEAR(Key3D(Straight, 0.25f, 2, 0), 0.25f, 1e-5f);
	EXPECT_NEAR(Key3D(Straight, 0.9f, 0, -1), 0.9f, 1e-5f);

	// Zero tangents: the middle is 2.5; beyond the end the key is the end's (the step there is not a number).
	const std::vector<FSegment> Flat = {MakeSegment(2, 2.0f, {0, 0, 0}, {10, 0, 0})};
	EXPECT_NEAR(Key3D(Flat, 5, 1, 0.5f), 2.5f, 1e-4f);
	EXPECT_NEAR(Key3D(Flat, 15, 1, 0.5f), 3.0f, 1e-4f);
	EXPECT_EQ(Key3D(Flat, 0, 0, 0), 2.0f);
	// A curve that is a single point gives its StartKey.
	EXPECT_EQ(Key3D({MakeSegment(5, 7.0f, {1, 1, 1}, {1, 1, 1})}, 4, 0, 0), 7.0f);
}

TEST_P(VoxelSplineStampKernelTest, TiesAndNaN)
{
	// At the joint of two linear segments the earlier wins: its StartKey + 1.
	const std::vector<FSegment> Joint = {MakeSegment(1, 0.0f, {0, 0, 0}, {1, 0, 0}), MakeSegment(1, 1.0f, {1, 0, 0}, {1, 1, 0})};
	EXPECT_EQ(Key3D(Joint, 1, 0, 0), 1.0f);
	// A tie between a later segment and the first keeps the first.
	const std::vector<FSegment> Twins = {MakeSegment(1, 0.0f, {0, 0, 0}, {2, 0, 0}), MakeSegment(1, 5.0f, {0, 0, 0}, {2, 0, 0})};
	// Both segments are nearest at T = 0.5, with keys 0.5 and 5.5.
	EXPECT_EQ(Key3D(Twins, 1, 1, 0), 0.5f);
	// A constant segment at equal distance from both ends gives EndKey.
	const std::vector<FSegment> Step = {MakeSegment(0, 3.0f, {0, 0, 0}, {2, 0, 0}, {}, {}, 4.0f)};
	// Here both squared distances are 26. In the next check they are 25.25 and 27.25, so the start
	// is nearer.
	EXPECT_EQ(Key3D(Step, 1, 5, 0), 4.0f);
	EXPECT_EQ(Key2D(Step, 0.5f, 5), 3.0f);
	// A NaN position: the first segment's StartKey (linear or curve) or EndKey (constant).
	const float NaN = std::nanf("");
	EXPECT_EQ(Key3D(Joint, NaN, 0, 0), 0.0f);
	EXPECT_EQ(Key3D({Step[0], Joint[1]}, NaN, 0, 0), 4.0f);
	EXPECT_EQ(Key2D({MakeSegment(2, 6.0f, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}), Joint[1]}, 0.5f, NaN), 6.0f);
}

TEST_P(VoxelSplineStampKernelTest, NoSegmentsStillWritesEveryKey)
{
	// One full vector and three more elements, so the remainder is covered too.
	const int32 Num = Lanes() + 3;
	auto X = TVoxelGuardedArray<float>::From(std::vector<float>(size_t(Num), 1.0f));
	TVoxelGuardedArray<float> Out(Num);
	TVoxelGuardedArray<FSegment> NoSegments(0);
	for (const int32 NumSegments : {0, -3})
	{
		// Refilled for each segment count, so zeros left by the previous call cannot satisfy the
		// check.
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = -1.0f;
		}
		Nearest3D.Get(GetParam())(Out.GetData(), X.GetData(), X.GetData(), X.GetData(), Num, NoSegments.GetData(), NumSegments);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Comparing bits also rules out negative zero.
			EXPECT_EQ(BitsOf(Out[Index]), 0u) << Index;
		}
		Out[0] = -1.0f;
		Nearest2D.Get(GetParam())(Out.GetData(), X.GetData(), X.GetData(), 1, NoSegments.GetData(), NumSegments);
		EXPECT_EQ(BitsOf(Out[0]), 0u);
	}
}

TEST_P(VoxelSplineStampKernelTest, MatchesReferenceAtEveryCount)
{
	std::mt19937 Random(61);
	std::uniform_real_distribution<float> Coordinate(-20.0f, 20.0f);
	const auto RandomPoint = [&] { return float3{Coordinate(Random), Coordinate(Random), Coordinate(Random)}; };
	std::vector<FSegment> Segments;
	float3 Point = RandomPoint();
	// 3 and -1 are here to check that unlisted types are treated as curves.
	const int32 Types[] = {2, 1, 0, 2, 3, -1, 2, 1, 2, 2};
	for (int32 Index = 0; Index < 10; Index++)
	{
		const float3 Next = RandomPoint();
		// Some curves with zero tangents, where the steps are not numbers at the ends.
		const bool bZero = Index == 3;
		// Each segment starts where the last one ended, and its EndKey equals the next StartKey.
		Segments.push_back(MakeSegment(Types[Index], float(Index), Point, Next, bZero ? float3{} : RandomPoint(), bZero ? float3{} : RandomPoint(), float(Index + 1)));
		Point = Next;
	}
	auto SegmentArray = TVoxelGuardedArray<FSegment>::From(Segments);
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = std::max(std::min(Num, 300), 0);
		// Counts are capped at 300, but zero or negative ones reach the kernel unchanged.
		const int32 Count = Num > 0 ? N : Num;
		auto X = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -25.0f, 25.0f));
		auto Y = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -25.0f, 25.0f));
		auto Z = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -25.0f, 25.0f));
		if (N > 1)
		{
			// One NaN among ordinary positions: its neighbours in the same vector must keep their
			// own keys.
			Y[1] = std::nanf("");
		}
		TVoxelGuardedArray<float> Out(N);
		std::vector<float> Expected(static_cast<size_t>(N));
		for (const int32 NumSegments : {1, 4, 10})
		{
			Nearest3D.Get(GetParam())(Out.GetData(), X.GetData(), Y.GetData(), Z.GetData(), Count, SegmentArray.GetData(), NumSegments);
			for (int32 Index = 0; Index < N; Index++)
			{
				const float Q[3] = {X[Index], Y[Index], Z[Index]};
				Expected[size_t(Index)] = IsFused() ? TRefSpline<true, 3>::Nearest(Q, Segments.data(), NumSegments) : TRefSpline<false, 3>::Nearest(Q, Segments.data(), NumSegments);
			}
			ExpectKernelArraysMatch(Out.GetData(), Expected.data(), N, 0, "Keys 3D");

			Nearest2D.Get(GetParam())(Out.GetData(), X.GetData(), Y.GetData(), Count, SegmentArray.GetData(), NumSegments);
			for (int32 Index = 0; Index < N; Index++)
			{
				// The segments have random z values, which neither the 2D kernel nor the Dims 2
				// reference may let into the result.
				const float Q[3] = {X[Index], Y[Index], 0.0f};
				Expected[size_t(Index)] = IsFused() ? TRefSpline<true, 2>::Nearest(Q, Segments.data(), NumSegments) : TRefSpline<false, 2>::Nearest(Q, Segments.data(), NumSegments);
			}
			ExpectKernelArraysMatch(Out.GetData(), Expected.data(), N, 0, "Keys 2D");
		}
	}
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelSplineStampKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
