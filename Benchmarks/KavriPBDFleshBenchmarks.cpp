// The flesh solve's costs against the plain work they stand for: one flesh substep of 4096
// particles in clusters of eight against a scalar loop of the same skinning and shape-matching
// math over plain arrays, and the persistent bytes per flesh particle against the element sizes
// of the per-particle buffers. The task scheduler is not started, so every pass runs on the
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

	FKavriPBDFleshUpload MakeUpload()
	{
		FKavriPBDFleshUpload Upload;
		for (int32 Particle = 0; Particle < NumParticles; ++Particle)
		{
			Upload.FleshRest.Add(FVector4f(RestPosition(Particle), 0.3f));
			Upload.FleshSkinIdx.Add(FUintVector4(0, 0, 0, 0));
			Upload.FleshSkinW.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
			Upload.FleshParams.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.FleshParams2.Add(FVector4f(0.f, 0.f, 0.f, 0.f));
			Upload.FleshInfo.Add(0u);
			Upload.FleshIgnore.Add(FUintVector4(~0u, ~0u, ~0u, ~0u));
			Upload.FleshPCStart.Add(uint32(Particle));
			Upload.FleshPCCount.Add(1u);
			Upload.FleshPCList.Add(uint32(Particle / PerCluster));
		}
		for (int32 Cluster = 0; Cluster < NumClusters; ++Cluster)
		{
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
		Input.FleshIterations = Iterations;
		Input.bGlobalDistanceFieldCollision = 0;
		Input.Materials.Init(FPBDFluidMaterial(), 8);
		FPBDCharacter& Character = Input.Characters.AddDefaulted_GetRef();
		Character.ParticleCount = NumParticles;
		Character.ClusterCount = NumClusters;
		Character.BoneStart = 1;
		Character.FleshIterations = Iterations;
		Character.Flags = 13;
		Input.Bones.AddDefaulted();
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
		Config.FleshGridCells = 4 * NumParticles;
		return Config;
	}

	// One flesh substep: skin targets, cluster rest, predict, the flesh grid, three iterations of
	// cluster fit, shape match and constraints, velocity, the target and final fits.
	void BM_FleshSubstep(benchmark::State& State)
	{
		FKavriPBDGpuSolver Solver(MakeConfig());
		const FKavriPBDStepInput Input = MakeInput();
		{
			FRDGBuilder GraphBuilder(CmdList());
			Solver.EnsureBuffers(GraphBuilder);
			Solver.UploadFleshAssets(GraphBuilder, MakeUpload());
			Solver.UploadFrame(GraphBuilder, Input);
			Solver.StepFlesh(GraphBuilder, Input, 0);
			GraphBuilder.Execute();
		}
		Solver.bFleshResetPending = false;
		for (auto _ : State)
		{
			FRDGBuilder GraphBuilder(CmdList());
			Solver.UploadFrame(GraphBuilder, Input);
			Solver.StepFlesh(GraphBuilder, Input, 1);
			GraphBuilder.Execute();
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_FleshSubstep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// The reference: a plain scalar loop of the same skinning, cluster fit (centroid, covariance and
	// the same quaternion polar iteration), shape matching with pinning, velocity and the two final
	// fits over arrays. It leaves out the grid sort and the contact pass, so it is a floor.
	struct FReferenceFlesh
	{
		std::vector<FVector3f> Rest, Target, Pos, Vel, Pred;
		std::vector<FVector3f> RestCentroid, Centroid;
		std::vector<FQuat4f> Rotation;
	};

	FQuat4f ReferenceRotation(const FVector3f Columns[3])
	{
		FQuat4f Q = FQuat4f::Identity;
		for (int32 Iteration = 0; Iteration < 12; ++Iteration)
		{
			const FVector3f X = Q.RotateVector(FVector3f(1.f, 0.f, 0.f));
			const FVector3f Y = Q.RotateVector(FVector3f(0.f, 1.f, 0.f));
			const FVector3f Z = Q.RotateVector(FVector3f(0.f, 0.f, 1.f));
			const FVector3f Omega = X.Cross(Columns[0]) + Y.Cross(Columns[1]) + Z.Cross(Columns[2]);
			const FVector3f W = Omega / (std::fabs(X.Dot(Columns[0]) + Y.Dot(Columns[1]) + Z.Dot(Columns[2])) + 1e-9f);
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
			for (int32 P = 0; P < NumParticles; ++P)
			{
				F.Target[P] = F.Rest[P] + Bone;
			}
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
				F.Vel[P] = (F.Vel[P] + Gravity * Dt) * (1.f - 3.f * Dt);
				F.Pred[P] = F.Pos[P] + F.Vel[P] * Dt;
			}
			for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
			{
				ReferenceFit(F, F.Pred);
				for (int32 P = 0; P < NumParticles; ++P)
				{
					const int32 Cluster = P / PerCluster;
					const FVector3f Goal = F.Rotation[Cluster].RotateVector(F.Rest[P] - F.RestCentroid[Cluster]) + F.Centroid[Cluster];
					FVector3f X = F.Pred[P] + (Goal - F.Pred[P]);
					X += (F.Target[P] - X) * 0.1f;
					F.Pred[P] = X;
				}
			}
			for (int32 P = 0; P < NumParticles; ++P)
			{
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

	// Bytes the persistent buffers indexed by flesh particle hold per particle of a full upload,
	// against the 200 bytes of their per-particle elements: five float4 state buffers, nine asset
	// buffers (six float4 or uint4, three of 32 bits) and the grid's three 32-bit item buffers.
	void BM_PersistentBytesPerFleshParticle(benchmark::State& State)
	{
		FKavriPBDSolverConfig Config;
		FKavriPBDGpuSolver Solver(Config);
		FKavriPBDFleshUpload Upload;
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
		for (const FKavriPBDPooledBuffer* Slot : {&Solver.FleshPos, &Solver.FleshVel, &Solver.FleshPred, &Solver.FleshMorphedRest, &Solver.FleshTarget, &Solver.FleshRest,
				 &Solver.FleshSkinIdx, &Solver.FleshSkinW, &Solver.FleshParams, &Solver.FleshParams2, &Solver.FleshInfo, &Solver.FleshIgnore, &Solver.FleshPCStart,
				 &Solver.FleshPCCount, &Solver.FleshGrid.ItemHash, &Solver.FleshGrid.ItemRank, &Solver.FleshGrid.Sorted, &Solver.FleshGrid.CellCount,
				 &Solver.FleshGrid.CellStart, &Solver.FleshGrid.BlockSums, &Solver.FleshGrid.BlockSumsScanned, &Solver.FleshGrid.Scratch})
		{
			Bytes += Slot->Pooled ? Slot->Pooled->GetSize() : 0;
		}
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Bytes);
		}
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
