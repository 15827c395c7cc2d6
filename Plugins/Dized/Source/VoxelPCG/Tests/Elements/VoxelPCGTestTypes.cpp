/*
 * Provides node work whose end a test controls through a gate. Run either writes at once or
 * returns a future; in the latter case control passes from the gate to a background task and back
 * to the game thread, which writes the output and sets the promise. The settings object carries
 * the switches and counters, so it has to outlive the work.
 */
#include "VoxelPCGTestTypes.h"
#include "PCGPointData.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Tasks/VoxelTaskContext.h"

namespace
{
	class FVoxelPCGTestOutput : public FVoxelPCGOutput
	{
	public:
		const UVoxelPCGTestSettings* Settings = nullptr;

		void Write() const
		{
			// Gated work can get here after its context is gone; then nothing is written or
			// counted.
			if (!Context)
			{
				return;
			}
			FPCGTaggedData& Data = Context->OutputData.TaggedData.AddDefaulted_GetRef();
			Data.Data = NewObject<UPCGPointData>();
			Data.Pin = PCGPinConstants::DefaultOutputLabel;
			Settings->NumWrites++;
		}

		virtual FVoxelFuture Run() const override
		{
			Settings->NumRuns++;
			if (Settings->Mode == EVoxelPCGTestMode::Complete)
			{
				Write();
				return {};
			}
			const FVoxelPromise Promise;
			// Captured by each step below, this reference keeps the output alive until the last
			// one has run.
			const TSharedRef<const FVoxelPCGTestOutput> Self = StaticCastSharedRef<const FVoxelPCGTestOutput>(AsShared());
			// Dispatched on the execution's own task context, as work started from Run is.
			Settings->Gate->GetFuture().Then(EVoxelTaskThread::GameThread, [Self, Promise]
			{
				Self->TaskContext->Dispatch(EVoxelTaskThread::Background, [Self, Promise]
				{
					Self->Settings->NumBackgroundTasks++;
					if (Self->Settings->Dependency)
					{
						Self->DependencyCollector->AddDependency(*Self->Settings->Dependency);
					}
					{
						const TSharedRef<FVoxelMessage> Message = FVoxelMessage::Make(EVoxelMessageSeverity::Error, TEXT("Worker failed"), {});
						FScopeLock Lock(&Self->Settings->WorkerMessageLock);
						Self->Settings->WorkerMessage = Message->ToString();
					}
					Dized::AsyncTask(EVoxelTaskThread::GameThread, [Self, Promise]
					{
						// Written before the promise is set, so whoever waits on the future finds
						// the data in place.
						Self->Write();
						Promise.Set();
					});
				});
			});
			return Promise.GetFuture();
		}
	};
}

FString UVoxelPCGTestSettings::GetTrackingName() const
{
	return TEXT("VoxelPCGTestSettings [Layer: None]");
}

TSharedPtr<FVoxelPCGOutput> UVoxelPCGTestSettings::CreateOutput(FPCGContext& Context) const
{
	if (Mode == EVoxelPCGTestMode::NoOutput)
	{
		return nullptr;
	}
	const TSharedRef<FVoxelPCGTestOutput> Output = MakeShared<FVoxelPCGTestOutput>();
	Output->Settings = this;
	return Output;
}
