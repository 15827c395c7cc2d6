/*
 * Holds a PCG graph back until the voxel worlds found in the component's world have finished
 * computing, passing the input through unchanged but for its pin label. The settings declare the
 * pins and create the element. The element fills its output in the prepare step, so the execute
 * step only decides whether to wait: it pauses the context and returns false while a state is
 * incomplete, and the state's callback lifts the pause.
 */
#include "Elements/VoxelPCGWaitForVoxelWorld.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "PCGComponent.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

void UPCGWaitForVoxelWorldSettings::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

TArray<FPCGPinProperties> UPCGWaitForVoxelWorldSettings::InputPinProperties() const
{
	FPCGPinProperties In(PCGPinConstants::DefaultInputLabel, EPCGDataType::Any);
	In.PinStatus = EPCGPinStatus::Required;
	return {In};
}

TArray<FPCGPinProperties> UPCGWaitForVoxelWorldSettings::OutputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Any)};
}

FPCGElementPtr UPCGWaitForVoxelWorldSettings::CreateElement() const
{
	return MakeShared<FPCGWaitForVoxelWorldElement, ESPMode::ThreadSafe>();
}

EPCGDataType UPCGWaitForVoxelWorldSettings::GetCurrentPinTypes(const FName PinLabel, const FPCGDataCollection& ConnectedInput) const
{
	if (PinLabel != PCGPinConstants::DefaultOutputLabel)
	{
		for (const FPCGPinProperties& Pin : InputPinProperties())
		{
			if (Pin.Label == PinLabel)
			{
				return Pin.AllowedTypes;
			}
		}
		return EPCGDataType::None;
	}
	// The type is the bitwise union of the connected data types, since the data passes straight
	// through. Null entries add nothing, and a union of 0 falls back to Any.
	uint32 Union = 0;
	for (const FPCGTaggedData& Data : ConnectedInput.GetInputsByPin(PCGPinConstants::DefaultInputLabel))
	{
		if (Data.Data)
		{
			Union |= uint32(Data.Data->GetDataType());
		}
	}
	return Union == 0 ? EPCGDataType::Any : EPCGDataType(Union);
}

bool FPCGWaitForVoxelWorldElement::PrepareDataInternal(FPCGContext* Context) const
{
	Context->OutputData = Context->InputData;
	for (FPCGTaggedData& Data : Context->OutputData.TaggedData)
	{
		Data.Pin = PCGPinConstants::DefaultOutputLabel;
	}
	return true;
}

bool FPCGWaitForVoxelWorldElement::ExecuteInternal(FPCGContext* InContext) const
{
	FPCGWaitForVoxelWorldContext& Context = static_cast<FPCGWaitForVoxelWorldContext&>(*InContext);
	const UPCGComponent* Component = Context.GetComponent();
	if (!Component)
	{
		return true;
	}
	const UWorld* World = Component->GetWorld();
	if (!World)
	{
		return true;
	}

	for (TActorIterator<AVoxelWorld> It(World); It; ++It)
	{
		const TSharedPtr<FVoxelWorldRuntime> Runtime = It->GetRuntime();
		if (!Runtime)
		{
			continue;
		}
		// The state being computed; a promoted state has nothing left to compute.
		const TSharedPtr<FVoxelState> State = Runtime->NewState ? Runtime->NewState : Runtime->State;
		if (!State || State->IsComplete())
		{
			continue;
		}

		// Set before the callback is added, so that a completion reported right afterwards is not
		// overwritten by this true.
		Context.bIsPaused = true;
		// The state tells of its completion on every status update until it is rendered: one call
		// is enough, and none once the context is gone.
		const TSharedRef<bool> bFired = MakeShared<bool>(false);
		State->OnComputed.AddLambda([WeakToken = TWeakPtr<int32>(Context.AliveToken), ContextPtr = &Context, bFired]
		{
			if (*bFired || !WeakToken.Pin())
			{
				return;
			}
			*bFired = true;
			ContextPtr->bIsPaused = false;
		});
		// One wait at a time: with two worlds computing, this run waits on the first, and the next
		// run scans from the start and stops at the second.
		return false;
	}
	return true;
}
