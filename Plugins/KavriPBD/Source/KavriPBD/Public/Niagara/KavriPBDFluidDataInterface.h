#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "NiagaraDataInterface.h"
#include "RenderGraphResources.h"
#include "KavriPBDFluidDataInterface.generated.h"

class FKavriPBDGpuSolver;

// Lets particle systems read the fluid pool of their world's solver: the pool size, the live
// count, the live particles' slots and a slot's state.
//
//   "GetPoolSize"   ()           -> int pool size
//   "GetNumActive"  ()           -> int live particles
//   "GetActiveSlot" (int index)  -> int pool slot of the index-th live particle
//   "GetParticle"   (int slot)   -> bool valid, float3 position (world), float3 velocity,
//                                   int fluid type, int owner slot (-1 none), float lifetime left, float settle time
//
// The data lives only on the GPU: GPU simulations read the solver's buffers (or one-element
// placeholders cleared to zero when there is no solver); CPU simulations get the pool size and
// otherwise empty answers (no live particle, slot -1, invalid particles at the origin).
// Per-instance data is ticked on the game thread and copied, with its own solver reference, to the
// render-thread proxy after every tick; the render command "KavriPBDRemoveProxy" drops an
// instance's copy when the instance goes. Each reference keeps the solver alive.

struct FKavriPBDFluidDIInstanceData
{
	TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver;
	int32 PoolSize = 0;
};

// Render thread.
struct FKavriPBDFluidDIProxy : FNiagaraDataInterfaceProxy
{
	int32 PerInstanceDataPassedToRenderThreadSize() const override
	{
		return sizeof(FKavriPBDFluidDIInstanceData);
	}
	void ConsumePerInstanceDataFromGameThread(void* PerInstanceData, const FNiagaraSystemInstanceID& Instance) override;

	TMap<FNiagaraSystemInstanceID, FKavriPBDFluidDIInstanceData> SystemInstancesToData;
};

// The parameters of one GPU dispatch, in the shader's declaration order; positions are relative to SimOrigin.
struct FKavriPBDFluidDIShaderParameters
{
	uint32 PoolSize = 0;
	FVector3f SimOrigin = FVector3f(0.f, 0.f, 0.f);
	float Radius = 0.f;
	FRDGBufferSRVRef Positions = nullptr;
	FRDGBufferSRVRef Velocities = nullptr;
	FRDGBufferSRVRef Info = nullptr;
	FRDGBufferSRVRef ActiveList = nullptr;
	FRDGBufferSRVRef Counters = nullptr;
};

UCLASS(EditInlineNew)
class UNiagaraDataInterfaceKavriPBDFluid : public UNiagaraDataInterface
{
	GENERATED_BODY()

public:
	using FShaderParameters = FKavriPBDFluidDIShaderParameters;

	UNiagaraDataInterfaceKavriPBDFluid();

	int32 PerInstanceDataSize() const override
	{
		return sizeof(FKavriPBDFluidDIInstanceData);
	}
	bool InitPerInstanceData(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance) override;
	void DestroyPerInstanceData(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance) override;
	bool PerInstanceTick(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance, float DeltaSeconds) override;
	void ProvidePerInstanceDataForRenderThread(void* DataForRenderThread, void* PerInstanceData, const FNiagaraSystemInstanceID& SystemInstance) override;
	void GetVMExternalFunction(const FVMExternalFunctionBindingInfo& BindingInfo, void* InstanceData, FVMExternalFunction& OutFunc) override;
	void BuildShaderParameters(FNiagaraShaderParametersBuilder& ShaderParametersBuilder) const override;
	void SetShaderParameters(const FNiagaraDataInterfaceSetShaderParametersContext& Context) const override;
};
