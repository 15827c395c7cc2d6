#include "Shaders/KavriPBDColliderDistance.h"
#include "Shaders/KavriPBDShaderCommon.h"
#include "Solver/KavriPBDGpuSolver.h"

#include <optional>

#include <xmmintrin.h>
#include <emmintrin.h>

// Soft flesh by cluster shape matching: each particle follows the goals of its clusters (their
// rest shapes rotated and moved onto the particles' predicted positions), is pinned towards its
// skinned target and is pushed out of colliders, the scene's distance field and other characters' flesh.
//
// Flesh state layout, which every flesh kernel follows (positions relative to the step's origin,
// rest data in the mesh's reference space):
// - "KavriPBD.FleshPos", "FleshPred": xyz position; w 0. "KavriPBD.FleshVel": xyz velocity; w 0.
// - "KavriPBD.FleshMorphedRest": xyz rest position with the morph deltas; "KavriPBD.FleshTarget":
//   xyz the skinned target, w 1 once written.
// - "KavriPBD.ClusterRest": xyz the rest centroid, w the particle count.
// - "KavriPBD.ClusterXform", six float4 per cluster: rows 0-2 the fit's rotation (xyz) and
//   translation (w), so x = R (rest - rest centroid) + centroid; row 3 the fitted centroid; rows
//   4-5 0. The fits inside the iterations and the final fit (to the positions) write it.
// - "KavriPBD.ClusterState", four float4 per cluster: the same rows 0-3 of the fit to the
//   skinned targets, so the deformer's offset is the final fit minus the target fit.
// - "KavriPBD.FleshParams": x pinning to the target (0: 0.1), y stiffness towards the cluster
//   goals (0: 1), z the largest offset from the target in cm (0: none). "FleshParams2": x sag
//   (scales gravity), y softness (lowers the pinning). "ClusterParams": x the cluster's weight
//   (0: 1). "ClusterParams2": x volume preservation, unused by this solve.
std::atomic<bool> KavriPBD::GFleshPlainPaths{true};

namespace
{
	using namespace KavriPBD;

	constexpr uint32 FlagSimulate = 1u;
	constexpr uint32 FlagReset = 2u;
	constexpr uint32 FlagActive = 4u;
	constexpr int32 PolarIterations = 12;

	struct FFleshViews
	{
		// The views a body reads, for a body that needs only some of them: the others stay empty.
		enum EView : uint32
		{
			ViewCharacters = 1u << 0,
			ViewColliders = 1u << 1,
			ViewBones = 1u << 2,
			ViewMorphWeights = 1u << 3,
			ViewRest = 1u << 4,
			ViewSkinIdx = 1u << 5,
			ViewSkinW = 1u << 6,
			ViewParams = 1u << 7,
			ViewParams2 = 1u << 8,
			ViewInfo = 1u << 9,
			ViewIgnore = 1u << 10,
			ViewPCStart = 1u << 11,
			ViewPCCount = 1u << 12,
			ViewPCList = 1u << 13,
			ViewMorphDeltas = 1u << 14,
			ViewCPStart = 1u << 15,
			ViewCPCount = 1u << 16,
			ViewCPList = 1u << 17,
			ViewClusterParams = 1u << 18,
			ViewGridCellStart = 1u << 19,
			ViewGridCellCount = 1u << 20,
			ViewGridSorted = 1u << 21,
			ViewPos = 1u << 22,
			ViewVel = 1u << 23,
			ViewPred = 1u << 24,
			ViewMorphedRest = 1u << 25,
			ViewTarget = 1u << 26,
			ViewClusterRest = 1u << 27,
			ViewClusterState = 1u << 28,
			ViewClusterXform = 1u << 29,
			AllViews = ~0u,
		};

		explicit FFleshViews(const FKavriPBDFleshParameters& P, const uint32 Needed = AllViews)
		{
			if (Needed & ViewCharacters)
			{
				Characters = decltype(Characters)(P.Characters);
			}
			if (Needed & ViewColliders)
			{
				Colliders = decltype(Colliders)(P.Colliders);
			}
			if (Needed & ViewBones)
			{
				Bones = decltype(Bones)(P.Bones);
			}
			if (Needed & ViewMorphWeights)
			{
				MorphWeights = decltype(MorphWeights)(P.MorphWeights);
			}
			if (Needed & ViewRest)
			{
				Rest = decltype(Rest)(P.Rest);
			}
			if (Needed & ViewSkinIdx)
			{
				SkinIdx = decltype(SkinIdx)(P.SkinIdx);
			}
			if (Needed & ViewSkinW)
			{
				SkinW = decltype(SkinW)(P.SkinW);
			}
			if (Needed & ViewParams)
			{
				Params = decltype(Params)(P.Params);
			}
			if (Needed & ViewParams2)
			{
				Params2 = decltype(Params2)(P.Params2);
			}
			if (Needed & ViewInfo)
			{
				Info = decltype(Info)(P.Info);
			}
			if (Needed & ViewIgnore)
			{
				Ignore = decltype(Ignore)(P.Ignore);
			}
			if (Needed & ViewPCStart)
			{
				PCStart = decltype(PCStart)(P.PCStart);
			}
			if (Needed & ViewPCCount)
			{
				PCCount = decltype(PCCount)(P.PCCount);
			}
			if (Needed & ViewPCList)
			{
				PCList = decltype(PCList)(P.PCList);
			}
			if (Needed & ViewMorphDeltas)
			{
				MorphDeltas = decltype(MorphDeltas)(P.MorphDeltas);
			}
			if (Needed & ViewCPStart)
			{
				CPStart = decltype(CPStart)(P.CPStart);
			}
			if (Needed & ViewCPCount)
			{
				CPCount = decltype(CPCount)(P.CPCount);
			}
			if (Needed & ViewCPList)
			{
				CPList = decltype(CPList)(P.CPList);
			}
			if (Needed & ViewClusterParams)
			{
				ClusterParams = decltype(ClusterParams)(P.ClusterParams);
			}
			if (Needed & ViewGridCellStart)
			{
				GridCellStart = decltype(GridCellStart)(P.GridCellStart);
			}
			if (Needed & ViewGridCellCount)
			{
				GridCellCount = decltype(GridCellCount)(P.GridCellCount);
			}
			if (Needed & ViewGridSorted)
			{
				GridSorted = decltype(GridSorted)(P.GridSorted);
			}
			if (Needed & ViewPos)
			{
				Pos = decltype(Pos)(P.Pos);
			}
			if (Needed & ViewVel)
			{
				Vel = decltype(Vel)(P.Vel);
			}
			if (Needed & ViewPred)
			{
				Pred = decltype(Pred)(P.Pred);
			}
			if (Needed & ViewMorphedRest)
			{
				MorphedRest = decltype(MorphedRest)(P.MorphedRest);
			}
			if (Needed & ViewTarget)
			{
				Target = decltype(Target)(P.Target);
			}
			if (Needed & ViewClusterRest)
			{
				ClusterRest = decltype(ClusterRest)(P.ClusterRest);
			}
			if (Needed & ViewClusterState)
			{
				ClusterState = decltype(ClusterState)(P.ClusterState);
			}
			if (Needed & ViewClusterXform)
			{
				ClusterXform = decltype(ClusterXform)(P.ClusterXform);
			}
		}

		TRDGBufferView<FPBDCharacter> Characters;
		TRDGBufferView<FPBDCollider> Colliders;
		TRDGBufferView<FPBDBone> Bones;
		TRDGBufferView<float> MorphWeights;
		TRDGBufferView<FVector4f> Rest;
		TRDGBufferView<FUintVector4> SkinIdx;
		TRDGBufferView<FVector4f> SkinW;
		TRDGBufferView<FVector4f> Params;
		TRDGBufferView<FVector4f> Params2;
		TRDGBufferView<uint32> Info;
		TRDGBufferView<FUintVector4> Ignore;
		TRDGBufferView<uint32> PCStart;
		TRDGBufferView<uint32> PCCount;
		TRDGBufferView<uint32> PCList;
		TRDGBufferView<FVector4f> MorphDeltas;
		TRDGBufferView<uint32> CPStart;
		TRDGBufferView<uint32> CPCount;
		TRDGBufferView<uint32> CPList;
		TRDGBufferView<FVector4f> ClusterParams;
		TRDGBufferView<uint32> GridCellStart;
		TRDGBufferView<uint32> GridCellCount;
		TRDGBufferView<uint32> GridSorted;
		TRDGBufferView<FVector4f> Pos;
		TRDGBufferView<FVector4f> Vel;
		TRDGBufferView<FVector4f> Pred;
		TRDGBufferView<FVector4f> MorphedRest;
		TRDGBufferView<FVector4f> Target;
		TRDGBufferView<FVector4f> ClusterRest;
		TRDGBufferView<FVector4f> ClusterState;
		TRDGBufferView<FVector4f> ClusterXform;
		mutable uint32 CachedSlot = ~0u;
		mutable FPBDCharacter CachedCharacter;

		// The character of a particle, or false when the word names none. A group's particles
		// mostly share one character, and no flesh pass writes the characters, so the last one
		// read is kept and lent out rather than copied per particle.
		bool GetCharacter(const FKavriPBDFleshParameters& P, const uint32 Particle, const FPBDCharacter*& Out) const
		{
			const uint32 Slot = Info.Load(Particle) & 0xFFFFu;
			if (Slot >= P.NumCharacters || Slot >= Characters.Num())
			{
				return false;
			}
			if (Slot != CachedSlot)
			{
				CachedCharacter = Characters.Load(Slot);
				CachedSlot = Slot;
			}
			Out = &CachedCharacter;
			return true;
		}
		// A list entry, the index clamped into the list so a short list reads its own last element.
		uint32 LoadEntry(const TRDGBufferView<uint32>& List, const uint32 Index) const
		{
			return List.Load(FMath::Min(Index, FMath::Max(List.Num(), 1u) - 1u));
		}
	};

	FORCEINLINE FVector3f TransformByBone(const FPBDBone& Bone, const FVector3f& P)
	{
		return FVector3f(Bone.R0[0] * P.X + Bone.R0[1] * P.Y + Bone.R0[2] * P.Z + Bone.R0[3], Bone.R1[0] * P.X + Bone.R1[1] * P.Y + Bone.R1[2] * P.Z + Bone.R1[3],
			Bone.R2[0] * P.X + Bone.R2[1] * P.Y + Bone.R2[2] * P.Z + Bone.R2[3]);
	}

	bool IsSimulated(const FKavriPBDFleshParameters& P, const FPBDCharacter& Character)
	{
		return P.bResetAll == 0 && (Character.Flags & (FlagSimulate | FlagActive)) == (FlagSimulate | FlagActive) && (Character.Flags & FlagReset) == 0;
	}

	// The rotation of a covariance matrix's polar decomposition, by the quaternion iteration that
	// turns each column of the rotation towards the matching column of the matrix.
	FQuat4f ExtractRotation(const FVector3f Columns[3])
	{
		FQuat4f Q = FQuat4f::Identity;
		for (int32 Iteration = 0; Iteration < PolarIterations; ++Iteration)
		{
			const FVector3f X = Q.RotateVector(FVector3f(1.f, 0.f, 0.f));
			const FVector3f Y = Q.RotateVector(FVector3f(0.f, 1.f, 0.f));
			const FVector3f Z = Q.RotateVector(FVector3f(0.f, 0.f, 1.f));
			const FVector3f Omega = X.Cross(Columns[0]) + Y.Cross(Columns[1]) + Z.Cross(Columns[2]);
			const float Denominator = FMath::Abs(X.Dot(Columns[0]) + Y.Dot(Columns[1]) + Z.Dot(Columns[2])) + 1e-9f;
			const FVector3f W = Omega / Denominator;
			const float Angle = W.Size();
			if (Angle < 1e-9f)
			{
				break;
			}
			Q = FQuat4f(W / Angle, Angle) * Q;
			Q.Normalize();
		}
		return Q;
	}

	// Elements of a view as plain memory, read without a call where the index lies in the
	// buffer; past it the view's own load reports the access and reads 0.
	template<typename T>
	struct TPlainReader
	{
		explicit TPlainReader(const TRDGBufferView<T>& InView)
			: View(InView), Data(InView.GetElements(0, InView.Num())), Num(Data ? InView.Num() : 0u)
		{
		}
		T Load(const uint32 Index) const
		{
			return Index < Num ? Data[Index] : View.Load(Index);
		}

		const TRDGBufferView<T>& View;
		const T* Data;
		uint32 Num;
	};

	void FinishFit(const FVector3f Columns[3], const FVector3f& Centroid, const FVector3f& RestCentroid, uint32 Used, FVector4f Rows[4]);

	// Whether each of the Count entries is below Limit, four at a time (unsigned, by the sign-flipped signed compare).
	inline bool AreAllBelow(const uint32* const Entries, const uint32 Count, const uint32 Limit)
	{
		const __m128i Flip = _mm_set1_epi32(int32(0x80000000u));
		const __m128i FlippedLimit = _mm_set1_epi32(int32(Limit ^ 0x80000000u));
		__m128i Below = _mm_set1_epi32(-1);
		uint32 Entry = 0;
		for (; Entry + 4 <= Count; Entry += 4)
		{
			const __m128i Flipped = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Entries + Entry)), Flip);
			Below = _mm_and_si128(Below, _mm_cmplt_epi32(Flipped, FlippedLimit));
		}
		bool bBelow = _mm_movemask_epi8(Below) == 0xFFFF;
		for (; Entry < Count; ++Entry)
		{
			bBelow &= Entries[Entry] < Limit;
		}
		return bBelow;
	}

	// Whether the state words First to End - 1 all name Slot.
	inline bool IsOneSlot(const uint32* const Info, const uint32 First, const uint32 End, const uint32 Slot)
	{
		const __m128i Mask = _mm_set1_epi32(0xFFFF);
		const __m128i Want = _mm_set1_epi32(int32(Slot));
		__m128i Difference = _mm_setzero_si128();
		uint32 Particle = First;
		for (; Particle + 4 <= End; Particle += 4)
		{
			Difference = _mm_or_si128(Difference, _mm_xor_si128(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Info + Particle)), Mask), Want));
		}
		bool bOne = _mm_movemask_epi8(_mm_cmpeq_epi32(Difference, _mm_setzero_si128())) == 0xFFFF;
		for (; Particle < End; ++Particle)
		{
			bOne &= (Info[Particle] & 0xFFFFu) == Slot;
		}
		return bOne;
	}

	// Fits a cluster's rest shape onto positions; Rows receives rows 0-3 of the fit. The sums are
	// kept in scalars (so in registers), each in the order of the vector sums they stand for.
	void FitCluster(const FFleshViews& V, const uint32 Start, const uint32 Count, const FVector3f& RestCentroid, const TRDGBufferView<FVector4f>& Positions,
		FVector4f Rows[4])
	{
		const TPlainReader<FVector4f> Position(Positions);
		const TPlainReader<FVector4f> MorphedRest(V.MorphedRest);
		const uint32 NumPositions = Positions.Num();
		// The list's entries in place when they all lie in it, as they do but for a corrupt list.
		const uint32* Entries = V.CPList.GetElements(Start, Count);
		auto EntryAt = [&](const uint32 Entry) { return Entries ? Entries[Entry] : V.LoadEntry(V.CPList, Start + Entry); };
		float SumX = 0.f;
		float SumY = 0.f;
		float SumZ = 0.f;
		uint32 Used = 0;
		for (uint32 Entry = 0; Entry < Count; ++Entry)
		{
			const uint32 Particle = EntryAt(Entry);
			if (Particle < NumPositions)
			{
				const FVector4f P = Position.Load(Particle);
				SumX += P.X;
				SumY += P.Y;
				SumZ += P.Z;
				++Used;
			}
		}
		const FVector3f Centroid = Used > 0 ? FVector3f(SumX, SumY, SumZ) / float(Used) : RestCentroid;
		// Column j of sum(d q^T) is sum(d q_j).
		float C0X = 0.f, C0Y = 0.f, C0Z = 0.f, C1X = 0.f, C1Y = 0.f, C1Z = 0.f, C2X = 0.f, C2Y = 0.f, C2Z = 0.f;
		for (uint32 Entry = 0; Entry < Count; ++Entry)
		{
			const uint32 Particle = EntryAt(Entry);
			if (Particle < NumPositions)
			{
				const FVector4f P = Position.Load(Particle);
				const FVector4f R = MorphedRest.Load(Particle);
				const float DX = P.X - Centroid.X;
				const float DY = P.Y - Centroid.Y;
				const float DZ = P.Z - Centroid.Z;
				const float QX = R.X - RestCentroid.X;
				const float QY = R.Y - RestCentroid.Y;
				const float QZ = R.Z - RestCentroid.Z;
				C0X += DX * QX;
				C0Y += DY * QX;
				C0Z += DZ * QX;
				C1X += DX * QY;
				C1Y += DY * QY;
				C1Z += DZ * QY;
				C2X += DX * QZ;
				C2Y += DY * QZ;
				C2Z += DZ * QZ;
			}
		}
		const FVector3f Columns[3] = {FVector3f(C0X, C0Y, C0Z), FVector3f(C1X, C1Y, C1Z), FVector3f(C2X, C2Y, C2Z)};
		FinishFit(Columns, Centroid, RestCentroid, Used, Rows);
	}

	// The rows of a fit from its covariance columns and centroids.
	void FinishFit(const FVector3f Columns[3], const FVector3f& Centroid, const FVector3f& RestCentroid, const uint32 Used, FVector4f Rows[4])
	{
		const FQuat4f Rotation = ExtractRotation(Columns);
		const FVector3f AxisX = Rotation.RotateVector(FVector3f(1.f, 0.f, 0.f));
		const FVector3f AxisY = Rotation.RotateVector(FVector3f(0.f, 1.f, 0.f));
		const FVector3f AxisZ = Rotation.RotateVector(FVector3f(0.f, 0.f, 1.f));
		const FVector3f Translation = Centroid - (AxisX * RestCentroid.X + AxisY * RestCentroid.Y + AxisZ * RestCentroid.Z);
		Rows[0] = FVector4f(AxisX.X, AxisY.X, AxisZ.X, Translation.X);
		Rows[1] = FVector4f(AxisX.Y, AxisY.Y, AxisZ.Y, Translation.Y);
		Rows[2] = FVector4f(AxisX.Z, AxisY.Z, AxisZ.Z, Translation.Z);
		Rows[3] = FVector4f(Centroid.X, Centroid.Y, Centroid.Z, float(Used));
	}

	// Lanes of Sum where Mask is set take Sum + Value, the others keep Sum: a lane skips an
	// entry as the scalar loop does, rather than adding 0 (which would turn -0 into 0).
	inline __m128 AddWhere(const __m128 Mask, const __m128 Sum, const __m128 Value)
	{
		return _mm_or_ps(_mm_and_ps(Mask, _mm_add_ps(Sum, Value)), _mm_andnot_ps(Mask, Sum));
	}

	// Four lanes of a vector or a quaternion, and the operations of a fit's finish on them, each
	// in the order of the scalar operators it stands for, so every lane keeps their bits.
	struct FLanes3
	{
		__m128 X;
		__m128 Y;
		__m128 Z;
	};
	struct FLanesQuat
	{
		__m128 X;
		__m128 Y;
		__m128 Z;
		__m128 W;
	};
	inline FLanes3 operator+(const FLanes3& A, const FLanes3& B)
	{
		return {_mm_add_ps(A.X, B.X), _mm_add_ps(A.Y, B.Y), _mm_add_ps(A.Z, B.Z)};
	}
	inline FLanes3 operator-(const FLanes3& A, const FLanes3& B)
	{
		return {_mm_sub_ps(A.X, B.X), _mm_sub_ps(A.Y, B.Y), _mm_sub_ps(A.Z, B.Z)};
	}
	inline FLanes3 operator*(const FLanes3& A, const __m128 Scale)
	{
		return {_mm_mul_ps(A.X, Scale), _mm_mul_ps(A.Y, Scale), _mm_mul_ps(A.Z, Scale)};
	}
	inline FLanes3 Cross(const FLanes3& A, const FLanes3& B)
	{
		return {_mm_sub_ps(_mm_mul_ps(A.Y, B.Z), _mm_mul_ps(A.Z, B.Y)), _mm_sub_ps(_mm_mul_ps(A.Z, B.X), _mm_mul_ps(A.X, B.Z)),
			_mm_sub_ps(_mm_mul_ps(A.X, B.Y), _mm_mul_ps(A.Y, B.X))};
	}
	inline __m128 Dot(const FLanes3& A, const FLanes3& B)
	{
		return _mm_add_ps(_mm_add_ps(_mm_mul_ps(A.X, B.X), _mm_mul_ps(A.Y, B.Y)), _mm_mul_ps(A.Z, B.Z));
	}
	inline __m128 SelectLanes(const __m128 Mask, const __m128 A, const __m128 B)
	{
		return _mm_or_ps(_mm_and_ps(Mask, A), _mm_andnot_ps(Mask, B));
	}
	// FQuat4f::RotateVector.
	inline FLanes3 Rotate(const FLanesQuat& Q, const FLanes3& V)
	{
		const FLanes3 Axis = {Q.X, Q.Y, Q.Z};
		const FLanes3 T = Cross(Axis, V) * _mm_set1_ps(2.f);
		return (V + T * Q.W) + Cross(Axis, T);
	}

	// ExtractRotation and FinishFit for four fits, one per lane: a lane whose iteration has
	// converged keeps its rotation while the others go on, as the scalar loop's break does.
	void FinishFits4(const FLanes3 Columns[3], const FLanes3& Centroid, const FLanes3& RestCentroid, const uint32 Used[4], FVector4f Rows[4][4])
	{
		const __m128 Zero = _mm_setzero_ps();
		const __m128 One = _mm_set1_ps(1.f);
		const FLanes3 UnitX = {One, Zero, Zero};
		const FLanes3 UnitY = {Zero, One, Zero};
		const FLanes3 UnitZ = {Zero, Zero, One};
		FLanesQuat Q = {Zero, Zero, Zero, One};
		__m128 Active = _mm_castsi128_ps(_mm_set1_epi32(-1));
		for (int32 Iteration = 0; Iteration < PolarIterations; ++Iteration)
		{
			const FLanes3 X = Rotate(Q, UnitX);
			const FLanes3 Y = Rotate(Q, UnitY);
			const FLanes3 Z = Rotate(Q, UnitZ);
			const FLanes3 Omega = (Cross(X, Columns[0]) + Cross(Y, Columns[1])) + Cross(Z, Columns[2]);
			const __m128 Sum = _mm_add_ps(_mm_add_ps(Dot(X, Columns[0]), Dot(Y, Columns[1])), Dot(Z, Columns[2]));
			// FMath::Abs: the negation below 0 only, so -0 stays -0.
			const __m128 Denominator = _mm_add_ps(SelectLanes(_mm_cmplt_ps(Sum, Zero), _mm_sub_ps(Zero, Sum), Sum), _mm_set1_ps(1e-9f));
			const FLanes3 W = Omega * _mm_div_ps(One, Denominator);
			const __m128 Angle = _mm_sqrt_ps(Dot(W, W));
			Active = _mm_andnot_ps(_mm_cmplt_ps(Angle, _mm_set1_ps(1e-9f)), Active);
			const int32 ActiveLanes = _mm_movemask_ps(Active);
			if (ActiveLanes == 0)
			{
				break;
			}
			const FLanes3 Axis = W * _mm_div_ps(One, Angle);
			alignas(16) float HalfAngles[4];
			alignas(16) float Sines[4] = {0.f, 0.f, 0.f, 0.f};
			alignas(16) float Cosines[4] = {1.f, 1.f, 1.f, 1.f};
			_mm_store_ps(HalfAngles, _mm_mul_ps(_mm_set1_ps(0.5f), Angle));
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				if (ActiveLanes & (1 << Lane))
				{
					FMath::SinCos(&Sines[Lane], &Cosines[Lane], HalfAngles[Lane]);
				}
			}
			const __m128 S = _mm_load_ps(Sines);
			const FLanesQuat R = {_mm_mul_ps(S, Axis.X), _mm_mul_ps(S, Axis.Y), _mm_mul_ps(S, Axis.Z), _mm_load_ps(Cosines)};
			// R * Q, then normalised with the same tolerance.
			FLanesQuat N = {
				_mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(R.W, Q.X), _mm_mul_ps(R.X, Q.W)), _mm_mul_ps(R.Y, Q.Z)), _mm_mul_ps(R.Z, Q.Y)),
				_mm_add_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(R.W, Q.Y), _mm_mul_ps(R.X, Q.Z)), _mm_mul_ps(R.Y, Q.W)), _mm_mul_ps(R.Z, Q.X)),
				_mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(R.W, Q.Z), _mm_mul_ps(R.X, Q.Y)), _mm_mul_ps(R.Y, Q.X)), _mm_mul_ps(R.Z, Q.W)),
				_mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(R.W, Q.W), _mm_mul_ps(R.X, Q.X)), _mm_mul_ps(R.Y, Q.Y)), _mm_mul_ps(R.Z, Q.Z))};
			const __m128 SquareSum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(N.X, N.X), _mm_mul_ps(N.Y, N.Y)), _mm_mul_ps(N.Z, N.Z)), _mm_mul_ps(N.W, N.W));
			const __m128 Normalisable = _mm_cmpge_ps(SquareSum, _mm_set1_ps(float(UE_SMALL_NUMBER)));
			const __m128 Scale = _mm_div_ps(One, _mm_sqrt_ps(SquareSum));
			N = {SelectLanes(Normalisable, _mm_mul_ps(N.X, Scale), Zero), SelectLanes(Normalisable, _mm_mul_ps(N.Y, Scale), Zero),
				SelectLanes(Normalisable, _mm_mul_ps(N.Z, Scale), Zero), SelectLanes(Normalisable, _mm_mul_ps(N.W, Scale), One)};
			Q = {SelectLanes(Active, N.X, Q.X), SelectLanes(Active, N.Y, Q.Y), SelectLanes(Active, N.Z, Q.Z), SelectLanes(Active, N.W, Q.W)};
		}
		const FLanes3 AxisX = Rotate(Q, UnitX);
		const FLanes3 AxisY = Rotate(Q, UnitY);
		const FLanes3 AxisZ = Rotate(Q, UnitZ);
		const FLanes3 Translation = Centroid - ((AxisX * RestCentroid.X + AxisY * RestCentroid.Y) + AxisZ * RestCentroid.Z);
		__m128 Row[3][4] = {{AxisX.X, AxisY.X, AxisZ.X, Translation.X}, {AxisX.Y, AxisY.Y, AxisZ.Y, Translation.Y}, {AxisX.Z, AxisY.Z, AxisZ.Z, Translation.Z}};
		alignas(16) float CentroidLanes[3][4];
		_mm_store_ps(CentroidLanes[0], Centroid.X);
		_mm_store_ps(CentroidLanes[1], Centroid.Y);
		_mm_store_ps(CentroidLanes[2], Centroid.Z);
		for (int32 Index = 0; Index < 3; ++Index)
		{
			_MM_TRANSPOSE4_PS(Row[Index][0], Row[Index][1], Row[Index][2], Row[Index][3]);
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				_mm_storeu_ps(&Rows[Lane][Index].X, Row[Index][Lane]);
			}
		}
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			Rows[Lane][3] = FVector4f(CentroidLanes[0][Lane], CentroidLanes[1][Lane], CentroidLanes[2][Lane], float(Used[Lane]));
		}
	}

	// FitCluster for four clusters at once, one per lane: every lane's sums are the scalar fit's
	// sums in its order, so the rows are the same bits. A cluster whose list, positions or rest
	// positions do not all lie in their buffers takes the scalar fit, which reports the access.
	void FitClusters4(const FFleshViews& V, const uint32 Clusters[4], const TRDGBufferView<FVector4f>& Positions, FVector4f Rows[4][4])
	{
		const uint32 NumPositions = Positions.Num();
		const FVector4f* PositionData = Positions.GetElements(0, NumPositions);
		const FVector4f* RestData = V.MorphedRest.GetElements(0, V.MorphedRest.Num());
		uint32 Start[4];
		uint32 Count[4];
		const uint32* Entries[4];
		FVector3f RestCentroid[4];
		bool bPlain = PositionData && RestData && V.MorphedRest.Num() >= NumPositions;
		uint32 MaxCount = 0;
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			Start[Lane] = V.CPStart.Load(Clusters[Lane]);
			Count[Lane] = V.CPCount.Load(Clusters[Lane]);
			RestCentroid[Lane] = XYZ(V.ClusterRest.Load(Clusters[Lane]));
			Entries[Lane] = V.CPList.GetElements(Start[Lane], Count[Lane]);
			bPlain &= Entries[Lane] != nullptr || Count[Lane] == 0;
			MaxCount = FMath::Max(MaxCount, Count[Lane]);
		}
		if (!bPlain)
		{
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				FitCluster(V, Start[Lane], Count[Lane], RestCentroid[Lane], Positions, Rows[Lane]);
			}
			return;
		}
		const __m128 Zero = _mm_setzero_ps();
		auto LoadLanes = [&](const FVector4f* Data, const uint32 Entry, __m128& OutX, __m128& OutY, __m128& OutZ, __m128& OutMask, uint32* Used)
		{
			// One lane's element (0 for an entry it lacks or skips); the four are called by name,
			// so that no lane value goes through memory.
			auto LoadLane = [&](const int32 Lane, __m128& Row) -> int32
			{
				const uint32 Particle = Entry < Count[Lane] ? Entries[Lane][Entry] : NumPositions;
				const bool bUse = Particle < NumPositions;
				Row = bUse ? _mm_loadu_ps(&Data[Particle].X) : Zero;
				if (Used)
				{
					Used[Lane] += bUse ? 1u : 0u;
				}
				return bUse ? -1 : 0;
			};
			__m128 Row0, Row1, Row2, Row3;
			const int32 Mask0 = LoadLane(0, Row0);
			const int32 Mask1 = LoadLane(1, Row1);
			const int32 Mask2 = LoadLane(2, Row2);
			const int32 Mask3 = LoadLane(3, Row3);
			_MM_TRANSPOSE4_PS(Row0, Row1, Row2, Row3);
			OutX = Row0;
			OutY = Row1;
			OutZ = Row2;
			OutMask = _mm_castsi128_ps(_mm_set_epi32(Mask3, Mask2, Mask1, Mask0));
		};
		// Mostly the four clusters are as long and every entry names a position: then every lane
		// takes every entry, and the sums need no masks.
		bool bEveryEntry = GFleshPlainPaths.load(std::memory_order_relaxed);
		for (int32 Lane = 0; Lane < 4 && bEveryEntry; ++Lane)
		{
			bEveryEntry = Count[Lane] == MaxCount && AreAllBelow(Entries[Lane], Count[Lane], NumPositions);
		}
		// The four lanes' elements of one entry, as x, y and z across the lanes.
		auto LoadEvery = [&](const FVector4f* Data, const uint32 Entry, __m128& OutX, __m128& OutY, __m128& OutZ)
		{
			__m128 Row0 = _mm_loadu_ps(&Data[Entries[0][Entry]].X);
			__m128 Row1 = _mm_loadu_ps(&Data[Entries[1][Entry]].X);
			__m128 Row2 = _mm_loadu_ps(&Data[Entries[2][Entry]].X);
			__m128 Row3 = _mm_loadu_ps(&Data[Entries[3][Entry]].X);
			_MM_TRANSPOSE4_PS(Row0, Row1, Row2, Row3);
			OutX = Row0;
			OutY = Row1;
			OutZ = Row2;
		};
		uint32 Used[4] = {0, 0, 0, 0};
		__m128 SumX = Zero;
		__m128 SumY = Zero;
		__m128 SumZ = Zero;
		if (bEveryEntry)
		{
			for (uint32 Entry = 0; Entry < MaxCount; ++Entry)
			{
				__m128 X, Y, Z;
				LoadEvery(PositionData, Entry, X, Y, Z);
				SumX = _mm_add_ps(SumX, X);
				SumY = _mm_add_ps(SumY, Y);
				SumZ = _mm_add_ps(SumZ, Z);
			}
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				Used[Lane] = MaxCount;
			}
		}
		else
		{
			for (uint32 Entry = 0; Entry < MaxCount; ++Entry)
			{
				__m128 X, Y, Z, Mask;
				LoadLanes(PositionData, Entry, X, Y, Z, Mask, Used);
				SumX = AddWhere(Mask, SumX, X);
				SumY = AddWhere(Mask, SumY, Y);
				SumZ = AddWhere(Mask, SumZ, Z);
			}
		}
		alignas(16) float Sums[3][4];
		_mm_store_ps(Sums[0], SumX);
		_mm_store_ps(Sums[1], SumY);
		_mm_store_ps(Sums[2], SumZ);
		FVector3f Centroid[4];
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			Centroid[Lane] = Used[Lane] > 0 ? FVector3f(Sums[0][Lane], Sums[1][Lane], Sums[2][Lane]) / float(Used[Lane]) : RestCentroid[Lane];
		}
		const __m128 CX = _mm_set_ps(Centroid[3].X, Centroid[2].X, Centroid[1].X, Centroid[0].X);
		const __m128 CY = _mm_set_ps(Centroid[3].Y, Centroid[2].Y, Centroid[1].Y, Centroid[0].Y);
		const __m128 CZ = _mm_set_ps(Centroid[3].Z, Centroid[2].Z, Centroid[1].Z, Centroid[0].Z);
		const __m128 RX = _mm_set_ps(RestCentroid[3].X, RestCentroid[2].X, RestCentroid[1].X, RestCentroid[0].X);
		const __m128 RY = _mm_set_ps(RestCentroid[3].Y, RestCentroid[2].Y, RestCentroid[1].Y, RestCentroid[0].Y);
		const __m128 RZ = _mm_set_ps(RestCentroid[3].Z, RestCentroid[2].Z, RestCentroid[1].Z, RestCentroid[0].Z);
		__m128 C0X = Zero, C0Y = Zero, C0Z = Zero, C1X = Zero, C1Y = Zero, C1Z = Zero, C2X = Zero, C2Y = Zero, C2Z = Zero;
		for (uint32 Entry = 0; Entry < MaxCount && bEveryEntry; ++Entry)
		{
			__m128 PX, PY, PZ, QX, QY, QZ;
			LoadEvery(PositionData, Entry, PX, PY, PZ);
			LoadEvery(RestData, Entry, QX, QY, QZ);
			const __m128 DX = _mm_sub_ps(PX, CX);
			const __m128 DY = _mm_sub_ps(PY, CY);
			const __m128 DZ = _mm_sub_ps(PZ, CZ);
			QX = _mm_sub_ps(QX, RX);
			QY = _mm_sub_ps(QY, RY);
			QZ = _mm_sub_ps(QZ, RZ);
			C0X = _mm_add_ps(C0X, _mm_mul_ps(DX, QX));
			C0Y = _mm_add_ps(C0Y, _mm_mul_ps(DY, QX));
			C0Z = _mm_add_ps(C0Z, _mm_mul_ps(DZ, QX));
			C1X = _mm_add_ps(C1X, _mm_mul_ps(DX, QY));
			C1Y = _mm_add_ps(C1Y, _mm_mul_ps(DY, QY));
			C1Z = _mm_add_ps(C1Z, _mm_mul_ps(DZ, QY));
			C2X = _mm_add_ps(C2X, _mm_mul_ps(DX, QZ));
			C2Y = _mm_add_ps(C2Y, _mm_mul_ps(DY, QZ));
			C2Z = _mm_add_ps(C2Z, _mm_mul_ps(DZ, QZ));
		}
		for (uint32 Entry = 0; Entry < MaxCount && !bEveryEntry; ++Entry)
		{
			__m128 PX, PY, PZ, Mask, QX, QY, QZ, RestMask;
			LoadLanes(PositionData, Entry, PX, PY, PZ, Mask, nullptr);
			LoadLanes(RestData, Entry, QX, QY, QZ, RestMask, nullptr);
			const __m128 DX = _mm_sub_ps(PX, CX);
			const __m128 DY = _mm_sub_ps(PY, CY);
			const __m128 DZ = _mm_sub_ps(PZ, CZ);
			QX = _mm_sub_ps(QX, RX);
			QY = _mm_sub_ps(QY, RY);
			QZ = _mm_sub_ps(QZ, RZ);
			C0X = AddWhere(Mask, C0X, _mm_mul_ps(DX, QX));
			C0Y = AddWhere(Mask, C0Y, _mm_mul_ps(DY, QX));
			C0Z = AddWhere(Mask, C0Z, _mm_mul_ps(DZ, QX));
			C1X = AddWhere(Mask, C1X, _mm_mul_ps(DX, QY));
			C1Y = AddWhere(Mask, C1Y, _mm_mul_ps(DY, QY));
			C1Z = AddWhere(Mask, C1Z, _mm_mul_ps(DZ, QY));
			C2X = AddWhere(Mask, C2X, _mm_mul_ps(DX, QZ));
			C2Y = AddWhere(Mask, C2Y, _mm_mul_ps(DY, QZ));
			C2Z = AddWhere(Mask, C2Z, _mm_mul_ps(DZ, QZ));
		}
		if (GFleshPlainPaths.load(std::memory_order_relaxed))
		{
			const FLanes3 Columns[3] = {{C0X, C0Y, C0Z}, {C1X, C1Y, C1Z}, {C2X, C2Y, C2Z}};
			FinishFits4(Columns, {CX, CY, CZ}, {RX, RY, RZ}, Used, Rows);
			return;
		}
		alignas(16) float Covariance[9][4];
		const __m128 Sum9[9] = {C0X, C0Y, C0Z, C1X, C1Y, C1Z, C2X, C2Y, C2Z};
		for (int32 Index = 0; Index < 9; ++Index)
		{
			_mm_store_ps(Covariance[Index], Sum9[Index]);
		}
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			const FVector3f Columns[3] = {FVector3f(Covariance[0][Lane], Covariance[1][Lane], Covariance[2][Lane]),
				FVector3f(Covariance[3][Lane], Covariance[4][Lane], Covariance[5][Lane]), FVector3f(Covariance[6][Lane], Covariance[7][Lane], Covariance[8][Lane])};
			FinishFit(Columns, Centroid[Lane], RestCentroid[Lane], Used[Lane], Rows[Lane]);
		}
	}

	// One past the last particle (or cluster) of a group that lies below Num.
	uint32 GetGroupEnd(const FIntVector& GroupId, const uint32 Num)
	{
		const uint64 End = (uint64(uint32(GroupId.X)) + 1u) * uint64(FKavriPBDShader::ThreadGroupSize);
		return uint32(FMath::Min<uint64>(End, Num));
	}

	// Whether every view holds the elements 0 to End - 1, so a group below End may use them as plain memory.
	template<typename... ViewTypes>
	bool HoldsAll(const uint32 End, const ViewTypes&... Views)
	{
		return ((Views.Num() >= End && (End == 0 || Views.IsValid())) && ...);
	}

	// The X, Y, Z and W rows of four particles, stored as the four particles' float4 from Dest.
	FORCEINLINE void StoreTransposed(FVector4f* const Dest, __m128 X, __m128 Y, __m128 Z, __m128 W)
	{
		_MM_TRANSPOSE4_PS(X, Y, Z, W);
		_mm_storeu_ps(&Dest[0].X, X);
		_mm_storeu_ps(&Dest[1].X, Y);
		_mm_storeu_ps(&Dest[2].X, Z);
		_mm_storeu_ps(&Dest[3].X, W);
	}

	// Four(First) on every run of four particles of the group; One on each particle of a run that
	// passes End or that Four turns down (Four returning false).
	template<typename FourType, typename OneType>
	FORCEINLINE void ForEachRunOfFour(const FIntVector& GroupId, const uint32 End, FourType&& Four, OneType&& One)
	{
		const uint32 GroupFirst = uint32(GroupId.X) * uint32(FKavriPBDShader::ThreadGroupSize);
		for (uint32 First = GroupFirst; First < GroupFirst + uint32(FKavriPBDShader::ThreadGroupSize); First += 4)
		{
			if (First + 4 > End || !Four(First))
			{
				for (uint32 Particle = First; Particle < First + 4; ++Particle)
				{
					One(Particle);
				}
			}
		}
	}

	// What the plain paths need of a particle's character, in locals: no store to the particles
	// can change them, so they stay in registers, and they are formed again only when the slot
	// changes. Find gives false where the checked body's GetCharacter does.
	struct FCharacterLocals
	{
		FCharacterLocals(const FKavriPBDFleshParameters& InP, const FFleshViews& InV)
			: P(InP), V(InV), Info(InV.Info.GetElements(0, InV.Info.Num())), NumCharacters(FMath::Min(InP.NumCharacters, InV.Characters.Num()))
		{
		}
		// Info must hold Particle (the callers check it for the group).
		FORCEINLINE bool Find(const uint32 Particle)
		{
			const uint32 ParticleSlot = Info[Particle] & 0xFFFFu;
			if (ParticleSlot == Slot)
			{
				return true;
			}
			if (ParticleSlot >= NumCharacters)
			{
				return false;
			}
			Load(ParticleSlot);
			return true;
		}
		void Load(const uint32 ParticleSlot)
		{
			const FPBDCharacter Character = V.Characters.Load(ParticleSlot);
			Slot = ParticleSlot;
			bSimulated = IsSimulated(P, Character);
			bIterating = bSimulated && int32(P.Iteration) < FMath::Max(Character.FleshIterations, 1);
			bool bHasNeighbour = false;
			for (int32 Neighbour = 0; Neighbour < 4; ++Neighbour)
			{
				bHasNeighbour |= Character.NeighbourColliderCount[Neighbour] > 0;
			}
			bCollides = P.NumWorldColliders != 0 || Character.ColliderCount > 0 || bHasNeighbour || P.bUseGDF;
			StiffnessScale = Character.StiffnessScale;
			PinningScale = Character.PinningScale;
			Flags = Character.Flags;
			ParticleStart = Character.ParticleStart;
			BoneStart = Character.BoneStart;
			MorphStart = Character.MorphStart;
			MorphCount = Character.MorphCount;
			MorphDeltaStart = Character.MorphDeltaStart;
			DampingScale = Character.DampingScale;
			GravityScale = Character.GravityScale;
			InertiaScale = Character.InertiaScale;
		}

		const FKavriPBDFleshParameters& P;
		const FFleshViews& V;
		const uint32* Info;
		uint32 NumCharacters;
		uint32 Slot = ~0u;
		bool bSimulated = false;
		// Simulated and within its iterations.
		bool bIterating = false;
		// Something may push its particles: the constraints have work.
		bool bCollides = false;
		float StiffnessScale = 0.f;
		float PinningScale = 0.f;
		uint32 Flags = 0;
		int32 ParticleStart = 0;
		int32 BoneStart = 0;
		int32 MorphStart = 0;
		int32 MorphCount = 0;
		int32 MorphDeltaStart = 0;
		float DampingScale = 0.f;
		float GravityScale = 0.f;
		float InertiaScale = 0.f;
	};

	// Pushes a point of radius Radius out of the colliders [Start, Start + Count), skipping the ignored ones (relative to IgnoreBase).
	void CollideRange(const FFleshViews& V, const uint32 Start, const uint32 Count, const FUintVector4& Ignored, const uint32 IgnoreBase, const float Radius,
		FVector3f& Point)
	{
		for (uint32 Index = Start; Index < Start + Count && Index < V.Colliders.Num(); ++Index)
		{
			const uint32 Local = Index - IgnoreBase;
			if (Index >= IgnoreBase && (Local == Ignored.X || Local == Ignored.Y || Local == Ignored.Z || Local == Ignored.W))
			{
				continue;
			}
			FVector3f Normal;
			const float Distance = GetColliderDistance(V.Colliders.Load(Index), Point, Normal);
			if (Distance < Radius)
			{
				Point += Normal * (Radius - Distance);
			}
		}
	}
}

namespace
{
	// The skin-targets pass on plain memory, for a group whose views all hold its particles: the
	// morphed rest position and the skinned target of each particle.
	struct FSkinTargetsOnPlainMemory
	{
		FSkinTargetsOnPlainMemory(const FKavriPBDFleshParameters& P, const FFleshViews& InV, const uint32 InEnd)
			: V(InV)
			, End(InEnd)
			, RestData(InV.Rest.GetElements(0, InEnd))
			, SkinIdx(InV.SkinIdx.GetElements(0, InEnd))
			, SkinW(InV.SkinW.GetElements(0, InEnd))
			, MorphedRest(InV.MorphedRest.GetElements(0, InEnd))
			, TargetData(InV.Target.GetElements(0, InEnd))
			, Bones(InV.Bones.GetElements(0, InV.Bones.Num()))
			, NumBones(Bones ? int64(InV.Bones.Num()) : 0)
			, Character(P, InV)
		{
		}

		FORCEINLINE void SkinOne(const uint32 Particle)
		{
			if (Particle >= End || !Character.Find(Particle))
			{
				return;
			}
			FVector3f Rest = XYZ(RestData[Particle]);
			const int64 Local = int64(Particle) - Character.ParticleStart;
			for (int32 Morph = 0; Morph < Character.MorphCount && Local >= 0; ++Morph)
			{
				const int64 Delta = int64(Character.MorphDeltaStart) + Local * Character.MorphCount + Morph;
				const int64 Weight = int64(Character.MorphStart) + Morph;
				if (Delta >= 0 && Delta < V.MorphDeltas.Num() && Weight >= 0 && Weight < V.MorphWeights.Num())
				{
					Rest += XYZ(V.MorphDeltas.Load(uint32(Delta))) * V.MorphWeights.Load(uint32(Weight));
				}
			}
			MorphedRest[Particle] = FVector4f(Rest, 0.f);
			const FUintVector4 BoneIndices = SkinIdx[Particle];
			const FVector4f Weights = SkinW[Particle];
			const uint32 Indices[4] = {BoneIndices.X, BoneIndices.Y, BoneIndices.Z, BoneIndices.W};
			const float W[4] = {Weights.X, Weights.Y, Weights.Z, Weights.W};
			FVector3f Target(0.f, 0.f, 0.f);
			float Total = 0.f;
			for (int32 Influence = 0; Influence < 4; ++Influence)
			{
				const int64 Bone = int64(Character.BoneStart) + Indices[Influence];
				if (W[Influence] != 0.f && Character.BoneStart > 0 && Bone < NumBones)
				{
					Target += TransformByBone(Bones[Bone], Rest) * W[Influence];
					Total += W[Influence];
				}
			}
			TargetData[Particle] = FVector4f(Total > 1e-6f ? Target / Total : Rest, 1.f);
		}

		// Four particles of one character without morph targets at once, one per lane, each
		// lane the body's arithmetic above in its order, so the targets keep their bits.
		FORCEINLINE bool SkinFour(const uint32 First)
		{
			if (!Character.Find(First) || Character.MorphCount > 0)
			{
				return false;
			}
			const uint32* const Info = Character.Info;
			if ((Info[First + 1] & 0xFFFFu) != Character.Slot || (Info[First + 2] & 0xFFFFu) != Character.Slot || (Info[First + 3] & 0xFFFFu) != Character.Slot)
			{
				return false;
			}
			const __m128 Zero = _mm_setzero_ps();
			__m128 RestX = _mm_loadu_ps(&RestData[First].X);
			__m128 RestY = _mm_loadu_ps(&RestData[First + 1].X);
			__m128 RestZ = _mm_loadu_ps(&RestData[First + 2].X);
			__m128 RestW = _mm_loadu_ps(&RestData[First + 3].X);
			_MM_TRANSPOSE4_PS(RestX, RestY, RestZ, RestW);
			StoreTransposed(&MorphedRest[First], RestX, RestY, RestZ, Zero);
			__m128 TargetX = Zero;
			__m128 TargetY = Zero;
			__m128 TargetZ = Zero;
			__m128 Total = Zero;
			// The four lanes' bone indices and weights, copied out once for the four influences.
			alignas(16) uint32 LaneIndices[4][4];
			alignas(16) float LaneWeights[4][4];
			static_assert(sizeof(FUintVector4) == 16 && sizeof(FVector4f) == 16);
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				_mm_store_si128(reinterpret_cast<__m128i*>(LaneIndices[Lane]), _mm_loadu_si128(reinterpret_cast<const __m128i*>(&SkinIdx[First + Lane])));
				_mm_store_ps(LaneWeights[Lane], _mm_loadu_ps(&SkinW[First + Lane].X));
			}
			const bool bHasBones = Character.BoneStart > 0;
			for (int32 Influence = 0; Influence < 4; ++Influence)
			{
				// Mostly the four particles of a run share the bone of an influence: its rows then
				// serve every lane as they are, each lane's sum the same as from the transposed rows.
				const uint32 SharedIndex = LaneIndices[0][Influence];
				if (SharedIndex == LaneIndices[1][Influence] && SharedIndex == LaneIndices[2][Influence] && SharedIndex == LaneIndices[3][Influence] && bHasBones
					&& int64(Character.BoneStart) + SharedIndex < NumBones)
				{
					const __m128 Weight = _mm_set_ps(LaneWeights[3][Influence], LaneWeights[2][Influence], LaneWeights[1][Influence], LaneWeights[0][Influence]);
					// Weight != 0 per lane, NaN included.
					const __m128 Mask = _mm_cmpneq_ps(Weight, Zero);
					if (_mm_movemask_ps(Mask) == 0)
					{
						continue;
					}
					const FPBDBone& Bone = Bones[int64(Character.BoneStart) + SharedIndex];
					auto SharedRowSum = [&](const __m128 Row)
					{
						const __m128 Dot = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(Row, Row, 0x00), RestX), _mm_mul_ps(_mm_shuffle_ps(Row, Row, 0x55), RestY)),
														  _mm_mul_ps(_mm_shuffle_ps(Row, Row, 0xAA), RestZ)),
							_mm_shuffle_ps(Row, Row, 0xFF));
						return _mm_mul_ps(Dot, Weight);
					};
					TargetX = AddWhere(Mask, TargetX, SharedRowSum(_mm_loadu_ps(Bone.R0)));
					TargetY = AddWhere(Mask, TargetY, SharedRowSum(_mm_loadu_ps(Bone.R1)));
					TargetZ = AddWhere(Mask, TargetZ, SharedRowSum(_mm_loadu_ps(Bone.R2)));
					Total = AddWhere(Mask, Total, Weight);
					continue;
				}
				// A lane's bone rows and weight for this influence; a lane that skips it adds nothing.
				auto LoadLane = [&](const int32 Lane, __m128& Row0, __m128& Row1, __m128& Row2, float& Weight) -> int32
				{
					const uint32 Index = LaneIndices[Lane][Influence];
					Weight = LaneWeights[Lane][Influence];
					const int64 Bone = int64(Character.BoneStart) + Index;
					if (Weight != 0.f && bHasBones && Bone < NumBones)
					{
						Row0 = _mm_loadu_ps(Bones[Bone].R0);
						Row1 = _mm_loadu_ps(Bones[Bone].R1);
						Row2 = _mm_loadu_ps(Bones[Bone].R2);
						return -1;
					}
					Row0 = Row1 = Row2 = Zero;
					return 0;
				};
				__m128 A0, A1, A2, B0, B1, B2, C0, C1, C2, D0, D1, D2;
				float WA, WB, WC, WD;
				const int32 MA = LoadLane(0, A0, A1, A2, WA);
				const int32 MB = LoadLane(1, B0, B1, B2, WB);
				const int32 MC = LoadLane(2, C0, C1, C2, WC);
				const int32 MD = LoadLane(3, D0, D1, D2, WD);
				if ((MA | MB | MC | MD) == 0)
				{
					continue;
				}
				const __m128 Mask = _mm_castsi128_ps(_mm_set_epi32(MD, MC, MB, MA));
				const __m128 Weight = _mm_set_ps(WD, WC, WB, WA);
				// TransformByBone's row r across the lanes, times the weight.
				auto RowSum = [&](__m128 RowA, __m128 RowB, __m128 RowC, __m128 RowD)
				{
					_MM_TRANSPOSE4_PS(RowA, RowB, RowC, RowD);
					const __m128 Dot = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(RowA, RestX), _mm_mul_ps(RowB, RestY)), _mm_mul_ps(RowC, RestZ)), RowD);
					return _mm_mul_ps(Dot, Weight);
				};
				TargetX = AddWhere(Mask, TargetX, RowSum(A0, B0, C0, D0));
				TargetY = AddWhere(Mask, TargetY, RowSum(A1, B1, C1, D1));
				TargetZ = AddWhere(Mask, TargetZ, RowSum(A2, B2, C2, D2));
				Total = AddWhere(Mask, Total, Weight);
			}
			const __m128 Weighted = _mm_cmpgt_ps(Total, _mm_set1_ps(1e-6f));
			const __m128 InvTotal = _mm_div_ps(_mm_set1_ps(1.f), Total);
			auto Pick = [&](const __m128 Sum, const __m128 RestAxis)
			{
				return _mm_or_ps(_mm_and_ps(Weighted, _mm_mul_ps(Sum, InvTotal)), _mm_andnot_ps(Weighted, RestAxis));
			};
			StoreTransposed(&TargetData[First], Pick(TargetX, RestX), Pick(TargetY, RestY), Pick(TargetZ, RestZ), _mm_set1_ps(1.f));
			return true;
		}

		const FFleshViews& V;
		const uint32 End;
		const FVector4f* const RestData;
		const FUintVector4* const SkinIdx;
		const FVector4f* const SkinW;
		FVector4f* const MorphedRest;
		FVector4f* const TargetData;
		const FPBDBone* const Bones;
		const int64 NumBones;
		FCharacterLocals Character;
	};

	// The skin-targets pass through the checked views, for a group whose views do not all hold it.
	void SkinTargetsThroughViews(const FKavriPBDFleshParameters& P, const FIntVector& GroupId)
	{
		const FFleshViews V(P);
		ForEachThread(GroupId, [&](const uint32 Particle)
		{
			const FPBDCharacter* Character = nullptr;
			if (Particle >= P.NumParticles || !V.GetCharacter(P, Particle, Character))
			{
				return;
			}
			FVector3f Rest = XYZ(V.Rest.Load(Particle));
			const int64 Local = int64(Particle) - Character->ParticleStart;
			for (int32 Morph = 0; Morph < Character->MorphCount && Local >= 0; ++Morph)
			{
				const int64 Delta = int64(Character->MorphDeltaStart) + Local * Character->MorphCount + Morph;
				const int64 Weight = int64(Character->MorphStart) + Morph;
				if (Delta >= 0 && Delta < V.MorphDeltas.Num() && Weight >= 0 && Weight < V.MorphWeights.Num())
				{
					Rest += XYZ(V.MorphDeltas.Load(uint32(Delta))) * V.MorphWeights.Load(uint32(Weight));
				}
			}
			V.MorphedRest.Store(Particle, FVector4f(Rest, 0.f));
			const FUintVector4 Bones = V.SkinIdx.Load(Particle);
			const FVector4f Weights = V.SkinW.Load(Particle);
			const uint32 Indices[4] = {Bones.X, Bones.Y, Bones.Z, Bones.W};
			const float W[4] = {Weights.X, Weights.Y, Weights.Z, Weights.W};
			FVector3f Target(0.f, 0.f, 0.f);
			float Total = 0.f;
			for (int32 Influence = 0; Influence < 4; ++Influence)
			{
				const int64 Bone = int64(Character->BoneStart) + Indices[Influence];
				if (W[Influence] != 0.f && Character->BoneStart > 0 && Bone < V.Bones.Num())
				{
					Target += TransformByBone(V.Bones.Load(uint32(Bone)), Rest) * W[Influence];
					Total += W[Influence];
				}
			}
			// Weights that do not sum to one are normalised; none at all leaves the rest pose.
			V.Target.Store(Particle, FVector4f(Total > 1e-6f ? Target / Total : Rest, 1.f));
		});
	}
}

void FKavriPBDFleshSkinTargetsCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const uint32 End = GetGroupEnd(GroupId, P.NumParticles);
	if (GFleshPlainPaths.load(std::memory_order_relaxed))
	{
		const FFleshViews V(P, FFleshViews::ViewInfo | FFleshViews::ViewCharacters | FFleshViews::ViewRest | FFleshViews::ViewSkinIdx | FFleshViews::ViewSkinW | FFleshViews::ViewMorphedRest | FFleshViews::ViewTarget | FFleshViews::ViewBones | FFleshViews::ViewMorphDeltas | FFleshViews::ViewMorphWeights);
		if (HoldsAll(End, V.Info, V.Rest, V.SkinIdx, V.SkinW, V.MorphedRest, V.Target))
		{
			FSkinTargetsOnPlainMemory Skin(P, V, End);
			ForEachRunOfFour(GroupId, End, [&Skin](const uint32 First) { return Skin.SkinFour(First); }, [&Skin](const uint32 Particle) { Skin.SkinOne(Particle); });
			return;
		}
	}
	SkinTargetsThroughViews(P, GroupId);
}

void FKavriPBDFleshClusterRestCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const uint32 End = GetGroupEnd(GroupId, P.NumClusters);
	if (GFleshPlainPaths.load(std::memory_order_relaxed))
	{
		const FFleshViews V(P, FFleshViews::ViewCPStart | FFleshViews::ViewCPCount | FFleshViews::ViewCPList | FFleshViews::ViewMorphedRest | FFleshViews::ViewClusterRest);
		if (HoldsAll(End, V.CPStart, V.CPCount, V.ClusterRest))
		{
			// The body below on plain memory; a cluster whose list or particles do not all lie in
			// their buffers takes the checked loads, which clamp and report as the body's do.
			const uint32* const CPStart = V.CPStart.GetElements(0, End);
			const uint32* const CPCount = V.CPCount.GetElements(0, End);
			FVector4f* const ClusterRest = V.ClusterRest.GetElements(0, End);
			const TPlainReader<FVector4f> MorphedRest(V.MorphedRest);
			const uint32 NumParticles = P.NumParticles;
			ForEachThread(GroupId, [&](const uint32 Cluster)
			{
				if (Cluster >= End)
				{
					return;
				}
				const uint32 Start = CPStart[Cluster];
				const uint32 Count = CPCount[Cluster];
				const uint32* const Entries = V.CPList.GetElements(Start, Count);
				FVector3f Centroid(0.f, 0.f, 0.f);
				uint32 Used = 0;
				for (uint32 Entry = 0; Entry < Count; ++Entry)
				{
					const uint32 Particle = Entries ? Entries[Entry] : V.LoadEntry(V.CPList, Start + Entry);
					if (Particle < NumParticles)
					{
						Centroid += XYZ(MorphedRest.Load(Particle));
						++Used;
					}
				}
				ClusterRest[Cluster] = FVector4f(Used > 0 ? Centroid / float(Used) : Centroid, float(Used));
			});
			return;
		}
	}
	const FFleshViews V(P);
	ForEachThread(GroupId, [&](const uint32 Cluster)
	{
		if (Cluster >= P.NumClusters)
		{
			return;
		}
		const uint32 Start = V.CPStart.Load(Cluster);
		const uint32 Count = V.CPCount.Load(Cluster);
		FVector3f Centroid(0.f, 0.f, 0.f);
		uint32 Used = 0;
		for (uint32 Entry = 0; Entry < Count; ++Entry)
		{
			const uint32 Particle = V.LoadEntry(V.CPList, Start + Entry);
			if (Particle < P.NumParticles)
			{
				Centroid += XYZ(V.MorphedRest.Load(Particle));
				++Used;
			}
		}
		V.ClusterRest.Store(Cluster, FVector4f(Used > 0 ? Centroid / float(Used) : Centroid, float(Used)));
	});
}

void FKavriPBDFleshPredictCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const uint32 End = GetGroupEnd(GroupId, P.NumParticles);
	if (GFleshPlainPaths.load(std::memory_order_relaxed))
	{
		const FFleshViews V(P, FFleshViews::ViewInfo | FFleshViews::ViewCharacters | FFleshViews::ViewTarget | FFleshViews::ViewPos | FFleshViews::ViewPred | FFleshViews::ViewVel | FFleshViews::ViewParams2 | FFleshViews::ViewBones);
		if (HoldsAll(End, V.Info, V.Target, V.Pos, V.Pred, V.Vel, V.Params2))
		{
			const FVector4f* const TargetData = V.Target.GetElements(0, End);
			FVector4f* const Pos = V.Pos.GetElements(0, End);
			FVector4f* const Pred = V.Pred.GetElements(0, End);
			FVector4f* const Vel = V.Vel.GetElements(0, End);
			const FVector4f* const Params2 = V.Params2.GetElements(0, End);
			const FPBDBone* const Bones = V.Bones.GetElements(0, V.Bones.Num());
			const uint32 NumBones = Bones ? V.Bones.Num() : 0u;
			const FVector3f Gravity = P.Gravity;
			const float Dt = P.Dt;
			const __m128 Gravity4 = _mm_set_ps(0.f, Gravity.Z, Gravity.Y, Gravity.X);
			const __m128 Dt4 = _mm_set1_ps(Dt);
			const __m128 XYZMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
			FCharacterLocals Character(P, V);
			ForEachThread(GroupId, [&](const uint32 Particle)
			{
				if (Particle >= End || !Character.Find(Particle))
				{
					return;
				}
				const FVector4f Target = TargetData[Particle];
				if (P.bResetAll != 0 || (Character.Flags & FlagReset) != 0 || (Character.Flags & FlagActive) == 0)
				{
					Pos[Particle] = FVector4f(XYZ(Target), 0.f);
					Pred[Particle] = FVector4f(XYZ(Target), 0.f);
					Vel[Particle] = FVector4f(0.f, 0.f, 0.f, 0.f);
					return;
				}
				FVector3f Position = XYZ(Pos[Particle]);
				if ((Character.Flags & FlagSimulate) == 0)
				{
					Pred[Particle] = FVector4f(Position, 0.f);
					return;
				}
				if (P.bFirstStep != 0 && Character.BoneStart > 0 && uint32(Character.BoneStart - 1) < NumBones)
				{
					const FVector3f Carried = TransformByBone(Bones[Character.BoneStart - 1], Position);
					Position = Carried + (Position - Carried) * FMath::Clamp(Character.InertiaScale, 0.f, 1.f);
					Pos[Particle] = FVector4f(Position, 0.f);
				}
				const float Sag = Params2[Particle].X;
				const float Damping = FMath::Max(0.f, 1.f - P.Damping * Character.DampingScale * Dt);
				// The checked body's vector arithmetic lane by lane (x, y, z; w cleared), so the same bits.
				const __m128 GravityStep = _mm_mul_ps(_mm_mul_ps(Gravity4, _mm_set1_ps(Character.GravityScale * (1.f + Sag))), Dt4);
				const __m128 Velocity = _mm_and_ps(_mm_mul_ps(_mm_add_ps(_mm_loadu_ps(&Vel[Particle].X), GravityStep), _mm_set1_ps(Damping)), XYZMask);
				_mm_storeu_ps(&Vel[Particle].X, Velocity);
				const __m128 Position4 = _mm_set_ps(0.f, Position.Z, Position.Y, Position.X);
				_mm_storeu_ps(&Pred[Particle].X, _mm_and_ps(_mm_add_ps(Position4, _mm_mul_ps(Velocity, Dt4)), XYZMask));
			});
			return;
		}
	}
	const FFleshViews V(P);
	ForEachThread(GroupId, [&](const uint32 Particle)
	{
		const FPBDCharacter* Character = nullptr;
		if (Particle >= P.NumParticles || !V.GetCharacter(P, Particle, Character))
		{
			return;
		}
		const FVector4f Target = V.Target.Load(Particle);
		if (P.bResetAll != 0 || (Character->Flags & FlagReset) != 0 || (Character->Flags & FlagActive) == 0)
		{
			// Restarted or inactive flesh sits on its skinned pose.
			V.Pos.Store(Particle, FVector4f(XYZ(Target), 0.f));
			V.Pred.Store(Particle, FVector4f(XYZ(Target), 0.f));
			V.Vel.Store(Particle, FVector4f(0.f, 0.f, 0.f, 0.f));
			return;
		}
		FVector3f Position = XYZ(V.Pos.Load(Particle));
		if ((Character->Flags & FlagSimulate) == 0)
		{
			// Not simulated this frame: held, to catch up through the next simulated frame's inertia.
			V.Pred.Store(Particle, FVector4f(Position, 0.f));
			return;
		}
		if (P.bFirstStep != 0 && Character->BoneStart > 0 && uint32(Character->BoneStart - 1) < V.Bones.Num())
		{
			// The reference frame's motion since the last simulated frame, felt as inertia by InertiaScale.
			const FVector3f Carried = TransformByBone(V.Bones.Load(uint32(Character->BoneStart - 1)), Position);
			Position = Carried + (Position - Carried) * FMath::Clamp(Character->InertiaScale, 0.f, 1.f);
			V.Pos.Store(Particle, FVector4f(Position, 0.f));
		}
		const float Sag = V.Params2.Load(FMath::Min(Particle, V.Params2.Num() - 1)).X;
		const float Damping = FMath::Max(0.f, 1.f - P.Damping * Character->DampingScale * P.Dt);
		const FVector3f Velocity = (XYZ(V.Vel.Load(Particle)) + P.Gravity * (Character->GravityScale * (1.f + Sag)) * P.Dt) * Damping;
		V.Vel.Store(Particle, FVector4f(Velocity, 0.f));
		V.Pred.Store(Particle, FVector4f(Position + Velocity * P.Dt, 0.f));
	});
}

void FKavriPBDFleshClusterFitCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFleshViews V(P);
	// The group's clusters to fit, in the order their threads run, fitted four at a time.
	uint32 ToFit[FKavriPBDShader::ThreadGroupSize];
	int32 NumToFit = 0;
	ForEachThread(GroupId, [&](const uint32 Cluster)
	{
		if (Cluster >= P.NumClusters)
		{
			return;
		}
		const uint32 First = V.LoadEntry(V.CPList, V.CPStart.Load(Cluster));
		const FPBDCharacter* Character = nullptr;
		if (First >= P.NumParticles || !V.GetCharacter(P, First, Character))
		{
			return;
		}
		if (P.FitMode == 0 && (!IsSimulated(P, *Character) || int32(P.Iteration) >= FMath::Max(Character->FleshIterations, 1)))
		{
			return;
		}
		ToFit[NumToFit++] = Cluster;
	});
	const TRDGBufferView<FVector4f>& Positions = P.FitMode == 2 ? V.Target : (P.FitMode == 1 ? V.Pos : V.Pred);
	const TRDGBufferView<FVector4f>& Out = P.FitMode == 2 ? V.ClusterState : V.ClusterXform;
	const uint32 Stride = P.FitMode == 2 ? 4u : 6u;
	FVector4f* const OutData = Out.GetElements(0, Out.Num());
	const uint32 NumOut = OutData ? Out.Num() : 0u;
	auto Store = [&](const uint32 Cluster, const FVector4f Rows[4])
	{
		if (uint64(Cluster) * Stride + Stride <= NumOut)
		{
			FVector4f* const To = OutData + Cluster * Stride;
			for (uint32 Row = 0; Row < 4; ++Row)
			{
				To[Row] = Rows[Row];
			}
			for (uint32 Row = 4; Row < Stride; ++Row)
			{
				To[Row] = FVector4f(0.f, 0.f, 0.f, 0.f);
			}
			return;
		}
		for (uint32 Row = 0; Row < 4; ++Row)
		{
			Out.Store(Cluster * Stride + Row, Rows[Row]);
		}
		if (Stride == 6u)
		{
			Out.Store(Cluster * 6u + 4u, FVector4f(0.f, 0.f, 0.f, 0.f));
			Out.Store(Cluster * 6u + 5u, FVector4f(0.f, 0.f, 0.f, 0.f));
		}
	};
	int32 Index = 0;
	for (; Index + 4 <= NumToFit; Index += 4)
	{
		FVector4f Rows[4][4];
		FitClusters4(V, &ToFit[Index], Positions, Rows);
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			Store(ToFit[Index + Lane], Rows[Lane]);
		}
	}
	for (; Index < NumToFit; ++Index)
	{
		const uint32 Cluster = ToFit[Index];
		FVector4f Rows[4];
		FitCluster(V, V.CPStart.Load(Cluster), V.CPCount.Load(Cluster), XYZ(V.ClusterRest.Load(Cluster)), Positions, Rows);
		Store(Cluster, Rows);
	}
}

namespace
{
	// FMath::Clamp(X, 0, 1) per lane: 0 below 0, X below 1, 1 otherwise (NaN included).
	FORCEINLINE __m128 ClampUnitLanes(const __m128 X)
	{
		const __m128 Zero = _mm_setzero_ps();
		const __m128 One = _mm_set1_ps(1.f);
		return SelectLanes(_mm_cmplt_ps(X, Zero), Zero, SelectLanes(_mm_cmplt_ps(X, One), X, One));
	}

	// The x, y, z and w of four float4 from Data, each across the four.
	FORCEINLINE void LoadTransposed(const FVector4f* Data, __m128& OutX, __m128& OutY, __m128& OutZ, __m128& OutW)
	{
		__m128 Row0 = _mm_loadu_ps(&Data[0].X);
		__m128 Row1 = _mm_loadu_ps(&Data[1].X);
		__m128 Row2 = _mm_loadu_ps(&Data[2].X);
		__m128 Row3 = _mm_loadu_ps(&Data[3].X);
		_MM_TRANSPOSE4_PS(Row0, Row1, Row2, Row3);
		OutX = Row0;
		OutY = Row1;
		OutZ = Row2;
		OutW = Row3;
	}

	// The shape-match pass (ShapeMatchThroughViews) on plain memory, for a group whose views all
	// hold its particles: every element it reads lies in its buffer but for the particle-to-cluster
	// list, which a particle reads in place only where it lies in it.
	struct FShapeMatchOnPlainMemory
	{
		FShapeMatchOnPlainMemory(const FKavriPBDFleshParameters& P, const FFleshViews& InV, const uint32 InEnd)
			: V(InV)
			, End(InEnd)
			, MorphedRest(InV.MorphedRest.GetElements(0, InEnd))
			, Pred(InV.Pred.GetElements(0, InEnd))
			, Params(InV.Params.GetElements(0, InEnd))
			, Params2(InV.Params2.GetElements(0, InEnd))
			, Target(InV.Target.GetElements(0, InEnd))
			, PCStart(InV.PCStart.GetElements(0, InEnd))
			, PCCount(InV.PCCount.GetElements(0, InEnd))
			, ClusterXform(InV.ClusterXform.GetElements(0, P.NumClusters * 6u))
			, ClusterParams(InV.ClusterParams.GetElements(0, P.NumClusters))
			, NumClusters(P.NumClusters)
			, Character(P, InV)
		{
		}

		FORCEINLINE void MatchOne(const uint32 Particle)
		{
			if (Particle >= End || !Character.Find(Particle) || !Character.bIterating)
			{
				return;
			}
			const FVector4f Rest = MorphedRest[Particle];
			const FVector4f Predicted = Pred[Particle];
			FVector3f Position(Predicted.X, Predicted.Y, Predicted.Z);
			const FVector4f ParticleParams = Params[Particle];
			float GoalX = 0.f;
			float GoalY = 0.f;
			float GoalZ = 0.f;
			float GoalWeight = 0.f;
			const uint32 Start = PCStart[Particle];
			const uint32 Count = PCCount[Particle];
			const uint32* Entries = V.PCList.GetElements(Start, Count);
			for (uint32 Entry = 0; Entry < Count; ++Entry)
			{
				const uint32 Cluster = Entries ? Entries[Entry] : V.LoadEntry(V.PCList, Start + Entry);
				if (Cluster >= NumClusters)
				{
					continue;
				}
				const FVector4f* const Rows = ClusterXform + Cluster * 6u;
				const float ClusterWeight = ClusterParams[Cluster].X;
				const float Weight = ClusterWeight > 0.f ? ClusterWeight : 1.f;
				GoalX += (Rows[0].X * Rest.X + Rows[0].Y * Rest.Y + Rows[0].Z * Rest.Z + Rows[0].W) * Weight;
				GoalY += (Rows[1].X * Rest.X + Rows[1].Y * Rest.Y + Rows[1].Z * Rest.Z + Rows[1].W) * Weight;
				GoalZ += (Rows[2].X * Rest.X + Rows[2].Y * Rest.Y + Rows[2].Z * Rest.Z + Rows[2].W) * Weight;
				GoalWeight += Weight;
			}
			if (GoalWeight > 0.f)
			{
				const float Stiffness = FMath::Clamp((ParticleParams.Y > 0.f ? ParticleParams.Y : 1.f) * Character.StiffnessScale, 0.f, 1.f);
				Position += (FVector3f(GoalX, GoalY, GoalZ) / GoalWeight - Position) * Stiffness;
			}
			const FVector3f TargetPosition = XYZ(Target[Particle]);
			const float Softness = FMath::Clamp(Params2[Particle].Y, 0.f, 1.f);
			const float Pin = FMath::Clamp((ParticleParams.X > 0.f ? ParticleParams.X : 0.1f) * Character.PinningScale * (1.f - Softness), 0.f, 1.f);
			Position += (TargetPosition - Position) * Pin;
			if (ParticleParams.Z > 0.f)
			{
				const FVector3f Offset = Position - TargetPosition;
				const float Length = Offset.Size();
				if (Length > ParticleParams.Z)
				{
					Position = TargetPosition + Offset * (ParticleParams.Z / Length);
				}
			}
			Pred[Particle] = FVector4f(Position, 0.f);
		}

		// Four particles of one character at once, one per lane: each lane's arithmetic is the
		// body's above in its order (no fused operations), so its bits are the same. Particles
		// only read and write their own prediction here, so the quads may run in index order.
		FORCEINLINE bool MatchFour(const uint32 First)
		{
			if (!Character.Find(First))
			{
				return false;
			}
			const uint32* const Info = Character.Info;
			if ((Info[First + 1] & 0xFFFFu) != Character.Slot || (Info[First + 2] & 0xFFFFu) != Character.Slot || (Info[First + 3] & 0xFFFFu) != Character.Slot)
			{
				return false;
			}
			if (!Character.bIterating)
			{
				return true;
			}
			const uint32* Entries[4];
			uint32 Count[4];
			uint32 MaxCount = 0;
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				Count[Lane] = PCCount[First + Lane];
				Entries[Lane] = V.PCList.GetElements(PCStart[First + Lane], Count[Lane]);
				if (!Entries[Lane] && Count[Lane] != 0)
				{
					return false;
				}
				MaxCount = FMath::Max(MaxCount, Count[Lane]);
			}
			// Only what the goal's sum needs is loaded before it, so its loop keeps all in registers.
			__m128 RestX, RestY, RestZ, RestW;
			LoadTransposed(MorphedRest + First, RestX, RestY, RestZ, RestW);
			const __m128 Zero = _mm_setzero_ps();
			__m128 GoalX = Zero;
			__m128 GoalY = Zero;
			__m128 GoalZ = Zero;
			__m128 GoalWeight = Zero;
			SumFourGoals(Entries, Count, MaxCount, RestX, RestY, RestZ, GoalX, GoalY, GoalZ, GoalWeight);
			MoveFourToGoalsAndTargets(First, GoalX, GoalY, GoalZ, GoalWeight);
			return true;
		}

		// The four lanes' goals: the sums of their clusters' fits of their rest positions, weighted,
		// and the sums of the weights.
		FORCEINLINE void SumFourGoals(const uint32* const (&Entries)[4], const uint32 (&Count)[4], const uint32 MaxCount, const __m128 RestX, const __m128 RestY,
			const __m128 RestZ, __m128& GoalX, __m128& GoalY, __m128& GoalZ, __m128& GoalWeight) const
		{
			const __m128 Zero = _mm_setzero_ps();
			for (uint32 Entry = 0; Entry < MaxCount; ++Entry)
			{
				// Mostly the four particles of a run share their cluster at an entry: its rows then
				// serve every lane as they are, each lane's sum the same as from the transposed rows.
				const uint32 Shared = Entry < Count[0] ? Entries[0][Entry] : NumClusters;
				if (Shared < NumClusters && Entry < Count[1] && Entry < Count[2] && Entry < Count[3] && Entries[1][Entry] == Shared && Entries[2][Entry] == Shared
					&& Entries[3][Entry] == Shared)
				{
					const FVector4f* const ClusterRows = ClusterXform + Shared * 6u;
					const float ClusterWeight = ClusterParams[Shared].X;
					const __m128 Weight = _mm_set1_ps(ClusterWeight > 0.f ? ClusterWeight : 1.f);
					auto SharedRowSum = [&](const __m128 Row)
					{
						const __m128 Dot = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(Row, Row, 0x00), RestX), _mm_mul_ps(_mm_shuffle_ps(Row, Row, 0x55), RestY)),
														  _mm_mul_ps(_mm_shuffle_ps(Row, Row, 0xAA), RestZ)),
							_mm_shuffle_ps(Row, Row, 0xFF));
						return _mm_mul_ps(Dot, Weight);
					};
					GoalX = _mm_add_ps(GoalX, SharedRowSum(_mm_loadu_ps(&ClusterRows[0].X)));
					GoalY = _mm_add_ps(GoalY, SharedRowSum(_mm_loadu_ps(&ClusterRows[1].X)));
					GoalZ = _mm_add_ps(GoalZ, SharedRowSum(_mm_loadu_ps(&ClusterRows[2].X)));
					GoalWeight = _mm_add_ps(GoalWeight, Weight);
					continue;
				}
				// Each lane's cluster rows and weight; a lane without this entry adds nothing. The
				// four lanes are called by name, so that no lane value goes through memory.
				auto LoadLane = [&](const int32 Lane, __m128& Row0, __m128& Row1, __m128& Row2, float& Weight) -> int32
				{
					const uint32 Cluster = Entry < Count[Lane] ? Entries[Lane][Entry] : NumClusters;
					if (Cluster >= NumClusters)
					{
						Row0 = Row1 = Row2 = Zero;
						Weight = 1.f;
						return 0;
					}
					const FVector4f* const ClusterRows = ClusterXform + Cluster * 6u;
					Row0 = _mm_loadu_ps(&ClusterRows[0].X);
					Row1 = _mm_loadu_ps(&ClusterRows[1].X);
					Row2 = _mm_loadu_ps(&ClusterRows[2].X);
					const float ClusterWeight = ClusterParams[Cluster].X;
					Weight = ClusterWeight > 0.f ? ClusterWeight : 1.f;
					return -1;
				};
				__m128 A0, A1, A2, B0, B1, B2, C0, C1, C2, D0, D1, D2;
				float WA, WB, WC, WD;
				const int32 MA = LoadLane(0, A0, A1, A2, WA);
				const int32 MB = LoadLane(1, B0, B1, B2, WB);
				const int32 MC = LoadLane(2, C0, C1, C2, WC);
				const int32 MD = LoadLane(3, D0, D1, D2, WD);
				const __m128 Mask = _mm_castsi128_ps(_mm_set_epi32(MD, MC, MB, MA));
				const __m128 Weight = _mm_set_ps(WD, WC, WB, WA);
				// Row r of the four lanes' fits, as x, y, z and w across the lanes, dotted with the rest position.
				auto RowSum = [&](__m128 RowA, __m128 RowB, __m128 RowC, __m128 RowD)
				{
					_MM_TRANSPOSE4_PS(RowA, RowB, RowC, RowD);
					const __m128 Dot = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(RowA, RestX), _mm_mul_ps(RowB, RestY)), _mm_mul_ps(RowC, RestZ)), RowD);
					return _mm_mul_ps(Dot, Weight);
				};
				const __m128 Sums[3] = {RowSum(A0, B0, C0, D0), RowSum(A1, B1, C1, D1), RowSum(A2, B2, C2, D2)};
				GoalX = AddWhere(Mask, GoalX, Sums[0]);
				GoalY = AddWhere(Mask, GoalY, Sums[1]);
				GoalZ = AddWhere(Mask, GoalZ, Sums[2]);
				GoalWeight = AddWhere(Mask, GoalWeight, Weight);
			}
		}

		// The four predictions pulled toward their goals by the stiffness, then toward their skinned
		// targets by the pinning, and held within their distance caps.
		FORCEINLINE void MoveFourToGoalsAndTargets(const uint32 First, const __m128 GoalX, const __m128 GoalY, const __m128 GoalZ, const __m128 GoalWeight) const
		{
			const __m128 Zero = _mm_setzero_ps();
			const __m128 One = _mm_set1_ps(1.f);
			__m128 PosX, PosY, PosZ, PosW, ParX, ParY, ParZ, ParW;
			LoadTransposed(Pred + First, PosX, PosY, PosZ, PosW);
			LoadTransposed(Params + First, ParX, ParY, ParZ, ParW);
			{
				const __m128 HasGoal = _mm_cmpgt_ps(GoalWeight, Zero);
				const __m128 Stiffness = ClampUnitLanes(_mm_mul_ps(SelectLanes(_mm_cmpgt_ps(ParY, Zero), ParY, One), _mm_set1_ps(Character.StiffnessScale)));
				const __m128 InvWeight = _mm_div_ps(One, GoalWeight);
				PosX = SelectLanes(HasGoal, _mm_add_ps(PosX, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(GoalX, InvWeight), PosX), Stiffness)), PosX);
				PosY = SelectLanes(HasGoal, _mm_add_ps(PosY, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(GoalY, InvWeight), PosY), Stiffness)), PosY);
				PosZ = SelectLanes(HasGoal, _mm_add_ps(PosZ, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(GoalZ, InvWeight), PosZ), Stiffness)), PosZ);
			}
			__m128 TarX, TarY, TarZ, TarW, Par2X, Par2Y, Par2Z, Par2W;
			LoadTransposed(Target + First, TarX, TarY, TarZ, TarW);
			LoadTransposed(Params2 + First, Par2X, Par2Y, Par2Z, Par2W);
			{
				const __m128 Softness = ClampUnitLanes(Par2Y);
				const __m128 Pin = ClampUnitLanes(_mm_mul_ps(_mm_mul_ps(SelectLanes(_mm_cmpgt_ps(ParX, Zero), ParX, _mm_set1_ps(0.1f)), _mm_set1_ps(Character.PinningScale)),
					_mm_sub_ps(One, Softness)));
				PosX = _mm_add_ps(PosX, _mm_mul_ps(_mm_sub_ps(TarX, PosX), Pin));
				PosY = _mm_add_ps(PosY, _mm_mul_ps(_mm_sub_ps(TarY, PosY), Pin));
				PosZ = _mm_add_ps(PosZ, _mm_mul_ps(_mm_sub_ps(TarZ, PosZ), Pin));
			}
			const __m128 HasCap = _mm_cmpgt_ps(ParZ, Zero);
			if (_mm_movemask_ps(HasCap) != 0)
			{
				const __m128 OffsetX = _mm_sub_ps(PosX, TarX);
				const __m128 OffsetY = _mm_sub_ps(PosY, TarY);
				const __m128 OffsetZ = _mm_sub_ps(PosZ, TarZ);
				const __m128 Length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(OffsetX, OffsetX), _mm_mul_ps(OffsetY, OffsetY)), _mm_mul_ps(OffsetZ, OffsetZ)));
				const __m128 Capped = _mm_and_ps(HasCap, _mm_cmpgt_ps(Length, ParZ));
				const __m128 Scale = _mm_div_ps(ParZ, Length);
				PosX = SelectLanes(Capped, _mm_add_ps(TarX, _mm_mul_ps(OffsetX, Scale)), PosX);
				PosY = SelectLanes(Capped, _mm_add_ps(TarY, _mm_mul_ps(OffsetY, Scale)), PosY);
				PosZ = SelectLanes(Capped, _mm_add_ps(TarZ, _mm_mul_ps(OffsetZ, Scale)), PosZ);
			}
			StoreTransposed(&Pred[First], PosX, PosY, PosZ, Zero);
		}

		const FFleshViews& V;
		const uint32 End;
		const FVector4f* const MorphedRest;
		FVector4f* const Pred;
		const FVector4f* const Params;
		const FVector4f* const Params2;
		const FVector4f* const Target;
		const uint32* const PCStart;
		const uint32* const PCCount;
		const FVector4f* const ClusterXform;
		const FVector4f* const ClusterParams;
		const uint32 NumClusters;
		FCharacterLocals Character;
	};

	// The shape-match pass through the checked views, for a group whose views do not all hold it.
	void ShapeMatchThroughViews(const FKavriPBDFleshParameters& P, const FIntVector& GroupId)
	{
		const FFleshViews V(P);
		const TPlainReader<FVector4f> MorphedRest(V.MorphedRest);
		const TPlainReader<FVector4f> Pred(V.Pred);
		const TPlainReader<FVector4f> Params(V.Params);
		const TPlainReader<FVector4f> Params2(V.Params2);
		const TPlainReader<FVector4f> Target(V.Target);
		const TPlainReader<uint32> PCStart(V.PCStart);
		const TPlainReader<uint32> PCCount(V.PCCount);
		const TPlainReader<FVector4f> ClusterXform(V.ClusterXform);
		const TPlainReader<FVector4f> ClusterParams(V.ClusterParams);
		ForEachThread(GroupId, [&](const uint32 Particle)
		{
			const FPBDCharacter* Character = nullptr;
			if (Particle >= P.NumParticles || !V.GetCharacter(P, Particle, Character) || !IsSimulated(P, *Character)
				|| int32(P.Iteration) >= FMath::Max(Character->FleshIterations, 1))
			{
				return;
			}
			const FVector4f Rest = MorphedRest.Load(Particle);
			const FVector4f Predicted = Pred.Load(Particle);
			FVector3f Position(Predicted.X, Predicted.Y, Predicted.Z);
			const FVector4f ParticleParams = Params.Load(Particle);
			// The goal's sum in scalars, so in registers; each in the order of the vector sum.
			float GoalX = 0.f;
			float GoalY = 0.f;
			float GoalZ = 0.f;
			float GoalWeight = 0.f;
			const uint32 Start = PCStart.Load(Particle);
			const uint32 Count = PCCount.Load(Particle);
			const uint32* Entries = V.PCList.GetElements(Start, Count);
			for (uint32 Entry = 0; Entry < Count; ++Entry)
			{
				const uint32 Cluster = Entries ? Entries[Entry] : V.LoadEntry(V.PCList, Start + Entry);
				if (Cluster >= P.NumClusters)
				{
					continue;
				}
				const FVector4f Row0 = ClusterXform.Load(Cluster * 6u);
				const FVector4f Row1 = ClusterXform.Load(Cluster * 6u + 1u);
				const FVector4f Row2 = ClusterXform.Load(Cluster * 6u + 2u);
				const float ClusterWeight = ClusterParams.Load(FMath::Min(Cluster, V.ClusterParams.Num() - 1)).X;
				const float Weight = ClusterWeight > 0.f ? ClusterWeight : 1.f;
				GoalX += (Row0.X * Rest.X + Row0.Y * Rest.Y + Row0.Z * Rest.Z + Row0.W) * Weight;
				GoalY += (Row1.X * Rest.X + Row1.Y * Rest.Y + Row1.Z * Rest.Z + Row1.W) * Weight;
				GoalZ += (Row2.X * Rest.X + Row2.Y * Rest.Y + Row2.Z * Rest.Z + Row2.W) * Weight;
				GoalWeight += Weight;
			}
			if (GoalWeight > 0.f)
			{
				const float Stiffness = FMath::Clamp((ParticleParams.Y > 0.f ? ParticleParams.Y : 1.f) * Character->StiffnessScale, 0.f, 1.f);
				Position += (FVector3f(GoalX, GoalY, GoalZ) / GoalWeight - Position) * Stiffness;
			}
			const FVector3f TargetPosition = XYZ(Target.Load(Particle));
			const float Softness = FMath::Clamp(Params2.Load(FMath::Min(Particle, V.Params2.Num() - 1)).Y, 0.f, 1.f);
			const float Pin = FMath::Clamp((ParticleParams.X > 0.f ? ParticleParams.X : 0.1f) * Character->PinningScale * (1.f - Softness), 0.f, 1.f);
			Position += (TargetPosition - Position) * Pin;
			if (ParticleParams.Z > 0.f)
			{
				const FVector3f Offset = Position - TargetPosition;
				const float Length = Offset.Size();
				if (Length > ParticleParams.Z)
				{
					Position = TargetPosition + Offset * (ParticleParams.Z / Length);
				}
			}
			V.Pred.Store(Particle, FVector4f(Position, 0.f));
		});
	}
}

void FKavriPBDFleshShapeMatchCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const uint32 End = GetGroupEnd(GroupId, P.NumParticles);
	if (GFleshPlainPaths.load(std::memory_order_relaxed))
	{
		const FFleshViews V(P, FFleshViews::ViewInfo | FFleshViews::ViewCharacters | FFleshViews::ViewMorphedRest | FFleshViews::ViewPred | FFleshViews::ViewParams | FFleshViews::ViewParams2 | FFleshViews::ViewTarget | FFleshViews::ViewPCStart | FFleshViews::ViewPCCount | FFleshViews::ViewPCList | FFleshViews::ViewClusterXform | FFleshViews::ViewClusterParams);
		if (HoldsAll(End, V.MorphedRest, V.Pred, V.Params, V.Params2, V.Target, V.PCStart, V.PCCount, V.Info)
			&& V.ClusterXform.Num() / 6u >= P.NumClusters && V.ClusterParams.Num() >= P.NumClusters)
		{
			FShapeMatchOnPlainMemory Match(P, V, End);
			ForEachRunOfFour(GroupId, End, [&Match](const uint32 First) { return Match.MatchFour(First); }, [&Match](const uint32 Particle) { Match.MatchOne(Particle); });
			return;
		}
	}
	ShapeMatchThroughViews(P, GroupId);
}

void FKavriPBDFleshConstraintsCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const auto Body = [&](const FFleshViews& V, const uint32 Particle)
	{
		const FPBDCharacter* Character = nullptr;
		if (Particle >= P.NumParticles || !V.GetCharacter(P, Particle, Character) || !IsSimulated(P, *Character)
			|| int32(P.Iteration) >= FMath::Max(Character->FleshIterations, 1))
		{
			return;
		}
		// Only a character with neighbours can touch another's flesh.
		bool bHasNeighbour = false;
		for (int32 Neighbour = 0; Neighbour < 4; ++Neighbour)
		{
			bHasNeighbour |= Character->NeighbourColliderCount[Neighbour] > 0;
		}
		if (P.NumWorldColliders == 0 && Character->ColliderCount <= 0 && !bHasNeighbour && !P.bUseGDF)
		{
			// Nothing can push the particle, so its prediction stays as it is.
			return;
		}
		const uint32 Slot = V.Info.Load(Particle) & 0xFFFFu;
		const float Radius = V.Rest.Load(Particle).W;
		FVector3f Position = XYZ(V.Pred.Load(Particle));
		const FUintVector4 Ignored = V.Ignore.Load(Particle);
		const FUintVector4 None(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
		// Empty ranges are skipped here, so a particle with nothing near pays no calls.
		if (P.NumWorldColliders > 0)
		{
			CollideRange(V, 0, P.NumWorldColliders, None, 0, Radius, Position);
		}
		if (Character->ColliderCount > 0)
		{
			CollideRange(V, uint32(FMath::Max(Character->ColliderStart, 0)), uint32(Character->ColliderCount), Ignored, uint32(FMath::Max(Character->ColliderStart, 0)),
				Radius, Position);
		}
		for (int32 Neighbour = 0; Neighbour < 4 && bHasNeighbour; ++Neighbour)
		{
			if (Character->NeighbourColliderCount[Neighbour] > 0)
			{
				CollideRange(V, uint32(FMath::Max(Character->NeighbourColliderStart[Neighbour], 0)), uint32(Character->NeighbourColliderCount[Neighbour]), None, 0,
					Radius, Position);
			}
		}
		if (P.bUseGDF)
		{
			// The scene's distance field: out along its gradient, and friction takes back part of
			// the substep's motion along the surface.
			FVector3f Normal;
			float Penetration;
			if (GetDistanceFieldContact(P.GDF, P.GDFOriginTranslated, Position, Radius + P.GDFBias, Normal, Penetration))
			{
				Position += Normal * Penetration;
				const FVector3f Moved = Position - XYZ(V.Pos.Load(Particle));
				Position -= (Moved - Normal * Moved.Dot(Normal)) * FMath::Clamp(P.GDFFriction, 0.f, 1.f);
			}
		}
		// Other characters' flesh: each side moves half the overlap. Own flesh is held by its clusters.
		if (bHasNeighbour)
		{
			ForEachNeighbour(Position, P.InvCellSize, P.HashMask, V.GridCellStart, V.GridCellCount, V.GridSorted, [&](const uint32 Other)
		{
			if (Other == Particle || Other >= P.NumParticles || (V.Info.Load(Other) & 0xFFFFu) == Slot)
			{
				return;
			}
			const FVector3f Offset = Position - XYZ(V.Pred.Load(Other));
			const float Distance = Offset.Size();
			const float Reach = Radius + V.Rest.Load(Other).W;
			if (Distance < Reach && Distance > 1e-6f)
			{
				Position += Offset * (0.5f * (Reach - Distance) / Distance);
			}
		});
		}
		V.Pred.Store(Particle, FVector4f(Position, 0.f));
	};
	const uint32 End = GetGroupEnd(GroupId, P.NumParticles);
	if (GFleshPlainPaths.load(std::memory_order_relaxed))
	{
		const FFleshViews Characters(P, FFleshViews::ViewInfo | FFleshViews::ViewCharacters);
		if (HoldsAll(End, Characters.Info))
		{
			// Mostly nothing can push a character's flesh, which its locals tell without a copy of
			// it; all the views are formed only for a particle that something may push.
			FCharacterLocals Character(P, Characters);
			// A group of one character that nothing can push, or that is done iterating, has no work.
			const uint32 First = uint32(GroupId.X) * uint32(FKavriPBDShader::ThreadGroupSize);
			if (First >= End || (Character.Find(First) && !(Character.bIterating && Character.bCollides) && IsOneSlot(Character.Info, First, End, Character.Slot)))
			{
				return;
			}
			std::optional<FFleshViews> V;
			ForEachThread(GroupId, [&](const uint32 Particle)
			{
				if (Particle < End && Character.Find(Particle) && Character.bIterating && Character.bCollides)
				{
					if (!V)
					{
						V.emplace(P);
					}
					Body(*V, Particle);
				}
			});
			return;
		}
	}
	const FFleshViews V(P);
	ForEachThread(GroupId, [&](const uint32 Particle) { Body(V, Particle); });
}

void FKavriPBDFleshVelocityCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const uint32 End = GetGroupEnd(GroupId, P.NumParticles);
	if (GFleshPlainPaths.load(std::memory_order_relaxed))
	{
		const FFleshViews V(P, FFleshViews::ViewInfo | FFleshViews::ViewCharacters | FFleshViews::ViewPos | FFleshViews::ViewPred | FFleshViews::ViewVel);
		if (HoldsAll(End, V.Info, V.Pos, V.Pred, V.Vel))
		{
			FVector4f* const Pos = V.Pos.GetElements(0, End);
			const FVector4f* const Pred = V.Pred.GetElements(0, End);
			FVector4f* const Vel = V.Vel.GetElements(0, End);
			const float Dt = P.Dt;
			const float SleepSpeed = P.SleepSpeed;
			// The checked body's vector arithmetic lane by lane (a division by Dt is a product with
			// its reciprocal there too; the squared size sums x, y, z in order), so the same bits.
			const __m128 InvDt4 = _mm_set1_ps(1.f / Dt);
			const __m128 XYZMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
			FCharacterLocals Character(P, V);
			ForEachThread(GroupId, [&](const uint32 Particle)
			{
				if (Particle >= End || !Character.Find(Particle) || !Character.bSimulated || !(Dt > 0.f))
				{
					return;
				}
				const __m128 Predicted = _mm_and_ps(_mm_loadu_ps(&Pred[Particle].X), XYZMask);
				__m128 Velocity = _mm_and_ps(_mm_mul_ps(_mm_sub_ps(Predicted, _mm_loadu_ps(&Pos[Particle].X)), InvDt4), XYZMask);
				const __m128 Squares = _mm_mul_ps(Velocity, Velocity);
				const float SizeSquared = _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(Squares, _mm_shuffle_ps(Squares, Squares, 1)), _mm_shuffle_ps(Squares, Squares, 2)));
				if (SizeSquared < SleepSpeed * SleepSpeed)
				{
					Velocity = _mm_setzero_ps();
				}
				_mm_storeu_ps(&Vel[Particle].X, Velocity);
				_mm_storeu_ps(&Pos[Particle].X, Predicted);
			});
			return;
		}
	}
	const FFleshViews V(P);
	ForEachThread(GroupId, [&](const uint32 Particle)
	{
		const FPBDCharacter* Character = nullptr;
		if (Particle >= P.NumParticles || !V.GetCharacter(P, Particle, Character) || !IsSimulated(P, *Character) || !(P.Dt > 0.f))
		{
			return;
		}
		const FVector3f Position = XYZ(V.Pos.Load(Particle));
		const FVector3f Predicted = XYZ(V.Pred.Load(Particle));
		FVector3f Velocity = (Predicted - Position) / P.Dt;
		// Slow particles sleep, so resting flesh does not creep.
		if (Velocity.SizeSquared() < P.SleepSpeed * P.SleepSpeed)
		{
			Velocity = FVector3f(0.f, 0.f, 0.f);
		}
		V.Vel.Store(Particle, FVector4f(Velocity, 0.f));
		V.Pos.Store(Particle, FVector4f(Predicted, 0.f));
	});
}
