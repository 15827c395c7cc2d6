/*
 * Gives solver tests a fixture with small limits, ready-made inputs and direct access to buffer
 * memory. A test builds a solver from the small config, adjusts the input record and passes both
 * to RunStep, which records and executes one graph before it returns. The buffers that the solver
 * keeps between steps can then be copied out, changed or written back without a readback pass. The
 * switches it sets and restores are globals, so they act on the whole process and not on one
 * solver.
 */
#pragma once

#include "CoreMinimal.h"
#include "ComputeShaderDispatch.h"
#include "Containers/StringConv.h"
#include "RHIGPUReadback.h"
#include "RenderGraphBufferView.h"
#include "RenderGraphBuilder.h"
#include "RHICommandList.h"
#include "Shaders/KavriPBDShaderParameters.h"
#include "Shaders/KavriPBDShaders.h"
#include "Solver/KavriPBDGpuSolver.h"

#include <gtest/gtest.h>

#include <cstring>

// Solver tests run graphs on the test thread, with every buffer access bounds-checked (an
// access past an end fails the test) and the platform's test switches restored afterwards.
class FKavriPBDSolverTest : public testing::Test
{
public:
	void SetUp() override
	{
		GRDGCheckBufferBounds = true;
	}
	void TearDown() override
	{
		// Covers switches that SetUp leaves alone, because a single test may turn them on. The
		// framework runs this even after a fatal assertion in the test body, so a seed or a held
		// readback can't leak into the next test.
		GRDGCheckBufferBounds = false;
		GRDGShuffleComputeSeed = 0;
		GRHIHoldGPUReadbacks = false;
		GRHIGPUReadbackLatencyPolls = 0;
		GRHIFailGPUReadbackLocks = false;
		KavriPBD::GFleshPlainPaths = true;
	}

	static FRHICommandListImmediate& CmdList()
	{
		return FRHICommandListExecutor::GetImmediateCommandList();
	}

	static FKavriPBDSolverConfig SmallConfig()
	{
		FKavriPBDSolverConfig Config;
		Config.MaxFluidParticles = 1024;
		Config.FluidGridCells = 4096;
		Config.MaxFleshParticles = 1024;
		Config.MaxClusters = 64;
		Config.FleshGridCells = 1024;
		Config.MaxEmitPerStep = 2048;
		Config.MaxSettleEventsPerFrame = 1024;
		return Config;
	}

	// A step with one substep at 60 Hz, H 1.2, the default materials and no lists.
	static FKavriPBDStepInput MakeInput()
	{
		FKavriPBDStepInput Input;
		// A fresh record has 0 substeps, so this has to be set for the step to have a substep to
		// run.
		Input.NumSubsteps = 1;
		Input.SubstepDeltaTime = 1.f / 60.f;
		Input.FluidRadius = 1.2f;
		Input.RestDensity = ComputeFluidRestDensity(1.2f);
		Input.SCorrK = 0.05f;
		Input.FluidMaxSpeed = 2500.f;
		// Off here although a fresh record has it on; a test of distance field collision must set
		// it back.
		Input.bGlobalDistanceFieldCollision = 0;
		Input.Materials.Init(FPBDFluidMaterial(), 8);
		return Input;
	}

	static FPBDEmit MakeEmit(const FVector3f& Position, const float Lifetime = 5.f, const FVector3f& Velocity = FVector3f(0.f, 0.f, 0.f))
	{
		FPBDEmit Emit;
		Emit.Position[0] = Position.X;
		Emit.Position[1] = Position.Y;
		Emit.Position[2] = Position.Z;
		Emit.Velocity[0] = Velocity.X;
		Emit.Velocity[1] = Velocity.Y;
		Emit.Velocity[2] = Velocity.Z;
		Emit.Lifetime = Lifetime;
		return Emit;
	}

	// A distance field of 1 cm voxels from Min whose floor is at height 0: a voxel's distance is its height.
	static TSharedPtr<FGlobalDistanceFieldVolume> MakeFloorDistanceField(const FVector3f& Min, const FIntVector& Size)
	{
		const TSharedPtr<FGlobalDistanceFieldVolume> Volume = MakeShared<FGlobalDistanceFieldVolume>(Min, 1.f, Size, 0.f);
		for (int32 Z = 0; Z < Size.Z; ++Z)
		{
			for (int32 Y = 0; Y < Size.Y; ++Y)
			{
				for (int32 X = 0; X < Size.X; ++X)
				{
					// With Min.Z at -4, layer 6 holds -4 + 6 = 2, which is its height because a
					// voxel is 1 cm.
					Volume->At(FIntVector(X, Y, Z)) = Min.Z + float(Z);
				}
			}
		}
		return Volume;
	}

	static FPBDCollider MakeFloor(const float Z = 0.f)
	{
		FPBDCollider Floor;
		Floor.P0[2] = Z;
		Floor.Shape = 3.f;
		return Floor;
	}

	// Records one step and executes it.
	static void RunStep(FKavriPBDGpuSolver& Solver, const FKavriPBDStepInput& Input)
	{
		FRDGBuilder GraphBuilder(CmdList(), RDG_EVENT_NAME("KavriPBDStep"));
		Solver.Step(GraphBuilder, Input);
		GraphBuilder.Execute();
	}

	template<typename ElementType>
	static TArray<ElementType> ReadBuffer(const FKavriPBDPooledBuffer& Slot)
	{
		TArray<ElementType> Elements;
		// A slot without a pooled buffer gives an empty array, so callers that index the result
		// need the buffer to exist.
		if (Slot.Pooled)
		{
			Elements.SetNumUninitialized(int32(Slot.Pooled->GetSize() / sizeof(ElementType)));
			std::memcpy(Elements.GetData(), Slot.Pooled->GetRHI()->GetData(), Elements.Num() * sizeof(ElementType));
		}
		return Elements;
	}

	template<typename ElementType>
	static void WriteBuffer(const FKavriPBDPooledBuffer& Slot, const TArray<ElementType>& Elements)
	{
		// A fatal assertion returns from this helper only; the calling test goes on unless it
		// checks for the failure itself.
		ASSERT_TRUE(Slot.Pooled);
		ASSERT_LE(uint64(Elements.Num()) * sizeof(ElementType), Slot.Pooled->GetSize());
		std::memcpy(Slot.Pooled->GetRHI()->GetData(), Elements.GetData(), Elements.Num() * sizeof(ElementType));
	}

	// Reads element 0 of the step counters, so the solver must already have allocated that buffer.
	static uint32 NumLive(const FKavriPBDGpuSolver& Solver)
	{
		return ReadBuffer<uint32>(Solver.FluidStepCounters)[0];
	}

	// The positions of the live particles.
	static TArray<FVector3f> LivePositions(const FKavriPBDGpuSolver& Solver)
	{
		const TArray<FVector4f> Pos = ReadBuffer<FVector4f>(Solver.FluidPos);
		const TArray<uint32> Info = ReadBuffer<uint32>(Solver.FluidInfo);
		TArray<FVector3f> Positions;
		for (int32 Slot = 0; Slot < Info.Num(); ++Slot)
		{
			if (Info[Slot] & KavriPBD::InfoLive)
			{
				Positions.Add(FVector3f(Pos[Slot].X, Pos[Slot].Y, Pos[Slot].Z));
			}
		}
		return Positions;
	}

	// The pointers belong to the builder and are valid only as long as it keeps its passes.
	static TArray<const FRDGPass*> FindPasses(const FRDGBuilder& GraphBuilder, const TCHAR* Name)
	{
		TArray<const FRDGPass*> Found;
		for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
		{
			if (Pass->Name.Name == Name)
			{
				Found.Add(Pass.Get());
			}
		}
		return Found;
	}
};
