#pragma once

#include "CoreMinimal.h"
#include "NiagaraShaderParameters.h"
#include "NiagaraSystemInstance.h"
#include "UObject/Object.h"
#include "VectorVMExternalFunction.h"
#include "NiagaraDataInterface.generated.h"

// The render-thread side of a data interface: it receives the per-instance data the game thread
// hands over after each tick and answers the dispatches of GPU simulations. Render thread only.
struct FNiagaraDataInterfaceProxy
{
	virtual ~FNiagaraDataInterfaceProxy() = default;

	// Bytes of the per-instance block handed to the render thread each tick; 0 for none.
	virtual int32 PerInstanceDataPassedToRenderThreadSize() const
	{
		return 0;
	}
	// Takes over the block ProvidePerInstanceDataForRenderThread wrote; the proxy destroys what it holds.
	virtual void ConsumePerInstanceDataFromGameThread(void* PerInstanceData, const FNiagaraSystemInstanceID& Instance)
	{
	}
};

// What a particle system reads beyond its particles. The engine calls, per system instance: init
// (into per-instance memory of PerInstanceDataSize bytes), then every frame the tick before the
// instance simulates, the hand-over to the render thread (ProvidePerInstanceDataForRenderThread
// into a block of the proxy's size, consumed there by the proxy), CPU function calls during the
// simulation and parameter setting for each GPU dispatch; finally destroy.
// FNiagaraDataInterfaceDriver plays that part headless.
//
// 	UCLASS()
// 	class UMyDataInterface : public UNiagaraDataInterface
// 	{
// 		GENERATED_BODY()
// 	public:
// 		int32 PerInstanceDataSize() const override { return sizeof(FMyInstanceData); }
// 		bool InitPerInstanceData(void* Data, FNiagaraSystemInstance* SystemInstance) override { new (Data) FMyInstanceData(); return true; }
// 	};
//
// Game thread except where noted; the proxy lives as long as the object.
UCLASS(Abstract)
class UNiagaraDataInterface : public UObject
{
	GENERATED_BODY()

public:
	~UNiagaraDataInterface() override;

	virtual int32 PerInstanceDataSize() const
	{
		return 0;
	}
	virtual bool InitPerInstanceData(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance)
	{
		return true;
	}
	virtual void DestroyPerInstanceData(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance)
	{
	}
	// Before the instance simulates; true asks the engine to reset the instance.
	virtual bool PerInstanceTick(void* PerInstanceData, FNiagaraSystemInstance* SystemInstance, float DeltaSeconds)
	{
		return false;
	}
	virtual void ProvidePerInstanceDataForRenderThread(void* DataForRenderThread, void* PerInstanceData, const FNiagaraSystemInstanceID& SystemInstance)
	{
	}
	// Binds the CPU function the binding names into OutFunc, or leaves it unbound.
	virtual void GetVMExternalFunction(const FVMExternalFunctionBindingInfo& BindingInfo, void* InstanceData, FVMExternalFunction& OutFunc)
	{
	}
	virtual void BuildShaderParameters(FNiagaraShaderParametersBuilder& ShaderParametersBuilder) const
	{
	}
	// Render thread.
	virtual void SetShaderParameters(const FNiagaraDataInterfaceSetShaderParametersContext& Context) const
	{
	}

	FNiagaraDataInterfaceProxy* GetProxy() const
	{
		return Proxy.Get();
	}

protected:
	TUniquePtr<FNiagaraDataInterfaceProxy> Proxy;
};
