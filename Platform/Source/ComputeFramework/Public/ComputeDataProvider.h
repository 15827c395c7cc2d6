#pragma once

#include "CoreMinimal.h"
#include "RenderGraphBuilder.h"
#include "UObject/Object.h"
#include "ComputeDataProvider.generated.h"

class UComputeDataInterface;

// The render-thread side of a data provider: made on the game thread for one frame's use of the
// kernels, it captures what it needs there and then, on the render thread, is checked against the
// kernel, makes its resources in the frame's graph and writes the parameters of every invocation.
// The framework deletes it on the render thread once the frame's graph is built.
class FComputeDataProviderRenderProxy
{
public:
	struct FValidationData
	{
		int32 NumInvocations = 0;
		// The size of the parameter structure the kernel declared for this interface.
		int32 ParameterStructSize = 0;
	};

	struct FAllocationData
	{
		int32 NumInvocations = 0;
	};

	// Where the parameters of each invocation go: ParameterBuffer + ParameterBufferOffset +
	// invocation × ParameterBufferStride.
	struct FDispatchData
	{
		int32 NumInvocations = 0;
		bool bUnifiedDispatch = false;
		int32 ParameterBufferOffset = 0;
		int32 ParameterBufferStride = 0;
		uint8* ParameterBuffer = nullptr;
		// Bytes of ParameterBuffer.
		int32 ParameterBufferSize = 0;

		// The parameters of one invocation; checked to lie within the buffer.
		template<typename ParameterStructType>
		ParameterStructType* GetParameters(const int32 Invocation) const
		{
			const int64 Offset = int64(ParameterBufferOffset) + int64(Invocation) * ParameterBufferStride;
			check(Invocation >= 0 && Invocation < NumInvocations && Offset >= 0 && Offset + int64(sizeof(ParameterStructType)) <= ParameterBufferSize);
			return reinterpret_cast<ParameterStructType*>(ParameterBuffer + Offset);
		}
	};

	virtual ~FComputeDataProviderRenderProxy() = default;

	// Whether the proxy can serve the kernel; an invalid proxy makes the framework skip the dispatch.
	virtual bool IsValid(FValidationData const& InValidationData) const
	{
		return true;
	}
	// Makes this frame's resources in the graph; once per dispatch of the graph of kernels.
	virtual void AllocateResources(FRDGBuilder& GraphBuilder, FAllocationData const& InAllocationData)
	{
	}
	// Writes the parameters of every invocation.
	virtual void GatherDispatchData(FDispatchData const& InDispatchData)
	{
	}
};

// Binds a data interface to one object (a mesh component, say) for as long as the deformer
// instance that made it lives. Game thread.
UCLASS(Abstract)
class UComputeDataProvider : public UObject
{
	GENERATED_BODY()

public:
	// Binds the provider; the masks say which of the interface's inputs and outputs the kernels use.
	virtual void Initialize(const UComputeDataInterface* InDataInterface, UObject* InBinding, uint64 InInputMask, uint64 InOutputMask)
	{
	}
	// A new proxy for this frame, owned by the caller; null for none.
	virtual FComputeDataProviderRenderProxy* GetRenderProxy()
	{
		return nullptr;
	}
};
