#pragma once

#include "CoreMinimal.h"
#include "ComputeDataInterface.h"
#include "ComputeDataProvider.h"

#include <cstring>

// Plays the framework's part for one data interface bound to one object, headless: makes the
// provider and initialises it with the binding (every input and output used), then per frame
// captures a proxy on the game thread and, on the render thread, checks it against the declared
// parameter structure, lets it allocate in the frame's graph and gathers the parameters of each
// invocation into one buffer, invocations one stride apart.
//
// 	FComputeGraphDriver Driver(DataInterface, MeshComponent);
// 	TUniquePtr<FComputeDataProviderRenderProxy> Proxy = Driver.CaptureProxy();
// 	FlushRenderingCommands();
// 	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
// 	TArray<FMyParameters> Parameters;
// 	bool bValid = Driver.Dispatch(GraphBuilder, *Proxy, 2, Parameters);
// 	GraphBuilder.Execute();
// 	Proxy.Reset();                           // on the render thread, as the framework does
//
// The provider lives as long as the driver.
class FComputeGraphDriver
{
public:
	FComputeGraphDriver(UComputeDataInterface* InDataInterface, UObject* Binding);
	~FComputeGraphDriver();
	FComputeGraphDriver(const FComputeGraphDriver&) = delete;
	FComputeGraphDriver& operator=(const FComputeGraphDriver&) = delete;

	UComputeDataProvider* GetProvider() const
	{
		return Provider;
	}
	// The size of the parameter structure the interface declares under its instance name; 0 for none.
	uint32 GetParameterStructSize() const
	{
		return ParameterStructSize;
	}

	// Game thread: this frame's proxy, null when the provider makes none.
	TUniquePtr<FComputeDataProviderRenderProxy> CaptureProxy();

	// Render thread: false (nothing allocated or written) when the proxy refuses the kernel.
	bool Dispatch(FRDGBuilder& GraphBuilder, FComputeDataProviderRenderProxy& Proxy, int32 NumInvocations, TArray<uint8>& OutParameterBuffer) const;

	template<typename ParameterStructType>
	bool Dispatch(FRDGBuilder& GraphBuilder, FComputeDataProviderRenderProxy& Proxy, const int32 NumInvocations, TArray<ParameterStructType>& OutParameters) const
	{
		check(sizeof(ParameterStructType) == ParameterStructSize);
		TArray<uint8> Buffer;
		OutParameters.Reset();
		if (!Dispatch(GraphBuilder, Proxy, NumInvocations, Buffer))
		{
			return false;
		}
		OutParameters.SetNumUninitialized(NumInvocations);
		std::memcpy(OutParameters.GetData(), Buffer.GetData(), Buffer.Num());
		return true;
	}

private:
	UComputeDataInterface* DataInterface;
	UComputeDataProvider* Provider = nullptr;
	uint32 ParameterStructSize = 0;
};
