#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Math/IntVector.h"
#include "RHICommandList.h"
#include "RenderGraphResources.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

#include <type_traits>
#include <utility>

// The render graph: passes are recorded, then run in the order they were added when the graph
// executes. Resources are memory and passes run on the CPU, so a pass's lambda sees every write
// of the passes before it.
//
// 	ENQUEUE_RENDER_COMMAND(FUpload)([=](FRHICommandListImmediate& RHICmdList)
// 	{
// 		FRDGBuilder GraphBuilder(RHICmdList, RDG_EVENT_NAME("Upload"));
// 		FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(16, 100), TEXT("Points"));
// 		FMyParameters* Parameters = GraphBuilder.AllocParameters<FMyParameters>();
// 		GraphBuilder.AddPass(RDG_EVENT_NAME("Fill"), Parameters, ERDGPassFlags::Copy, [=](FRHICommandList& RHICmdList) { ... });
// 		GraphBuilder.Execute();
// 	});
//
// A builder belongs to the thread that records it (the render thread, or the thread that runs
// render commands inline) and is executed once. Buffer uploads run before the first pass and
// extractions after the last. Objects from AllocParameters and AllocObject live as long as the builder.
// Nothing rasterises: a raster pass keeps the `RenderTargets` of its parameters and, once run, the
// draws it issued (FRDGPass::Draws), for tests to read.
enum class ERDGPassFlags : uint16
{
	None = 0,
	Raster = 1 << 0,
	Compute = 1 << 1,
	AsyncCompute = 1 << 2,
	Copy = 1 << 3,
	NeverCull = 1 << 4,
	Readback = 1 << 5,
};
ENUM_CLASS_FLAGS(ERDGPassFlags)

// A pass or graph name; RDG_EVENT_NAME formats one.
struct FRDGEventName
{
	FString Name;

	FRDGEventName() = default;
	explicit FRDGEventName(FString InName)
		: Name(MoveTemp(InName))
	{
	}
	const TCHAR* GetTCHAR() const
	{
		return *Name;
	}
};

#define RDG_EVENT_NAME(Format, ...) FRDGEventName(FString::Printf(TEXT(Format), ##__VA_ARGS__))

// One recorded pass: what tests look at.
struct FRDGPass
{
	FRDGEventName Name;
	ERDGPassFlags Flags = ERDGPassFlags::None;
	// The parameter structure the pass was added with (from AllocParameters), or null.
	const void* Parameters = nullptr;
	TUniqueFunction<void(FRHICommandListImmediate&)> Lambda;
	// Raster passes: the targets of the parameters' `RenderTargets`, and the draws the pass issued when it ran.
	FRenderTargetBindingSlots RenderTargets;
	TArray<FRHIDrawRecord> Draws;
	// Compute passes: the groups dispatched; for an indirect dispatch, those read when it ran. A
	// pass that dispatches through its command list gets the groups of its last dispatch.
	FIntVector GroupCount = FIntVector(0, 0, 0);
	// What the pass dispatched through its command list when it ran.
	TArray<FRHIDispatchRecord> Dispatches;

	template<typename ParameterStructType>
	const ParameterStructType* GetParameters() const
	{
		return static_cast<const ParameterStructType*>(Parameters);
	}
};

class FRDGBuilder
{
public:
	explicit FRDGBuilder(FRHICommandListImmediate& InRHICmdList, FRDGEventName InName = {});
	~FRDGBuilder();
	FRDGBuilder(const FRDGBuilder&) = delete;
	FRDGBuilder& operator=(const FRDGBuilder&) = delete;

	FRHICommandListImmediate& RHICmdList;

	// A buffer from the pool; null (with an error) for a description of zero bytes or over 4 GiB.
	FRDGBufferRef CreateBuffer(const FRDGBufferDesc& Desc, const TCHAR* Name);
	// The same pooled buffer registered twice gives the same graph buffer.
	FRDGBufferRef RegisterExternalBuffer(const TRefCountPtr<FRDGPooledBuffer>& PooledBuffer, const TCHAR* Name = nullptr);
	FRDGBufferSRVRef CreateSRV(FRDGBufferRef Buffer, EPixelFormat Format = PF_Unknown);
	FRDGBufferUAVRef CreateUAV(FRDGBufferRef Buffer, EPixelFormat Format = PF_Unknown);
	FRDGTextureUAVRef CreateUAV(FRDGTextureRef Texture);

	// A zero-filled texture; null (with an error) for a size or format a texture cannot have.
	FRDGTextureRef CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* Name);
	FRDGTextureRef RegisterExternalTexture(const FTextureRHIRef& Texture, const TCHAR* Name = nullptr);

	// The last buffer or texture of this graph with the debug name, ignoring case; null when there is none.
	FRDGBufferRef FindBuffer(const TCHAR* Name) const;
	FRDGTextureRef FindTexture(const TCHAR* Name) const;

	// Copies NumBytes now; they are written from offset 0 before the first pass. Refused (with an error) when larger than the buffer.
	void QueueBufferUpload(FRDGBufferRef Buffer, const void* Data, uint64 NumBytes);
	// The buffer as a pooled buffer at once, to keep and register in later graphs; its uploads still run at execution.
	TRefCountPtr<FRDGPooledBuffer> ConvertToExternalBuffer(FRDGBufferRef Buffer) const
	{
		return Buffer ? Buffer->GetPooledBuffer() : nullptr;
	}
	// After execution *OutPooledBuffer holds the buffer, to register in a later graph.
	void QueueBufferExtraction(FRDGBufferRef Buffer, TRefCountPtr<FRDGPooledBuffer>* OutPooledBuffer);

	template<typename ParameterStructType>
	TRDGUniformBufferRef<ParameterStructType> CreateUniformBuffer(const ParameterStructType* Parameters)
	{
		return AllocObject<TRDGUniformBuffer<ParameterStructType>>(Parameters);
	}

	template<typename ParameterStructType>
	ParameterStructType* AllocParameters()
	{
		return AllocObject<ParameterStructType>();
	}

	template<typename ObjectType, typename... ArgTypes>
	ObjectType* AllocObject(ArgTypes&&... Args)
	{
		ObjectType* Object = new ObjectType(std::forward<ArgTypes>(Args)...);
		Allocations.Add(TUniquePtr<FAllocation>(new TAllocation<ObjectType>(Object)));
		return Object;
	}

	// Lambda takes any command list type (FRHICommandList&, FRHIComputeCommandList&, FRHICommandListImmediate&).
	template<typename ParameterStructType, typename LambdaType>
	FRDGPass& AddPass(FRDGEventName Name, const ParameterStructType* Parameters, ERDGPassFlags Flags, LambdaType&& Lambda)
	{
		FRDGPass& Pass = AddPassInternal(MoveTemp(Name), Parameters, Flags, WrapLambda(std::forward<LambdaType>(Lambda)));
		if constexpr (requires { Parameters->RenderTargets; })
		{
			if (Parameters)
			{
				Pass.RenderTargets = Parameters->RenderTargets;
			}
		}
		return Pass;
	}
	template<typename LambdaType>
	FRDGPass& AddPass(FRDGEventName Name, ERDGPassFlags Flags, LambdaType&& Lambda)
	{
		return AddPassInternal(MoveTemp(Name), nullptr, Flags, WrapLambda(std::forward<LambdaType>(Lambda)));
	}

	// Runs the uploads, every pass in order, then the extractions. A second call does nothing.
	void Execute();

	const FRDGEventName& GetName() const
	{
		return Name;
	}
	const TArray<TUniquePtr<FRDGPass>>& GetPasses() const
	{
		return Passes;
	}
	bool IsExecuted() const
	{
		return bExecuted;
	}

private:
	struct FAllocation
	{
		virtual ~FAllocation() = default;
	};
	template<typename T>
	struct TAllocation : FAllocation
	{
		explicit TAllocation(T* InObject)
			: Object(InObject)
		{
		}
		~TAllocation() override
		{
			delete Object;
		}
		T* Object;
	};
	struct FUpload
	{
		FRDGBufferRef Buffer;
		TArray<uint8> Bytes;
	};
	struct FExtraction
	{
		FRDGBufferRef Buffer;
		TRefCountPtr<FRDGPooledBuffer>* Out;
	};

	template<typename LambdaType>
	static TUniqueFunction<void(FRHICommandListImmediate&)> WrapLambda(LambdaType&& Lambda)
	{
		using FDecayed = std::decay_t<LambdaType>;
		if constexpr (std::is_invocable_v<FDecayed&, FRHICommandListImmediate&>)
		{
			return [Inner = FDecayed(std::forward<LambdaType>(Lambda))](FRHICommandListImmediate& List) mutable { Inner(List); };
		}
		else
		{
			static_assert(std::is_invocable_v<FDecayed&>, "A pass lambda takes a command list or nothing");
			return [Inner = FDecayed(std::forward<LambdaType>(Lambda))](FRHICommandListImmediate&) mutable { Inner(); };
		}
	}

	FRDGPass& AddPassInternal(FRDGEventName PassName, const void* Parameters, ERDGPassFlags Flags, TUniqueFunction<void(FRHICommandListImmediate&)> Lambda);

	FRDGEventName Name;
	TArray<TUniquePtr<FRDGPass>> Passes;
	TArray<TUniquePtr<FRDGBuffer>> Buffers;
	TArray<TUniquePtr<FRDGTexture>> Textures;
	TArray<TUniquePtr<FAllocation>> Allocations;
	TArray<FUpload> Uploads;
	TArray<FExtraction> Extractions;
	bool bExecuted = false;
};
