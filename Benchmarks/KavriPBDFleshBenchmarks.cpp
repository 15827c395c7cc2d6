// The flesh solve's costs against the plain work they stand for: one flesh substep of 4096
// particles in clusters of eight against a scalar loop of the same skinning and shape-matching
// math over plain arrays (a floor) and against the whole chain as plain loops, and the
// persistent bytes per flesh particle against the element sizes of the per-particle buffers. The task scheduler is not started, so every pass runs on the
// calling thread: the rates are per core.

#include "RenderGraphUtils.h"
#include "RHICommandList.h"
#include "Solver/KavriPBDGpuSolver.h"

#include "GameThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
	constexpr int32 NumParticles = 4096;
	// NumParticles has to stay a multiple of this. With 4100 particles the division below would
	// still give 512 clusters, while particle 4096 would be listed under cluster 512, one past the
	// last.
	constexpr int32 PerCluster = 8;
	constexpr int32 NumClusters = NumParticles / PerCluster;
	constexpr int32 Iterations = 3;
	constexpr float Dt = 1.f / 60.f;

	FRHICommandListImmediate& CmdList()
	{
		return FRHICommandListExecutor::GetImmediateCommandList();
	}

	FVector3f RestPosition(const int32 Particle)
	{
		// 16 x 16 x 16 at 2 cm, so a particle's contact search finds few others.
		return FVector3f(float(Particle % 16) * 2.f, float((Particle / 16) % 16) * 2.f, float(Particle / 256) * 2.f);
	}

	// Builds both directions of the particle-to-cluster relation. They have to agree: a cluster is
	// fitted through ClusterPList, and its transform is read back through FleshPCList.
	FKavriPBDFleshUpload MakeUpload()
	{
		FKavriPBDFleshUpload Upload;
		for (int32 Particle = 0; Particle < NumParticles; ++Particle)
		{
			Upload.FleshRest.Add(FVector4f(RestPosition(Particle), 0.3f));
			Upload.FleshSkinIdx.Add(FUintVector4(0, 0, 0, 0));
			// The whole weight sits on the first influence. The other three repeat bone index 0
			// with weight 0, so they add nothing.
			Upload.FleshSkinW.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
			// Zero selects the fallbacks in the faithful loop below: stiffness 1, pinning 0.1 and
			// no offset cap.
			Upload.FleshParams.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.FleshParams2.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.FleshInfo.Add(0u);
			Upload.FleshIgnore.Add(FUintVector4(~0u, ~0u, ~0u, ~0u));
			// Each particle has one list entry, stored at its own index, so the start is the index
			// itself. Particle 4095 points at entry 4095, which names cluster 511.
			Upload.FleshPCStart.Add(uint32(Particle));
			Upload.FleshPCCount.Add(1u);
			Upload.FleshPCList.Add(uint32(Particle / PerCluster));
		}
		for (int32 Cluster = 0; Cluster < NumClusters; ++Cluster)
		{
			// Cluster 3 starts at entry 24 and lists particles 24 to 31, the same particles whose
			// index divided by 8 gives 3.
			Upload.ClusterPStart.Add(uint32(Cluster * PerCluster));
			Upload.ClusterPCount.Add(uint32(PerCluster));
			for (int32 Particle = 0; Particle < PerCluster; ++Particle)
			{
				Upload.ClusterPList.Add(uint32(Cluster * PerCluster + Particle));
			}
			Upload.ClusterParams.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.ClusterParams2.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
		}
		Upload.NumFleshParticles = NumParticles;
		Upload.NumClusters = NumClusters;
		return Upload;
	}

	// One simulated character whose bone has moved 1 cm, so every substep has work to do.
	FKavriPBDStepInput MakeInput()
	{
		FKavriPBDStepInput Input;
		Input.NumSubsteps = 1;
		Input.SubstepDeltaTime = Dt;
		// The step and the character both carry the count that the reference loops take straight
		// from the constant, so all three benchmarks do the same number of rounds.
		Input.FleshIterations = Iterations;
		Input.bGlobalDistanceFieldCollision = 0;
		Input.Materials.Init(FPBDFluidMaterial(), 8);
		FPBDCharacter& Character = Input.Characters.AddDefaulted_GetRef();
		Character.ParticleCount = NumParticles;
		Character.ClusterCount = NumClusters;
		// Skin indices are relative to this start, so index 0 in the upload means Bones[1], the
		// entry that is shifted below.
		Character.BoneStart = 1;
		Character.FleshIterations = Iterations;
		Character.Flags = 13;
		Input.Bones.AddDefaulted();
		// The fourth element of a row is its translation, so this moves the bone 1 cm along x.
		Input.Bones.AddDefaulted_GetRef().R0[3] = 1.f;
		return Input;
	}

	FKavriPBDSolverConfig MakeConfig()
	{
		FKavriPBDSolverConfig Config;
		Config.MaxFluidParticles = 1024;
		Config.FluidGridCells = 1024;
		Config.MaxFleshParticles = NumParticles;
		Config.MaxClusters = NumClusters;
		// The faithful loop sizes its cell arrays from this and masks hashes with the size minus
		// one, which needs a power of two: 4 * 4096 = 16384.
		Config.FleshGridCells = 4 * NumParticles;
		return Config;
	}

	// One flesh substep: skin targets, cluster rest, predict, the flesh grid, three iterations of
	// cluster fit, shape match and constraints, velocity, the target and final fits.
	void BM_FleshSubstep(benchmark::State& State)
	{
		// The solver lives across all iterations, so each timed substep continues from the state
		// the previous one left.
		FKavriPBDGpuSolver Solver(MakeConfig());
		const FKavriPBDStepInput Input = MakeInput();
		{
			// This first graph creates the buffers, uploads the assets and runs one substep
			// outside the timed loop, so that none of the one-off work is counted.
			FRDGBuilder GraphBuilder(CmdList());
			Solver.EnsureBuffers(GraphBuilder);
			Solver.UploadFleshAssets(GraphBuilder, MakeUpload());
			Solver.UploadFrame(GraphBuilder, Input);
			Solver.StepFlesh(GraphBuilder, Input, 0);
			GraphBuilder.Execute();
		}
		// Cleared by hand once the first graph has executed, so that the timed substeps start with
		// no reset pending.
		Solver.bFleshResetPending = false;
		for (auto _ : State)
		{
			// A graph builder can be executed once, so each iteration makes its own. The time
			// therefore includes the frame upload and the graph's set-up as well as the passes.
			FRDGBuilder GraphBuilder(CmdList());
			Solver.UploadFrame(GraphBuilder, Input);
			Solver.StepFlesh(GraphBuilder, Input, 1);
			GraphBuilder.Execute();
		}
		// Items are particles, so the reported rate is particles stepped per second and compares
		// directly with both references.
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_FleshSubstep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// A plain scalar loop of the same skinning, cluster fit (centroid,
	// covariance and the same quaternion polar iteration), shape matching with pinning, velocity
	// and the two final fits over arrays. It leaves out the grid sort, the contact pass, the
	// adjacency lists and the per-particle parameters, so it is a floor; the faithful reference
	// below does all of them.
	struct FReferenceFlesh
	{
		// Pos holds the positions at the start of a substep and Pred the ones being solved.
		// Velocity comes from their difference, so Pos must stay untouched until the solve ends.
		std::vector<FVector3f> Rest, Target, Pos, Vel, Pred;
		std::vector<FVector3f> RestCentroid, Centroid;
		std::vector<FQuat4f> Rotation;
	};

	// Finds the rotation closest to the covariance by turning Q, step by step, until its axes line
	// up with the columns. If the columns are all zero, Omega is zero too and the identity is
	// returned, so a degenerate cluster keeps its rest orientation.
	FQuat4f ReferenceRotation(const FVector3f Columns[3])
	{
		FQuat4f Q = FQuat4f::Identity;
		for (int32 Iteration = 0; Iteration < 12; ++Iteration)
		{
			const FVector3f X = Q.RotateVector(FVector3f(1.f, 0.f, 0.f));
			const FVector3f Y = Q.RotateVector(FVector3f(0.f, 1.f, 0.f));
			const FVector3f Z = Q.RotateVector(FVector3f(0.f, 0.f, 1.f));
			const FVector3f Omega = X.Cross(Columns[0]) + Y.Cross(Columns[1]) + Z.Cross(Columns[2]);
			// The small term keeps the division finite when the axes and columns have no overlap.
			const FVector3f W = Omega / (std::fabs(X.Dot(Columns[0]) + Y.Dot(Columns[1]) + Z.Dot(Columns[2])) + 1e-9f);
			const float Angle = W.Size();
			// A symmetric covariance, such as that of a cluster that has merely been translated,
			// gives no turn at the identity and leaves here in the first round. The test also
			// guards the division by Angle below.
			if (Angle < 1e-9f)
			{
				break;
			}
			Q = FQuat4f(W / Angle, Angle) * Q;
			// Repeated products drift from unit length through rounding, and RotateVector expects
			// a unit quaternion.
			Q.Normalize();
		}
		return Q;
	}

	// Reads Rest and RestCentroid, so the rest centroids must be up to date before the call. Each
	// call overwrites Centroid and Rotation, so they describe just the last set of positions
	// passed in.
	void ReferenceFit(FReferenceFlesh& F, const std::vector<FVector3f>& Positions)
	{
		for (int32 Cluster = 0; Cluster < NumClusters; ++Cluster)
		{
			FVector3f C(0.f, 0.f, 0.f);
			for (int32 I = 0; I < PerCluster; ++I)
			{
				C += Positions[Cluster * PerCluster + I];
			}
			C /= float(PerCluster);
			FVector3f Columns[3] = {FVector3f(0.f), FVector3f(0.f), FVector3f(0.f)};
			for (int32 I = 0; I < PerCluster; ++I)
			{
				const int32 P = Cluster * PerCluster + I;
				const FVector3f D = Positions[P] - C;
				const FVector3f Q = F.Rest[P] - F.RestCentroid[Cluster];
				// Column j sums the posed offset times component j of the rest offset. For an
				// undeformed cluster the x offsets run from -7 to 7 in steps of 2, so the first
				// column is (168, 0, 0) and the other two are zero.
				Columns[0] += D * Q.X;
				Columns[1] += D * Q.Y;
				Columns[2] += D * Q.Z;
			}
			F.Centroid[Cluster] = C;
			F.Rotation[Cluster] = ReferenceRotation(Columns);
		}
	}

	void BM_FleshShapeMatchReference(benchmark::State& State)
	{
		FReferenceFlesh F;
		for (int32 Particle = 0; Particle < NumParticles; ++Particle)
		{
			F.Rest.push_back(RestPosition(Particle));
		}
		F.Target = F.Pos = F.Pred = F.Rest;
		F.Vel.assign(NumParticles, FVector3f(0.f));
		F.RestCentroid.assign(NumClusters, FVector3f(0.f));
		F.Centroid.assign(NumClusters, FVector3f(0.f));
		F.Rotation.assign(NumClusters, FQuat4f::Identity);
		const FVector3f Bone(1.f, 0.f, 0.f);
		const FVector3f Gravity(0.f, 0.f, -980.f);
		for (auto _ : State)
		{
			// One bone with weight 1 and no rotation reduces skinning to an addition.
			for (int32 P = 0; P < NumParticles; ++P)
			{
				F.Target[P] = F.Rest[P] + Bone;
			}
			// The rest shape does not change here, but the centroids are formed again in every
			// iteration because the substep being compared includes that work.
			for (int32 Cluster = 0; Cluster < NumClusters; ++Cluster)
			{
				FVector3f C(0.f);
				for (int32 I = 0; I < PerCluster; ++I)
				{
					C += F.Rest[Cluster * PerCluster + I];
				}
				F.RestCentroid[Cluster] = C / float(PerCluster);
			}
			for (int32 P = 0; P < NumParticles; ++P)
			{
				// From rest the first substep gives 980 / 60 = 16.33 cm/s downwards, damped by 1 -
				// 3 / 60 = 0.95 to 15.52 cm/s, which moves the prediction by about 0.26 cm.
				F.Vel[P] = (F.Vel[P] + Gravity * Dt) * (1.f - 3.f * Dt);
				F.Pred[P] = F.Pos[P] + F.Vel[P] * Dt;
			}
			for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
			{
				// The fit finishes for all clusters before any particle moves, so every goal in
				// this round comes from the same set of predictions.
				ReferenceFit(F, F.Pred);
				for (int32 P = 0; P < NumParticles; ++P)
				{
					const int32 Cluster = P / PerCluster;
					const FVector3f Goal = F.Rotation[Cluster].RotateVector(F.Rest[P] - F.RestCentroid[Cluster]) + F.Centroid[Cluster];
					// Full stiffness, so X ends at the goal; the blend is written out to keep the
					// arithmetic of a stiffness-weighted step.
					FVector3f X = F.Pred[P] + (Goal - F.Pred[P]);
					// Each round closes a tenth of the remaining gap to the skin target. Three
					// rounds leave 0.9 cubed, or 0.729, of an offset shared by the whole cluster.
					X += (F.Target[P] - X) * 0.1f;
					F.Pred[P] = X;
				}
			}
			for (int32 P = 0; P < NumParticles; ++P)
			{
				// Velocity is taken from the distance actually covered, so it includes the
				// corrections from shape matching and pinning. It must be computed before Pos is
				// overwritten.
				F.Vel[P] = (F.Pred[P] - F.Pos[P]) / Dt;
				F.Pos[P] = F.Pred[P];
			}
			ReferenceFit(F, F.Target);
			ReferenceFit(F, F.Pos);
			benchmark::DoNotOptimize(F.Pos.data());
			benchmark::DoNotOptimize(F.Rotation.data());
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_FleshShapeMatchReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// The faithful reference: the substep's whole chain as plain loops over the uploaded arrays,
	// with the same lists, parameters and guards: morphed skin targets with normalised weights,
	// cluster rest, prediction with sag and damping, the grid's counting sort (clear, count,
	// scan, scatter), three rounds of cluster fit, shape match through the particle-to-cluster
	// lists with stiffness, pinning, softness and the offset cap, and the contact checks (this
	// character has no colliders or neighbours, so they find nothing, as the solver's do), then
	// velocity with sleep and the target and final fits.
	struct FFaithfulFlesh
	{
		FKavriPBDFleshUpload Upload;
		FPBDCharacter Character;
		FPBDBone Bone;
		// ClusterXform holds six rows per cluster and ClusterState four, matching the strides
		// passed to FaithfulFit. The other arrays have one element per particle or per cluster.
		std::vector<FVector4f> Pos, Vel, Pred, MorphedRest, Target, ClusterRest, ClusterXform, ClusterState;
		std::vector<uint32> CellCount, CellStart, ItemHash, ItemRank, Sorted;
	};

	FVector3f FaithfulXYZ(const FVector4f& V)
	{
		return FVector3f(V.X, V.Y, V.Z);
	}

	// Fits each cluster and writes a rest-to-posed transform as three rows, followed by the
	// centroid with the number of particles used. Out needs room for Stride rows per cluster, and
	// Stride must be at least 4. MorphedRest and ClusterRest must already be filled in for this
	// substep.
	void FaithfulFit(FFaithfulFlesh& F, const std::vector<FVector4f>& Positions, FVector4f* Out, const uint32 Stride)
	{
		const FKavriPBDFleshUpload& U = F.Upload;
		for (int32 Cluster = 0; Cluster < U.NumClusters; ++Cluster)
		{
			const uint32 Start = U.ClusterPStart[Cluster];
			const uint32 Count = U.ClusterPCount[Cluster];
			const FVector3f RestCentroid = FaithfulXYZ(F.ClusterRest[Cluster]);
			FVector3f Centroid(0.f, 0.f, 0.f);
			uint32 Used = 0;
			for (uint32 Entry = 0; Entry < Count; ++Entry)
			{
				const uint32 Particle = U.ClusterPList[Start + Entry];
				// The same test stands in both loops, so that the centroid and the covariance
				// cover the same particles.
				if (Particle < Positions.size())
				{
					Centroid += FaithfulXYZ(Positions[Particle]);
					++Used;
				}
			}
			// With no usable particle the centroid falls back to the rest centroid. The covariance
			// then stays zero and the rotation is the identity, so the cluster's transform leaves
			// rest points where they are.
			Centroid = Used > 0 ? Centroid / float(Used) : RestCentroid;
			FVector3f Columns[3] = {FVector3f(0.f), FVector3f(0.f), FVector3f(0.f)};
			for (uint32 Entry = 0; Entry < Count; ++Entry)
			{
				const uint32 Particle = U.ClusterPList[Start + Entry];
				if (Particle < Positions.size())
				{
					const FVector3f D = FaithfulXYZ(Positions[Particle]) - Centroid;
					const FVector3f Q = FaithfulXYZ(F.MorphedRest[Particle]) - RestCentroid;
					Columns[0] += D * Q.X;
					Columns[1] += D * Q.Y;
					Columns[2] += D * Q.Z;
				}
			}
			const FQuat4f Rotation = ReferenceRotation(Columns);
			const FVector3f AxisX = Rotation.RotateVector(FVector3f(1.f, 0.f, 0.f));
			const FVector3f AxisY = Rotation.RotateVector(FVector3f(0.f, 1.f, 0.f));
			const FVector3f AxisZ = Rotation.RotateVector(FVector3f(0.f, 0.f, 1.f));
			// Folds the rest centroid into the translation, so that a rest point needs one matrix
			// product and no subtraction. If the centroid moves from (7, 0, 0) to (8, 0, 0)
			// without turning, the translation is (1, 0, 0) and a rest x of 4 becomes 5.
			const FVector3f Translation = Centroid - (AxisX * RestCentroid.X + AxisY * RestCentroid.Y + AxisZ * RestCentroid.Z);
			FVector4f* Rows = Out + Cluster * Stride;
			// The rotated axes are the matrix's columns, so each row gathers one component from
			// all three.
			Rows[0] = FVector4f(AxisX.X, AxisY.X, AxisZ.X, Translation.X);
			Rows[1] = FVector4f(AxisX.Y, AxisY.Y, AxisZ.Y, Translation.Y);
			Rows[2] = FVector4f(AxisX.Z, AxisY.Z, AxisZ.Z, Translation.Z);
			Rows[3] = FVector4f(Centroid.X, Centroid.Y, Centroid.Z, float(Used));
			// The shape match reads the first three rows; these two are cleared to complete the
			// six-row record.
			if (Stride == 6)
			{
				Rows[4] = FVector4f(0.f, 0.f, 0.f, 0.f);
				Rows[5] = FVector4f(0.f, 0.f, 0.f, 0.f);
			}
		}
	}

	FVector3f FaithfulTransform(const FPBDBone& Bone, const FVector3f& P)
	{
		return FVector3f(Bone.R0[0] * P.X + Bone.R0[1] * P.Y + Bone.R0[2] * P.Z + Bone.R0[3], Bone.R1[0] * P.X + Bone.R1[1] * P.Y + Bone.R1[2] * P.Z + Bone.R1[3],
			Bone.R2[0] * P.X + Bone.R2[1] * P.Y + Bone.R2[2] * P.Z + Bone.R2[3]);
	}

	// Maps a position to a grid cell and the cell to a bucket. Different cells can share a bucket.
	// With 16384 buckets, cell (1, 0, 0) goes to 73856093 & 16383 = 13405.
	uint32 FaithfulCellHash(const FVector3f& Position, const float InvCellSize, const uint32 HashMask)
	{
		auto Axis = [InvCellSize](const float Value)
		{
			// Clamping to plus or minus 2^30 comes before the cast, because converting a float
			// outside the range of int32 is undefined. Floor keeps -0.5 in cell -1 instead of
			// merging it with cell 0.
			return int32(std::floor(FMath::Clamp(Value * InvCellSize, -1073741824.f, 1073741824.f)));
		};
		// The products are unsigned, so they wrap on overflow instead of being undefined.
		return ((uint32(Axis(Position.X)) * 73856093u) ^ (uint32(Axis(Position.Y)) * 19349663u) ^ (uint32(Axis(Position.Z)) * 83492791u)) & HashMask;
	}

	// Advances F by one substep. The stages depend on their order: morphed rest feeds the cluster
	// centroids, those feed the fits, and the fits feed the particle goals.
	void FaithfulSubstep(FFaithfulFlesh& F, const FKavriPBDStepInput& Input)
	{
		const FKavriPBDFleshUpload& U = F.Upload;
		const FPBDCharacter& C = F.Character;
		const int32 P = U.NumFleshParticles;
		const float Dt = Input.SubstepDeltaTime;
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			FVector3f Rest = FaithfulXYZ(U.FleshRest[Particle]);
			for (int32 Morph = 0; Morph < C.MorphCount; ++Morph)
			{
				// Deltas are grouped by particle: with two morphs, particle 3 uses offsets 6 and 7
				// from the character's start.
				Rest += FaithfulXYZ(U.FleshMorphDeltas[C.MorphDeltaStart + Particle * C.MorphCount + Morph]);
			}
			F.MorphedRest[Particle] = FVector4f(Rest, 0.f);
			const FUintVector4 Bones = U.FleshSkinIdx[Particle];
			const FVector4f Weights = U.FleshSkinW[Particle];
			const uint32 Indices[4] = {Bones.X, Bones.Y, Bones.Z, Bones.W};
			const float W[4] = {Weights.X, Weights.Y, Weights.Z, Weights.W};
			FVector3f Target(0.f, 0.f, 0.f);
			float Total = 0.f;
			for (int32 Influence = 0; Influence < 4; ++Influence)
			{
				// One bone is held, so influences on any other index are left out and their weight
				// stays out of Total.
				if (W[Influence] != 0.f && Indices[Influence] == 0)
				{
					Target += FaithfulTransform(F.Bone, Rest) * W[Influence];
					Total += W[Influence];
				}
			}
			// Dividing by the weight used restores a full transform: a lone weight of 0.5 gives
			// half the position, divided by 0.5. With practically no weight the target falls back
			// to the rest position.
			F.Target[Particle] = FVector4f(Total > 1e-6f ? Target / Total : Rest, 1.f);
		}
		for (int32 Cluster = 0; Cluster < U.NumClusters; ++Cluster)
		{
			FVector3f Centroid(0.f, 0.f, 0.f);
			uint32 Used = 0;
			for (uint32 Entry = 0; Entry < U.ClusterPCount[Cluster]; ++Entry)
			{
				Centroid += FaithfulXYZ(F.MorphedRest[U.ClusterPList[U.ClusterPStart[Cluster] + Entry]]);
				++Used;
			}
			F.ClusterRest[Cluster] = FVector4f(Used > 0 ? Centroid / float(Used) : Centroid, float(Used));
		}
		// The floor of zero keeps strong damping from reversing the velocity: a combined damping
		// of 120 at 1/60 s would otherwise give a factor of -1.
		const float Damping = FMath::Max(0.f, 1.f - Input.FleshDamping * C.DampingScale * Dt);
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			const FVector3f Position = FaithfulXYZ(F.Pos[Particle]);
			const float Sag = U.FleshParams2[Particle].X;
			// Sag raises the particle's own gravity, so 0.5 means one and a half times the
			// character's pull.
			const FVector3f Velocity = (FaithfulXYZ(F.Vel[Particle]) + Input.Gravity * (C.GravityScale * (1.f + Sag)) * Dt) * Damping;
			F.Vel[Particle] = FVector4f(Velocity, 0.f);
			F.Pred[Particle] = FVector4f(Position + Velocity * Dt, 0.f);
		}
		const float InvCellSize = 1.f / Input.FleshCellSize;
		const uint32 HashMask = uint32(F.CellCount.size()) - 1;
		std::fill(F.CellCount.begin(), F.CellCount.end(), 0u);
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			const uint32 Hash = FaithfulCellHash(FaithfulXYZ(F.Pred[Particle]), InvCellSize, HashMask);
			F.ItemHash[Particle] = Hash;
			// The count before the increment is the particle's rank within its bucket, so
			// particles that share a bucket get distinct slots in index order.
			F.ItemRank[Particle] = F.CellCount[Hash]++;
		}
		uint32 Sum = 0;
		for (size_t Cell = 0; Cell < F.CellCount.size(); ++Cell)
		{
			// Exclusive running sum: counts of 2, 0 and 3 give starts of 0, 2 and 2.
			F.CellStart[Cell] = Sum;
			Sum += F.CellCount[Cell];
		}
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			// If particles 5 and 9 share a bucket that starts at 40, their ranks 0 and 1 put them
			// in slots 40 and 41.
			F.Sorted[F.CellStart[F.ItemHash[Particle]] + F.ItemRank[Particle]] = uint32(Particle);
		}
		for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
		{
			FaithfulFit(F, F.Pred, F.ClusterXform.data(), 6);
			for (int32 Particle = 0; Particle < P; ++Particle)
			{
				const FVector3f Rest = FaithfulXYZ(F.MorphedRest[Particle]);
				FVector3f Position = FaithfulXYZ(F.Pred[Particle]);
				const FVector4f Params = U.FleshParams[Particle];
				FVector3f Goal(0.f, 0.f, 0.f);
				float GoalWeight = 0.f;
				for (uint32 Entry = 0; Entry < U.FleshPCCount[Particle]; ++Entry)
				{
					const uint32 Cluster = U.FleshPCList[U.FleshPCStart[Particle] + Entry];
					const FVector4f* Rows = &F.ClusterXform[Cluster * 6];
					// A weight of zero or less counts as 1, so the zeros in the upload still give
					// every cluster a say.
					const float Weight = U.ClusterParams[Cluster].X > 0.f ? U.ClusterParams[Cluster].X : 1.f;
					Goal += FVector3f(Rows[0].X * Rest.X + Rows[0].Y * Rest.Y + Rows[0].Z * Rest.Z + Rows[0].W, Rows[1].X * Rest.X + Rows[1].Y * Rest.Y + Rows[1].Z * Rest.Z + Rows[1].W,
								Rows[2].X * Rest.X + Rows[2].Y * Rest.Y + Rows[2].Z * Rest.Z + Rows[2].W)
						* Weight;
					GoalWeight += Weight;
				}
				// A particle that belongs to no cluster has no goal; skipping it avoids dividing
				// zero by zero.
				if (GoalWeight > 0.f)
				{
					// A zero parameter means the default of 1, not a loose particle. The clamp
					// stops a large scale from overshooting the goal: 0.5 with a scale of 3 gives
					// 1, not 1.5.
					const float Stiffness = FMath::Clamp((Params.Y > 0.f ? Params.Y : 1.f) * C.StiffnessScale, 0.f, 1.f);
					Position += (Goal / GoalWeight - Position) * Stiffness;
				}
				const FVector3f Target = FaithfulXYZ(F.Target[Particle]);
				const float Softness = FMath::Clamp(U.FleshParams2[Particle].Y, 0.f, 1.f);
				// Softness weakens the pin: 0.25 turns the default 0.1 into 0.075 at scale 1, and
				// a softness of 1 removes it.
				const float Pin = FMath::Clamp((Params.X > 0.f ? Params.X : 0.1f) * C.PinningScale * (1.f - Softness), 0.f, 1.f);
				Position += (Target - Position) * Pin;
				if (Params.Z > 0.f)
				{
					const FVector3f Offset = Position - Target;
					const float Length = Offset.Size();
					// Runs after pinning so that the cap holds for the round's final position.
					// With a cap of 2 cm, an offset of 5 cm is scaled by 0.4. Length exceeds a
					// positive cap here, so the division cannot be by zero.
					if (Length > Params.Z)
					{
						Position = Target + Offset * (Params.Z / Length);
					}
				}
				// Writing in place is fine because a particle reads its own prediction and the
				// finished cluster transforms, not other particles' predictions.
				F.Pred[Particle] = FVector4f(Position, 0.f);
			}
			for (int32 Particle = 0; Particle < P; ++Particle)
			{
				bool bHasNeighbour = false;
				for (int32 Neighbour = 0; Neighbour < 4; ++Neighbour)
				{
					bHasNeighbour |= C.NeighbourColliderCount[Neighbour] > 0;
				}
				if (Input.Colliders.IsEmpty() && C.ColliderCount <= 0 && !bHasNeighbour && Input.bGlobalDistanceFieldCollision == 0)
				{
					continue;
				}
				// Gives the loop an effect the compiler has to preserve, so that the checks above
				// are not removed as dead code.
				benchmark::DoNotOptimize(F.Pred[Particle]);
			}
		}
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			const FVector3f Position = FaithfulXYZ(F.Pos[Particle]);
			const FVector3f Predicted = FaithfulXYZ(F.Pred[Particle]);
			FVector3f Velocity = (Predicted - Position) / Dt;
			// Compares squares to avoid a root. Sleep clears the velocity alone; the position
			// below still takes the solved value.
			if (Velocity.SizeSquared() < Input.FleshSleepSpeed * Input.FleshSleepSpeed)
			{
				Velocity = FVector3f(0.f, 0.f, 0.f);
			}
			F.Vel[Particle] = FVector4f(Velocity, 0.f);
			F.Pos[Particle] = FVector4f(Predicted, 0.f);
		}
		// The target fit goes to its own array, while the fit of the final positions replaces the
		// transforms of the last solve round. The latter has to follow the loop above, which
		// updates Pos.
		FaithfulFit(F, F.Target, F.ClusterState.data(), 4);
		FaithfulFit(F, F.Pos, F.ClusterXform.data(), 6);
	}

	void BM_FleshSubstepFaithfulReference(benchmark::State& State)
	{
		const FKavriPBDStepInput Input = MakeInput();
		FFaithfulFlesh F;
		F.Upload = MakeUpload();
		F.Character = Input.Characters[0];
		// Entry 1 is the character's BoneStart plus the skin index 0 that every particle uses.
		F.Bone = Input.Bones[1];
		for (int32 Particle = 0; Particle < NumParticles; ++Particle)
		{
			// Particles start at rest while their targets lie 1 cm away, and the state then
			// carries over from one iteration to the next.
			F.Pos.push_back(FVector4f(RestPosition(Particle), 0.f));
		}
		F.Vel.assign(NumParticles, FVector4f(0.f, 0.f, 0.f, 0.f));
		// These copies also size the arrays, which the substep writes by index without growing
		// them.
		F.Pred = F.MorphedRest = F.Target = F.Pos;
		F.ClusterRest.assign(NumClusters, FVector4f(0.f, 0.f, 0.f, 0.f));
		F.ClusterXform.assign(NumClusters * 6, FVector4f(0.f, 0.f, 0.f, 0.f));
		F.ClusterState.assign(NumClusters * 4, FVector4f(0.f, 0.f, 0.f, 0.f));
		const FKavriPBDSolverConfig Config = MakeConfig();
		F.CellCount.assign(Config.FleshGridCells, 0u);
		F.CellStart.assign(Config.FleshGridCells, 0u);
		F.ItemHash.assign(NumParticles, 0u);
		F.ItemRank.assign(NumParticles, 0u);
		F.Sorted.assign(NumParticles, 0u);
		for (auto _ : State)
		{
			FaithfulSubstep(F, Input);
			benchmark::DoNotOptimize(F.Pos.data());
			benchmark::DoNotOptimize(F.ClusterXform.data());
			// Nothing in the substep reads the sorted list back, so without this the compiler
			// could drop the scatter.
			benchmark::DoNotOptimize(F.Sorted.data());
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_FleshSubstepFaithfulReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// Bytes the persistent buffers indexed by flesh particle hold per particle of a full upload,
	// against the 200 bytes of their per-particle elements: five float4 state buffers, nine asset
	// buffers (six float4 or uint4, three of 32 bits) and the grid's three 32-bit item buffers.
	void BM_PersistentBytesPerFleshParticle(benchmark::State& State)
	{
		FKavriPBDSolverConfig Config;
		FKavriPBDGpuSolver Solver(Config);
		FKavriPBDFleshUpload Upload;
		// Filling the solver to its capacity spreads the fixed cost of the buffers over as many
		// particles as they can hold. The zeroed contents do not matter, since no substep is run.
		const int32 M = Solver.Config.MaxFleshParticles;
		Upload.FleshRest.SetNumZeroed(M);
		Upload.FleshSkinIdx.SetNumZeroed(M);
		Upload.FleshSkinW.SetNumZeroed(M);
		Upload.FleshParams.SetNumZeroed(M);
		Upload.FleshParams2.SetNumZeroed(M);
		Upload.FleshInfo.SetNumZeroed(M);
		Upload.FleshIgnore.SetNumZeroed(M);
		Upload.FleshPCStart.SetNumZeroed(M);
		Upload.FleshPCCount.SetNumZeroed(M);
		Upload.NumFleshParticles = M;
		{
			FRDGBuilder GraphBuilder(CmdList());
			Solver.EnsureBuffers(GraphBuilder);
			Solver.UploadFleshAssets(GraphBuilder, Upload);
			GraphBuilder.Execute();
		}
		uint64 Bytes = 0;
		// The grid's cell, block-sum and scratch buffers are counted here but have no share in
		// ElementBytes, so they push the ratio up.
		for (const FKavriPBDPooledBuffer* Slot : {&Solver.FleshPos, &Solver.FleshVel, &Solver.FleshPred, &Solver.FleshMorphedRest, &Solver.FleshTarget, &Solver.FleshRest,
				 &Solver.FleshSkinIdx, &Solver.FleshSkinW, &Solver.FleshParams, &Solver.FleshParams2, &Solver.FleshInfo, &Solver.FleshIgnore, &Solver.FleshPCStart,
				 &Solver.FleshPCCount, &Solver.FleshGrid.ItemHash, &Solver.FleshGrid.ItemRank, &Solver.FleshGrid.Sorted, &Solver.FleshGrid.CellCount,
				 &Solver.FleshGrid.CellStart, &Solver.FleshGrid.BlockSums, &Solver.FleshGrid.BlockSumsScanned, &Solver.FleshGrid.Scratch})
		{
			// A slot with no pooled buffer counts as zero bytes.
			Bytes += Slot->Pooled ? Slot->Pooled->GetSize() : 0;
		}
		// The sizes are already known; the loop is there because the library requires one, and a
		// single iteration is enough.
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Bytes);
		}
		// 80 bytes of state, 96 of wide asset elements, 12 of narrow ones and 12 of grid items
		// make 200.
		constexpr double ElementBytes = 5 * 16 + 6 * 16 + 3 * 4 + 3 * 4;
		State.counters["BytesPerParticle"] = double(Bytes) / M;
		State.counters["ElementBytes"] = ElementBytes;
		State.counters["Ratio"] = double(Bytes) / M / ElementBytes;
	}
	BENCHMARK(BM_PersistentBytesPerFleshParticle)->Iterations(1);
}

int main(int argc, char** argv)
{
	return RunGameThreadBenchmarks(argc, argv);
}
