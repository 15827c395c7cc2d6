/*
 * Records draws and dispatches into arrays the caller supplies. Setters gather state in a
 * per-thread recorder, and each draw or dispatch call copies that state, adds its own arguments
 * and appends the result. Begin must come before the setters, because it clears the state; after
 * End nothing is recorded. The state belongs to the thread and not to a command list, so lists
 * used on one thread share it.
 */
#include "RHICommandList.h"

FRHICommandListImmediate& FRHICommandListExecutor::GetImmediateCommandList()
{
	static FRHICommandListImmediate ImmediateCommandList;
	return ImmediateCommandList;
}

namespace
{
	// Per thread: a graph executes on one thread, and a test thread may run one while the render thread runs another.
	struct FDrawRecorder
	{
		// Not owned; null means recording is off. The array must stay alive until
		// EndDrawRecording.
		TArray<FRHIDrawRecord>* Out = nullptr;
		FRHIDrawRecord State;
	};
	thread_local FDrawRecorder GDrawRecorder;

	struct FDispatchRecorder
	{
		TArray<FRHIDispatchRecord>* Out = nullptr;
		FRHIDispatchRecord State;
	};
	thread_local FDispatchRecorder GDispatchRecorder;

	void RecordDraw(FRHIDrawRecord&& Draw)
	{
		if (GDrawRecorder.Out)
		{
			GDrawRecorder.Out->Add(MoveTemp(Draw));
		}
	}
}

void FRHICommandListBase::SetViewport(const float MinX, const float MinY, const float MinZ, const float MaxX, const float MaxY, const float MaxZ)
{
	GDrawRecorder.State.Viewport = {MinX, MinY, MinZ, MaxX, MaxY, MaxZ};
}

void FRHICommandListBase::SetGraphicsPipelineState(const FGraphicsPipelineStateInitializer& Initializer, const uint32 StencilRef)
{
	// Stays in force for later draws until set again or until recording begins or ends.
	GDrawRecorder.State.PipelineState = Initializer;
	GDrawRecorder.State.StencilRef = StencilRef;
}

void FRHICommandListBase::SetShaderParameters(FRHIVertexShader*, std::shared_ptr<const void> Parameters)
{
	// The shader argument is ignored. Shared ownership keeps the parameters alive for as long as a
	// record refers to them.
	GDrawRecorder.State.VertexParameters = MoveTemp(Parameters);
}

void FRHICommandListBase::SetShaderParameters(FRHIPixelShader*, std::shared_ptr<const void> Parameters)
{
	GDrawRecorder.State.PixelParameters = MoveTemp(Parameters);
}

void FRHICommandListBase::DrawIndexedPrimitive(FRHIBuffer* IndexBuffer, const int32 BaseVertexIndex, const uint32 FirstInstance, const uint32 NumVertices, const uint32 StartIndex, const uint32 NumPrimitives, const uint32 NumInstances)
{
	// A copy, so this draw's arguments do not leak into the next one, while viewport, pipeline and
	// parameters carry over.
	FRHIDrawRecord Draw = GDrawRecorder.State;
	Draw.IndexBuffer = IndexBuffer;
	Draw.BaseVertexIndex = BaseVertexIndex;
	Draw.FirstInstance = FirstInstance;
	Draw.NumVertices = NumVertices;
	Draw.StartIndex = StartIndex;
	Draw.NumPrimitives = NumPrimitives;
	Draw.NumInstances = NumInstances;
	RecordDraw(MoveTemp(Draw));
}

void FRHICommandListBase::DrawPrimitive(const uint32 BaseVertexIndex, const uint32 NumPrimitives, const uint32 NumInstances)
{
	// No index buffer, start index or vertex count is filled in, so those fields keep the record's
	// defaults.
	FRHIDrawRecord Draw = GDrawRecorder.State;
	Draw.BaseVertexIndex = int32(BaseVertexIndex);
	Draw.NumPrimitives = NumPrimitives;
	Draw.NumInstances = NumInstances;
	RecordDraw(MoveTemp(Draw));
}

void FRHICommandListBase::BeginDrawRecording(TArray<FRHIDrawRecord>* Out)
{
	GDrawRecorder.Out = Out;
	// Drops whatever was set before recording began, so an earlier viewport or pipeline cannot
	// show up in the first draw.
	GDrawRecorder.State = FRHIDrawRecord();
}

void FRHICommandListBase::EndDrawRecording()
{
	GDrawRecorder.Out = nullptr;
	GDrawRecorder.State = FRHIDrawRecord();
}

void FRHICommandListBase::SetComputeShader(const TCHAR* ShaderName, const int32 PermutationId)
{
	// Starts from an empty record, which also drops the previous shader's parameters; set the
	// shader first, then its parameters.
	GDispatchRecorder.State = FRHIDispatchRecord();
	GDispatchRecorder.State.ShaderName = ShaderName;
	GDispatchRecorder.State.PermutationId = PermutationId;
}

void FRHICommandListBase::SetComputeShaderParameters(const TCHAR* Name, std::shared_ptr<const void> Parameters)
{
	// One entry per name: setting a name again replaces its value, so a record never lists it
	// twice.
	for (TPair<FString, std::shared_ptr<const void>>& Pair : GDispatchRecorder.State.Parameters)
	{
		if (Pair.Key == Name)
		{
			Pair.Value = MoveTemp(Parameters);
			return;
		}
	}
	GDispatchRecorder.State.Parameters.Add(TPair<FString, std::shared_ptr<const void>>(FString(Name), MoveTemp(Parameters)));
}

void FRHICommandListBase::DispatchComputeShader(const uint32 GroupCountX, const uint32 GroupCountY, const uint32 GroupCountZ)
{
	// A zero count in any direction means no work, so 8 x 0 x 1 leaves no record.
	if (GroupCountX < 1 || GroupCountY < 1 || GroupCountZ < 1 || !GDispatchRecorder.Out)
	{
		return;
	}
	FRHIDispatchRecord Dispatch = GDispatchRecorder.State;
	Dispatch.GroupCount = FIntVector(int32(GroupCountX), int32(GroupCountY), int32(GroupCountZ));
	GDispatchRecorder.Out->Add(MoveTemp(Dispatch));
}

void FRHICommandListBase::BeginDispatchRecording(TArray<FRHIDispatchRecord>* Out)
{
	GDispatchRecorder.Out = Out;
	GDispatchRecorder.State = FRHIDispatchRecord();
}

void FRHICommandListBase::EndDispatchRecording()
{
	// Clearing the state also releases the parameters it shared; records already written keep
	// their own references.
	GDispatchRecorder.Out = nullptr;
	GDispatchRecorder.State = FRHIDispatchRecord();
}
