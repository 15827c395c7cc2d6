/*
 * Drives the Niagara data interface for fluid particles without a Niagara system and checks what
 * it hands to GPU dispatches and to CPU simulations. A map from world to solver stands behind the
 * lookup function the interface uses, so a test makes a solver appear or vanish by editing the
 * map. A tick picks up the solver into the instance data and passes it to the render-thread proxy,
 * from which the shader parameters are later filled. Rendering commands must therefore be flushed
 * between a tick and a look at the proxy.
 */
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "NiagaraDataInterfaceDriver.h"
#include "Niagara/KavriPBDFluidDataInterface.h"
#include "Niagara/KavriPBDWorldSolver.h"
#include "RenderGraphBufferView.h"
#include "RenderingThread.h"
#include "RHICommandList.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// The worlds the test's lookup knows a subsystem in, with their solvers (null: a subsystem without one).
	TMap<UWorld*, TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe>> GTestSubsystems;

	TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> FindTestSolver(UWorld& World)
	{
		// A world that is not in the map and a world with a null solver both give null, so the
		// caller cannot tell them apart.
		const TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe>* Solver = GTestSubsystems.Find(&World);
		return Solver ? *Solver : nullptr;
	}

	// Reinterprets the bits rather than converting the number: 0x3F800000 becomes 1.0. The
	// function outputs arrive as raw 32-bit words.
	float AsFloat(const uint32 Bits)
	{
		float Value;
		std::memcpy(&Value, &Bits, 4);
		return Value;
	}

	class FKavriPBDFluidDataInterfaceTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// Switched on for these tests only; the teardown switches it off again.
			GRDGCheckBufferBounds = true;
			// Created once and rooted, then left in place for the tests that follow.
			if (!GEngine)
			{
				GEngine = NewObject<UEngine>();
				GEngine->AddToRoot();
			}
			World = UWorld::CreateWorld(EWorldType::Game, false);
			SetKavriPBDWorldSolverLookup(&FindTestSolver);
			DataInterface = NewObject<UNiagaraDataInterfaceKavriPBDFluid>();
			// The fixture's plain pointer does not keep the object alive, so it is rooted until
			// the teardown.
			DataInterface->AddToRoot();
			FKavriPBDSolverConfig Config;
			Config.MaxFluidParticles = 2000;
			Solver = MakeShared<FKavriPBDGpuSolver, ESPMode::ThreadSafe>(Config);
			// All three parts are exact as floats, even 1000000.5, where neighbouring floats are
			// 0.0625 apart. This lets a test compare the converted origin for equality.
			Solver->SimOrigin = FVector(1.0e6 + 0.5, -2.0, 3.25);
			Solver->ParticleRadius = 0.36f;
		}
		void TearDown() override
		{
			// The map is static and would carry its solver references into the next test. The
			// interface is unrooted and the world destroyed before the collection, and the final
			// flush runs render commands still queued by then.
			GTestSubsystems.Empty();
			SetKavriPBDWorldSolverLookup(nullptr);
			DataInterface->RemoveFromRoot();
			World->DestroyWorld(false);
			Solver.Reset();
			CollectGarbage();
			FlushRenderingCommands();
			GRDGCheckBufferBounds = false;
		}

		FKavriPBDFluidDIProxy& GetProxy() const
		{
			return *static_cast<FKavriPBDFluidDIProxy*>(DataInterface->GetProxy());
		}

		// One dispatch's parameters in a fresh graph, which then runs.
		FKavriPBDFluidDIShaderParameters SetParameters(FNiagaraDataInterfaceDriver& Driver, TArray<FString>* OutBufferNames = nullptr)
		{
			// Lets the data from earlier ticks reach the proxy before the parameters are read from
			// it.
			FlushRenderingCommands();
			FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
			// Copied because the original lives in the graph's memory, which goes with the
			// builder. Callers use only the plain values of the copy; its buffer views are not
			// valid after the return.
			const FKavriPBDFluidDIShaderParameters Parameters = *Driver.SetShaderParameters<FKavriPBDFluidDIShaderParameters>(GraphBuilder);
			GraphBuilder.Execute();
			if (OutBufferNames)
			{
				// Buffer names are read here, while the builder is still in scope. Their order is
				// the one the tests index by: positions, velocities, info, active list, counters.
				for (const FRDGBufferSRVRef View : {Parameters.Positions, Parameters.Velocities, Parameters.Info, Parameters.ActiveList, Parameters.Counters})
				{
					OutBufferNames->Add(View && View->Buffer ? View->Buffer->Name : FString(TEXT("(none)")));
				}
			}
			return Parameters;
		}

		UWorld* World = nullptr;
		UNiagaraDataInterfaceKavriPBDFluid* DataInterface = nullptr;
		TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver;
	};
}

TEST_F(FKavriPBDFluidDataInterfaceTest, WithoutASolverTheDispatchBindsZeroedPlaceholders)
{
	// No subsystem in the world, then a subsystem without a solver.
	for (const bool bSubsystem : {false, true})
	{
		if (bSubsystem)
		{
			GTestSubsystems.Add(World, nullptr);
		}
		FNiagaraDataInterfaceDriver Driver(DataInterface, World, 7);
		ASSERT_TRUE(Driver.Init());
		// False means that the instance asks for no reset, even though it has no solver.
		EXPECT_FALSE(Driver.Tick(1.f / 60.f));
		TArray<FString> Names;
		FlushRenderingCommands();
		// Builds its own graph instead of using the helper, because the checks below follow the
		// buffer views and need the graph alive.
		FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
		const FKavriPBDFluidDIShaderParameters* Parameters = Driver.SetShaderParameters<FKavriPBDFluidDIShaderParameters>(GraphBuilder);
		GraphBuilder.Execute();
		EXPECT_EQ(Parameters->PoolSize, 0u);
		EXPECT_EQ(Parameters->Radius, 0.f);
		EXPECT_EQ(Parameters->SimOrigin, FVector3f(0.f, 0.f, 0.f));
		EXPECT_EQ(Parameters->Positions->Buffer->Name, TEXT("KavriPBD.DummyF4"));
		// Two placeholders serve five bindings: one of four floats for positions and velocities,
		// one of a single integer for the rest.
		EXPECT_EQ(Parameters->Velocities->Buffer, Parameters->Positions->Buffer);
		EXPECT_EQ(Parameters->Info->Buffer->Name, TEXT("KavriPBD.DummyU"));
		EXPECT_EQ(Parameters->ActiveList->Buffer, Parameters->Info->Buffer);
		EXPECT_EQ(Parameters->Counters->Buffer, Parameters->Info->Buffer);
		EXPECT_EQ(Parameters->Positions->Buffer->Desc.NumElements, 1u);
		EXPECT_EQ(Parameters->Positions->Buffer->Desc.BytesPerElement, 16u);
		EXPECT_EQ(Parameters->Counters->Buffer->Desc.BytesPerElement, 4u);
		// What "GetNumActive" reads on the GPU: word 0 of the counters, cleared to zero.
		EXPECT_EQ(TRDGBufferView<uint32>(Parameters->Counters).Load(0), 0u);
		EXPECT_EQ(TRDGBufferView<FVector4f>(Parameters->Positions).Load(0), FVector4f(0.f, 0.f, 0.f, 0.f));
	}
}

TEST_F(FKavriPBDFluidDataInterfaceTest, TheTickAfterTheSolverAppearsBindsItsBuffers)
{
	FNiagaraDataInterfaceDriver Driver(DataInterface, World, 11);
	ASSERT_TRUE(Driver.Init());
	Driver.Tick(1.f / 60.f);
	// A pool size of 0 marks the state before the solver appears.
	EXPECT_EQ(SetParameters(Driver).PoolSize, 0u);

	GTestSubsystems.Add(World, Solver);
	Driver.Tick(1.f / 60.f);
	// The instance data is up to date as soon as the tick returns; only the proxy's copy waits for
	// the render thread.
	EXPECT_EQ(static_cast<FKavriPBDFluidDIInstanceData*>(Driver.GetPerInstanceData())->PoolSize, 2000);
	TArray<FString> Names;
	const FKavriPBDFluidDIShaderParameters Parameters = SetParameters(Driver, &Names);
	EXPECT_EQ(Parameters.PoolSize, 2000u);
	EXPECT_EQ(Parameters.SimOrigin, FVector3f(1.0e6f + 0.5f, -2.f, 3.25f));
	EXPECT_EQ(Parameters.Radius, 0.36f);
	const TArray<FString> Expected = {TEXT("KavriPBD.FluidPos"), TEXT("KavriPBD.FluidVelA"), TEXT("KavriPBD.FluidInfo"), TEXT("KavriPBD.FluidActiveList"),
		TEXT("KavriPBD.FluidStepCounters")};
	EXPECT_EQ(Names, Expected);

	// The next velocity buffer once the solver has flipped them.
	Solver->bVelocityBIsCurrent = true;
	TArray<FString> Flipped;
	// There is no tick in between, so the choice of velocity buffer is made when the parameters
	// are set, not when the instance ticks.
	SetParameters(Driver, &Flipped);
	EXPECT_EQ(Flipped[1], TEXT("KavriPBD.FluidVelB"));

	// The subsystem lets its solver go: the next tick releases the instance's reference too.
	GTestSubsystems.Remove(World);
	Driver.Tick(1.f / 60.f);
	// The proxy's reference is dropped on the render thread, so without this the count below could
	// still include it.
	FlushRenderingCommands();
	EXPECT_EQ(static_cast<FKavriPBDFluidDIInstanceData*>(Driver.GetPerInstanceData())->Solver, nullptr);
	EXPECT_EQ(SetParameters(Driver).PoolSize, 0u);
	// Only the fixture's own pointer is left, so neither the instance, the proxy nor a finished
	// graph holds on to the solver.
	EXPECT_TRUE(Solver.IsUnique());
}

TEST_F(FKavriPBDFluidDataInterfaceTest, CpuSimulationsSeeThePoolSizeAndNoParticle)
{
	GTestSubsystems.Add(World, Solver);
	FNiagaraDataInterfaceDriver Driver(DataInterface, World, 3);
	ASSERT_TRUE(Driver.Init());
	Driver.Tick(1.f / 60.f);
	constexpr int32 NumInstances = 4;
	// One input register with a value for each of the four instances: the first slots, one further
	// on, and -1 as raw bits.
	const TArray<TArray<uint32>> Indices = {{0u, 1u, 5u, 0xFFFFFFFFu}};

	// The two numbers are the input and output register counts. Results are indexed by output
	// first, then by instance.
	const TArray<TArray<uint32>> PoolSize = Driver.CallFunction(Driver.BindFunction(TEXT("GetPoolSize"), 0, 1), NumInstances, {});
	const TArray<TArray<uint32>> NumActive = Driver.CallFunction(Driver.BindFunction(TEXT("GetNumActive"), 0, 1), NumInstances, {});
	const TArray<TArray<uint32>> Slot = Driver.CallFunction(Driver.BindFunction(TEXT("GetActiveSlot"), 1, 1), NumInstances, Indices);
	// Eleven outputs: a valid flag, six floats, two integers and two more floats, each checked in
	// the loop below.
	const TArray<TArray<uint32>> Particle = Driver.CallFunction(Driver.BindFunction(TEXT("GetParticle"), 1, 11), NumInstances, Indices);
	ASSERT_EQ(PoolSize.Num(), 1);
	ASSERT_EQ(NumActive.Num(), 1);
	ASSERT_EQ(Slot.Num(), 1);
	ASSERT_EQ(Particle.Num(), 11);
	for (int32 Instance = 0; Instance < NumInstances; ++Instance)
	{
		EXPECT_EQ(int32(PoolSize[0][Instance]), 2000);
		EXPECT_EQ(int32(NumActive[0][Instance]), 0);
		// No active slot exists on the CPU, so the answer is -1 for any index, including 0, which
		// would otherwise name a real slot.
		EXPECT_EQ(int32(Slot[0][Instance]), -1);
		EXPECT_EQ(Particle[0][Instance], 0u) << "invalid";
		for (int32 Component = 1; Component <= 6; ++Component)
		{
			EXPECT_EQ(AsFloat(Particle[Component][Instance]), 0.f);
		}
		EXPECT_EQ(int32(Particle[7][Instance]), 0);
		EXPECT_EQ(int32(Particle[8][Instance]), -1);
		EXPECT_EQ(AsFloat(Particle[9][Instance]), 0.f);
		EXPECT_EQ(AsFloat(Particle[10][Instance]), 0.f);
	}

	// Any other name binds nothing, whatever its case or arguments.
	for (const TCHAR* Name : {TEXT("GetPosition"), TEXT("GetPoolSizes"), TEXT(""), TEXT("GetParticles")})
	{
		// Two of the names differ from real ones only by a final letter, so matching on a prefix
		// would be noticed.
		EXPECT_FALSE(Driver.BindFunction(Name, 0, 1)) << TCHAR_TO_UTF8(Name);
	}
}

TEST_F(FKavriPBDFluidDataInterfaceTest, DestroyingAnInstanceRemovesOnlyItsOwnEntry)
{
	GTestSubsystems.Add(World, Solver);
	FNiagaraDataInterfaceDriver First(DataInterface, World, 100);
	FNiagaraDataInterfaceDriver Second(DataInterface, World, 200);
	ASSERT_TRUE(First.Init() && Second.Init());
	First.Tick(0.f);
	Second.Tick(0.f);
	// A second tick of the same instance must replace its entry in the proxy, not add another.
	First.Tick(0.f);
	FlushRenderingCommands();
	EXPECT_EQ(GetProxy().SystemInstancesToData.Num(), 2);
	// The second hand-over replaced the first; the solver is held by the subsystem, two instances and two entries.
	EXPECT_EQ(Solver.GetSharedReferenceCount(), 1 + 2 + 2 + 1);

	First.Destroy();
	// The entry is removed on the render thread, so the map may only be looked at after this.
	FlushRenderingCommands();
	EXPECT_EQ(GetProxy().SystemInstancesToData.Num(), 1);
	EXPECT_TRUE(GetProxy().SystemInstancesToData.Contains(200));
	EXPECT_EQ(SetParameters(Second).PoolSize, 2000u);
	// With its entry gone, the destroyed instance falls back to an empty pool while the other
	// still sees all 2000.
	EXPECT_EQ(SetParameters(First).PoolSize, 0u);

	// A tick without a system instance or instance data does nothing and asks for no reset.
	EXPECT_FALSE(DataInterface->PerInstanceTick(nullptr, &Second.SystemInstance, 0.f));
	EXPECT_FALSE(DataInterface->PerInstanceTick(Second.GetPerInstanceData(), nullptr, 0.f));
	// The calls with a null argument must leave the second instance's data as it was.
	EXPECT_EQ(static_cast<FKavriPBDFluidDIInstanceData*>(Second.GetPerInstanceData())->PoolSize, 2000);
}
