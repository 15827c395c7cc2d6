/*
 * Runs one data interface's provider through its life: the constructor finds the parameter size
 * and initialises the provider, CaptureProxy takes a proxy, and Dispatch validates it, allocates,
 * then gathers parameters. The size found at construction sets both the validation and the buffer
 * stride.
 */
#include "ComputeGraphDriver.h"

FComputeGraphDriver::FComputeGraphDriver(UComputeDataInterface* InDataInterface, UObject* Binding)
	: DataInterface(InDataInterface)
{
	check(DataInterface);
	FShaderParametersMetadataBuilder Builder;
	DataInterface->GetShaderParameters(*DataInterface->GetName(), Builder);
	for (const FShaderParametersMetadataBuilder::FNestedStruct& Nested : Builder.NestedStructs)
	{
		// Only the structure declared under the instance name counts; without a match the size
		// stays 0.
		if (Nested.Name == DataInterface->GetName())
		{
			ParameterStructSize = Nested.Size;
		}
	}
	Provider = DataInterface->CreateDataProvider();
	if (Provider)
	{
		// The driver is not a UObject and holds a raw pointer, so rooting is what keeps garbage
		// collection from destroying the provider.
		Provider->AddToRoot();
		Provider->Initialize(DataInterface, Binding, ~uint64(0), ~uint64(0));
	}
}

FComputeGraphDriver::~FComputeGraphDriver()
{
	if (Provider)
	{
		Provider->RemoveFromRoot();
	}
}

TUniquePtr<FComputeDataProviderRenderProxy> FComputeGraphDriver::CaptureProxy()
{
	return TUniquePtr<FComputeDataProviderRenderProxy>(Provider ? Provider->GetRenderProxy() : nullptr);
}

bool FComputeGraphDriver::Dispatch(FRDGBuilder& GraphBuilder, FComputeDataProviderRenderProxy& Proxy, const int32 NumInvocations, TArray<uint8>& OutParameterBuffer) const
{
	OutParameterBuffer.Reset();
	FComputeDataProviderRenderProxy::FValidationData Validation;
	Validation.NumInvocations = NumInvocations;
	Validation.ParameterStructSize = int32(ParameterStructSize);
	if (NumInvocations < 0 || !Proxy.IsValid(Validation))
	{
		return false;
	}
	FComputeDataProviderRenderProxy::FAllocationData Allocation;
	Allocation.NumInvocations = NumInvocations;
	Proxy.AllocateResources(GraphBuilder, Allocation);
	// Zeroed, so bytes the proxy leaves unwritten read as 0. Two invocations of a 48-byte
	// structure take 96 bytes, the second starting at 48.
	OutParameterBuffer.SetNumZeroed(int32(ParameterStructSize) * NumInvocations);
	FComputeDataProviderRenderProxy::FDispatchData Dispatch;
	Dispatch.NumInvocations = NumInvocations;
	Dispatch.ParameterBufferStride = int32(ParameterStructSize);
	Dispatch.ParameterBuffer = OutParameterBuffer.GetData();
	Dispatch.ParameterBufferSize = OutParameterBuffer.Num();
	Proxy.GatherDispatchData(Dispatch);
	return true;
}
