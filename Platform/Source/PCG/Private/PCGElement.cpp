#include "PCGElement.h"

FPCGContext* IPCGElement::Initialize(const FPCGDataCollection& InputData, TWeakObjectPtr<UObject> ExecutionSource, const UPCGNode* Node)
{
	FPCGContext* Context = CreateContext();
	Context->InputData = InputData;
	Context->ExecutionSource = ExecutionSource;
	Context->Node = Node;
	return Context;
}

void IPCGElement::GetDependenciesCrc(const FPCGDataCollection& InputData, const UPCGSettings* Settings, UObject* ExecutionSource, FPCGCrc& OutCrc) const
{
	FPCGCrc Crc(Settings ? Settings->GetSettingsCrc() : 0);
	if (Settings)
	{
		Crc.Combine(uint32(Settings->UID) + 23 * uint32(Settings->UID >> 32));
	}
	for (const FPCGTaggedData& Data : InputData.TaggedData)
	{
		if (Data.Data)
		{
			Crc.Combine(uint32(Data.Data->UID) + 23 * uint32(Data.Data->UID >> 32));
		}
	}
	OutCrc = Crc;
}

bool IPCGElement::Execute(FPCGContext* Context) const
{
	if (!Context || Context->bIsPaused)
	{
		return false;
	}
	switch (Context->CurrentPhase)
	{
	case EPCGExecutionPhase::NotExecuted:
		Context->CurrentPhase = EPCGExecutionPhase::PrepareData;
		[[fallthrough]];
	case EPCGExecutionPhase::PrepareData:
		if (!PrepareDataInternal(Context))
		{
			return false;
		}
		Context->CurrentPhase = EPCGExecutionPhase::Execute;
		return false;
	case EPCGExecutionPhase::Execute:
		if (!ExecuteInternal(Context))
		{
			return false;
		}
		Context->CurrentPhase = EPCGExecutionPhase::PostExecute;
		[[fallthrough]];
	case EPCGExecutionPhase::PostExecute:
		PostExecuteInternal(Context);
		Context->CurrentPhase = EPCGExecutionPhase::Done;
		[[fallthrough]];
	default:
		return true;
	}
}
