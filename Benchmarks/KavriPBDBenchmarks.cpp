// The fluid solver's costs against the plain work they stand for: one fluid substep of 32768
// particles against a scalar loop of the same density-constraint math over precomputed neighbour
// lists (a floor: it neither sorts nor searches) and against a scalar loop of the substep's own
// work (predict, grid sort, the three iterations and viscosity, each searching 27 cells), the
// grid counting sort against std::sort of (cell, index) pairs. The task scheduler is not started,
// so every pass runs on the calling thread: the rates are per core.

#include "RenderGraphUtils.h"
#include "RHICommandList.h"
#include "Solver/KavriPBDGpuSolver.h"

#include "GameThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
	constexpr int32 Side = 32;
	constexpr int32 NumParticles = Side * Side * Side;
	constexpr float H = 1.2f;
	constexpr int32 Iterations = 3;

	FRHICommandListImmediate& CmdList()
	{
		return FRHICommandListExecutor::GetImmediateCommandList();
	}

	// The cube at rest spacing, inside a floor and four walls whose inside starts at the origin.
	std::vector<FVector3f> MakeBlock()
	{
		std::vector<FVector3f> Positions;
		const float Spacing = 0.6f * H;
		for (int32 Z = 0; Z < Side; ++Z)
		{
			for (int32 Y = 0; Y < Side; ++Y)
			{
				for (int32 X = 0; X < Side; ++X)
				{
					Positions.emplace_back((X + 0.5f) * Spacing, (Y + 0.5f) * Spacing, (Z + 0.5f) * Spacing);
				}
			}
		}
		return Positions;
	}

	TArray<FPBDCollider> MakeBox()
	{
		const float Size = 0.6f * H * Side;
		const float Planes[5][6] = {{0, 0, 0, 0, 0, 1}, {0, 0, 0, 1, 0, 0}, {Size, 0, 0, -1, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, Size, 0, 0, -1, 0}};
		TArray<FPBDCollider> Colliders;
		for (const float* Plane : Planes)
		{
			FPBDCollider& Collider = Colliders.AddDefaulted_GetRef();
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				Collider.P0[Axis] = Plane[Axis];
				Collider.P1[Axis] = Plane[3 + Axis];
			}
			Collider.Shape = 3.f;
		}
		return Colliders;
	}

	FKavriPBDStepInput MakeInput()
	{
		FKavriPBDStepInput Input;
		Input.NumSubsteps = 1;
		Input.SubstepDeltaTime = 1.f / 60.f;
		Input.FluidRadius = H;
		Input.RestDensity = ComputeFluidRestDensity(H);
		Input.FluidIterations = Iterations;
		Input.SCorrK = 0.05f;
		Input.FluidMaxSpeed = 2500.f;
		Input.bGlobalDistanceFieldCollision = 0;
		Input.Materials.Init(FPBDFluidMaterial(), 8);
		Input.Colliders = MakeBox();
		Input.NumWorldColliders = Input.Colliders.Num();
		return Input;
	}

	FKavriPBDSolverConfig MakeConfig()
	{
		FKavriPBDSolverConfig Config;
		Config.MaxFluidParticles = NumParticles;
		Config.FluidGridCells = 4 * NumParticles;
		Config.MaxFleshParticles = 0;
		Config.MaxClusters = 0;
		Config.FleshGridCells = 0;
		Config.MaxEmitPerStep = NumParticles;
		return Config;
	}

	void RunStep(FKavriPBDGpuSolver& Solver, const FKavriPBDStepInput& Input)
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, Input);
		GraphBuilder.Execute();
	}

	// One fluid substep (kill and compact, predict, grid sort, three constraint iterations,
	// velocity, viscosity, settle) of the block at rest spacing.
	void BM_FluidSubstep(benchmark::State& State)
	{
		FKavriPBDGpuSolver Solver(MakeConfig());
		FKavriPBDStepInput Input = MakeInput();
		for (const FVector3f& Position : MakeBlock())
		{
			FPBDEmit& Emit = Input.Emits.AddDefaulted_GetRef();
			Emit.Position[0] = Position.X;
			Emit.Position[1] = Position.Y;
			Emit.Position[2] = Position.Z;
			Emit.Lifetime = 1.0e9f;
		}
		RunStep(Solver, Input);
		Input.Emits.Reset();
		// Every measured substep starts from the block just emitted, so each sees the same neighbours as the reference.
		const TArray<FKavriPBDPooledBuffer*> StateBuffers = {&Solver.FluidPos, &Solver.FluidVelA, &Solver.FluidVelB, &Solver.FluidPred, &Solver.FluidInfo,
			&Solver.FluidActiveList, &Solver.FluidFreeList, &Solver.FluidStepCounters};
		std::vector<std::vector<uint8>> Saved;
		for (const FKavriPBDPooledBuffer* Slot : StateBuffers)
		{
			const uint8* Data = Slot->Pooled->GetRHI()->GetData();
			Saved.emplace_back(Data, Data + Slot->Pooled->GetSize());
		}
		for (auto _ : State)
		{
			State.PauseTiming();
			for (int32 Index = 0; Index < StateBuffers.Num(); ++Index)
			{
				std::memcpy(StateBuffers[Index]->Pooled->GetRHI()->GetData(), Saved[Index].data(), Saved[Index].size());
			}
			State.ResumeTiming();
			RunStep(Solver, Input);
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_FluidSubstep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// The scalar math the floor and the reference share: poly6 density, the spiky gradient, the
	// tensile term and the five plane colliders, with the constants the substep uses.
	// ForEach(Visit) calls Visit(j) for each candidate neighbour j, which may include the particle
	// itself and particles at H or further.
	struct FScalarFluidMath
	{
		const float H2 = H * H;
		const float Poly6 = 315.f / (201.06194f * std::pow(H, 9.f));
		const float Spiky = -45.f / (3.14159265f * std::pow(H, 6.f));
		const float InvRestDensity = 1.f / ComputeFluidRestDensity(H);
		const float SCorrDqW = 1.f / (Poly6 * std::pow(H2 - 0.04f * H2, 3.f));
		const float Radius = 0.3f * H;
		const TArray<FPBDCollider> Box = MakeBox();

		FVector3f Gradient(const FVector3f& R, const float L) const
		{
			const float D = H - L;
			return L > 1e-6f && L < H ? R * (Spiky * D * D / L) : FVector3f(0.f, 0.f, 0.f);
		}
		template<typename ForEachType>
		float GetLambda(const std::vector<FVector3f>& Pred, const int32 I, ForEachType&& ForEach) const
		{
			float Density = 0.f;
			float Sum = 0.f;
			FVector3f GradientI(0.f, 0.f, 0.f);
			ForEach([&](const uint32 J)
			{
				const FVector3f R = Pred[I] - Pred[J];
				const float R2 = R.SizeSquared();
				if (R2 >= H2)
				{
					return;
				}
				const float D = H2 - R2;
				Density += Poly6 * D * D * D;
				if (int32(J) != I)
				{
					const FVector3f G = Gradient(R, std::sqrt(R2)) * InvRestDensity;
					Sum += G.SizeSquared();
					GradientI += G;
				}
			});
			return -std::max(Density * InvRestDensity - 1.f, 0.f) / (Sum + GradientI.SizeSquared() + 100.f);
		}
		template<typename ForEachType>
		FVector3f GetCorrection(const std::vector<FVector3f>& Pred, const std::vector<float>& Lambda, const int32 I, ForEachType&& ForEach) const
		{
			FVector3f Correction(0.f, 0.f, 0.f);
			ForEach([&](const uint32 J)
			{
				const FVector3f R = Pred[I] - Pred[J];
				const float R2 = R.SizeSquared();
				if (int32(J) == I || R2 >= H2)
				{
					return;
				}
				const float D = H2 - R2;
				const float W = Poly6 * D * D * D * SCorrDqW;
				Correction += Gradient(R, std::sqrt(R2)) * (Lambda[I] + Lambda[J] - 0.05f * W * W * W * W);
			});
			return Correction * InvRestDensity;
		}
		FVector3f Collide(FVector3f P) const
		{
			for (const FPBDCollider& Plane : Box)
			{
				const FVector3f Normal(Plane.P1[0], Plane.P1[1], Plane.P1[2]);
				const float Distance = (P - FVector3f(Plane.P0[0], Plane.P0[1], Plane.P0[2])).Dot(Normal);
				if (Distance < Radius)
				{
					P += Normal * (Radius - Distance);
				}
			}
			return P;
		}
		// Iterations passes of lambda, correction and apply over all particles.
		template<typename ForEachOfType>
		void Solve(std::vector<FVector3f>& Pred, std::vector<float>& Lambda, std::vector<FVector3f>& Delta, ForEachOfType&& ForEachOf) const
		{
			const int32 Num = int32(Pred.size());
			for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
			{
				for (int32 I = 0; I < Num; ++I)
				{
					Lambda[I] = GetLambda(Pred, I, [&](auto&& Visit) { ForEachOf(Pred[I], I, Visit); });
				}
				for (int32 I = 0; I < Num; ++I)
				{
					Delta[I] = GetCorrection(Pred, Lambda, I, [&](auto&& Visit) { ForEachOf(Pred[I], I, Visit); });
				}
				for (int32 I = 0; I < Num; ++I)
				{
					Pred[I] = Collide(Pred[I] + Delta[I]);
				}
			}
		}
	};

	// The floor: the same lambda, correction and apply math, three iterations, over plain arrays
	// with the neighbour lists made beforehand.
	void BM_FluidConstraintFloor(benchmark::State& State)
	{
		const FScalarFluidMath Math;
		std::vector<FVector3f> Pred = MakeBlock();
		std::vector<FVector3f> Delta(NumParticles);
		std::vector<float> Lambda(NumParticles);
		std::vector<int32> NeighbourStart(NumParticles + 1);
		std::vector<uint32> Neighbours;
		for (int32 I = 0; I < NumParticles; ++I)
		{
			NeighbourStart[I] = int32(Neighbours.size());
			// The block is a lattice: the neighbours within H are at most two cells away on each axis.
			const int32 X = I % Side, Y = (I / Side) % Side, Z = I / (Side * Side);
			for (int32 DZ = -2; DZ <= 2; ++DZ)
			{
				for (int32 DY = -2; DY <= 2; ++DY)
				{
					for (int32 DX = -2; DX <= 2; ++DX)
					{
						const int32 NX = X + DX, NY = Y + DY, NZ = Z + DZ;
						if (NX < 0 || NY < 0 || NZ < 0 || NX >= Side || NY >= Side || NZ >= Side)
						{
							continue;
						}
						const int32 J = (NZ * Side + NY) * Side + NX;
						if ((Pred[I] - Pred[J]).SizeSquared() < Math.H2)
						{
							Neighbours.push_back(uint32(J));
						}
					}
				}
			}
		}
		NeighbourStart[NumParticles] = int32(Neighbours.size());
		for (auto _ : State)
		{
			Math.Solve(Pred, Lambda, Delta, [&](const FVector3f&, const int32 I, auto&& Visit)
			{
				for (int32 N = NeighbourStart[I]; N < NeighbourStart[I + 1]; ++N)
				{
					Visit(Neighbours[N]);
				}
			});
			benchmark::DoNotOptimize(Pred.data());
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_FluidConstraintFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// The same work as the substep's on plain arrays, at its best as a scalar loop: predict, the
	// counting sort into the same hashed grid, three iterations of lambda, correction and apply
	// with each lambda and correction pass looking its neighbours up in the 27 cells around the
	// particle, then velocity and the viscosity pass, which looks them up once more.
	void BM_FluidSubstepScalarReference(benchmark::State& State)
	{
		const FScalarFluidMath Math;
		const std::vector<FVector3f> Block = MakeBlock();
		const int32 N = NumParticles;
		const uint32 NumCells = 4 * NumParticles;
		const uint32 Mask = NumCells - 1;
		const float InvH = 1.f / H;
		const float Dt = 1.f / 60.f;
		const FVector3f Gravity(0.f, 0.f, -980.f);
		const FPBDFluidMaterial Material;
		std::vector<FVector3f> Pos(N), Vel(N), Pred(N), Delta(N), VelOut(N);
		std::vector<float> Lambda(N);
		std::vector<uint32> CellCount(NumCells), CellStart(NumCells), ItemHash(N), ItemRank(N), Sorted(N);
		auto Hash = [&](const int32 X, const int32 Y, const int32 Z) { return ((uint32(X) * 73856093u) ^ (uint32(Y) * 19349663u) ^ (uint32(Z) * 83492791u)) & Mask; };
		auto Cell = [&](const float V) { return int32(std::floor(V * InvH)); };
		// Calls Visit(j) for the items of the 27 cells around P, each distinct hash once.
		auto ForEachNeighbour = [&](const FVector3f& P, const int32, auto&& Visit)
		{
			const int32 X = Cell(P.X), Y = Cell(P.Y), Z = Cell(P.Z);
			uint32 Seen[27];
			int32 NumSeen = 0;
			for (int32 DZ = -1; DZ <= 1; ++DZ)
			{
				for (int32 DY = -1; DY <= 1; ++DY)
				{
					for (int32 DX = -1; DX <= 1; ++DX)
					{
						const uint32 C = Hash(X + DX, Y + DY, Z + DZ);
						if (std::find(Seen, Seen + NumSeen, C) != Seen + NumSeen)
						{
							continue;
						}
						Seen[NumSeen++] = C;
						for (uint32 Item = CellStart[C]; Item < CellStart[C] + CellCount[C]; ++Item)
						{
							Visit(Sorted[Item]);
						}
					}
				}
			}
		};
		auto ClampSpeed = [](const FVector3f& V) { const float Speed = V.Size(); return Speed > 2500.f ? V * (2500.f / Speed) : V; };
		for (auto _ : State)
		{
			State.PauseTiming();
			std::copy(Block.begin(), Block.end(), Pos.begin());
			std::fill(Vel.begin(), Vel.end(), FVector3f(0.f, 0.f, 0.f));
			State.ResumeTiming();
			for (int32 I = 0; I < N; ++I)
			{
				Vel[I] = ClampSpeed((Vel[I] + Gravity * Dt) * (1.f - Material.Drag * Dt));
				Pred[I] = Pos[I] + Vel[I] * Dt;
			}
			std::fill(CellCount.begin(), CellCount.end(), 0u);
			for (int32 I = 0; I < N; ++I)
			{
				ItemHash[I] = Hash(Cell(Pred[I].X), Cell(Pred[I].Y), Cell(Pred[I].Z));
				ItemRank[I] = CellCount[ItemHash[I]]++;
			}
			uint32 Sum = 0;
			for (uint32 C = 0; C < NumCells; ++C)
			{
				CellStart[C] = Sum;
				Sum += CellCount[C];
			}
			for (int32 I = 0; I < N; ++I)
			{
				Sorted[CellStart[ItemHash[I]] + ItemRank[I]] = uint32(I);
			}
			Math.Solve(Pred, Lambda, Delta, ForEachNeighbour);
			for (int32 I = 0; I < N; ++I)
			{
				Vel[I] = ClampSpeed((Pred[I] - Pos[I]) / Dt);
				Pos[I] = Pred[I];
			}
			for (int32 I = 0; I < N; ++I)
			{
				FVector3f Smoothing(0.f, 0.f, 0.f);
				ForEachNeighbour(Pos[I], I, [&](const uint32 J)
				{
					const FVector3f R = Pos[I] - Pos[J];
					const float R2 = R.SizeSquared();
					if (int32(J) == I || R2 >= Math.H2)
					{
						return;
					}
					const float D = Math.H2 - R2;
					Smoothing += (Vel[J] - Vel[I]) * (Math.Poly6 * D * D * D);
				});
				VelOut[I] = ClampSpeed(Vel[I] + Smoothing * (Material.Viscosity * Math.InvRestDensity));
			}
			benchmark::DoNotOptimize(VelOut.data());
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_FluidSubstepScalarReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	std::vector<FVector4f> MakeSortPositions()
	{
		std::vector<FVector4f> Positions;
		for (const FVector3f& Position : MakeBlock())
		{
			Positions.emplace_back(Position, 0.f);
		}
		return Positions;
	}

	// The counting sort of the block's 32768 items into 131072 cells, as the fluid substep runs it.
	void BM_GridSort(benchmark::State& State)
	{
		const std::vector<FVector4f> Positions = MakeSortPositions();
		FKavriPBDGrid Grid;
		Grid.NumCells = 4 * NumParticles;
		Grid.NumItems = NumParticles;
		// The positions live in a pooled buffer, as the solver's predicted positions do.
		TRefCountPtr<FRDGPooledBuffer> PositionBuffer;
		{
			FRDGBuilder GraphBuilder(CmdList());
			PositionBuffer = GraphBuilder.ConvertToExternalBuffer(
				CreateStructuredBuffer(GraphBuilder, TEXT("Positions"), 16, NumParticles, Positions.data(), uint64(NumParticles) * 16));
			GraphBuilder.Execute();
		}
		for (auto _ : State)
		{
			FRDGBuilder GraphBuilder(CmdList());
			FKavriPBDGpuSolver::AddGridSortPasses(GraphBuilder, Grid, GraphBuilder.RegisterExternalBuffer(PositionBuffer), nullptr, nullptr, H, nullptr, NumParticles);
			GraphBuilder.Execute();
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_GridSort)->Unit(benchmark::kMicrosecond);

	// The reference: each item's hashed cell, then std::sort of the (cell, index) pairs.
	void BM_GridSortStdSortReference(benchmark::State& State)
	{
		const std::vector<FVector4f> Positions = MakeSortPositions();
		std::vector<std::pair<uint32, uint32>> Pairs(NumParticles);
		const uint32 Mask = 4 * NumParticles - 1;
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumParticles; ++Index)
			{
				const FVector4f& P = Positions[Index];
				const int32 X = int32(std::floor(P.X / H)), Y = int32(std::floor(P.Y / H)), Z = int32(std::floor(P.Z / H));
				Pairs[Index] = {((uint32(X) * 73856093u) ^ (uint32(Y) * 19349663u) ^ (uint32(Z) * 83492791u)) & Mask, uint32(Index)};
			}
			std::sort(Pairs.begin(), Pairs.end());
			benchmark::DoNotOptimize(Pairs.data());
		}
		State.SetItemsProcessed(State.iterations() * NumParticles);
	}
	BENCHMARK(BM_GridSortStdSortReference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunGameThreadBenchmarks(argc, argv);
}
