#include "Shaders/KavriPBDColliderDistance.h"
#include "Shaders/KavriPBDShaderCommon.h"
#include "Solver/KavriPBDGpuSolver.h"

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
namespace
{
	using namespace KavriPBD;

	constexpr uint32 FlagSimulate = 1u;
	constexpr uint32 FlagReset = 2u;
	constexpr uint32 FlagActive = 4u;
	constexpr int32 PolarIterations = 12;

	struct FFleshViews
	{
		explicit FFleshViews(const FKavriPBDFleshParameters& P)
			: Characters(P.Characters), Colliders(P.Colliders), Bones(P.Bones), MorphWeights(P.MorphWeights), Rest(P.Rest), SkinIdx(P.SkinIdx), SkinW(P.SkinW)
			, Params(P.Params), Params2(P.Params2), Info(P.Info), Ignore(P.Ignore), PCStart(P.PCStart), PCCount(P.PCCount), PCList(P.PCList)
			, MorphDeltas(P.MorphDeltas), CPStart(P.CPStart), CPCount(P.CPCount), CPList(P.CPList), ClusterParams(P.ClusterParams)
			, GridCellStart(P.GridCellStart), GridCellCount(P.GridCellCount), GridSorted(P.GridSorted), Pos(P.Pos), Vel(P.Vel), Pred(P.Pred)
			, MorphedRest(P.MorphedRest), Target(P.Target), ClusterRest(P.ClusterRest), ClusterState(P.ClusterState), ClusterXform(P.ClusterXform)
		{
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

	FVector3f TransformByBone(const FPBDBone& Bone, const FVector3f& P)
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

	// Fits a cluster's rest shape onto positions; Rows receives rows 0-3 of the fit.
	void FitCluster(const FFleshViews& V, const uint32 Cluster, const TRDGBufferView<FVector4f>& Positions, FVector4f Rows[4])
	{
		const uint32 Start = V.CPStart.Load(Cluster);
		const uint32 Count = V.CPCount.Load(Cluster);
		const FVector3f RestCentroid = XYZ(V.ClusterRest.Load(Cluster));
		FVector3f Centroid(0.f, 0.f, 0.f);
		uint32 Used = 0;
		for (uint32 Entry = 0; Entry < Count; ++Entry)
		{
			const uint32 Particle = V.LoadEntry(V.CPList, Start + Entry);
			if (Particle < Positions.Num())
			{
				Centroid += XYZ(Positions.Load(Particle));
				++Used;
			}
		}
		Centroid = Used > 0 ? Centroid / float(Used) : RestCentroid;
		FVector3f Columns[3] = {FVector3f(0.f, 0.f, 0.f), FVector3f(0.f, 0.f, 0.f), FVector3f(0.f, 0.f, 0.f)};
		for (uint32 Entry = 0; Entry < Count; ++Entry)
		{
			const uint32 Particle = V.LoadEntry(V.CPList, Start + Entry);
			if (Particle < Positions.Num())
			{
				const FVector3f D = XYZ(Positions.Load(Particle)) - Centroid;
				const FVector3f Q = XYZ(V.MorphedRest.Load(Particle)) - RestCentroid;
				// Column j of sum(d q^T) is sum(d q_j).
				Columns[0] += D * Q.X;
				Columns[1] += D * Q.Y;
				Columns[2] += D * Q.Z;
			}
		}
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

void FKavriPBDFleshSkinTargetsCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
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

void FKavriPBDFleshClusterRestCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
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
		FVector4f Rows[4];
		FitCluster(V, Cluster, P.FitMode == 2 ? V.Target : (P.FitMode == 1 ? V.Pos : V.Pred), Rows);
		const TRDGBufferView<FVector4f>& Out = P.FitMode == 2 ? V.ClusterState : V.ClusterXform;
		const uint32 Stride = P.FitMode == 2 ? 4u : 6u;
		for (uint32 Row = 0; Row < 4; ++Row)
		{
			Out.Store(Cluster * Stride + Row, Rows[Row]);
		}
		if (Stride == 6u)
		{
			Out.Store(Cluster * 6u + 4u, FVector4f(0.f, 0.f, 0.f, 0.f));
			Out.Store(Cluster * 6u + 5u, FVector4f(0.f, 0.f, 0.f, 0.f));
		}
	});
}

void FKavriPBDFleshShapeMatchCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFleshViews V(P);
	ForEachThread(GroupId, [&](const uint32 Particle)
	{
		const FPBDCharacter* Character = nullptr;
		if (Particle >= P.NumParticles || !V.GetCharacter(P, Particle, Character) || !IsSimulated(P, *Character)
			|| int32(P.Iteration) >= FMath::Max(Character->FleshIterations, 1))
		{
			return;
		}
		const FVector3f Rest = XYZ(V.MorphedRest.Load(Particle));
		FVector3f Position = XYZ(V.Pred.Load(Particle));
		const FVector4f Params = V.Params.Load(Particle);
		FVector3f Goal(0.f, 0.f, 0.f);
		float GoalWeight = 0.f;
		const uint32 Start = V.PCStart.Load(Particle);
		const uint32 Count = V.PCCount.Load(Particle);
		for (uint32 Entry = 0; Entry < Count; ++Entry)
		{
			const uint32 Cluster = V.LoadEntry(V.PCList, Start + Entry);
			if (Cluster >= P.NumClusters)
			{
				continue;
			}
			const FVector4f Rows[3] = {V.ClusterXform.Load(Cluster * 6u), V.ClusterXform.Load(Cluster * 6u + 1u), V.ClusterXform.Load(Cluster * 6u + 2u)};
			const float ClusterWeight = V.ClusterParams.Load(FMath::Min(Cluster, V.ClusterParams.Num() - 1)).X;
			const float Weight = ClusterWeight > 0.f ? ClusterWeight : 1.f;
			Goal += ApplyRows(Rows, Rest) * Weight;
			GoalWeight += Weight;
		}
		if (GoalWeight > 0.f)
		{
			const float Stiffness = FMath::Clamp((Params.Y > 0.f ? Params.Y : 1.f) * Character->StiffnessScale, 0.f, 1.f);
			Position += (Goal / GoalWeight - Position) * Stiffness;
		}
		const FVector3f Target = XYZ(V.Target.Load(Particle));
		const float Softness = FMath::Clamp(V.Params2.Load(FMath::Min(Particle, V.Params2.Num() - 1)).Y, 0.f, 1.f);
		const float Pin = FMath::Clamp((Params.X > 0.f ? Params.X : 0.1f) * Character->PinningScale * (1.f - Softness), 0.f, 1.f);
		Position += (Target - Position) * Pin;
		if (Params.Z > 0.f)
		{
			const FVector3f Offset = Position - Target;
			const float Length = Offset.Size();
			if (Length > Params.Z)
			{
				Position = Target + Offset * (Params.Z / Length);
			}
		}
		V.Pred.Store(Particle, FVector4f(Position, 0.f));
	});
}

void FKavriPBDFleshConstraintsCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFleshViews V(P);
	ForEachThread(GroupId, [&](const uint32 Particle)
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
	});
}

void FKavriPBDFleshVelocityCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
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
