/*
 * Gives Niagara scripts read access to the fluid particles of their world. The game thread's tick
 * stores the world's solver and pool size in the per-instance data, a copy of which goes to the
 * render thread, where the proxy keeps it by system instance ID. SetShaderParameters binds the
 * solver's buffers from that entry, or cleared dummies when it has no solver. On the CPU only the
 * pool size is real; the other functions answer as if no particle were active.
 */
#include "Niagara/KavriPBDFluidDataInterface.h"

#include "Niagara/KavriPBDWorldSolver.h"
#include "RenderGraphUtils.h"
#include "RenderingThread.h"
#include "Solver/KavriPBDGpuSolver.h"

#include <new>

namespace
{
	FKavriPBDFluidDIInstanceData& GetData(void* PerInstanceData)
	{
		return *static_cast<FKavriPBDFluidDIInstanceData*>(PerInstanceData);
	}

	void GetPoolSize(FVectorVMExternalFunctionContext& Context)
	{
		VectorVM::FUserPtrHandler<FKavriPBDFluidDIInstanceData> InstanceData(Context);
		FNDIOutputParam<int32> PoolSize(Context);
		for (int32 Instance = 0; Instance < Context.GetNumInstances(); ++Instance)
		{
			PoolSize.SetAndAdvance(InstanceData->PoolSize);
		}
	}

	// The live particles exist only on the GPU.
	void GetNumActive(FVectorVMExternalFunctionContext& Context)
	{
		FNDIOutputParam<int32> NumActive(Context);
		for (int32 Instance = 0; Instance < Context.GetNumInstances(); ++Instance)
		{
			NumActive.SetAndAdvance(0);
		}
	}

	void GetActiveSlot(FVectorVMExternalFunctionContext& Context)
	{
		FNDIInputParam<int32> Index(Context);
		FNDIOutputParam<int32> Slot(Context);
		for (int32 Instance = 0; Instance < Context.GetNumInstances(); ++Instance)
		{
			// The index does not matter, but reading it keeps the input in step with the outputs.
			// The answer -1 stands for no slot.
			Index.GetAndAdvance();
			Slot.SetAndAdvance(-1);
		}
	}

	void GetParticle(FVectorVMExternalFunctionContext& Context)
	{
		FNDIInputParam<int32> Slot(Context);
		FNDIOutputParam<bool> bValid(Context);
		FNDIOutputParam<FVector3f> Position(Context);
		FNDIOutputParam<FVector3f> Velocity(Context);
		FNDIOutputParam<int32> FluidType(Context);
		FNDIOutputParam<int32> OwnerSlot(Context);
		FNDIOutputParam<float> Lifetime(Context);
		FNDIOutputParam<float> SettleTime(Context);
		for (int32 Instance = 0; Instance < Context.GetNumInstances(); ++Instance)
		{
			Slot.GetAndAdvance();
			// Each output is written for each instance, since a skipped one would leave old
			// register contents for the script to read.
			bValid.SetAndAdvance(false);
			Position.SetAndAdvance(FVector3f(0.f, 0.f, 0.f));
			Velocity.SetAndAdvance(FVector3f(0.f, 0.f, 0.f));
			FluidType.SetAndAdvance(0);
			OwnerSlot.SetAndAdvance(-1);
			Lifetime.SetAndAdvance(0.f);
			SettleTime.SetAndAdvance(0.f);
		}
	}
}

void FKavriPBDFluidDIProxy::ConsumePerInstanceDataFromGameThread(void* PerInstanceData, const FNiagaraSystemInstanceID& Instance)
{
	FKavriPBDFluidDIInstanceData& HandedOver = GetData(PerInstanceData);
	// Replacing an earlier entry releases its solver reference.
	SystemInstancesToData.Add(Instance, HandedOver);
	// ProvidePerInstanceDataForRenderThread built this copy with placement new in raw memory, so
	// nothing else runs its destructor. Without this call its solver reference would never be
	// released.
	HandedOver.~FKavriPBDFluidDIInstanceData();
}

UNiagaraDataInterfaceKavriPBDFluid::UNiagaraDataInterfaceKavriPBDFluid()
{
	Proxy = MakeUnique<FKavriPBDFluidDIProxy>();
}

bool UNiagaraDataInterfaceKavriPBDFluid::InitPerInstanceData(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance)
{
	// Niagara owns the memory, so the object is built in place; DestroyPerInstanceData ends it
	// without freeing anything.
	new (PerInstanceData) FKavriPBDFluidDIInstanceData();
	return true;
}

void UNiagaraDataInterfaceKavriPBDFluid::DestroyPerInstanceData(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance)
{
	GetData(PerInstanceData).~FKavriPBDFluidDIInstanceData();
	if (!SystemInstance)
	{
		return;
	}
	// The command captures this pointer and the ID by value, so it needs neither the interface nor
	// the system instance when it runs later.
	FKavriPBDFluidDIProxy* FluidProxy = static_cast<FKavriPBDFluidDIProxy*>(Proxy.Get());
	// The proxy outlives this command: the interface deletes it with a later render command.
	ENQUEUE_RENDER_COMMAND(KavriPBDRemoveProxy)([FluidProxy, Id = SystemInstance->GetId()](FRHICommandListImmediate&)
	{
		FluidProxy->SystemInstancesToData.Remove(Id);
	});
}

bool UNiagaraDataInterfaceKavriPBDFluid::PerInstanceTick(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance, float DeltaSeconds)
{
	if (!PerInstanceData || !SystemInstance)
	{
		return false;
	}
	FKavriPBDFluidDIInstanceData& Data = GetData(PerInstanceData);
	// Looked up again each tick, so a solver that appears, changes or goes away after the system
	// started is noticed.
	Data.Solver = FindKavriPBDWorldSolver(SystemInstance->GetWorld());
	Data.PoolSize = Data.Solver ? Data.Solver->Config.MaxFluidParticles : 0;
	// False tells Niagara to go on with the instance; true would ask for a reset.
	return false;
}

void UNiagaraDataInterfaceKavriPBDFluid::ProvidePerInstanceDataForRenderThread(void* DataForRenderThread, void* PerInstanceData, const FNiagaraSystemInstanceID& SystemInstance)
{
	// The copy holds its own solver reference, so the solver stays alive for the render thread
	// even if the game thread lets go of it first.
	new (DataForRenderThread) FKavriPBDFluidDIInstanceData(GetData(PerInstanceData));
}

void UNiagaraDataInterfaceKavriPBDFluid::GetVMExternalFunction(const FVMExternalFunctionBindingInfo& BindingInfo, void* InstanceData, FVMExternalFunction& OutFunc)
{
	// The names must match the functions' registered names exactly. An unknown name leaves OutFunc
	// as it came.
	if (BindingInfo.Name == FName(TEXT("GetPoolSize")))
	{
		OutFunc = &GetPoolSize;
	}
	else if (BindingInfo.Name == FName(TEXT("GetNumActive")))
	{
		OutFunc = &GetNumActive;
	}
	else if (BindingInfo.Name == FName(TEXT("GetActiveSlot")))
	{
		OutFunc = &GetActiveSlot;
	}
	else if (BindingInfo.Name == FName(TEXT("GetParticle")))
	{
		OutFunc = &GetParticle;
	}
}

void UNiagaraDataInterfaceKavriPBDFluid::BuildShaderParameters(FNiagaraShaderParametersBuilder& ShaderParametersBuilder) const
{
	ShaderParametersBuilder.AddNestedStruct<FShaderParameters>();
}

void UNiagaraDataInterfaceKavriPBDFluid::SetShaderParameters(const FNiagaraDataInterfaceSetShaderParametersContext& Context) const
{
	FShaderParameters* Parameters = Context.GetParameterNestedStruct<FShaderParameters>();
	FRDGBuilder& GraphBuilder = Context.GetGraphBuilder();
	// There is no entry before the first hand-over or after the instance was removed, and an entry
	// may hold a null solver. Both cases take the dummy path below.
	const FKavriPBDFluidDIInstanceData* Data = Context.GetProxy<FKavriPBDFluidDIProxy>().SystemInstancesToData.Find(Context.GetSystemInstanceID());
	if (Data && Data->Solver)
	{
		FKavriPBDGpuSolver& Solver = *Data->Solver;
		const FKavriPBDFluidBuffers Buffers = Solver.GetFluidBuffers(GraphBuilder);
		// A negative size cast to unsigned would become huge, -1 turning into 4294967295, so it is
		// raised to 0 first.
		Parameters->PoolSize = uint32(FMath::Max(Buffers.PoolSize, 0));
		Parameters->SimOrigin = FVector3f(float(Solver.SimOrigin.X), float(Solver.SimOrigin.Y), float(Solver.SimOrigin.Z));
		Parameters->Radius = Solver.ParticleRadius;
		Parameters->Positions = GraphBuilder.CreateSRV(Buffers.Pos);
		Parameters->Velocities = GraphBuilder.CreateSRV(Buffers.Vel);
		Parameters->Info = GraphBuilder.CreateSRV(Buffers.Info);
		Parameters->ActiveList = GraphBuilder.CreateSRV(Buffers.ActiveList);
		Parameters->Counters = GraphBuilder.CreateSRV(Buffers.StepCounters);
		return;
	}
	// The shader's resources must be bound even without a solver. One element is enough: 16 bytes
	// for the float4 buffers, 4 for the uint ones, with PoolSize 0 saying that there are no slots
	// to read.
	FRDGBufferRef DummyFloat4 = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(16, 1), TEXT("KavriPBD.DummyF4"));
	FRDGBufferRef DummyUint = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 1), TEXT("KavriPBD.DummyU"));
	// The render graph's validation objects to reading a buffer that no pass has written, so both
	// are cleared. This also makes the dummy counters read 0.
	AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(DummyFloat4), 0);
	AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(DummyUint), 0);
	Parameters->PoolSize = 0;
	Parameters->SimOrigin = FVector3f(0.f, 0.f, 0.f);
	Parameters->Radius = 0.f;
	Parameters->Positions = GraphBuilder.CreateSRV(DummyFloat4);
	Parameters->Velocities = GraphBuilder.CreateSRV(DummyFloat4);
	Parameters->Info = GraphBuilder.CreateSRV(DummyUint);
	Parameters->ActiveList = GraphBuilder.CreateSRV(DummyUint);
	Parameters->Counters = GraphBuilder.CreateSRV(DummyUint);
}
