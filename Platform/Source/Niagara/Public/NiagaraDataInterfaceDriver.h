#pragma once

#include "CoreMinimal.h"
#include "NiagaraDataInterface.h"

#include <memory>

// Plays the engine's part for one system instance of one data interface, headless, in the
// engine's order: Init, then per frame Tick (the interface's tick, then the hand-over of its
// per-instance data to the render thread as a render command), CPU function calls and, on the
// render thread, SetShaderParameters for a dispatch; Destroy last (or on destruction).
//
// 	FNiagaraDataInterfaceDriver Driver(DataInterface, World, 42);
// 	Driver.Init();
// 	Driver.Tick(1.f / 60.f);
// 	const FVMExternalFunction Function = Driver.BindFunction(TEXT("GetCount"), 0, 1);
// 	const TArray<TArray<uint32>> Outputs = Driver.CallFunction(Function, 4, {});
// 	FMyShaderParameters* Parameters = Driver.SetShaderParameters<FMyShaderParameters>(GraphBuilder);
//
// Game thread, except SetShaderParameters (render thread, or a test after flushing the render commands).
class FNiagaraDataInterfaceDriver
{
public:
	FNiagaraDataInterfaceDriver(UNiagaraDataInterface* InDataInterface, UWorld* World, FNiagaraSystemInstanceID Id);
	~FNiagaraDataInterfaceDriver();
	FNiagaraDataInterfaceDriver(const FNiagaraDataInterfaceDriver&) = delete;
	FNiagaraDataInterfaceDriver& operator=(const FNiagaraDataInterfaceDriver&) = delete;

	// Makes the per-instance memory and initialises it; false when the interface refuses.
	bool Init();
	// The interface's tick, then the hand-over; true when the interface asked for a reset.
	bool Tick(float DeltaSeconds);
	// The CPU function bound for the name, unbound when the interface has none of it.
	FVMExternalFunction BindFunction(FName Name, int32 NumInputs, int32 NumOutputs);
	// Runs a bound function over NumInstances instances; returns its output registers.
	TArray<TArray<uint32>> CallFunction(const FVMExternalFunction& Function, int32 NumInstances, TArray<TArray<uint32>> Inputs);
	// A fresh copy of the interface's nested parameter structure from the graph, set for one dispatch.
	template<typename ParameterStructType>
	ParameterStructType* SetShaderParameters(FRDGBuilder& GraphBuilder)
	{
		FNiagaraShaderParametersBuilder Builder(DataInterface->GetName());
		DataInterface->BuildShaderParameters(Builder);
		check(Builder.NestedStructSize == sizeof(ParameterStructType) && DataInterface->GetProxy());
		ParameterStructType* Parameters = GraphBuilder.AllocParameters<ParameterStructType>();
		DataInterface->SetShaderParameters(FNiagaraDataInterfaceSetShaderParametersContext(GraphBuilder, *DataInterface->GetProxy(), SystemInstance.GetId(), Parameters, Builder.NestedStructSize));
		return Parameters;
	}
	// Destroys the per-instance data; a second call does nothing.
	void Destroy();

	void* GetPerInstanceData() const
	{
		return PerInstanceData.get();
	}

	FNiagaraSystemInstance SystemInstance;

private:
	UNiagaraDataInterface* DataInterface;
	std::unique_ptr<std::max_align_t[]> PerInstanceData;
};
