#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Math/IntVector.h"
#include "RHIResources.h"
#include "Templates/Tuple.h"

#include <memory>

// The viewport a draw was made with, in pixels and depth.
struct FRHIViewportRect
{
	float MinX = 0.f;
	float MinY = 0.f;
	float MinZ = 0.f;
	float MaxX = 0.f;
	float MaxY = 0.f;
	float MaxZ = 0.f;
};

// One draw as it was issued: the pipeline, the viewport, the arguments and copies of the shader
// parameters bound at the time. Nothing rasterises; render-graph passes keep their draws for tests.
struct FRHIDrawRecord
{
	FGraphicsPipelineStateInitializer PipelineState;
	uint32 StencilRef = 0;
	FRHIViewportRect Viewport;
	// Null for a draw without index buffer.
	FRHIBuffer* IndexBuffer = nullptr;
	int32 BaseVertexIndex = 0;
	uint32 FirstInstance = 0;
	uint32 NumVertices = 0;
	uint32 StartIndex = 0;
	uint32 NumPrimitives = 0;
	uint32 NumInstances = 0;
	std::shared_ptr<const void> VertexParameters;
	std::shared_ptr<const void> PixelParameters;

	template<typename ParameterStructType>
	const ParameterStructType* GetVertexParameters() const
	{
		return static_cast<const ParameterStructType*>(VertexParameters.get());
	}
	template<typename ParameterStructType>
	const ParameterStructType* GetPixelParameters() const
	{
		return static_cast<const ParameterStructType*>(PixelParameters.get());
	}
};

// One compute dispatch as it was issued: the shader (its type's name and permutation), the
// thread groups and copies of the parameters bound for it, by the name the shader reads them
// under. Nothing runs: render-graph passes keep their dispatches for tests.
struct FRHIDispatchRecord
{
	FString ShaderName;
	int32 PermutationId = 0;
	FIntVector GroupCount = FIntVector(0, 0, 0);
	TArray<TPair<FString, std::shared_ptr<const void>>> Parameters;

	// The bound parameters of that name, or null.
	template<typename ParameterStructType>
	const ParameterStructType* FindParameters(const TCHAR* Name) const
	{
		for (const TPair<FString, std::shared_ptr<const void>>& Pair : Parameters)
		{
			if (Pair.Key == Name)
			{
				return static_cast<const ParameterStructType*>(Pair.Value.get());
			}
		}
		return nullptr;
	}
};

// The command lists render code records GPU work into. Resources are memory, so every command
// takes effect as it is called; render commands and render-graph passes receive a list so their
// code reads as it does against a real graphics interface. Draws are recorded into the pass that
// runs on the calling thread (see FRDGBuilder::Execute) and dropped outside one.
class FRHICommandListBase
{
public:
	FRHICommandListBase() = default;
	virtual ~FRHICommandListBase() = default;

	FRHICommandListBase(const FRHICommandListBase&) = delete;
	FRHICommandListBase& operator=(const FRHICommandListBase&) = delete;

	virtual bool IsImmediate() const
	{
		return false;
	}

	// The bytes [Offset, Offset + Size) of Buffer, to read or write until UnlockBuffer; null
	// (with an error) when the range is not inside the buffer. One lock per buffer at a time.
	void* LockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode);
	void UnlockBuffer(FRHIBuffer* Buffer);

	// Copies a rectangle between two textures of one format; refused with an error when either side is out of range.
	void CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& CopyInfo);

	// Render targets come from the pass's parameters; nothing to add to the pipeline here.
	void ApplyCachedRenderTargets(FGraphicsPipelineStateInitializer& GraphicsPSOInit)
	{
	}
	void SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ);
	void SetGraphicsPipelineState(const FGraphicsPipelineStateInitializer& Initializer, uint32 StencilRef);
	// Keeps a copy of the parameters for the draws that follow, for the stage the shader belongs to.
	void SetShaderParameters(FRHIVertexShader* Shader, std::shared_ptr<const void> Parameters);
	void SetShaderParameters(FRHIPixelShader* Shader, std::shared_ptr<const void> Parameters);
	void DrawIndexedPrimitive(FRHIBuffer* IndexBuffer, int32 BaseVertexIndex, uint32 FirstInstance, uint32 NumVertices, uint32 StartIndex, uint32 NumPrimitives, uint32 NumInstances);
	void DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances);

	// Binds a compute shader for the dispatches that follow; its parameters start empty.
	void SetComputeShader(const TCHAR* ShaderName, int32 PermutationId);
	// Keeps a copy of parameters under the name the bound compute shader reads them by; a name bound again is replaced.
	void SetComputeShaderParameters(const TCHAR* Name, std::shared_ptr<const void> Parameters);
	// Groups below 1 in any direction dispatch nothing.
	void DispatchComputeShader(uint32 GroupCountX, uint32 GroupCountY, uint32 GroupCountZ);

	// Draws issued on this thread go to Out until EndDrawRecording; the bound state starts empty.
	static void BeginDrawRecording(TArray<FRHIDrawRecord>* Out);
	static void EndDrawRecording();
	// Dispatches issued on this thread go to Out until EndDispatchRecording; no shader is bound at first.
	static void BeginDispatchRecording(TArray<FRHIDispatchRecord>* Out);
	static void EndDispatchRecording();
};

class FRHIComputeCommandList : public FRHICommandListBase
{
};

class FRHICommandList : public FRHIComputeCommandList
{
};

// The one list that executes as it is recorded; only render commands use it.
class FRHICommandListImmediate : public FRHICommandList
{
public:
	bool IsImmediate() const override
	{
		return true;
	}
};

class FRHICommandListExecutor
{
public:
	static FRHICommandListImmediate& GetImmediateCommandList();
};
