/*
 * Runs one data interface through its per-instance life without a particle system. The block made
 * by Init is the shared state: its pointer also marks whether the instance is live, so Tick needs
 * a successful Init first and Destroy does nothing without one. Render data leaves Tick in a
 * separate block, owned by the queued command.
 */
#include "NiagaraDataInterfaceDriver.h"

#include "RenderingThread.h"

namespace
{
	// Rounds up to whole max_align_t units, so any ordinarily aligned type fits: with 16-byte
	// units, 20 bytes take 2 units. Size 0 still gets one unit, keeping the pointer non-null for
	// the checks on it.
	std::unique_ptr<std::max_align_t[]> AllocateBlock(const int32 Size)
	{
		const size_t Count = (size_t(FMath::Max(Size, 1)) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
		return std::make_unique<std::max_align_t[]>(Count);
	}
}

FNiagaraDataInterfaceDriver::FNiagaraDataInterfaceDriver(UNiagaraDataInterface* InDataInterface, UWorld* World, const FNiagaraSystemInstanceID Id)
	: SystemInstance(World, Id)
	, DataInterface(InDataInterface)
{
}

FNiagaraDataInterfaceDriver::~FNiagaraDataInterfaceDriver()
{
	Destroy();
}

bool FNiagaraDataInterfaceDriver::Init()
{
	check(!PerInstanceData);
	PerInstanceData = AllocateBlock(DataInterface->PerInstanceDataSize());
	if (!DataInterface->InitPerInstanceData(PerInstanceData.get(), &SystemInstance))
	{
		// Drops the refused block so that Destroy won't hand it to DestroyPerInstanceData.
		PerInstanceData.reset();
		return false;
	}
	return true;
}

bool FNiagaraDataInterfaceDriver::Tick(const float DeltaSeconds)
{
	check(PerInstanceData);
	const bool bReset = DataInterface->PerInstanceTick(PerInstanceData.get(), &SystemInstance, DeltaSeconds);
	FNiagaraDataInterfaceProxy* Proxy = DataInterface->GetProxy();
	const int32 Size = Proxy ? Proxy->PerInstanceDataPassedToRenderThreadSize() : 0;
	if (Size > 0)
	{
		// Shared ownership keeps the block alive until the render command has run, even if Destroy
		// comes first.
		std::shared_ptr<std::max_align_t[]> Block = AllocateBlock(Size);
		DataInterface->ProvidePerInstanceDataForRenderThread(Block.get(), PerInstanceData.get(), SystemInstance.GetId());
		ENQUEUE_RENDER_COMMAND(NiagaraPerInstanceDataToRenderThread)([Proxy, Block, Id = SystemInstance.GetId()](FRHICommandListImmediate&)
		{
			Proxy->ConsumePerInstanceDataFromGameThread(Block.get(), Id);
		});
	}
	return bReset;
}

FVMExternalFunction FNiagaraDataInterfaceDriver::BindFunction(const FName Name, const int32 NumInputs, const int32 NumOutputs)
{
	FVMExternalFunction Function;
	DataInterface->GetVMExternalFunction(FVMExternalFunctionBindingInfo{Name, NumInputs, NumOutputs}, PerInstanceData.get(), Function);
	return Function;
}

TArray<TArray<uint32>> FNiagaraDataInterfaceDriver::CallFunction(const FVMExternalFunction& Function, const int32 NumInstances, TArray<TArray<uint32>> Inputs)
{
	TArray<TArray<uint32>> Outputs;
	// An unbound function gives no output registers at all, rather than zeroed ones.
	if (Function)
	{
		FVectorVMExternalFunctionContext Context(PerInstanceData.get(), NumInstances, Inputs, Outputs);
		Function(Context);
	}
	return Outputs;
}

void FNiagaraDataInterfaceDriver::Destroy()
{
	if (PerInstanceData)
	{
		DataInterface->DestroyPerInstanceData(PerInstanceData.get(), &SystemInstance);
		PerInstanceData.reset();
	}
}
